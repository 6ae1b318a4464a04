/*
 * Gives a data-file router one object that implements both of its interfaces, the host it acts on
 * and the reads it asks for. The answers are constants: null pointers, false flags and fixed
 * modes, while posted messages, trace text and the one setter's value are dropped. Its only state
 * is a single skin record, handed out by reference.
 */
#pragma once
// The window's side of a data-file router that runs alone (its tests, the broadcast bench): no window,
// no engine and no areas to read, so the router applies broadcasts to the user list only.
#include "console/mainform/datafiles/DataFileRouter.h"
#include "platform/SkinData.h"

#include <string>

class AloneRouterHost : public TDataFileRouterHost, public TDataFileRouterReads {
public:
    QWidget *Window() override { return nullptr; }
    TTelephonyEngine *Engine() const override { return nullptr; }
    bool Terminating() const override { return false; }
    bool OnCallOption() const override { return false; }
    THuntList *GetTmpHuntList() const override { return nullptr; }
    TSkinData &MainSkinData() override { return m_Skin; }
    // Returns the same object as MainSkinData, so a change made through one reference shows
    // through the other. Both references are valid only as long as this host lives.
    TSkinData &ChildSkinData() override { return m_Skin; }
    void PostToWindow(unsigned) override {}
    TReplySearchView *ReplySearchView() override { return nullptr; }
    TBLFManager *ReplyLampField() const override { return nullptr; }
    LoginInfo_t *ReplyLoginInfo() override { return nullptr; }
    bool ReplyFirstBLFBroadcast() const override { return false; }
    // The value is dropped, so ReplyFirstBLFBroadcast still answers false after a call with true.
    void SetReplyFirstBLFBroadcast(bool) override {}
    TCall *ReplyCurrentCall() const override { return nullptr; }
    int ReplyDirectoryViewMode() const override { return 0; }
    int ReplyPhoneDirectorySortMode() const override { return -1; }
    bool ReplyUserListStored(bool, TDirectoryEntries *) override { return false; }
    bool ReplyHuntListStored(TDirectoryEntries *) override { return false; }
    bool ReplyDirectoryListStored(TDirectoryEntries *) override { return false; }
    bool ReplyStartUpgradeCheck() override { return false; }
    TMakeCallForm *ReplyMakeCallForm() const override { return nullptr; }
    TCallDialogHost *ReplyDialogHost() const override { return nullptr; }
    TStringList *ReplyUserProfilesList() override { return nullptr; }

protected:
    void WriteTrace(const std::string &) const override {}

private:
    TSkinData m_Skin;
};
