#pragma once
// The main window's side of instant messaging: the portal or cloud adaptor chosen from the
// server-address record, its login and logout, the adaptors' window messages, the messaging part of
// the status bar, the automatic and manual re-login alternating between the portal's servers, the
// presence icons and the operator's presence menu, the chat window made on demand and the two
// commands that open a chat with a user.
//
// The operator's own user is looked up in the user list by name at each use, never kept: the list
// is renewed with every session. The cloud tokens are never traced, shown or written.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/AreaTimer.h"
#include "console/mainform/directoryview/DirectoryViewRules.h"
#include "console/settings/ServerAddresses.h"
#include "platform/Messages.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class IMPresenceRefreshThread;
class IMessagingAdapter;
class OvarnKassoAdapter;
class TChatForm;
class TClosingController;
class TDirectorySources;
class TDirectoryEntry;
class TirraAdaptor;
class TProfileController;
class TSessionController;
class TLanguage;
class TSkinData;
class TTrayIcon;
class TUserListEntry;
struct LoginInfo_t;
struct TIMReconnectConditions;
enum class TPresenceItem;

// What messaging needs of the window.
class TInstantMessagingHost : public virtual TAreaHost {
public:
    // The window as the adaptors' target.
    virtual HWND WindowHandle() const = 0;
    virtual TLanguage *FormLanguage() const = 0;
    virtual TTrayIcon *TrayIcon() const = 0;
    virtual TSkinData &ChildSkinData() = 0;
};

// The areas messaging reads: the session's server-address record and login (its password and its
// secure-communication box), the operator's user name as the profile found it in the user list, the
// application's restore, and whether the phone-system source has its users.
struct TMessagingNeighbours {
    TSessionController &Session;
    TProfileController &Profile;
    TClosingController &Closing;
    TDirectorySources &DirectorySources;
};

// The main-window controls the instant messaging uses, each under its name in the widget tree.
struct TMessagingControls {
    PULTRA_AREA_CONTROLS(TMessagingControls, SendInstantMessage, ConnectionStatusPanel, IMPresenceStatusPanel,
                         UserSendInstantMessage, IMStatusChangePopupMenu, AvailableMenuItem, AwayMenuItem,
                         BusyMenuItem, OfflineMenuItem)
};

class TInstantMessaging : public QObject {
    Q_OBJECT
public:
    TInstantMessaging(TInstantMessagingHost &host, const TMessagingControls &ui,
                      const TMessagingNeighbours &areas);
    ~TInstantMessaging();
    TInstantMessaging(const TInstantMessaging &) = delete;
    TInstantMessaging &operator=(const TInstantMessaging &) = delete;

    // The timers, the panels' mouse, the presence menu, the two commands and the list's presence
    // function; once, after the window is built.
    void Bind();
    // Before the user list goes: logs out (waiting for the portal), joins the presence refresh and
    // frees the chat window and the adaptors.
    void FormDestroy();

    void InitIMAdaptor();
    void DeInitIMAdaptor(bool blocking);
    // The options dialog's choice: logged out when messaging is switched off, else the configured
    // adaptor started when it is missing or not logged in.
    void ApplyMessagingOptions();
    void UpdateIMStatus();
    void KassoInitTimerTimer();
    void IMReconnectTimerTimer();
    void ConnectionStatusPanelDblClick();

    // The adaptors' window messages.
    void OnIMMessageReceived();
    void OnIMLinkDown();
    void OnLoggedInSuccess();
    void OnLoggedOutSuccess();
    void OnIMLoginFailed();
    void OnIMReloadServers();
    void OnIMPresenceRefresh();

    int GetPresenceImageIndex(const TUserListEntry *user) const;
    int GetOwnPresenceImageIndex() const;
    void IMPresenceStatusPanelMouseDown();
    void AvailableMenuItemClick();
    void AwayMenuItemClick();
    void BusyMenuItemClick();
    void OfflineMenuItemClick();
    void SendInstantMessageClick();
    void UserSendInstantMessageClick();
    // The chat window with the user of this directory entry; nothing for none or another kind.
    void OpenChatWith(const TDirectoryEntry *entry);
    void FreeChatForm();

    // The search view's messaging test of a user entry.
    void FillMessagingInputs(TMessagingInputs &in) const;
    bool PortalAdaptorExists() const { return m_TirraAdaptor != nullptr; }

signals:
    // The operator asked to chat with the user the search list selects.
    void ChatWithSelectionAsked();
    // The users' presence images changed: the search list draws them again.
    void PresencesChanged();

public:
    bool PortalAdaptorLoggedIn() const;
    bool CloudAdaptorExists() const { return m_KassoAdaptor != nullptr; }
    bool CloudAdaptorLoggedIn() const;

    // For the status bar, the other areas and tests.
    std::int32_t IMState() const { return m_IMState; }
    int IMAdaptorType() const { return m_IMAdaptorType; }
    bool IMOnPrimaryServer() const { return m_IMOnPrimaryServer; }
    bool IgnoreServerLinkDownEvent() const { return m_IgnoreServerLinkDownEvent; }
    TChatForm *ChatForm() const;
    TirraAdaptor *PortalAdaptor() const { return m_TirraAdaptor.get(); }
    OvarnKassoAdapter *CloudAdaptor() const { return m_KassoAdaptor.get(); }
    // The presence panel's image, -1 for none; and whether its menu pops up.
    int PresenceImage() const { return m_PresenceImage; }
    bool PresenceMenuAttached() const { return m_PresenceMenuAttached; }
    QTimer &IMReconnectTimer() { return m_IMReconnectTimer; }
    QTimer &KassoInitTimer() { return m_KassoInitTimer; }

private:
    enum class TServer { Primary, Secondary };
    // FormDestroy has run: the timers are no longer ours to start.
    bool Gone() const { return m_Gone; }
    QString Translate(const QString &key) const;
    bool MessagingEnabled() const;
    // The operator's own entry, found by name now; null when the list has none.
    TUserListEntry *OwnUserEntry() const;
    void LoginOn(TServer server);
    void ArmReconnectIf(bool condition);
    TIMReconnectConditions ReconnectConditions() const;
    // The chat window for the active adaptor, made when missing; null without one.
    TChatForm *MakeChatForm();
    void DeleteChatForm(const char *trace);
    void SetPresenceImage(int image, const QString &hint);
    void SetOwnPresence(TPresenceItem item);
    void RedrawSearchList();
    void StartCloudSignIn();
    ServerAddresses_t &ServerAddresses() const;
    QString OwnUserName() const;

    TInstantMessagingHost &m_Host;
    const TMessagingControls m_Ui;
    TMessagingNeighbours m_Areas;
    TAreaTimer m_IMReconnectTimer{"IMReconnectTimer", 1000};
    TAreaTimer m_KassoInitTimer{"KassoInitTimer", 1000};
    bool m_Gone = false;
    QObject *m_Filter = nullptr;

    int m_IMAdaptorType = 0;
    std::unique_ptr<TirraAdaptor> m_TirraAdaptor;
    std::unique_ptr<OvarnKassoAdapter> m_KassoAdaptor;
    std::int32_t m_IMState = -1;
    int m_IMReconnectCountdown = 180;
    bool m_IgnoreServerLinkDownEvent = false;
    bool m_IMOnPrimaryServer = false;
    // Never traced, shown or written.
    QString m_KassoAccessToken;
    QString m_KassoIdToken;
    std::unique_ptr<IMPresenceRefreshThread> m_PresenceRefreshThread;
    QDateTime m_LastPresenceRefresh;
    // Owned; the pointer clears itself should the window go by another way.
    QPointer<TChatForm> _chatForm;
    int m_PresenceImage = 24;
    bool m_PresenceMenuAttached = false;
};
