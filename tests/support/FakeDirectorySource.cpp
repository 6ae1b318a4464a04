/*
 * Feeds a directory search with entries a test supplies. Register attaches the source to a
 * TDirectory, FakeEntry builds attribute records for Add, and Search filters what m_Entries then
 * holds through a predicate on the entry's type.
 */
#include "tests/support/FakeDirectorySource.h"

FakeDirectorySource::FakeDirectorySource() : TEntriesDirectory(true, 0) {}

FakeDirectorySource::~FakeDirectorySource() {
    TEntriesDirectory::Clear();
}

bool FakeDirectorySource::Register(TDirectory *directory) {
    // A null directory or a negative result from AddSource returns early, so the three settings
    // below change only once the source is attached.
    if (!directory || directory->AddSource(this) < 0)
        return false;
    directory->HollexDirectory = false;
    directory->LocalDirectory = false;
    directory->OutlookContactsFolder = false;
    return true;
}

int FakeDirectorySource::Search(const QString &text, int flags, bool partial) {
    return SearchEntries(m_Entries, text, flags, partial, [flags](const TDirectoryEntry *entry) {
        switch (entry->Type()) {
        case UserEntryType:
            return (flags & SearchUsers) != 0;
        case HuntGroupEntryType:
            return (flags & SearchHuntGroups) != 0;
        default:
            return (flags & SearchDirectoryEntries) != 0;
        }
    });
}

EntryAttributes_t FakeEntry(int type, const char *name, const char *extension, const char *phone,
                            const char *mobile, const char *email) {
    EntryAttributes_t a;
    a.Type = type;
    a.KeyName = a.Name = QString::fromUtf8(name);
    a.Extension = QString::fromUtf8(extension);
    a.PhoneNumber = QString::fromUtf8(phone);
    a.MobileNumber = QString::fromUtf8(mobile);
    a.EmailAddress = QString::fromUtf8(email);
    // Both strings must be non-null, as their first byte is read here. An empty one sets no mask
    // bit.
    if (*mobile)
        a.FieldMask |= FieldMobileNumber;
    if (*email)
        a.FieldMask |= FieldEmailAddress;
    return a;
}
