#pragma once
// The data-file replies of the main window: it binds the data-file client's events and turns the
// phone system's lists, busy-lamp broadcasts and tagged replies into the shared lists, the busy-lamp
// field, the detail panels and another user's forwarding (DataReplies.cpp, TaggedReplies.cpp). What
// it hands on to the other areas it announces by its signals; what it reads of them in the middle of
// a step it asks its host.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/datafiles/ListReplyWorker.h"
#include "console/people/Directory.h"
#include "console/people/UserStatus.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBLFManager;
class TCall;
class TCallDialogHost;
class THuntList;
class TKorvo;
class TMakeCallForm;
class TSkinData;
class TStringList;
class TUserListEntry;
struct LoginInfo_t;

// The directory view's user detail panel, as the replies feed it.
class TUserDetailPanel {
public:
    virtual ~TUserDetailPanel() = default;
    virtual QString UserName() const = 0;
    virtual QString DisplayName() const = 0;
    virtual QString Extension() const = 0;
    // The fields of a user-information reply; a group-membership reply.
    virtual void ProcessUserInfoReply(const QStringList &fields) = 0;
    virtual void ProcessMemberOfReply(const QString &text) = 0;
    // Rows rebuilt, refreshed in place, or only the group-membership rows refreshed.
    virtual void UpdateListView() = 0;
    virtual void RefreshListView() = 0;
    virtual void RefreshGroupStatus() = 0;
};

// The directory view's group detail panel.
class TGroupDetailPanel {
public:
    virtual ~TGroupDetailPanel() = default;
    virtual QString GroupName() const = 0;
    virtual QString GroupNumber() const = 0;
    // Its group's line of a hunt-list reply; a hunt-info reply as its member list.
    virtual void ProcessHuntListReply(const QString &text) = 0;
    virtual void ProcessHuntInfoReply(const QString &text) = 0;
    virtual void UpdateListView() = 0;
    virtual void RefreshListView() = 0;
};

// The search view as the replies read and drive it.
class TReplySearchView {
public:
    virtual ~TReplySearchView() = default;
    // The selected item's user name when it is a user; empty otherwise.
    virtual QString SelectedSearchUserName() const = 0;
    virtual int SearchResultCount() const = 0;
    // The detail panel shown: 0 none, 1 user, 2 group, 3 directory entry.
    virtual int DirectoryPanel() const = 0;
    virtual void RefreshSearchView() = 0;
    virtual void ShowUserPanel(bool withMenu) = 0;
    virtual void ShowGroupPanel(bool withMenu) = 0;
    // The timers: the selected user's refresh, the user panel's, the status.
    virtual void StartRefreshTimer() = 0;
    virtual void StartUserPropertiesTimer() = 0;
    virtual void StopRefreshStatusTimer() = 0;
    virtual TUserDetailPanel *UserDetailPanel() = 0;   // null while the view shows no user panel
    virtual TGroupDetailPanel *GroupDetailPanel() = 0; // null while the view shows no group panel
    // The search box's text.
    virtual QString SearchText() const = 0;
};

// The user-directory dialog in tests, until the dialog exists: it gets the membership lines and the
// user's record, may change both, and returns the modal result (1 OK).
using TUserDirectoryRunner = std::function<int(QStringList &lines, UserStatus_t &status)>;
void SetUserDirectoryRunner(TUserDirectoryRunner runner);
const TUserDirectoryRunner &UserDirectoryRunner();

// What the router needs of the window.
class TDataFileRouterHost : public virtual TAreaHost {
public:
    // "-oncall" on the command line.
    virtual bool OnCallOption() const = 0;
    virtual THuntList *GetTmpHuntList() const = 0;
    virtual TSkinData &MainSkinData() = 0;
    virtual TSkinData &ChildSkinData() = 0;
    virtual void PostToWindow(unsigned message) = 0;
};

// What the steps read of the other areas at the time of the step; a router that runs alone (the
// broadcast bench) reads null, zero or false and applies broadcasts to the user list only.
class TDataFileRouterReads {
public:
    virtual ~TDataFileRouterReads() = default;
    virtual TReplySearchView *ReplySearchView() = 0;
    // The busy-lamp field, which is made after the router; null until then and once freed.
    virtual TBLFManager *ReplyLampField() const = 0;
    // The session's login and its first-broadcast mark.
    virtual LoginInfo_t *ReplyLoginInfo() = 0;
    virtual bool ReplyFirstBLFBroadcast() const = 0;
    virtual void SetReplyFirstBLFBroadcast(bool on) = 0;
    virtual TCall *ReplyCurrentCall() const = 0;
    // The directory's view mode and the phone-system directory's sort mode (-1 without it).
    virtual int ReplyDirectoryViewMode() const = 0;
    virtual int ReplyPhoneDirectorySortMode() const = 0;
    // A list stored in the directory's sources; true once all three lists are loaded.
    virtual bool ReplyUserListStored(bool changed, TDirectoryEntries *built) = 0;
    virtual bool ReplyHuntListStored(TDirectoryEntries *built) = 0;
    virtual bool ReplyDirectoryListStored(TDirectoryEntries *built) = 0;
    // Whether the upgrade check started now.
    virtual bool ReplyStartUpgradeCheck() = 0;
    // The make-call dialog while it is open; the call dialogs' host.
    virtual TMakeCallForm *ReplyMakeCallForm() const = 0;
    virtual TCallDialogHost *ReplyDialogHost() const = 0;
    // The profile's list of user profiles (user name = extension).
    virtual TStringList *ReplyUserProfilesList() = 0;
};

class TDataFileRouter : public QObject {
    Q_OBJECT
public:
    TDataFileRouter(TDataFileRouterHost &host, TDataFileRouterReads &reads);
    // Unbinds what is still bound.
    ~TDataFileRouter();
    TDataFileRouter(const TDataFileRouter &) = delete;
    TDataFileRouter &operator=(const TDataFileRouter &) = delete;

    // Binds the engine's configuration and group-service events; once.
    void BindEngineEvents();
    // Binds gp_Korvo's list events to this router; once the start-up is through.
    void BindKorvoEvents();
    // Sets the bound events to null on the client they were bound on, if it still lives; before
    // the window frees the lists the replies go to.
    void UnbindKorvoEvents();

    // The replies, one handler each.
    void KorvoTFTPUser8List(const std::uint8_t *pData, int len);
    void KorvoTFTPHuntList(const std::uint8_t *pData, int len);
    void KorvoTFTPDirList(const std::uint8_t *pData, int len);
    void KorvoBLFBroadcast(const std::uint8_t *pData, int len);
    void KorvoTFTPError(const std::string &cmd, const std::string &reason);
    void KorvoTFTPUserDefine(const std::string &cmd, const std::uint8_t *pData, int len);
    void KorvoSimpleConfList(const std::uint8_t *pData, int len);
    void KorvoEnhancedConfList(const std::uint8_t *pData, int len);
    void KorvoTFTPEnhancedConfURL(const std::uint8_t *pData, int len);
    void HandleKorvoBLFBroadcast(const std::uint8_t *pData, int len, bool handleCachedUpdate);
    void RefreshBLFStatus();
    void TelephonyEngineRefreshConfig();
    void TelephonyEngineGroupServiceStatusChanged(const QString &groupNumber, int reason);
    // The directory view's search box was clicked.
    void SearchEditBoxClick();

    // Tagged replies (TaggedReplies.cpp).
    void ProcessUserInfo2Reply(const std::string &cmd, const QString &text, int len);
    void OnShowUserForwarding();

    // A tagged request whose reply comes to KorvoTFTPUserDefine: the handler is bound again first,
    // since a dialog may have taken the client's one slot.
    void RequestTagged(const char *tag, const char *file, const QString &argument);

    // The user list is about to be emptied: no pointer into it is kept.
    void ForgetUsers();
    // The directory entry of the user whose forwarding the dialog edits (the Properties command).
    void SetForwardingEntry(const EntryAttributes_t &entry) { m_ForwardingEntry = entry; }
    const UserStatus_t &UserForwarding() const { return m_UserForwarding; }
    TUserListEntry *OwnUserEntry() const { return m_OwnUserEntry; }
    const QString &RefreshUserName() const { return m_RefreshUserName; }
    // The user the replies last told of, asked about again.
    void RequestUserRefresh();
    bool FirstBLFUpdateCached() const { return m_FirstBLFUpdateCached; }
    // Where the big list replies are read (tests set the size from which a reply goes to the worker).
    TListReplyWorker &ListReplies() { return m_Lists; }

signals:
    // A user the call controls read changed its status: the selected one, or the saved transfer
    // target become free.
    void CallUserStatusChanged();
    // The product addresses and the login history, for the status bar.
    void PultraAddressesReceived(const std::uint8_t *data, int len);
    void LoginHistoryReceived(const std::uint8_t *data, int len);
    // The conference lists, and a room's member list for the room window.
    void SimpleConferenceListReceived(const std::uint8_t *data, int len);
    void EnhancedConferenceListReceived(const std::uint8_t *data, int len);
    void EnhancedConferenceUrlReceived(const std::uint8_t *data, int len);
    void ConferenceMembersReceived(int room, const QString &text, int len);
    // A queue's call list was read into the queues.
    void QueueStatusChanged(int queue);
    // The user list was stored: the caption shows the operator's name.
    void UserListApplied();
    // The operator's own extension chose the profile folder, then the profile in it.
    void ProfileFolderChosen(const QString &extension);
    void OwnProfileChosen(const QString &path);
    // A reply over the data-file limit: the operator learns why a list stays old.
    void ReplyTooLong(const QString &text);
    // A list reply that will never come.
    void ListRequestFailed(const std::string &cmd);
    // The phone system's configuration changed; the directory reloads what is older than this.
    void ConfigurationRefreshed();
    void ReloadIfStaleWanted(int minutes);

private:
    struct TUserListRead;
    struct THuntListRead;
    struct TDirectoryListRead;
    using TReplyBytesPtr = std::shared_ptr<const std::vector<std::uint8_t>>;
    // The list replies' second halves, in the GUI thread with what the worker read.
    void UserListRead(TUserListRead &read, const TReplyBytesPtr &bytes);
    void HuntListRead(THuntListRead &read, int len);
    void DirectoryListRead(TDirectoryListRead &read);
    // A data-file event now, or with a copy of its bytes behind the list being read; `listReply` for
    // the three lists' replies.
    void InTurn(const std::uint8_t *pData, int len, std::function<void(const std::uint8_t *, int)> handle,
                bool listReply = false);
    // The search view refreshed after a list was swapped in, unless another list reply follows in turn:
    // the lists fetched together refresh it once, after the last of them.
    void RefreshSearchAfterList();
    // Requests whose replies come back tagged.
    void Request(const char *tag, const char *file, const QString &argument = {});
    // The user list's steps after the list is stored.
    void FindOwnUser();
    void WriteUserProfiles();
    // The upgrade check once all three lists are loaded; `from` names the list.
    void StartUpgradeCheckOnce(bool allLoaded, const char *from);
    void OpenGroupStatus(const QString &groupName);
    void ApplyUserForwarding(const QStringList &lines);
    // The user-directory dialog over the forwarding entry, its status and the lines
    // (UserDirectoryDialog.cpp).
    int RunUserDirectoryForm(QStringList &lines);
    // Whether the search text designates this user or group.
    bool SearchDesignates(const QString &name, const QString &number) const;
    // Whether the directory view shows this user's panel: the one search result the text designates,
    // or the user's row picked among several.
    bool ShowsUserPanel(const TUserDetailPanel &panel) const;
    // The only way to the search view; null while the router runs alone.
    TReplySearchView *SearchView() const;
    // The neighbours' state on the broadcast path: an empty search view and no call while the router
    // runs alone.
    QString SelectedSearchUserName() const;
    int SearchResultCount() const;
    int DirectoryPanel() const;
    // The view's detail panels; null while it shows none, or there is no view.
    TUserDetailPanel *UserDetailPanel() const;
    TGroupDetailPanel *GroupDetailPanel() const;
    // The busy-lamp field's steps; nothing while there is none.
    void ProcessLampHuntList(const QString &text);
    void RefreshActiveBLFListView();
    void UpdateLampUser(const QString &number1, const QString &number2, int newMessages,
                        const QString &forwardNumber, const QString &callDirection, const QString &otherParty,
                        bool forwardAll);

    TDataFileRouterHost &m_Host;
    TDataFileRouterReads &m_Reads;
    // The client the events are bound on; null once it is freed.
    QPointer<TKorvo> m_Korvo;

    std::vector<std::uint8_t> m_FirstBLFUpdateBuffer;
    bool m_FirstBLFUpdateCached = false;
    TUserListEntry *m_OwnUserEntry = nullptr;
    TUserListEntry *m_LastUserInfoEntry = nullptr;
    // The MemberOf reply waiting for the user-directory dialog; the dialog's record and entry.
    QString m_MemberOfText;
    bool m_MemberOfWaiting = false;
    UserStatus_t m_UserForwarding;
    EntryAttributes_t m_ForwardingEntry;
    QString m_RefreshUserName;
    // Last: stopped and joined before anything its results go to.
    TListReplyWorker m_Lists;
};
