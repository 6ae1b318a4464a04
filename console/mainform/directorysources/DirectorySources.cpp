/*
 * Builds the directory manager's sources for a session, keeps them in step with the settings, and
 * answers name and call-file lookups from them. StartDirectorySources registers new sources with
 * the shared gp_Directory, which is given raw pointers while this class owns the objects, so a
 * source leaves its slot before it is freed. The list replies then fill the phone-system source
 * kind by kind until all are loaded. A stored user list also starts the refresh thread, whose
 * callback runs ReloadIfStale.
 */
#include "console/mainform/directorysources/DirectorySources.h"

#include "console/SharedLists.h"
#include "console/mainform/directorysources/DirectoryRules.h"
#include "console/mainform/session/SessionController.h"
#include "console/people/Directory.h"
#include "console/people/DirectoryRefreshThread.h"
#include "console/people/HollexDirectory.h"
#include "console/people/HuntList.h"
#include "console/people/LocalDirectory.h"
#include "console/people/OutlookDirectory.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
#include "engine/Korvo.h"
#include "platform/VCardContacts.h"

#include <exception>

namespace {

// The display name of a source's only match for the number, with flags 18 and exact matching.
QString OnlyNamedMatch(TDirectoryBase *source, const QString &number) {
    // Search keeps its matches in the source, so Result(0) is read right after a count of 1. Two
    // entries sharing a number give a count of 2 and so an empty name: an ambiguous caller is not
    // named.
    if (!source || source->Search(number, SearchByNumber | SearchDirectoryEntries, false) != 1)
        return QString();
    return source->Result(0)->GetDisplayName();
}

} // namespace

TDirectorySources::TDirectorySources(TDirectorySourcesHost &host, const TSessionController &session)
    : m_Host(host), m_Session(session), m_RefreshIntervalMs(DirectoryRefreshThread::RefreshIntervalMs) {}

// The thread goes first because its callback reads m_HollexDirectory through ReloadIfStale, and
// FreeSources frees that source.
TDirectorySources::~TDirectorySources() {
    StopRefreshThread();
    FreeSources();
}

// A slot is taken out of the manager before its source is freed, as the manager was given a raw
// pointer. The indexes go back to -1, which marks a source as not registered, so a second call
// removes nothing twice.
void TDirectorySources::RemoveSources() {
    TDirectory *directory = gp_Directory;
    for (int *slot : {&m_LocalDirIndex, &m_HollexDirIndex, &m_OutlookDirIndex}) {
        if (directory && *slot >= 0)
            directory->RemoveSource(*slot);
        *slot = -1;
    }
    m_OutlookDirectory.reset();
    m_HollexDirectory.reset();
    m_LocalDirectory.reset();
}

// The same order for the contacts source alone. m_Contacts stays open, so switching the setting on
// again needs no new connection.
void TDirectorySources::RemoveOutlookSource() {
    if (gp_Directory && m_OutlookDirIndex >= 0)
        gp_Directory->RemoveSource(m_OutlookDirIndex);
    m_OutlookDirIndex = -1;
    m_OutlookDirectory.reset();
}

// Gives the new source a share in m_Contacts, so the caller needs an open store first. Registering
// the source and loading it are left to the caller.
std::unique_ptr<TOutlookDirectory> TDirectorySources::MakeOutlookDirectory(int sortMode) {
    auto source = std::make_unique<TOutlookDirectory>(true, sortMode, m_Contacts);
    // A partial read is traced and still announced, since the entries that did arrive can be
    // shown.
    source->OnLoaded = [this](bool whole) {
        if (!whole)
            m_Host.Trace("TDirectorySources: the contacts store was read only in part");
        if (!m_Host.Terminating())
            emit SourceLoaded();
    };
    return source;
}

void TDirectorySources::FreeSources() {
    RemoveSources();
    m_Contacts.reset();
}

// The old sources go even when there is no manager. In administrator mode m_HollexDirectory stays
// null for the whole session, so the methods that use it check for that. Load comes last, once the
// sources are registered and enabled or disabled by the settings.
void TDirectorySources::StartDirectorySources() {
    TDirectory *directory = gp_Directory;
    RemoveSources();
    if (!directory)
        return;
    m_LocalDirectory = std::make_unique<TLocalDirectory>(directory->LocalDirectoryFile, true, 0);
    // A large file must not hold the window up; the search shows its entries once they are in.
    m_LocalDirectory->SetLoadsInBackground(true);
    // Set before Load is called, so that the end of a background load cannot be missed.
    m_LocalDirectory->OnLoaded = [this] {
        if (!m_Host.Terminating())
            emit SourceLoaded();
    };
    m_LocalDirIndex = directory->AddSource(m_LocalDirectory.get());
    // DirectoryListStored can build entries from this shared list, so nothing from an earlier
    // session may be left in it.
    if (gp_DirectoryList)
        gp_DirectoryList->Clear();
    if (!m_Session.AdminMode()) {
        m_HollexDirectory = std::make_unique<THollexDirectory>(gp_Korvo, true, 0);
        m_HollexDirIndex = directory->AddSource(m_HollexDirectory.get());
    }
    // A store that is already open is used again. If none can be opened, the contacts slot stays
    // at -1.
    if (directory->OutlookContactsFolder && (m_Contacts || ConnectOutlook())) {
        m_OutlookDirectory = MakeOutlookDirectory(0);
        m_OutlookDirIndex = directory->AddSource(m_OutlookDirectory.get());
    }
    ApplySourceSettings();
    directory->Load();
}

// Keeps the running sources, unlike the session's start. Applied twice with contacts on, the
// second call finds m_OutlookDirectory set and neither registers nor loads it again.
void TDirectorySources::ApplyDirectorySettings() {
    TDirectory *directory = gp_Directory;
    if (!directory)
        return;
    ReloadLocalDirectory();
    if (directory->OutlookContactsFolder) {
        if (!m_Contacts)
            ConnectOutlook();
        if (m_Contacts && !m_OutlookDirectory) {
            // This source joins a directory already in use, so it takes the manager's current sort
            // mode instead of the 0 used at the session's start.
            m_OutlookDirectory = MakeOutlookDirectory(directory->SortMode());
            m_OutlookDirIndex = directory->AddSource(m_OutlookDirectory.get());
            m_OutlookDirectory->Load();
        }
    } else {
        // Switched off: its entries go from the search and the caller lookup at once.
        RemoveOutlookSource();
    }
    ApplySourceSettings();
}

void TDirectorySources::ReloadLocalDirectory() {
    if (m_LocalDirectory && gp_Directory)
        m_LocalDirectory->SetFileName(gp_Directory->LocalDirectoryFile);
}

void TDirectorySources::ApplySourceSettings() {
    TDirectory *directory = gp_Directory;
    if (!directory)
        return;
    const auto apply = [directory](int slot, bool on) {
        if (on)
            directory->EnableSource(slot);
        else
            directory->DisableSource(slot);
    };
    // The local file and the contacts need both their own setting and the display toggle for
    // directory entries. The phone-system source goes by its own setting alone, because it also
    // holds users and hunt groups.
    apply(m_LocalDirIndex, directory->LocalDirectory && directory->DisplayDirectoryEntries);
    apply(m_HollexDirIndex, directory->HollexDirectory);
    apply(m_OutlookDirIndex, directory->OutlookContactsFolder && directory->DisplayDirectoryEntries);
}

void TDirectorySources::ClearDirectory() {
    if (TDirectory *directory = gp_Directory)
        directory->Clear();
}

// Without a configured store m_Contacts is left as it was. On success it is replaced, while a
// source made earlier keeps the store it was given.
bool TDirectorySources::ConnectOutlook() {
    if (GetOutlookVersion() == -1) {
        m_Host.Trace("ConnectOutlook(): no contacts store");
        return false;
    }
    m_Contacts = std::make_shared<const TVCardContacts>(ContactsStorePath());
    return true;
}

void TDirectorySources::DisconnectOutlook() {
    // A contacts source keeps its own hold on the store until it is freed.
    m_Contacts.reset();
}

// Freeing the object is what ends the thread. The next UserListStored that finds a phone-system
// source starts a new one.
void TDirectorySources::StopRefreshThread() {
    m_RefreshThread.reset();
}

// The callers have checked the source for null and set their own loaded flag. The lists may come
// in any order: users and hunt groups without the directory list still give false, and the last of
// the three ends loading.
bool TDirectorySources::LoadedKind(const char *from) {
    THollexDirectory *source = m_HollexDirectory.get();
    if (!source->AllLoaded())
        return false;
    source->SetLoading(false);
    m_Host.Trace("Directory Initialized: from %s", from);
    return true;
}

// An unchanged list leaves the user entries alone but still marks them loaded, since loading could
// not end otherwise.
bool TDirectorySources::UserListStored(bool changed, TDirectoryEntries *built) {
    THollexDirectory *source = m_HollexDirectory.get();
    if (!source)
        return false;
    TUserList *listed = gp_UserList;
    // Prebuilt entries are linked to users, so they are taken over only while their count equals
    // the shared list's. With 120 built and 121 listed the entries are made afresh below.
    if (changed && built && listed && built->Count() == listed->Count()) {
        source->ReplaceEntriesOfType(UserEntryType, *built);
    } else if (changed) {
        source->RemoveEntriesOfType(UserEntryType);
        if (TUserList *users = gp_UserList)
            for (int i = 0; i < users->Count(); ++i) {
                TUserListEntry *user = users->GetEntry(i);
                source->AddUser(user->FullName(), user->Extension(), user->UserName(), user);
            }
    }
    source->SetUsersLoaded();
    const bool allLoaded = LoadedKind("UserList8");
    // Later replies find the thread there and do not start a second one.
    if (!m_RefreshThread)
        m_RefreshThread = std::make_unique<DirectoryRefreshThread>(
            m_RefreshIntervalMs,
            [this] {
                // A failed check ends here as a trace line instead of passing into the thread that
                // runs the callback.
                try {
                    ReloadIfStale(ThreadReloadMinutes);
                } catch (const std::exception &e) {
                    m_Host.Trace("DirectoryRefreshThread::Exception during directory refresh: %s", e.what());
                }
            },
            [this](const std::string &line) { m_Host.Trace("%s", line.c_str()); });
    return allLoaded;
}

// A reply replaces all hunt groups. Without prebuilt entries the old ones are removed first, as
// adding alone would double them on a second reply. A null gp_HuntList leaves no groups but still
// counts as loaded.
bool TDirectorySources::HuntListStored(TDirectoryEntries *built) {
    THollexDirectory *source = m_HollexDirectory.get();
    if (!source)
        return false;
    if (built) {
        source->ReplaceEntriesOfType(HuntGroupEntryType, *built);
    } else {
        source->RemoveEntriesOfType(HuntGroupEntryType);
        if (THuntList *groups = gp_HuntList)
            for (int i = 0; i < groups->Count(); ++i)
                source->AddHuntGroup(groups->GetEntry(i)->Name(), groups->GetEntry(i)->Number());
    }
    source->SetHuntGroupsLoaded();
    return LoadedKind("HuntList");
}

// Works as HuntListStored does, with gp_DirectoryList as the list to build from.
bool TDirectorySources::DirectoryListStored(TDirectoryEntries *built) {
    THollexDirectory *source = m_HollexDirectory.get();
    if (!source)
        return false;
    if (built) {
        source->ReplaceEntriesOfType(DirectoryEntryType, *built);
    } else {
        source->RemoveEntriesOfType(DirectoryEntryType);
        if (TDirectoryList *list = gp_DirectoryList)
            for (int i = 0; i < list->Count(); ++i)
                source->AddDirectoryEntry(list->GetEntry(i)->Name, list->GetEntry(i)->Number);
    }
    source->SetDirectoryLoaded();
    return LoadedKind("DirList");
}

void TDirectorySources::ListRequestFailed(const std::string &cmd) {
    THollexDirectory *source = m_HollexDirectory.get();
    // The reply will never come: the next Load must ask again.
    if (source && source->IsLoading() &&
        (cmd == "TFTP_USERLIST8" || cmd == "TFTP_HUNTLIST" || cmd == "TFTP_DIRLIST"))
        source->SetLoading(false);
}

// A missing source counts as 0 minutes, but the rule refuses it anyway, so source is not null
// after the test. With `minutes` at 30, a refresh 29 minutes back gives false and one 30 minutes
// back gives true.
bool TDirectorySources::ReloadIfStale(int minutes) {
    THollexDirectory *source = m_HollexDirectory.get();
    const bool autoRefresh = gp_TemplateSettings && gp_TemplateSettings->AutoDirectoryRefresh;
    if (!DirectoryReloadDue(autoRefresh, source != nullptr, source ? source->GetMinutesSinceRefresh() : 0,
                            minutes))
        return false;
    m_Host.Trace("Starting directory refresh.");
    source->Load();
    return true;
}

void TDirectorySources::RemoveUser(const QString &extension) {
    if (THollexDirectory *source = m_HollexDirectory.get())
        source->RemoveUser(extension);
}

// A source that is absent leaves its search as the caller had it. The lambdas read the member when
// they are called, and OnlyNamedMatch turns a source freed since then into an empty name. They
// hold `this`, so they must not outlive this object.
void TDirectorySources::AddNameSearches(TDisplayNameSources &sources) const {
    if (m_LocalDirectory)
        sources.Local = [this](const QString &number) {
            return OnlyNamedMatch(m_LocalDirectory.get(), number);
        };
    if (m_HollexDirectory)
        sources.PhoneSystem = [this](const QString &number) {
            return OnlyNamedMatch(m_HollexDirectory.get(), number);
        };
    if (m_OutlookDirectory && gp_Directory && gp_Directory->OutlookContactsFolder)
        sources.Outlook = [this](const QString &number) {
            return OnlyNamedMatch(m_OutlookDirectory.get(), number);
        };
}

void TDirectorySources::OtherIncomingCallsFiles(QString &scriptFile, QString &mediaFile) const {
    if (const TDirectory *directory = gp_Directory) {
        scriptFile = directory->OtherIncomingCallsScriptFile;
        mediaFile = directory->OtherIncomingCallsMediaFile;
    } else {
        scriptFile.clear();
        mediaFile.clear();
    }
}

// The called number is tried when the calling number is empty or finds nothing. Several matches
// are no obstacle here, unlike in OnlyNamedMatch: the first one decides.
void TDirectorySources::IncomingCallFiles(const QString &callingNumber, const QString &calledNumber,
                                          QString &scriptFile, QString &mediaFile) const {
    TLocalDirectory *local = m_LocalDirectory.get();
    int matches = 0;
    constexpr int flags = SearchByNumber | SearchDirectoryEntries;
    if (local && !callingNumber.isEmpty())
        matches = local->Search(callingNumber, flags, false);
    if (local && matches == 0 && !calledNumber.isEmpty())
        matches = local->Search(calledNumber, flags, false);
    // The general files go in first, so they stand when nothing matched.
    OtherIncomingCallsFiles(scriptFile, mediaFile);
    if (matches == 0)
        return;
    // A match implies that local is set. The entry's media file replaces the general one even when
    // it is empty, its script file only when it has one: an entry with neither gives the general
    // script and no media file.
    const TDirectoryEntry *entry = local->Result(0);
    mediaFile = entry->MediaFile();
    if (!entry->ScriptFile().isEmpty())
        scriptFile = entry->ScriptFile();
}

int TDirectorySources::DirectoryViewMode() const {
    return gp_Directory ? gp_Directory->DirectoryViewMode : 0;
}

// False in administrator mode too, as that source is not made there.
bool TDirectorySources::PhoneSystemDirectoryEnabled() const {
    return m_HollexDirectory && m_HollexDirectory->Enabled();
}
