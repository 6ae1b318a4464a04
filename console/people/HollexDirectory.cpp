/*
 * Keeps the phone system's users, hunt groups and directory entries in one entry list, told apart
 * by their type. Load only sends the requests; entries come in later, through the Add methods or a
 * whole kind at a time through ReplaceEntriesOfType. The static methods build entries in a list
 * the caller passes, so a kind can be prepared completely before it is swapped in. Search filters
 * the one list by type.
 */
#include "console/people/HollexDirectory.h"

#include "engine/Korvo.h"

#include <cstdlib>

THollexDirectory::THollexDirectory(TKorvo *korvo, bool enabled, int sortMode)
    : TEntriesDirectory(enabled, sortMode), m_Korvo(korvo), m_LastRefresh(QDateTime::currentDateTimeUtc()) {}

// Virtual dispatch in a destructor does not go below this class, and the qualified call says so
// openly.
THollexDirectory::~THollexDirectory() {
    THollexDirectory::Clear();
}

bool THollexDirectory::Load() {
    if (m_Loading)
        return true;
    // The loaded marks are cleared before the requests go out, so a mark set for one of their
    // replies is not wiped again.
    SetLoading(true);
    m_LastRefresh = Now();
    // A refused request would leave the source loading for good, and every later load would do
    // nothing: without a connection nothing is asked for.
    const bool queued = m_Korvo && m_Korvo->TFTPUserList8();
    if (!queued) {
        SetLoading(false);
        return false;
    }
    m_Korvo->TFTPHuntList();
    m_Korvo->TFTPDirList();
    return true;
}

bool THollexDirectory::Clear() {
    TEntriesDirectory::Clear();
    // A load under way no longer counts, so the next Load sends its requests again instead of
    // returning early.
    m_Loading = false;
    m_LastRefresh = Now();
    return true;
}

int THollexDirectory::Search(const QString &text, int flags, bool partial) {
    // When no kind of entry is asked for, the results of an earlier search must not remain.
    if (!(flags & (SearchUsers | SearchHuntGroups | SearchDirectoryEntries))) {
        m_Results.clear();
        return 0;
    }
    return SearchEntries(m_Entries, text, flags, partial, [flags](const TDirectoryEntry *entry) {
        switch (entry->Type()) {
        case UserEntryType:
            return (flags & SearchUsers) != 0;
        case HuntGroupEntryType:
            return (flags & SearchHuntGroups) != 0;
        case DirectoryEntryType:
            return (flags & SearchDirectoryEntries) != 0;
        default:
            return false;
        }
    });
}

// Returns the new entry so that AddUser can attach the user to it; here none is set.
TDirectoryEntry *THollexDirectory::AddUserEntry(TDirectoryEntries &into, const QString &fullName,
                                                const QString &extension, const QString &userName) {
    EntryAttributes_t a;
    a.Type = UserEntryType;
    a.FieldMask = FieldEmailAddress;
    a.KeyName = userName;
    a.Name = fullName;
    a.Extension = extension;
    return into.Add(a);
}

// A group's name goes into KeyName and its number into Extension, whereas a directory entry uses
// Name and PhoneNumber.
void THollexDirectory::AddHuntGroupEntry(TDirectoryEntries &into, const QString &groupName,
                                         const QString &groupNumber) {
    EntryAttributes_t a;
    a.ReadOnly = true;
    a.Type = HuntGroupEntryType;
    a.KeyName = groupName;
    a.Extension = groupNumber;
    into.Add(a);
}

void THollexDirectory::AddDirectoryListEntry(TDirectoryEntries &into, const QString &name,
                                             const QString &number) {
    EntryAttributes_t a;
    a.ReadOnly = true;
    a.Type = DirectoryEntryType;
    a.Name = name;
    a.PhoneNumber = number;
    into.Add(a);
}

void THollexDirectory::AddUser(const QString &fullName, const QString &extension, const QString &userName,
                               TUserListEntry *user) {
    AddUserEntry(m_Entries, fullName, extension, userName)->SetUser(user);
}

void THollexDirectory::AddHuntGroup(const QString &groupName, const QString &groupNumber) {
    AddHuntGroupEntry(m_Entries, groupName, groupNumber);
}

void THollexDirectory::AddDirectoryEntry(const QString &name, const QString &number) {
    AddDirectoryListEntry(m_Entries, name, number);
}

void THollexDirectory::ReplaceEntriesOfType(int type, TDirectoryEntries &built) {
    // The old entries must go before the merge; afterwards the new ones, being of the same type,
    // would be removed too.
    RemoveEntriesOfType(type);
    // In the sort order as a whole, so that a search's results come in order and the manager only
    // merges the sources' results.
    if (const auto compare = CompareOfSortMode(SortMode()))
        m_Entries.MergeIn(built, compare);
    else
        m_Entries.Append(built);
}

void THollexDirectory::RemoveEntriesOfType(int type) {
    RemoveEntries(m_Entries, [type](const TDirectoryEntry *entry) { return entry->Type() == type; });
}

void THollexDirectory::RemoveUser(const QString &extension) {
    RemoveEntries(m_Entries, [&](const TDirectoryEntry *entry) {
        return entry->Type() == UserEntryType && entry->GetDisplayNumber() == extension;
    });
}

// False leaves the three loaded marks as they are, so they still tell which lists came in.
void THollexDirectory::SetLoading(bool loading) {
    m_Loading = loading;
    if (loading)
        m_UsersLoaded = m_HuntGroupsLoaded = m_DirectoryLoaded = false;
}

// The absolute value keeps the result from going negative after the clock was set back. Seconds
// are cut off: 150 seconds in either direction give 2.
int THollexDirectory::GetMinutesSinceRefresh() const {
    return static_cast<int>(std::llabs(m_LastRefresh.secsTo(Now())) / 60);
}
