// The phone system's lists and busy-lamp broadcasts in the main window: the user, hunt-group and
// directory lists become the shared lists and the phone-system directory, the operator's own user
// chooses the profile folder, and each broadcast updates the users' states and the busy-lamp field.
#include "console/Browseutilunit.h"
#include "console/SharedLists.h"
#include "console/Utilities.h"
#include "console/calls/Calllist.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/mainform/datafiles/ReplyRules.h"
#include "console/mainform/session/StartUpRules.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/Directory.h"
#include "console/people/DirectoryLoad.h"
#include "console/people/HollexDirectory.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/settings/LoginInfo.h"
#include "engine/CommaFieldReader.h"
#include "engine/Korvo.h"
#include "engine/TFTPThread.h"
#include "engine/WebSocketConnection.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <exception>
#include <memory>
#include <stdexcept>

namespace {

// Both limits go out with ReloadIfStaleWanted: a click in the search box asks for lists no older
// than 6 minutes, a configuration change settles for 30.
constexpr int SearchReloadMinutes = 6;
constexpr int ConfigReloadMinutes = 30;

// A list that does not exist counts as not ready. The user list is left out because the caller,
// UserListRead, has just marked it ready where there is one.
bool HuntAndDirectoryReady() {
    return gp_HuntList && gp_HuntList->Ready() && gp_DirectoryList && gp_DirectoryList->Ready();
}

} // namespace

// The client is looked up at each call, so without one the request is dropped silently and no
// reply will follow.
void TDataFileRouter::Request(const char *tag, const char *file, const QString &argument) {
    TKorvo *korvo = gp_Korvo;
    if (!korvo)
        return;
    // The two calls pick different overloads: without an argument an empty callback fills the
    // third place, otherwise the argument itself goes along as a standard string.
    if (argument.isEmpty())
        korvo->TFTPUserDefine(tag, file, TFTPUserDefineCallback());
    else
        korvo->TFTPUserDefine(tag, file, argument.toStdString());
}

// The handler is bound on m_Korvo, the client the events were bound on, while Request sends
// through gp_Korvo. If m_Korvo is already freed, the binding is skipped and the request is still
// tried.
void TDataFileRouter::RequestTagged(const char *tag, const char *file, const QString &argument) {
    if (TKorvo *korvo = m_Korvo)
        // In turn with the other events, as BindKorvoEvents binds it.
        korvo->OnTFTPUserDefine = [this](TKorvo *, const std::string &cmd, const std::uint8_t *data,
                                         int len) {
            // The command is captured by value because InTurn may hold the event back behind a
            // list still being read, when the reference passed in is no longer valid.
            InTurn(data, len, [this, cmd](const std::uint8_t *d, int l) { KorvoTFTPUserDefine(cmd, d, l); });
        };
    Request(tag, file, argument);
}

// Both are plain pointers to entries the user list owns and would dangle once it is emptied.
// FindOwnUser looks the operator up again after the next user list; code in between must cope with
// null.
void TDataFileRouter::ForgetUsers() {
    m_OwnUserEntry = nullptr;
    m_LastUserInfoEntry = nullptr;
}

// Each of the three list replies calls this after storing its list, so whichever arrives last
// starts the check. The order of the condition matters: the host is not asked to start anything
// before all lists are loaded.
void TDataFileRouter::StartUpgradeCheckOnce(bool allLoaded, const char *from) {
    // The check itself keeps to once a run and to the versions that ask.
    if (allLoaded && m_Reads.ReplyStartUpgradeCheck())
        m_Host.Trace("Starting checkUpdateThread: from %s", from);
}

// What the worker made of a user-list reply.
struct TDataFileRouter::TUserListRead {
    // Besides the users read, it tells whether the reading was stopped and whether the list
    // differs from the snapshot; in either a stopped or an unchanged case the fields below stay
    // unfilled.
    TUserListUpdate Update;
    // The phone-system directory's user entries, one per user, when the list changed.
    TDirectoryEntries Entries;
    // Cleared again by UserListRead when the list could not take the update, since the entries
    // then describe users read against an outdated snapshot.
    bool HasEntries = false;
    // Each of those entries with its user's place in the list (the entries are sorted), linked to the
    // user once the list holds it.
    std::vector<std::pair<TDirectoryEntry *, int>> Links;
    // The lamp index for the changed list, and the groups it was made for.
    TBLFPositionIndex::TPlan Lamps;
    // Set before the reading when there are lamp groups, and cleared when no plan was made or the
    // plan no longer fits the list.
    bool HasLamps = false;
    // Taken in the same step as the member keys and handed back to AdoptLampPlan with the plan.
    std::uint64_t GroupsVersion = 0;
};

namespace {

using TReplyBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The copy outlives the event's buffer and is shared, read-only, by the worker and the step after
// it. A null pointer or a length of zero or less gives an empty copy rather than a bad range.
TReplyBytes CopyReply(const std::uint8_t *pData, int len) {
    return std::make_shared<const std::vector<std::uint8_t>>(pData, pData + (pData && len > 0 ? len : 0));
}

// The length comes from the copy, so it is never negative here. UserListRead decodes the bytes a
// second time when the list has to be read again.
QString ReplyText(const TReplyBytes &bytes) {
    return TCommaFieldReader::FromUtf16BE(bytes->data(), static_cast<int>(bytes->size()));
}

} // namespace

// First half of a user-list reply, in the GUI thread: it collects all that the reading needs,
// hands it to m_Lists, and leaves the storing to UserListRead. The shared lists and the lamp field
// are not touched by the reading itself.
void TDataFileRouter::KorvoTFTPUser8List(const std::uint8_t *pData, int len) {
    m_Host.Trace("KorvoTFTPUser8List(): len=%d", len);
    if (m_Host.Terminating())
        return;
    // The reply is read against copies: the list's users, the lamp groups' members.
    const TReplyBytes bytes = CopyReply(pData, len);
    // Shared by both steps given to Run: the first fills it, the second consumes it, and it lives
    // until both are done with it.
    auto read = std::make_shared<TUserListRead>();
    // Without a user list the reply is compared with an empty snapshot.
    TUserListSnapshot snapshot = gp_UserList ? gp_UserList->Snapshot() : TUserListSnapshot();
    TBLFPositionIndex::TMemberKeys lampKeys;
    if (TBLFManager *lamps = m_Reads.ReplyLampField(); lamps && lamps->GetBLFGroupCount() > 0) {
        lampKeys = lamps->LampKeys();
        read->GroupsVersion = lamps->GroupsVersion();
        read->HasLamps = true;
    }
    // The worker sorts the entries it builds as the phone-system directory sorts them.
    const int sortMode = m_Reads.ReplyPhoneDirectorySortMode();
    // The first function may run on the worker thread, so it uses only what it captured. The
    // second runs in the GUI thread and may touch the lists and the views.
    m_Lists.Run(
        len,
        [read, bytes, snapshot = std::move(snapshot), lampKeys = std::move(lampKeys),
         sortMode](std::stop_token stop) {
            read->Update = TUserList::ReadUserList(ReplyText(bytes), snapshot, stop);
            // A stopped reading is incomplete and an unchanged list needs no new entries, so both
            // end here. HasLamps must go off as well, because Lamps was never planned.
            if (read->Update.Stopped || !read->Update.Changed) {
                read->HasLamps = false;
                return;
            }
            const std::vector<TUserListRecord> &users = read->Update.Users;
            read->Entries.Reserve(static_cast<int>(users.size()));
            read->Links.reserve(users.size());
            // The number of links before each insertion is the user's place: the first user gets
            // 0, the second 1. This matches the order in which the list is to hold them.
            for (const TUserListRecord &user : users)
                read->Links.emplace_back(THollexDirectory::AddUserEntry(read->Entries, user.FullName,
                                                                        user.Extension, user.UserName),
                                         static_cast<int>(read->Links.size()));
            // The links point at entries rather than at positions, so each keeps its user's place
            // although the sort changes the order. They rely on the sort leaving every entry at
            // its address.
            SortEntries(read->Entries, sortMode);
            read->HasEntries = true;
            if (read->HasLamps) {
                // The keys follow the order of the user list, not the sorted entries, because
                // broadcasts address lamps by a user's place in that list.
                TBLFPositionIndex::TUserKeys keys;
                keys.reserve(users.size());
                for (const TUserListRecord &user : users)
                    keys.emplace_back(user.Extension, user.UserName);
                read->Lamps = TBLFPositionIndex::Plan(keys, lampKeys);
            }
        },
        [this, read, bytes] { UserListRead(*read, bytes); });
}

// Second half of a user-list reply. The order counts: store the list, link the entries, hand them
// to the directory, adopt the lamp plan, mark the list ready, and only then replay a cached
// broadcast and look for the operator. An exception skips all steps after it.
void TDataFileRouter::UserListRead(TUserListRead &read, const TReplyBytesPtr &bytes) {
    if (m_Host.Terminating())
        return;
    TUserList *users = gp_UserList;
    try {
        bool changed = false;
        if (users && users->Apply(read.Update)) {
            changed = read.Update.Changed;
        } else if (users) {
            // The list changed while the reply was read: read again against the list as it is.
            changed = users->ProcessUserList(ReplyText(bytes));
            // Entries and lamp plan were made from the rejected update, so their indexes may name
            // other users now. The directory then gets null in place of built entries.
            read.HasEntries = read.HasLamps = false;
        }
        // The indexes can be resolved only now that the list holds the new users, and it must
        // happen before the entries are handed to the directory.
        if (read.HasEntries && users)
            for (const auto &[entry, index] : read.Links)
                entry->SetUser(users->GetEntry(index));
        StartUpgradeCheckOnce(m_Reads.ReplyUserListStored(changed, read.HasEntries ? &read.Entries : nullptr),
                              "UserList8");
        // Adopted before the replay below, which sets lamps by user position.
        if (TBLFManager *lamps = m_Reads.ReplyLampField(); lamps && read.HasLamps)
            lamps->AdoptLampPlan(read.Lamps, read.GroupsVersion);
        if (users) {
            m_Host.Trace("KorvoTFTPUser8List(): Users - %d", users->Count());
            // Must come before the replay: HandleKorvoBLFBroadcast does not apply a broadcast
            // while the list is not ready.
            users->SetReady(true);
        }
        if (m_FirstBLFUpdateCached && !m_FirstBLFUpdateBuffer.empty()) {
            m_Host.Trace("KorvoTFTPUser8List():Handle cached BLF update");
            // The bytes move to a local because the handler called below can write to
            // m_FirstBLFUpdateBuffer, and must not overwrite what it is reading.
            const std::vector<std::uint8_t> cached = std::move(m_FirstBLFUpdateBuffer);
            m_FirstBLFUpdateBuffer.clear();
            HandleKorvoBLFBroadcast(cached.data(), static_cast<int>(cached.size()), true);
            m_FirstBLFUpdateCached = false;
            m_Host.Trace("KorvoTFTPUser8List():delete firstBLFUpdateBuffer");
        }
        if (HuntAndDirectoryReady())
            RefreshSearchAfterList();
        emit UserListApplied();
        // Looked up after every reply, since the entry found earlier may belong to the former
        // list. Without a match the profile steps are left out.
        FindOwnUser();
        if (m_OwnUserEntry)
            WriteUserProfiles();
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::KorvoTFTPUser8List: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("TPultraForm::KorvoTFTPUser8List: Exception: ");
    }
    m_Host.Trace("KorvoTFTPUser8List():End");
}

void TDataFileRouter::RefreshSearchAfterList() {
    if (!m_Lists.ListWaiting())
        SearchView()->RefreshSearchView();
}

// The user name wins over the extension: if the login "204" is one user's name and another's
// extension, the first is the operator. Without a match the entry becomes null, so no earlier one
// lingers.
void TDataFileRouter::FindOwnUser() {
    TUserList *users = gp_UserList;
    const LoginInfo_t *info = m_Reads.ReplyLoginInfo();
    const QString login = info ? info->UserName : QString();
    m_OwnUserEntry = users ? users->FindByName(login) : nullptr;
    if (!m_OwnUserEntry && users)
        m_OwnUserEntry = users->FindByExtension(login);
}

// Needs m_OwnUserEntry to be set, which the caller checks. It moves the login to the profile
// folder of the operator's extension, then records user name and extension in UserProfiles.ini.
void TDataFileRouter::WriteUserProfiles() {
    const QString extension = m_OwnUserEntry->Extension();
    const QString userName = m_OwnUserEntry->UserName();
    // The extension becomes a folder name: only a plain one.
    if (!IsPlainFolderName(extension)) {
        m_Host.Trace("KorvoTFTPUser8List(): no profile folder for extension \"%s\"",
                     qUtf8Printable(extension));
        return;
    }
    // Checked before the first signal, so that the folder is not announced when the profile cannot
    // follow.
    LoginInfo_t *info = m_Reads.ReplyLoginInfo();
    TStringList *profileList = m_Reads.ReplyUserProfilesList();
    if (!info || !profileList)
        return;
    emit ProfileFolderChosen(extension);
    LoginInfo_t &login = *info;
    const QString profiles = GetUserDataPath(QStringLiteral("/Profiles"));
    // Kept because the next statement overwrites the path, and the copy below needs the old one as
    // its source.
    const QString chosen = login.ProfilePath;
    // The file name stays and the folder changes: for extension 204, a path ending in
    // "Profiles/old/Main.ini" becomes one ending in "Profiles/204/Main.ini".
    login.ProfilePath =
        profiles + QLatin1Char('/') + extension + QLatin1Char('/') + QFileInfo(login.ProfilePath).fileName();
    // A profile chosen outside the extension's folder goes with it, so that its settings are not lost.
    if (chosen != login.ProfilePath && !QFile::exists(login.ProfilePath) && QFile::exists(chosen)) {
        m_Host.Trace("KorvoTFTPUser8List(): profile copied to %s", qUtf8Printable(login.ProfilePath));
        // Reached only when the target does not exist, so a profile already in the extension's
        // folder is kept and used as it is.
        QFile::copy(chosen, login.ProfilePath);
    }
    // The profile, then the lists saved in the extension's folder, not those of the folder the login
    // started from.
    emit OwnProfileChosen(login.ProfilePath);

    TStringList &list = *profileList;
    if (IsPlainProfileKey(userName)) {
        // The old line is removed before the new one is added, so a new extension replaces it:
        // "desk=204" gives way to "desk=207".
        if (!list.Values(userName).isEmpty())
            list.Delete(list.IndexOfName(userName));
        list.Add(userName + QLatin1Char('=') + extension);
    } else {
        m_Host.Trace("KorvoTFTPUser8List(): user name is no profile key: \"%s\"", qUtf8Printable(userName));
    }
    const QString section = QStringLiteral("User Profiles");
    TMemIniFile ini(profiles + QStringLiteral("/UserProfiles.ini"));
    // The section is rebuilt from the list, so that users no longer in it do not linger. Names
    // that are not plain keys are skipped on writing, though they stay in the list.
    ini.EraseSection(section);
    for (int i = 0; i < list.Count(); ++i)
        if (IsPlainProfileKey(list.Names(i)))
            ini.WriteString(section, list.Names(i), list.ValueFromIndex(i));
    // TMemIniFile works in memory; without this call none of the changes would reach the disk.
    ini.UpdateFile();
}

// What the worker made of a hunt-list reply.
struct TDataFileRouter::THuntListRead {
    // Kept after parsing because HuntListRead skips the lamp field when the reply had no text.
    QString Text;
    // Not to be relied on when Error is set, as parsing may have broken off halfway.
    THuntList Parsed;
    // Why the reply could not be read; empty when it could.
    std::string Error;
    TDirectoryEntries Entries;
};

// First half of a hunt-list reply: it is parsed once, away from the lists, and HuntListRead hands
// that one result to each list that wants it.
void TDataFileRouter::KorvoTFTPHuntList(const std::uint8_t *pData, int len) {
    m_Host.Trace("KorvoTFTPHuntList(): len=%d", len);
    if (m_Host.Terminating())
        return;
    const TReplyBytes bytes = CopyReply(pData, len);
    auto read = std::make_shared<THuntListRead>();
    const int sortMode = m_Reads.ReplyPhoneDirectorySortMode();
    m_Lists.Run(
        len,
        [read, bytes, sortMode](std::stop_token) {
            read->Text = ReplyText(bytes);
            try {
                THuntList::ParseHuntList(read->Text, read->Parsed);
            } catch (const std::exception &e) {
                // The exception is kept as text and raised again in the GUI thread, where the
                // storing steps are guarded. No entries are built from a reply that failed.
                read->Error = e.what();
                return;
            }
            read->Entries.Reserve(read->Parsed.Count());
            for (int i = 0; i < read->Parsed.Count(); ++i)
                THollexDirectory::AddHuntGroupEntry(read->Entries, read->Parsed.GetEntry(i)->Name(),
                                                    read->Parsed.GetEntry(i)->Number());
            SortEntries(read->Entries, sortMode);
        },
        [this, read, len] { HuntListRead(*read, len); });
}

// With a reply of length 0 nothing throws: the lists get the empty parse result, the directory
// gets null, and the group list is still marked ready. With an unreadable reply the first reader
// throws, the steps after it are skipped, and the group list is not marked ready here.
void TDataFileRouter::HuntListRead(THuntListRead &read, int len) {
    if (m_Host.Terminating())
        return;
    // Each reader of the reply fails where it would have failed reading it itself.
    const auto parsed = [&read]() -> const THuntList & {
        if (!read.Error.empty())
            throw std::invalid_argument(read.Error);
        return read.Parsed;
    };
    try {
        if (THuntList *tmp = m_Host.GetTmpHuntList()) {
            m_Host.Trace("KorvoTFTPHuntList(): Process - TmpHuntList");
            // The length goes along with the result, and an error is raised only for a reply that
            // had bytes.
            tmp->ProcessParsed(len > 0 ? parsed() : read.Parsed, len);
        }
        THuntList *groups = gp_HuntList;
        if (groups) {
            m_Host.Trace("KorvoTFTPHuntList(): Process - HuntList");
            groups->ProcessParsed(len > 0 ? parsed() : read.Parsed, len);
        }
        m_Host.Trace("KorvoTFTPHuntList(): Process - m_BLFManager");
        if (TBLFManager *lamps = m_Reads.ReplyLampField(); lamps && !read.Text.isEmpty())
            lamps->ProcessParsedHuntList(parsed());
        // The entries were made from the reply, which is what the group list now holds.
        const bool built = groups && len > 0 && read.Error.empty();
        // Null tells the directory that no entries were built, either because there is no group
        // list or because the reply was empty.
        StartUpgradeCheckOnce(m_Reads.ReplyHuntListStored(built ? &read.Entries : nullptr), "HuntList");
        if (groups) {
            groups->SetReady(true);
            if (gp_UserList && gp_UserList->Ready() && gp_DirectoryList && gp_DirectoryList->Ready())
                RefreshSearchAfterList();
        }
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::KorvoTFTPHuntList: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("TPultraForm::KorvoTFTPHuntList: Exception");
    }
}

// What the worker made of a directory-list reply.
struct TDataFileRouter::TDirectoryListRead {
    TDirectoryListEntries List;
    TDirectoryEntries Entries;
};

void TDataFileRouter::KorvoTFTPDirList(const std::uint8_t *pData, int len) {
    m_Host.Trace("KorvoTFTPDirList(): len=%d", len);
    if (m_Host.Terminating())
        return;
    // Without a list to fill, the reply is dropped before any reading, and the directory is not
    // told of it.
    if (!gp_DirectoryList)
        return;
    const TReplyBytes bytes = CopyReply(pData, len);
    auto read = std::make_shared<TDirectoryListRead>();
    const int sortMode = m_Reads.ReplyPhoneDirectorySortMode();
    m_Lists.Run(
        len,
        [read, bytes, sortMode](std::stop_token stop) {
            read->List = TDirectoryList::Read(ReplyText(bytes), stop);
            read->Entries.Reserve(static_cast<int>(read->List.size()));
            for (const TDirectoryListEntry &entry : read->List)
                THollexDirectory::AddDirectoryListEntry(read->Entries, entry.Name, entry.Number);
            SortEntries(read->Entries, sortMode);
        },
        [this, read] { DirectoryListRead(*read); });
}

// The list is looked up again, because it may have been freed while the reply was being read.
void TDataFileRouter::DirectoryListRead(TDirectoryListRead &read) {
    TDirectoryList *list = gp_DirectoryList;
    if (m_Host.Terminating() || !list)
        return;
    try {
        // The old entries are cleared only now, with the new ones already read, so the list stays
        // filled during the reading.
        list->Clear();
        list->Adopt(read.List);
        StartUpgradeCheckOnce(m_Reads.ReplyDirectoryListStored(&read.Entries), "DirList");
        list->SetReady(true);
        if (gp_UserList && gp_UserList->Ready() && gp_HuntList && gp_HuntList->Ready())
            RefreshSearchAfterList();
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::KorvoTFTPDirList: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("TPultraForm::KorvoTFTPDirList: Exception");
    }
}

// A live broadcast; UserListRead passes true when it replays the cached one.
void TDataFileRouter::KorvoBLFBroadcast(const std::uint8_t *pData, int len) {
    HandleKorvoBLFBroadcast(pData, len, false);
}

// Byte i of the broadcast is the state of user i in the user list, so the bytes mean something
// only against a list that is ready. Until then a start-up broadcast is kept for UserListRead to
// replay.
void TDataFileRouter::HandleKorvoBLFBroadcast(const std::uint8_t *pData, int len, bool handleCachedUpdate) {
    // Read once, so that all users of this broadcast are judged alike.
    const bool first = m_Reads.ReplyFirstBLFBroadcast();
    m_Host.Trace("KorvoBLFBroadcast(): len=%d m_FirstBLFBroadcast=%d handleCachedUpdate=%d", len,
                 first ? 1 : 0, handleCachedUpdate ? 1 : 0);
    TUserList *users = gp_UserList;
    const bool ready = users && users->Ready();
    if (m_Host.Terminating() || !ready) {
        m_Host.Trace("KorvoBLFBroadcast(): UserList->Ready=%d", ready ? 1 : 0);
        // The newest state waits for the user list: a later broadcast replaces an earlier one.
        if (first || m_FirstBLFUpdateCached) {
            m_Host.Trace("KorvoBLFBroadcast():Cache FirstBLFBroadcast");
            m_FirstBLFUpdateBuffer.assign(pData, pData + (len > 0 ? len : 0));
            m_FirstBLFUpdateCached = true;
            // With the mark off, the cached flag alone lets later broadcasts replace the kept one,
            // and the replay arrives as a cached update rather than a first one. When neither is
            // set, a broadcast that meets an unready list is dropped.
            m_Reads.SetReplyFirstBLFBroadcast(false);
        }
        return;
    }
    try {
        const QString selectedUser = SelectedSearchUserName();
        TCallListItem *currentItem = nullptr;
        if (TCall *call = m_Reads.ReplyCurrentCall(); call && gp_CallList)
            currentItem = gp_CallList->FindCallItem(call, false);
        // The broadcast carries states of users only, so the groups' status is asked for
        // separately.
        if (gp_HuntList && gp_HuntList->Ready())
            Request("HuntList|GroupEntry:GetStatus", "nasystemw/hunt_list");
        const bool onCall = m_Host.OnCallOption();
        const bool viewMode1 = m_Reads.ReplyDirectoryViewMode() == 1;
        TUserDetailPanel *userPanel = UserDetailPanel();
        TBLFManager *lamps = m_Reads.ReplyLampField();
        bool needDisplayRefresh = false;
        // Bytes beyond the last user are ignored and users beyond the last byte keep their state:
        // 40 bytes for 50 users update places 0 to 39. A negative length updates none.
        const int count = std::min(len, users->Count());
        for (int i = 0; i < count; ++i) {
            TUserListEntry *user = users->GetEntry(i);
            const TBroadcastStep step =
                DecideBroadcast(user->Status(), pData[i], first, handleCachedUpdate, onCall);
            // Stands before the Apply test, so the forwarding mark can change even when the status
            // itself is not applied.
            if (step.SetForwardAll)
                user->SetForwardAll(step.ForwardAll);
            if (!step.Apply)
                continue;
            // Stored before the signals and the busy test below, so that they work with the new
            // state.
            user->SetStatus(step.Status);
            if (lamps && step.FullApply)
                lamps->ApplyBLFBroadcastAt(i, static_cast<std::uint8_t>(step.Status));
            else if (lamps)
                lamps->ApplyBLFBroadcastChangeAt(i, static_cast<std::uint8_t>(step.Status));
            // The details arrive later as tagged replies, so the display refresh has to wait for
            // them instead of being done after the loop.
            if (step.FetchDetails) {
                Request("UserInfo3|BLFBroadcast:GetStatus", "nasystemw/user_info3", user->UserName());
                needDisplayRefresh = true;
            }
            if (!selectedUser.isEmpty() && selectedUser == user->UserName())
                emit CallUserStatusChanged();
            // The user has to be the transfer target saved in the current call's item and no
            // longer busy; the signal is then limited to three recall causes.
            if (currentItem && !user->IsBusy() && currentItem->TransferTarget() == user->Extension()) {
                const CallCause cause = currentItem->RecallCause();
                if (cause == 's' || cause == 'x' || cause == 'r')
                    emit CallUserStatusChanged();
            }
            // Asked under its own tag in addition to the request above, so one user can be asked
            // about twice in a broadcast.
            if (DirectoryPanel() == 1 && userPanel && userPanel->UserName() == user->UserName() && viewMode1)
                Request("UserInfo3|UserEntry:RefreshStatus", "nasystemw/user_info3", user->UserName());
        }
        // The who-is reply comes after every user-information reply asked for above.
        if (needDisplayRefresh)
            Request("WhoIs|BLFBroadcast:RefreshDisplay", "nasystemw/who_is");
        else
            RefreshActiveBLFListView();
        // A group panel needs a single search result that the text designates; a user panel may
        // also be shown by a picked row, which ShowsUserPanel checks.
        const bool oneResult = SearchResultCount() == 1;
        if (userPanel && DirectoryPanel() == 1 && viewMode1 && ShowsUserPanel(*userPanel))
            userPanel->RefreshListView();
        TGroupDetailPanel *groupPanel = GroupDetailPanel();
        if (groupPanel && DirectoryPanel() == 2 && viewMode1 && oneResult &&
            SearchDesignates(groupPanel->GroupName(), groupPanel->GroupNumber()))
            groupPanel->RefreshListView();
        // Cleared only when all steps went through: after an exception the mark stays as it was,
        // and the next broadcast can still count as the first.
        m_Reads.SetReplyFirstBLFBroadcast(false);
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::KorvoBLFBroadcast: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("TPultraForm::KorvoBLFBroadcast: Exception");
    }
}

bool TDataFileRouter::SearchDesignates(const QString &name, const QString &number) const {
    TReplySearchView *view = SearchView();
    const QString search = view ? view->SearchText() : QString();
    return MatchesSearchName(search, name) || MatchesSearchNumber(search, number);
}

bool TDataFileRouter::ShowsUserPanel(const TUserDetailPanel &panel) const {
    if (SearchResultCount() == 1 && SearchDesignates(panel.DisplayName(), panel.Extension()))
        return true;
    // A user whose name other entries share is shown by picking the row.
    const QString picked = SelectedSearchUserName();
    // The test for an empty name keeps a panel without a user name from matching when nothing is
    // selected.
    return !picked.isEmpty() && picked == panel.UserName();
}

// Sets the lamps again from the statuses the user list already holds, without a broadcast, and
// asks for details where the status or forwarding calls for them. It does nothing until the list
// is ready.
void TDataFileRouter::RefreshBLFStatus() {
    TUserList *users = gp_UserList;
    if (!users || !users->Ready())
        return;
    if (gp_HuntList && gp_HuntList->Ready())
        Request("HuntList|GroupEntry:GetStatus", "nasystemw/hunt_list");
    const bool onCall = m_Host.OnCallOption();
    bool asked = false;
    for (int i = 0; i < users->Count(); ++i) {
        TUserListEntry *user = users->GetEntry(i);
        // The full apply is used, not the change variant of the broadcast path, since the stored
        // status has not changed here.
        if (TBLFManager *lamps = m_Reads.ReplyLampField())
            lamps->ApplyBLFBroadcastAt(i, static_cast<std::uint8_t>(user->Status()));
        if (RefreshNeedsDetails(user->Status(), user->ForwardAll(), onCall)) {
            Request("UserInfo3|BLFBroadcast:GetStatus", "nasystemw/user_info3", user->UserName());
            asked = true;
        }
    }
    // One who-is request follows all the detail requests, and its reply refreshes the display; if
    // none was needed, the view is refreshed at once.
    if (asked)
        Request("WhoIs|BLFBroadcast:RefreshDisplay", "nasystemw/who_is");
    else
        RefreshActiveBLFListView();
}

void TDataFileRouter::KorvoTFTPError(const std::string &cmd, const std::string &reason) {
    m_Host.Trace("KorvoTFTPError(): cmd=\"%s\", reason=\"%s\"", cmd.c_str(), reason.c_str());
    // A reply that is too long raises two signals: this one with the text for the operator, then
    // the general failure below, which every error raises.
    if (reason == TTFTPThread::kReplyTooLong) {
        // The views keep what they had; the operator learns why a list stays old or empty.
        const QString text = ReplyTooLongText(cmd, WebSocketConnection::DataFileMessageLimit());
        m_Host.TraceForce("KorvoTFTPError(): %s", qUtf8Printable(text));
        emit ReplyTooLong(text);
    }
    // A list reply that will never come must not keep the directory loading.
    emit ListRequestFailed(cmd);
}

// The change is announced before the reload is asked for, so directly connected receivers learn of
// it first.
void TDataFileRouter::TelephonyEngineRefreshConfig() {
    emit ConfigurationRefreshed();
    m_Host.Trace("TelephonyEngineRefreshConfig()");
    emit ReloadIfStaleWanted(ConfigReloadMinutes);
}

// Only the group whose panel is on show leads to a request; changes to other groups are just
// traced. The request names no group, so the answer is a hunt list from which the panel takes its
// line.
void TDataFileRouter::TelephonyEngineGroupServiceStatusChanged(const QString &groupNumber, int reason) {
    m_Host.Trace("TelephonyEngineGroupServiceStatusChanged(): GroupNumber=%s, Reason=%d",
                 qUtf8Printable(groupNumber), reason);
    if (m_Host.Terminating())
        return;
    TGroupDetailPanel *panel = GroupDetailPanel();
    if (DirectoryPanel() == 2 && m_Reads.ReplyDirectoryViewMode() == 1 && panel &&
        panel->GroupNumber() == groupNumber)
        Request("HuntList|GroupEntry:RefreshStatus", "nasystemw/hunt_list");
}

void TDataFileRouter::SearchEditBoxClick() {
    emit ReloadIfStaleWanted(SearchReloadMinutes);
}
