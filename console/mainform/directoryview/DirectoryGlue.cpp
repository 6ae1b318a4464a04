// The window's steps into the directory view and its sources: the search list and its selection as
// the other areas reach them, the settings apply's directory part, and what the directory view asks
// of the other areas.
#include "console/mainform/PultraForm.h"
#include "console/people/LocalDirectory.h"

// ---- The directory view's selection and search, as the other areas reach them ----

TEntryKind TPultraForm::SelectedSearchItemKind() const {
    return m_DirectoryView->SelectedSearchItemKind();
}

QString TPultraForm::TakeLocalFileSelection() {
    return m_DirectoryView->TakeLocalFileSelection();
}

void TPultraForm::RefreshSearchView() {
    m_DirectoryView->RefreshSearchView();
}

void TPultraForm::SelectLocalFileItem(const QString &caption) {
    // The entry is looked for among the file's entries as they are now: a reload still running
    // comes in first.
    if (TLocalDirectory *local = m_DirectorySources->LocalDirectory())
        local->FinishLoading();
    m_DirectoryView->SelectLocalFileItem(caption);
}

void TPultraForm::RefreshDirectoryView() {
    m_DirectoryView->RefreshSearchView();
}

void TPultraForm::RefreshUserPanel() {
    m_DirectoryView->RefreshUserPanel();
}

// The view's toggles and panel first, then the sources, which the next search reads.
void TPultraForm::ApplyDirectorySettings() {
    m_DirectoryView->ApplyDirectorySettings();
    if (DirectoryViewMode() == 0 && m_Conferences)
        m_Conferences->ShowConferenceListPanel();
    m_DirectorySources->ApplyDirectorySettings();
}

// ---- The data-file replies' steps into the search view ----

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
