// The call areas' steps into the directory view and its sources, as their hosts still declare them:
// the search list and its selection, and the settings apply's directory part.
#include "console/mainform/PultraForm.h"

// ---- The directory view's selection and search, as the other areas reach them ----

void TPultraForm::RefreshSearchView() {
    m_DirectoryView->RefreshSearchView();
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
    if (m_DirectorySources->DirectoryViewMode() == 0 && m_Conferences)
        m_Conferences->ShowConferenceListPanel();
    m_DirectorySources->ApplyDirectorySettings();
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
