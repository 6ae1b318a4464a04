/*
 * Copies a directory entry's texts and shows them as rows of a property list. UpdateListView
 * rebuilds the rows and keeps a reference to each one; RefreshListView fetches the entry again by
 * its serial and writes new values through those references.
 */
#include "console/people/DirectoryProperties.h"

TDirectoryProperties::TDirectoryProperties(TPropertyListModel *listView, TDirectory *directory,
                                           const TDirectoryEntry *entry, bool outlook)
    : m_Entry(entry ? entry->Serial() : 0), m_FieldMask(entry ? entry->FieldMask() : 0), m_Outlook(outlook),
      m_ListView(listView), m_Directory(directory) {
    CopyTexts(entry);
    UpdateListView();
}

TDirectoryEntry *TDirectoryProperties::Entry() const {
    // Serial 0 stands for no entry, as the constructor sets it for a null one, and is not looked
    // up.
    return m_Directory && m_Entry ? m_Directory->FindEntry(m_Entry) : nullptr;
}

void TDirectoryProperties::CopyTexts(const TDirectoryEntry *entry) {
    if (!entry)
        return;
    m_FieldMask = entry->FieldMask();
    m_Name = entry->Name();
    m_Extension = entry->Extension();
    m_PhoneNumber = entry->PhoneNumber();
    m_MobileNumber = entry->MobileNumber();
    m_FaxNumber = entry->FaxNumber();
    m_EmailAddress = entry->GetEmailAddress();
}

void TDirectoryProperties::UpdateListView() {
    const TDirectory *settings = m_Directory;
    // Without a directory each setting counts as off, so the list is cleared and stays empty.
    auto shown = [settings](bool TDirectory::*setting) { return settings && settings->*setting; };
    auto add = [this](bool show, TRowRef &ref, const char *caption, const QString &value, int image) {
        ref = show ? m_ListView->AddRow(PropertyText(caption), value, image) : TRowRef();
    };
    m_ListView->BeginUpdate();
    m_ListView->Clear();
    add(shown(&TDirectory::DisplayUserName), m_NameRow, "Name:", m_Name, m_Outlook ? 11 : 10);
    add(shown(&TDirectory::DisplayPhoneNumber), m_PhoneNumberRow, "Phone Number:", m_PhoneNumber, 9);
    // This row needs both the display setting and the entry's field bit; the name and phone number
    // rows go by the setting alone.
    add(shown(&TDirectory::DisplayMobileNumber) && (m_FieldMask & FieldMobileNumber), m_MobileNumberRow,
        "Mobile Number:", m_MobileNumber, 9);
    add(shown(&TDirectory::DisplayFaxNumber) && (m_FieldMask & FieldFaxNumber), m_FaxNumberRow,
        "Fax Number:", m_FaxNumber, 9);
    add(shown(&TDirectory::DisplayEmailAddress) && (m_FieldMask & FieldEmailAddress), m_EmailAddressRow,
        "Email Address:", m_EmailAddress, -1);
    m_ListView->EndUpdate();
}

void TDirectoryProperties::RefreshListView() {
    // A changed field mask is copied too, but rows appear or vanish only when UpdateListView runs.
    CopyTexts(Entry());
    m_ListView->BeginUpdate();
    m_ListView->SetValue(m_NameRow, m_Name, m_Outlook ? 11 : 10);
    m_ListView->SetValue(m_PhoneNumberRow, m_PhoneNumber, 9);
    m_ListView->SetValue(m_MobileNumberRow, m_MobileNumber, 9);
    m_ListView->SetValue(m_FaxNumberRow, m_FaxNumber, 9);
    m_ListView->SetValue(m_EmailAddressRow, m_EmailAddress, -1);
    m_ListView->EndUpdate();
}

bool TDirectoryProperties::IsMobileNumberItem(const QModelIndex &row) const {
    // Validity comes first because an invalid QModelIndex still reports a row number, -1.
    return m_MobileNumberRow.isValid() && row.isValid() && row.row() == m_MobileNumberRow.row();
}
