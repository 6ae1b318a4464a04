/*
 * Answers the data-file router's questions by passing each one to the window area that knows, with
 * a neutral answer when that area is absent. The slots in m_Areas are references to the window's
 * own pointers, so each call sees the area as it is at that moment, and the window must outlive
 * this object.
 */
#include "console/mainform/WindowReplyReads.h"
#include "console/mainform/blf/BLFHost.h"
#include "console/mainform/callcommands/CallCommands.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/directorysources/DirectorySources.h"
#include "console/mainform/directoryview/DirectoryView.h"
#include "console/mainform/profile/ProfileController.h"
#include "console/mainform/session/SessionController.h"
#include "console/mainform/upgrade/UpgradeCheck.h"
#include "console/people/HollexDirectory.h"

TReplySearchView *TWindowReplyReads::ReplySearchView() {
    // An empty slot yields null by itself, so no test is needed.
    return m_Areas.DirectoryView.get();
}

TBLFManager *TWindowReplyReads::ReplyLampField() const {
    return m_Areas.Lamps ? m_Areas.Lamps->Field() : nullptr;
}

LoginInfo_t *TWindowReplyReads::ReplyLoginInfo() {
    // Points into the session area, so it must not be used after that area is freed.
    return m_Areas.Session ? &m_Areas.Session->LoginInfo() : nullptr;
}

bool TWindowReplyReads::ReplyFirstBLFBroadcast() const {
    return m_Areas.Session && m_Areas.Session->FirstBLFBroadcast();
}

void TWindowReplyReads::SetReplyFirstBLFBroadcast(bool on) {
    // Without a session area the value is dropped, and a later read gives false.
    if (m_Areas.Session)
        m_Areas.Session->SetFirstBLFBroadcast(on);
}

TCall *TWindowReplyReads::ReplyCurrentCall() const {
    return m_Areas.Calls ? m_Areas.Calls->GetCurrentCall() : nullptr;
}

int TWindowReplyReads::ReplyDirectoryViewMode() const {
    return m_Areas.DirectorySources ? m_Areas.DirectorySources->DirectoryViewMode() : 0;
}

int TWindowReplyReads::ReplyPhoneDirectorySortMode() const {
    const THollexDirectory *source =
        m_Areas.DirectorySources ? m_Areas.DirectorySources->HollexDirectory() : nullptr;
    // -1 stands for no directory, whether the sources or the directory itself is absent.
    return source ? source->SortMode() : -1;
}

bool TWindowReplyReads::ReplyUserListStored(bool changed, TDirectoryEntries *built) {
    // With no sources the result is false and built is left untouched.
    return m_Areas.DirectorySources && m_Areas.DirectorySources->UserListStored(changed, built);
}

bool TWindowReplyReads::ReplyHuntListStored(TDirectoryEntries *built) {
    return m_Areas.DirectorySources && m_Areas.DirectorySources->HuntListStored(built);
}

bool TWindowReplyReads::ReplyDirectoryListStored(TDirectoryEntries *built) {
    return m_Areas.DirectorySources && m_Areas.DirectorySources->DirectoryListStored(built);
}

bool TWindowReplyReads::ReplyStartUpgradeCheck() {
    return m_Areas.Upgrade && m_Areas.Upgrade->StartUpgradeCheck();
}

TMakeCallForm *TWindowReplyReads::ReplyMakeCallForm() const {
    return m_Areas.Commands ? m_Areas.Commands->MakeCallForm() : nullptr;
}

TCallDialogHost *TWindowReplyReads::ReplyDialogHost() const {
    return m_Areas.Commands ? m_Areas.Commands->DialogHost() : nullptr;
}

TStringList *TWindowReplyReads::ReplyUserProfilesList() {
    // The list belongs to the profile area; the caller must not free it.
    return m_Areas.Profile ? &m_Areas.Profile->UserProfilesList() : nullptr;
}
