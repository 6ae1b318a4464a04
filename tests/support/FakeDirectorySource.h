#pragma once
// A directory source that holds what a test gives it, of any kind: registered in the directory
// manager's free slot, it makes the search list show exactly those entries (the program's own sources
// switched off by their settings). It leaves its slot when it goes.
#include "console/people/Directory.h"

#include <initializer_list>

class FakeDirectorySource : public TEntriesDirectory {
public:
    FakeDirectorySource();
    ~FakeDirectorySource() override;

    // Registered in `directory` with the phone-system and local sources' settings off; false when no
    // slot is free.
    bool Register(TDirectory *directory);
    TDirectoryEntry *Add(const EntryAttributes_t &attributes) { return m_Entries.Add(attributes); }
    // Frees the entries as a reload would, through the manager's removal.
    void RemoveAll() { RemoveAllEntries(m_Entries); }

    QString GetName() const override { return QStringLiteral("Test Directory"); }
    bool Load() override { return true; }
    // Each kind as its flag asks for it; any other kind counts as a directory entry.
    int Search(const QString &text, int flags, bool partial) override;
};

// An entry's record: type, key name and name, extension, phone number, mobile, e-mail.
EntryAttributes_t FakeEntry(int type, const char *name, const char *extension, const char *phone,
                            const char *mobile = "", const char *email = "");
