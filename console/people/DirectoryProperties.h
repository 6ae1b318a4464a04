#pragma once
// The details of a phone-system directory entry, a local entry or a contact in the search-results
// view. The panel keeps the entry's serial and its six copied texts; once the entry is gone the
// copies stay on show. GUI thread only.
#include "console/people/Directory.h"
#include "console/people/PropertyListModel.h"

#include <QString>

class TDirectoryProperties {
public:
    using TRowRef = TPropertyListModel::TRowRef;

    TDirectoryProperties(TPropertyListModel *listView, TDirectory *directory, const TDirectoryEntry *entry,
                         bool outlook);

    void UpdateListView();
    void RefreshListView();
    bool IsMobileNumberItem(const QModelIndex &row) const;

    TEntrySerial EntrySerial() const { return m_Entry; }
    // Null once the entry is gone.
    TDirectoryEntry *Entry() const;

private:
    // Keeps the copies when the entry is gone.
    void CopyTexts(const TDirectoryEntry *entry);

    TEntrySerial m_Entry;
    int m_FieldMask;
    QString m_Name;
    QString m_Extension;
    QString m_PhoneNumber;
    QString m_MobileNumber;
    QString m_FaxNumber;
    QString m_EmailAddress;
    bool m_Outlook;
    TPropertyListModel *m_ListView;
    TDirectory *m_Directory;
    TRowRef m_NameRow, m_PhoneNumberRow, m_MobileNumberRow, m_FaxNumberRow, m_EmailAddressRow;
};
