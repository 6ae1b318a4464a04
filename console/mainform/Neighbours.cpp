// Every call from the main window into a neighbour that is not built yet: one member function each,
// which traces and does nothing. The area that builds the neighbour fills its function here (or
// moves it into its own file) and removes the "not there" path.
#include "console/mainform/PropertyPanels.h"
#include "console/mainform/PultraForm.h"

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
    m_DirectoryView->FreePanels();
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
    return m_DirectoryView->SelectedSearchItemKind();
}

// Help and commands.
bool TPultraForm::ConferenceRoomActive() const {
    return ConferenceRoomForm && ConferenceRoomForm->isVisible() && ConferenceRoomForm->isActiveWindow();
}

void TPultraForm::ShowConferenceRoomHelp() {
    if (ConferenceRoomForm)
        ConferenceRoomForm->HelpButtonClick();
}

// The search list the options dialog refreshes.
QString TPultraForm::TakeLocalFileSelection() {
    NeighbourNotThere("local-file selection");
    return {};
}

void TPultraForm::RefreshSearchView() {
    m_DirectoryView->RefreshSearchView();
}

void TPultraForm::SelectLocalFileItem(const QString &) {
    NeighbourNotThere("local-file selection");
}

void TPultraForm::RefreshDirectoryView() {
    m_DirectoryView->RefreshSearchView();
}

void TPultraForm::ResetConferenceRoom(int room) {
    if (ConferenceRoomForm)
        ConferenceRoomForm->ResetRoom(room);
}

void TPultraForm::ApplyDirectorySettings() {
    m_DirectoryView->ApplyDirectorySettings();
    if (DirectoryViewMode() == 0 && m_Conferences)
        m_Conferences->ShowConferenceListPanel();
}

void TPultraForm::ApplyBLFLanguage() {
    if (m_BLFManager)
        m_BLFManager->ApplyLanguage();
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
    return m_DirectoryView->SearchResultCount();
}

void TPultraForm::ShowUserPanel() {
    m_DirectoryView->ShowUserPanel(true);
}

void TPultraForm::ShowGroupPanel() {
    m_DirectoryView->ShowGroupPanel(true);
}

void TPultraForm::ConferenceRoomProcessMemberList(int room, const QString &text, int len) {
    if (ConferenceRoomForm)
        ConferenceRoomForm->ProcessMemberList(room, text, len);
}

// ---- The directory view's selection and the parts the call drops read ----

TDirectoryEntry *TPultraForm::GetSelectedEntry() const {
    return m_DirectoryView->GetSelectedEntry();
}

QString TPultraForm::GetSelectedEntryNumber() const {
    return m_DirectoryView->GetSelectedEntryNumber();
}

QString TPultraForm::GetSelectedEntryKeyName() const {
    return m_DirectoryView->GetSelectedEntryKeyName();
}

TDirectoryEntry *TPultraForm::SearchItemEntry(int row) const {
    return m_DirectoryView->SearchItemEntry(row);
}

void TPultraForm::RepaintSearchItem(int row) {
    m_DirectoryView->RepaintSearchItem(row);
}

int TPultraForm::DirectoryPanel() const {
    return m_DirectoryView->DirectoryPanel();
}

int TPultraForm::GroupMemberIndex(const QModelIndex &row) const {
    return m_DirectoryView->GroupMemberIndex(row);
}

QString TPultraForm::GroupMemberNumber(int index) const {
    return m_DirectoryView->GroupMemberNumber(index);
}

bool TPultraForm::IsMobileNumberItem(const QModelIndex &row) const {
    return m_DirectoryView->IsMobileNumberItem(row);
}

QString TPultraForm::EntryPanelMobileNumber() const {
    return m_DirectoryView->EntryPanelMobileNumber();
}

// ---- The directory view's host ----

bool TPultraForm::TakeClearSearchOnChange() {
    if (!m_Commands->ClearSearchOnChange())
        return false;
    m_Commands->SetClearSearchOnChange(false);
    return true;
}

void TPultraForm::SelectConferenceBySearchText() {
    if (m_Conferences)
        m_Conferences->SelectConferenceBySearchText();
}

int TPultraForm::SearchListHighlightRow() const {
    return m_DragDrop && m_DragDrop->DragOverSearchList() ? m_DragDrop->DropHighlightRow() : -1;
}
