#pragma once
// The data-file replies of the main window: it binds the data-file client's events and turns the
// phone system's lists, busy-lamp broadcasts and tagged replies into the shared lists, the busy-lamp
// field, the detail panels and another user's forwarding (DataReplies.cpp, TaggedReplies.cpp); the
// product addresses and the login history go to the status bar.
#include "console/mainform/AreaHost.h"
#include "console/people/Directory.h"
#include "console/people/UserStatus.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCall;
class TCallDialogHost;
class TConferenceView;
class TDirectorySources;
class THuntList;
class TKorvo;
class TMakeCallForm;
class TProfileController;
class TSkinData;
class TStatusBarController;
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

// The user-directory dialog in tests, until the dialog exists: it gets the membership lines and the
// user's record, may change both, and returns the modal result (1 OK).
using TUserDirectoryRunner = std::function<int(QStringList &lines, UserStatus_t &status)>;
void SetUserDirectoryRunner(TUserDirectoryRunner runner);
const TUserDirectoryRunner &UserDirectoryRunner();

// What the router needs of the window; the lists' owners are added here as they are built.
class TDataFileRouterHost : public virtual TAreaHost {
public:
    // The make-call dialog while it is shown; null otherwise.
    virtual TMakeCallForm *MakeCallForm() const = 0;
    virtual TDirectorySources &DirectorySources() = 0;
    // The product addresses and the login history.
    virtual TStatusBarController &StatusBarArea() = 0;
    // The session's login, its first-broadcast mark and its pending configuration refresh; "-oncall".
    virtual LoginInfo_t &SessionLogin() = 0;
    virtual bool FirstBLFBroadcast() const = 0;
    virtual void SetFirstBLFBroadcast(bool on) = 0;
    virtual void SetRefreshConfigPending() = 0;
    virtual bool OnCallOption() const = 0;
    // The profile's caption, folder and user-profiles list.
    virtual TProfileController &ProfileArea() = 0;
    // The call history of the profile folder now in use, read once per folder.
    virtual void LoadCallHistory() = 0;
    virtual THuntList *GetTmpHuntList() const = 0;
    virtual TSkinData &MainSkinData() = 0;
    virtual TSkinData &ChildSkinData() = 0;
    virtual TCall *CurrentCall() const = 0;
    virtual void UpdateCallControls() = 0;
    virtual void RefreshSearchView() = 0;
    virtual void UpdateQueueStatus(int index) = 0;
    virtual void PostToWindow(unsigned message) = 0;
    virtual int DirectoryViewMode() const = 0;
    // Timers of the directory view: the selected user's refresh, the user panel's, and the status.
    virtual void StartRefreshTimer() = 0;
    virtual void StartUserPropertiesTimer() = 0;
    virtual void StopRefreshStatusTimer() = 0;
    // What the user-directory dialog's forwarding dialog reaches; null without one.
    virtual TCallDialogHost *CallDialogHost() { return nullptr; }

    // Neighbours: the busy-lamp manager (by the user's position in the user list and its status),
    virtual void BLFApplyBroadcastAt(int position, int status) = 0;
    virtual void BLFApplyBroadcastChangeAt(int position, int status) = 0;
    virtual void BLFUpdateUserInfo(const QString &number1, const QString &number2, int newMessages,
                                   const QString &forwardNumber, const QString &callDirection,
                                   const QString &otherParty, bool forwardAll) = 0;
    virtual void BLFProcessHuntList(const QString &text) = 0;
    virtual void RefreshActiveBLFListView() = 0;
    // the upgrade check, once all three lists are in; true when it started now,
    virtual bool StartUpgradeCheck() = 0;
    // the search view: the selected item's user name when it is a user, the result count, the panel
    // shown (1 user, 2 group) and the detail panels (null when there is none),
    virtual QString SelectedSearchUserName() const = 0;
    virtual int SearchResultCount() const = 0;
    virtual int DirectoryPanel() const = 0;
    virtual TUserDetailPanel *UserDetailPanel() const = 0;
    virtual TGroupDetailPanel *GroupDetailPanel() const = 0;
    virtual void ShowUserPanel() = 0;
    virtual void ShowGroupPanel() = 0;
    // the conference room window's member list.
    virtual void ConferenceRoomProcessMemberList(int room, const QString &text, int len) = 0;
    // The conference view, which takes the conference lists and the web service's address; null
    // without one.
    virtual TConferenceView *Conferences() = 0;
};

class TDataFileRouter {
public:
    explicit TDataFileRouter(TDataFileRouterHost &host);
    // Unbinds what is still bound.
    ~TDataFileRouter();
    TDataFileRouter(const TDataFileRouter &) = delete;
    TDataFileRouter &operator=(const TDataFileRouter &) = delete;

    // Binds the engine's configuration and group-service events and the search box's click; once.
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
    bool FirstBLFUpdateCached() const { return m_FirstBLFUpdateCached; }

private:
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

    TDataFileRouterHost &m_Host;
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
};
