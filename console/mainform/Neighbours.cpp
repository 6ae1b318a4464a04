// Every call from the main window into a neighbour that is not built yet: one member function each,
// which traces and does nothing. The area that builds the neighbour fills its function here (or
// moves it into its own file) and removes the "not there" path.
#include "console/mainform/PultraForm.h"
#include "console/mainform/PropertyPanels.h"

#include "console/people/Directory.h"
#include "console/Localeutil.h"
#include "engine/Lang.h"

void TPultraForm::NeighbourNotThere(const char *what) const {
    Trace("%s: not there yet", what);
}

// Start-up.
void TPultraForm::ResetViewState() {
    NeighbourNotThere("ResetViewState");
}

void TPultraForm::FreeNeighbourObjects() {
    m_History->FreeFrame();
    FreePropertyPanels();
    // The manager before its sources: it clears them on its way out.
    delete gp_Directory;
    gp_Directory = nullptr;
    m_DirectorySources->FreeSources();
    delete gp_DirectoryList;
    gp_DirectoryList = nullptr;
    NeighbourNotThere("FreeNeighbourObjects");
    // Busy-lamp field, conferencing client, voicemail box.
}

// Short-cut routing.
TEntryKind TPultraForm::SelectedSearchItemKind() const {
    NeighbourNotThere("SelectedSearchItemKind");
    return TEntryKind::None;
}

QMenu *TPultraForm::BLFPopupMenu() const {
    NeighbourNotThere("BLFPopupMenu");
    return nullptr;
}

// Help and commands.
bool TPultraForm::ConferenceRoomActive() const {
    NeighbourNotThere("ConferenceRoomActive");
    return false;
}

void TPultraForm::ShowConferenceRoomHelp() {
    NeighbourNotThere("TConferenceRoomForm help");
}

// Window messages of areas not built yet.
void TPultraForm::OnIMMessageReceived(TMessage &) {
    NeighbourNotThere("OnIMMessageReceived");
}

void TPultraForm::OnIMLinkDown(TMessage &) {
    NeighbourNotThere("OnIMLinkDown");
}

void TPultraForm::OnLoggedInSuccess(TMessage &) {
    NeighbourNotThere("OnLoggedInSuccess");
}

void TPultraForm::OnLoggedOutSuccess(TMessage &) {
    NeighbourNotThere("OnLoggedOutSuccess");
}

void TPultraForm::OnIMLoginFailed(TMessage &) {
    NeighbourNotThere("OnIMLoginFailed");
}

void TPultraForm::OnShowUserForwarding(TMessage &) {
    NeighbourNotThere("OnShowUserForwarding");
}

void TPultraForm::OnIMReloadServers(TMessage &) {
    NeighbourNotThere("OnIMReloadServers");
}

void TPultraForm::OnIMPresenceRefresh(TMessage &) {
    NeighbourNotThere("OnIMPresenceRefresh");
}

void TPultraForm::OnUpdateAvailable(TMessage &) {
    NeighbourNotThere("OnUpdateAvailable");
}

// Messaging, layout, call display and directory sources.
void TPultraForm::DeInitIMAdaptor(bool) {
    NeighbourNotThere("DeInitIMAdaptor");
}

void TPultraForm::InitIMAdaptor() {
    NeighbourNotThere("InitIMAdaptor");
}

void TPultraForm::UpdateIMStatus() {
    NeighbourNotThere("UpdateIMStatus");
}

// No messaging adaptor exists until messaging is built.
bool TPultraForm::PortalAdaptorExists() const {
    return false;
}

bool TPultraForm::PortalAdaptorLoggedIn() const {
    return false;
}

bool TPultraForm::CloudAdaptorExists() const {
    return false;
}

bool TPultraForm::CloudAdaptorLoggedIn() const {
    return false;
}

void TPultraForm::FreeChatForm() {
    // The chat window is messaging's; until it exists there is nothing to free.
    if (!_chatForm)
        return;
    Trace("TPultraForm::FormClose delete _chatForm");
    delete _chatForm;
    _chatForm = nullptr;
}

// The options dialog and the search list it refreshes.
int TPultraForm::RunOptionsDialog(int page, int &) {
    Trace("TOptionsForm (page %d): not there yet", page);
    return 2;
}

QString TPultraForm::TakeLocalFileSelection() {
    NeighbourNotThere("local-file selection");
    return {};
}

void TPultraForm::RefreshSearchView() {
    NeighbourNotThere("search refresh");
}

void TPultraForm::SelectLocalFileItem(const QString &) {
    NeighbourNotThere("local-file selection");
}

void TPultraForm::RefreshDirectoryView() {
    NeighbourNotThere("RefreshDirectoryView");
}

int TPultraForm::BLFGroupCount() const {
    NeighbourNotThere("TBLFManager group count");
    return 0;
}

void TPultraForm::RefreshBLFStatus() {
    NeighbourNotThere("RefreshBLFStatus");
}

void TPultraForm::ResetConferenceRoom(int) {
    NeighbourNotThere("TConferenceRoomForm::ResetRoom");
}

void TPultraForm::ApplyDirectorySettings() {
    NeighbourNotThere("directory view settings and Outlook");
}

void TPultraForm::ReapplyLanguage() {
    // Until the language switch exists the window's translator reads its file again.
    NeighbourNotThere("language re-apply");
    MainFormLang->SetLanguageFile(g_LanguageFile);
}

// ---- The directory view's selection ----

TDirectoryEntry *TPultraForm::GetSelectedEntry() const {
    return nullptr;
}

QString TPultraForm::GetSelectedEntryNumber() const {
    return {};
}

QString TPultraForm::GetSelectedEntryKeyName() const {
    return {};
}

