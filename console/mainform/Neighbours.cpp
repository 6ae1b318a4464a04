// Every call from the main window into a neighbour that is not built yet: one member function each,
// which traces and does nothing. The area that builds the neighbour fills its function here (or
// moves it into its own file) and removes the "not there" path.
#include "console/mainform/PultraForm.h"
#include "console/mainform/PropertyPanels.h"

#include "console/mainform/DirectoryViewSeams.h"

#include "console/collab/ConferenceList.h"
#include "console/collab/ConferenceRoomFormUnit.h"
#include "console/people/Directory.h"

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
    delete m_BLFManager;
    m_BLFManager = nullptr;
    delete gp_ConferenceList;
    gp_ConferenceList = nullptr;
    NeighbourNotThere("FreeNeighbourObjects");
    // Voicemail box.
}

// Short-cut routing.
TEntryKind TPultraForm::SelectedSearchItemKind() const {
    NeighbourNotThere("SelectedSearchItemKind");
    return TEntryKind::None;
}

// Help and commands.
bool TPultraForm::ConferenceRoomActive() const {
    return ConferenceRoomForm && ConferenceRoomForm->isVisible() && ConferenceRoomForm->isActiveWindow();
}

void TPultraForm::ShowConferenceRoomHelp() {
    if (ConferenceRoomForm)
        ConferenceRoomForm->HelpButtonClick();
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

void TPultraForm::OnIMReloadServers(TMessage &) {
    NeighbourNotThere("OnIMReloadServers");
}

void TPultraForm::OnIMPresenceRefresh(TMessage &) {
    NeighbourNotThere("OnIMPresenceRefresh");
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

// The search list the options dialog refreshes.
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

void TPultraForm::ResetConferenceRoom(int room) {
    if (ConferenceRoomForm)
        ConferenceRoomForm->ResetRoom(room);
}

void TPultraForm::ApplyDirectorySettings() {
    NeighbourNotThere("directory view settings and Outlook");
}

void TPultraForm::ApplyBLFLanguage() {
    if (m_BLFManager)
        m_BLFManager->ApplyLanguage();
}

void TPultraForm::UpdatePropertiesPanelsLanguage() {
    NeighbourNotThere("properties panels' UpdateListView");
}

void TPultraForm::UpdateConferenceRoomLanguage() {
    if (ConferenceRoomForm)
        ConferenceRoomForm->UpdateLanguage();
}

// ---- The data-file replies' neighbours ----

QString TPultraForm::SelectedSearchUserName() const {
    return SelectedSearchItemKind() == TEntryKind::User ? GetSelectedEntryKeyName() : QString();
}

int TPultraForm::SearchResultCount() const {
    NeighbourNotThere("search result count");
    return 0;
}

TUserDetailPanel *TPultraForm::UserDetailPanel() const {
    NeighbourNotThere("TUserProperties");
    return nullptr;
}

TGroupDetailPanel *TPultraForm::GroupDetailPanel() const {
    NeighbourNotThere("TGroupProperties");
    return nullptr;
}

void TPultraForm::ShowUserPanel() {
    NeighbourNotThere("user panel");
}

void TPultraForm::ShowGroupPanel() {
    NeighbourNotThere("group panel");
}

void TPultraForm::ConferenceRoomProcessMemberList(int room, const QString &text, int len) {
    if (ConferenceRoomForm)
        ConferenceRoomForm->ProcessMemberList(room, text, len);
}

// ---- The directory view's panels the conference view switches ----

void TPultraForm::SetDirectoryViewMode(int mode) {
    if (gp_Directory)
        gp_Directory->DirectoryViewMode = mode;
}

void TPultraForm::ShowDirectoryListPanel() {
    NeighbourNotThere("directory panel switch");
    SearchItemsPanel->show();
    SearchResultsPanel->show();
}

void TPultraForm::HideDirectoryListPanels() {
    NeighbourNotThere("directory panel switch");
    SearchItemsPanel->hide();
    SearchResultsPanel->hide();
}

// ---- The directory view's selection ----

TDirectoryEntry *TPultraForm::GetSelectedEntry() const {
    const TDirectoryViewSeams &seams = DirectoryViewSeams();
    return seams.SelectedEntry ? seams.SelectedEntry() : nullptr;
}

QString TPultraForm::GetSelectedEntryNumber() const {
    return {};
}

QString TPultraForm::GetSelectedEntryKeyName() const {
    return {};
}


// ---- The directory view's parts the call drops read ----

TDirectoryViewSeams &DirectoryViewSeams() {
    static TDirectoryViewSeams seams;
    return seams;
}

TDirectoryEntry *TPultraForm::SearchItemEntry(int row) const {
    if (const auto &seam = DirectoryViewSeams().SearchItemEntry)
        return seam(row);
    NeighbourNotThere("search-list entry");
    return nullptr;
}

void TPultraForm::RepaintSearchItem(int row) {
    if (const auto &seam = DirectoryViewSeams().RepaintSearchItem)
        return seam(row);
    NeighbourNotThere("search-list row repaint");
}

int TPultraForm::DirectoryPanel() const {
    if (const auto &seam = DirectoryViewSeams().DirectoryPanel)
        return seam();
    NeighbourNotThere("m_DirectoryPanel");
    return 0;
}

int TPultraForm::GroupMemberIndex(const QModelIndex &row) const {
    if (const auto &seam = DirectoryViewSeams().GroupMemberIndex)
        return seam(row);
    NeighbourNotThere("TGroupProperties::GetMemberIndex");
    return -1;
}

QString TPultraForm::GroupMemberNumber(int index) const {
    if (const auto &seam = DirectoryViewSeams().GroupMemberNumber)
        return seam(index);
    NeighbourNotThere("TGroupProperties::GetMemberNumber");
    return {};
}

bool TPultraForm::IsMobileNumberItem(const QModelIndex &row) const {
    if (const auto &seam = DirectoryViewSeams().IsMobileNumberItem)
        return seam(row);
    NeighbourNotThere("TDirectoryProperties::IsMobileNumberItem");
    return false;
}

QString TPultraForm::EntryPanelMobileNumber() const {
    if (const auto &seam = DirectoryViewSeams().EntryPanelMobileNumber)
        return seam();
    NeighbourNotThere("TDirectoryProperties mobile number");
    return {};
}
