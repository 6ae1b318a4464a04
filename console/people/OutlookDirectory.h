#pragma once
// The contacts source of the directory: read-only entries from the contacts store, a snapshot taken
// at each Load. GUI thread only.
#include "console/people/Directory.h"

#include <memory>

class TVCardContacts;
struct TVCardContact;

class TOutlookDirectory : public TDirectoryBase {
public:
    // The source keeps the store as long as it lives.
    TOutlookDirectory(bool enabled, int sortMode, std::shared_ptr<const TVCardContacts> contacts);
    ~TOutlookDirectory() override;

    QString GetName() const override { return QStringLiteral("Outlook Contacts Folder"); }
    // Appends the store's contacts and sorts; false when reading stopped early (what was read stays).
    bool Load() override;
    bool Clear() override;
    int GetCount() const override { return m_Entries.Count(); }
    int GetAll() override { return CopyAll(m_Entries); }
    // As the local source: nothing without flag 16, the number test on the phone number only.
    int Search(const QString &text, int flags, bool partial) override;
    void SortByName() override { m_Entries.SortBy(&TDirectoryEntry::CompareByName); }
    void SortByNumber() override { m_Entries.SortBy(&TDirectoryEntry::CompareByNumber); }
    TDirectoryEntry *FindEntry(TEntrySerial serial) const override { return m_Entries.Find(serial); }

    void AddContact(const TVCardContact &contact);

private:
    std::shared_ptr<const TVCardContacts> m_Contacts;
    TDirectoryEntries m_Entries;
};

// The contacts store's path from "Data/Services.ini" (section "Contacts", key "Path"; default the data
// folder's "Data/Contacts").
QString ContactsStorePath();
// -1 when the configured store is missing (the contacts are not used), else 0.
int GetOutlookVersion();
