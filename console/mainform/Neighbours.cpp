// Every call from the main window into a neighbour that is not built yet: one member function each,
// which traces and does nothing. The area that builds the neighbour fills its function here (or
// moves it into its own file) and removes the "not there" path.
#include "console/mainform/PultraForm.h"

#include "console/Localeutil.h"
#include "engine/Lang.h"

void TPultraForm::NeighbourNotThere(const char *what) const {
    Trace("%s: not there yet", what);
}

// Start-up.
void TPultraForm::ReadUserProfiles() {
    NeighbourNotThere("ReadUserProfiles");
}

void TPultraForm::ResetViewState() {
    NeighbourNotThere("ResetViewState");
}

void TPultraForm::CreateCodeDialPad() {
    NeighbourNotThere("TDialPadForm");
}

void TPultraForm::FreeNeighbourObjects() {
    m_History->FreeFrame();
    NeighbourNotThere("FreeNeighbourObjects");
    // Directory manager and sources, busy-lamp field, property panels, conferencing client,
    // voicemail box.
}

// Short-cut routing.
int TPultraForm::DirectoryViewMode() const {
    NeighbourNotThere("DirectoryViewMode");
    return 0;
}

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

void TPultraForm::ViewPreferencesClick() {
    NeighbourNotThere("ViewPreferencesClick");
}

void TPultraForm::FileSaveProfileAsClick() {
    NeighbourNotThere("FileSaveProfileAsClick");
}

void TPultraForm::DisconnectOutlook() {
    NeighbourNotThere("DisconnectOutlook");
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

void TPultraForm::OnTrayNotify(TMessage &) {
    NeighbourNotThere("OnTrayNotify");
}

// Messaging, layout, call display and directory sources.
void TPultraForm::DeInitIMAdaptor(bool) {
    NeighbourNotThere("DeInitIMAdaptor");
}

void TPultraForm::LoadServerAddresses() {
    // Until the server-address file reader exists no fallback is known.
    NeighbourNotThere("ParseServersConfig");
}

void TPultraForm::StartDirectorySources() {
    NeighbourNotThere("directory sources");
}

// The call display's neighbours.
void TPultraForm::UpdateSystemTray() {
    NeighbourNotThere("UpdateSystemTray");
}

void TPultraForm::RefreshDirectoryView() {
    NeighbourNotThere("RefreshDirectoryView");
}

void TPultraForm::RemoveUserFromPhoneSystemDirectory(const QString &) {
    NeighbourNotThere("THollexDirectory::RemoveUser");
}

void TPultraForm::OtherIncomingCallsFiles(QString &scriptFile, QString &mediaFile) const {
    // "Other Incoming Calls Script File" and "Other Incoming Calls Media File" of the directory settings.
    NeighbourNotThere("OtherIncomingCallsFiles");
    scriptFile.clear();
    mediaFile.clear();
}

// The layout's neighbours.
void TPultraForm::AppRestore() {
    NeighbourNotThere("AppRestore");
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

void TPultraForm::RefreshSearchView() {
    NeighbourNotThere("search view refresh");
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
