// Instant-messaging glue of the main window.
#include "console/mainform/messaging/InstantMessaging.h"

#include "console/SharedLists.h"
#include "console/collab/Chat.h"
#include "console/collab/IMPresenceRefreshThread.h"
#include "console/collab/OvarnKassoAdapter.h"
#include "console/collab/TirraAdaptor.h"
#include "console/collab/WebBrowser.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/closing/ClosingController.h"
#include "console/mainform/directorysources/DirectorySources.h"
#include "console/mainform/directoryview/DirectoryImages.h"
#include "console/mainform/messaging/IMPresenceRules.h"
#include "console/mainform/messaging/IMReconnectRules.h"
#include "console/mainform/messaging/IMStatusRules.h"
#include "console/mainform/profile/ProfileController.h"
#include "console/mainform/session/SessionController.h"
#include "console/people/Directory.h"
#include "console/people/HollexDirectory.h"
#include "console/people/UserList.h"
#include "console/people/UserProperties.h"
#include "console/settings/LoginInfo.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/Korvo.h"
#include "engine/Lang.h"
#include "engine/TelephonyEngine.h"
#include "engine/WindowMessages.h"
#include "platform/TrayIcon.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

namespace {

// The connection panel's double click and the presence panel's mouse: the press decides whether
// the menu is attached, the context-menu event then pops it up.
class TMessagingPanelFilter : public QObject {
public:
    // The owner is the QObject parent and deletes the filter. One filter serves both panels, so
    // eventFilter has to compare the watched object first.
    TMessagingPanelFilter(QObject *owner, QWidget *connection, QWidget *presence, QMenu *menu,
                          TInstantMessaging &messaging)
        : QObject(owner), m_Connection(connection), m_Presence(presence), m_Menu(menu),
          m_Messaging(messaging) {
        connection->installEventFilter(this);
        presence->installEventFilter(this);
    }

    // False lets the panel handle the event as usual. True is returned just after the menu has
    // popped up, which ends the context-menu event there.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_Connection && event->type() == QEvent::MouseButtonDblClick) {
            m_Messaging.ConnectionStatusPanelDblClick();
            return false;
        }
        if (watched != m_Presence)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            m_Messaging.IMPresenceStatusPanelMouseDown();
            return false;
        }
        if (event->type() == QEvent::ContextMenu && m_Messaging.PresenceMenuAttached()) {
            m_Menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        return false;
    }

private:
    QWidget *m_Connection;
    QWidget *m_Presence;
    QMenu *m_Menu;
    TInstantMessaging &m_Messaging;
};

} // namespace

// The refresh time starts at the moment of construction, so presence messages in the first two
// seconds update the operator's panel but do not redraw the search list.
TInstantMessaging::TInstantMessaging(TInstantMessagingHost &host, const TMessagingControls &ui,
                                     const TMessagingNeighbours &areas)
    : m_Host(host), m_Ui(ui), m_Areas(areas), m_LastPresenceRefresh(QDateTime::currentDateTime()) {}

ServerAddresses_t &TInstantMessaging::ServerAddresses() const {
    return m_Areas.Session.ServerAddresses();
}

QString TInstantMessaging::OwnUserName() const {
    return m_Areas.Profile.OwnUserName();
}

TInstantMessaging::~TInstantMessaging() {
    // Covers an owner that did not call FormDestroy itself; after an explicit call, m_Gone makes
    // this one return at once.
    FormDestroy();
}

void TInstantMessaging::Bind() {
    // The window is the context object of these connections, so Qt drops them when it is
    // destroyed, although the lambdas capture this object.
    QObject *owner = m_Host.Window();
    QObject::connect(&m_IMReconnectTimer, &QTimer::timeout, owner, [this] { IMReconnectTimerTimer(); });
    QObject::connect(&m_KassoInitTimer, &QTimer::timeout, owner, [this] { KassoInitTimerTimer(); });
    m_Filter = new TMessagingPanelFilter(owner, m_Ui.ConnectionStatusPanel, m_Ui.IMPresenceStatusPanel,
                                         m_Ui.IMStatusChangePopupMenu, *this);
    QObject::connect(m_Ui.AvailableMenuItem, &QAction::triggered, owner,
                     [this] { AvailableMenuItemClick(); });
    QObject::connect(m_Ui.AwayMenuItem, &QAction::triggered, owner, [this] { AwayMenuItemClick(); });
    QObject::connect(m_Ui.BusyMenuItem, &QAction::triggered, owner, [this] { BusyMenuItemClick(); });
    QObject::connect(m_Ui.OfflineMenuItem, &QAction::triggered, owner, [this] { OfflineMenuItemClick(); });
    QObject::connect(m_Ui.SendInstantMessage, &QAction::triggered, owner,
                     [this] { SendInstantMessageClick(); });
    QObject::connect(m_Ui.UserSendInstantMessage, &QAction::triggered, owner,
                     [this] { UserSendInstantMessageClick(); });
    m_Ui.AvailableMenuItem->setIcon(DirectoryImage(21));
    m_Ui.AwayMenuItem->setIcon(DirectoryImage(22));
    m_Ui.BusyMenuItem->setIcon(DirectoryImage(23));
    m_Ui.OfflineMenuItem->setIcon(DirectoryImage(24));
    SetPresenceImage(24, QString());
    // The function given to the list captures this object, so FormDestroy has to take it back
    // before the object goes.
    SetPresenceImageFunction([this](const TUserListEntry *user) { return GetPresenceImageIndex(user); });
}

// The order matters. The list's callback and the timers are cut off first, so that neither calls
// in during the teardown. The logout comes next, while the adaptors still exist, and the adaptors
// are freed last because the refresh thread and the chat window use them.
void TInstantMessaging::FormDestroy() {
    if (Gone())
        return;
    SetPresenceImageFunction(nullptr);
    m_IMReconnectTimer.stop();
    m_KassoInitTimer.stop();
    DeInitIMAdaptor(true);
    // The refresh reads through the portal adaptor; the chat window hands the adaptor's target back.
    m_PresenceRefreshThread.reset();
    DeleteChatForm("TPultraForm::FormDestroy delete _chatForm");
    m_KassoAdaptor.reset();
    m_TirraAdaptor.reset();
    // From here on the methods that test Gone, among them InitIMAdaptor, ArmReconnectIf and the
    // two timer handlers, return without doing anything.
    m_Gone = true;
}

QString TInstantMessaging::Translate(const QString &key) const {
    TLanguage *language = m_Host.FormLanguage();
    // Without a language the key itself is shown, so the caller gets a text in either case.
    return language ? language->TranslateUserMessage(key) : key;
}

bool TInstantMessaging::MessagingEnabled() const {
    return gp_TemplateSettings && gp_TemplateSettings->EnabledInstantMessaging;
}

TUserListEntry *TInstantMessaging::OwnUserEntry() const {
    const QString name = OwnUserName();
    // A missing list, an empty name and an unknown name all give null, which callers have to
    // check.
    return gp_UserList && !name.isEmpty() ? gp_UserList->FindByName(name) : nullptr;
}

TChatForm *TInstantMessaging::ChatForm() const {
    return _chatForm.data();
}

bool TInstantMessaging::PortalAdaptorLoggedIn() const {
    return m_TirraAdaptor && m_TirraAdaptor->LoggedIn();
}

bool TInstantMessaging::CloudAdaptorLoggedIn() const {
    return m_KassoAdaptor && m_KassoAdaptor->LoggedIn();
}

// ---- Starting and stopping ----

void TInstantMessaging::InitIMAdaptor() {
    // Nothing starts again once the window is going.
    if (Gone())
        return;
    m_Host.Trace("InitIMAdaptor called");
    // The state goes to -2 and is shown before any login starts, so the panel reads as connecting
    // while the adaptor works.
    m_IMState = -2;
    UpdateIMStatus();
    const ServerAddresses_t &addresses = ServerAddresses();
    // The portal wins when both services are configured, since this branch returns before the
    // cloud test.
    if (addresses.PortalPrimaryConfigured) {
        m_Host.Trace("Tirra configuration received.");
        // The type is set before the login because the handlers of the login's result branch on
        // it. An existing portal adaptor is used again rather than replaced.
        m_IMAdaptorType = 1;
        if (!m_TirraAdaptor) {
            if (!gp_UserList)
                return;
            m_TirraAdaptor =
                std::make_unique<TirraAdaptor>(m_Host.Window(), m_Host.WindowHandle(), *gp_UserList);
            m_Host.Trace("Created new instance of TirraAdaptor");
        }
        m_Host.Trace("Calling LoginAndLoad");
        LoginOn(TServer::Primary);
        return;
    }
    if (addresses.CloudAccountEnabled) {
        m_Host.Trace("Ovarn Cloud Account Enabled");
        m_IMAdaptorType = 2;
        StartCloudSignIn();
    }
}

// Gets the tokens in a modal browser window, then leaves the building of the adaptor to
// KassoInitTimerTimer, because the users of the phone system may not be loaded yet.
void TInstantMessaging::StartCloudSignIn() {
    TWebBrowserForm form(m_Host.Window());
    form.setWindowTitle(QStringLiteral("Ovarn Kasso Login"));
    const QString address = form.SignInAddress(ServerAddresses().CloudAccountsAddress);
    if (address.isEmpty()) {
        m_Host.Trace("InitIMAdaptor: no usable cloud sign-in address");
        return;
    }
    form.Navigate(address);
    // Any result but 1 ends the sign-in with the stored tokens unchanged. The dialog runs its own
    // event loop, so the window may have been torn down by the time it returns; that is why Gone
    // is tested before the timer starts.
    if (ShowModalNoShortCut(&form) != 1)
        return;
    m_KassoAccessToken = form.AccessToken();
    m_KassoIdToken = form.IdToken();
    if (!Gone())
        m_KassoInitTimer.start();
}

void TInstantMessaging::KassoInitTimerTimer() {
    // Works as a poll: while the users or the list are missing the timer keeps running, and the
    // next tick tries again.
    const THollexDirectory *phoneSystem = m_Areas.DirectorySources.HollexDirectory();
    if (Gone() || !phoneSystem || !phoneSystem->UsersLoaded() || !gp_UserList)
        return;
    // One successful pass is enough; a timer left running would rebuild the adaptor on each tick.
    m_KassoInitTimer.stop();
    // The chat window of an earlier cloud adaptor speaks through it: both go.
    if (_chatForm && m_KassoAdaptor && m_IMAdaptorType == 2)
        DeleteChatForm("TPultraForm::KassoInitTimerTimer delete _chatForm");
    m_KassoAdaptor.reset();
    const TUserListEntry *own = OwnUserEntry();
    // The operator's cloud address is read from the list at this moment, and is empty when the
    // list has no entry for the operator.
    m_KassoAdaptor = std::make_unique<OvarnKassoAdapter>(m_Host.Window(), m_Host.WindowHandle(),
                                                         m_KassoAccessToken, m_KassoIdToken,
                                                         own ? own->CloudAddress() : QString(), *gp_UserList);
    m_KassoAdaptor->Initialize();
}

// The blocking choice affects the portal alone, and the portal is logged out just when it is
// logged in, while an existing cloud adaptor is told to log out in either case. Neither adaptor is
// freed here, so InitIMAdaptor can log in again on the same portal adaptor.
void TInstantMessaging::DeInitIMAdaptor(bool blocking) {
    m_Host.Trace("DeInitIMAdaptor called");
    if (m_IMAdaptorType == 1 && PortalAdaptorLoggedIn()) {
        if (blocking) {
            m_Host.Trace("Calling TirraAdaptor Logout Blocking");
            m_TirraAdaptor->LogoutBlocking();
        } else {
            m_Host.Trace("Calling TirraAdaptor Logout");
            m_TirraAdaptor->Logout();
        }
    }
    if (m_IMAdaptorType == 2 && m_KassoAdaptor) {
        m_Host.Trace("Calling OvarnKassoAdapter Logout");
        m_KassoAdaptor->Logout();
    }
    // Set without waiting for the adaptor's logged-out message, so the panel shows the
    // disconnected state even when there was nothing to log out.
    m_IMState = -1;
    UpdateIMStatus();
}

void TInstantMessaging::ApplyMessagingOptions() {
    const ServerAddresses_t &addresses = ServerAddresses();
    // The logout does not block here, as the window stays in use. With just the portal configured
    // and already logged in, neither branch runs, so confirming the options does not start a
    // second login.
    if (!MessagingEnabled())
        DeInitIMAdaptor(false);
    else if ((addresses.PortalPrimaryConfigured && !(PortalAdaptorExists() && PortalAdaptorLoggedIn())) ||
             (addresses.CloudAccountEnabled && !(CloudAdaptorExists() && CloudAdaptorLoggedIn())))
        InitIMAdaptor();
}

// Picks the address by server and the port by server and security: the secondary server with
// secure communication on takes PortalSecondaryResolved and PortalSecondarySecurePort. It changes
// neither m_IMState nor m_IMOnPrimaryServer; callers that need them changed do so before the call.
void TInstantMessaging::LoginOn(TServer server) {
    if (!m_TirraAdaptor)
        return;
    const ServerAddresses_t &a = ServerAddresses();
    const LoginInfo_t &login = m_Areas.Session.LoginInfo();
    const bool secure = gp_TemplateSettings && gp_TemplateSettings->SecureCommunication;
    const bool primary = server == TServer::Primary;
    const QString &address = primary ? a.PortalPrimaryResolved : a.PortalSecondaryResolved;
    const QString &port = primary ? (secure ? a.PortalPrimarySecurePort : a.PortalPrimaryPort)
                                  : (secure ? a.PortalSecondarySecurePort : a.PortalSecondaryPort);
    // The portal client keeps its own copy; this passing one is wiped.
    QString password = login.Password.Text();
    m_TirraAdaptor->LoginAndLoad(OwnUserName(), password, address, port, secure);
    WipeSecret(password);
}

// ---- Status bar ----

void TInstantMessaging::UpdateIMStatus() {
    const ServerAddresses_t &addresses = ServerAddresses();
    TIMStatusInputs in;
    in.Configured = addresses.PortalPrimaryConfigured || addresses.CloudAccountEnabled;
    // The panel's own text is the source of the connection part, so whatever stands before the bar
    // is carried over.
    in.Caption = m_Ui.ConnectionStatusPanel->text();
    // The countdown is recognised by the running timer, not by a flag of its own. Callers
    // therefore have to stop the timer before this call if the plain state is to show.
    in.Reconnecting = !Gone() && m_IMReconnectTimer.isActive();
    in.Countdown = m_IMReconnectCountdown;
    in.State = m_IMState;
    in.MessagingEnabled = MessagingEnabled();
    const TIMStatusTexts out = DecideIMStatus(in, [this](const QString &key) { return Translate(key); });
    if (out.ChangeCaption)
        m_Ui.ConnectionStatusPanel->setText(out.Caption);
    if (out.ChangeHint)
        m_Ui.ConnectionStatusPanel->setToolTip(out.Hint);
    if (out.ClearPresence)
        SetPresenceImage(-1, QString());
}

void TInstantMessaging::SetPresenceImage(int image, const QString &hint) {
    // The number is kept beside the pixmap so that PresenceImage can report what the panel shows;
    // a negative number empties the panel.
    m_PresenceImage = image;
    QLabel *panel = m_Ui.IMPresenceStatusPanel;
    if (image < 0)
        panel->setPixmap(QPixmap());
    else
        panel->setPixmap(DirectoryImage(image).pixmap(16, 16));
    panel->setToolTip(hint);
}

// ---- The adaptors' messages ----

TChatForm *TInstantMessaging::MakeChatForm() {
    // One chat window serves all conversations; it is made for the adaptor active at that time and
    // returned as it is until it is deleted.
    if (_chatForm)
        return _chatForm;
    IMessagingAdapter *adaptor = nullptr;
    if (m_IMAdaptorType == 1)
        adaptor = m_TirraAdaptor.get();
    else if (m_IMAdaptorType == 2)
        adaptor = m_KassoAdaptor.get();
    if (!adaptor || !gp_UserList)
        return nullptr;
    // The form gets the address of m_IMState rather than its value, so it has to be gone before
    // this object is. FormDestroy sees to that.
    _chatForm = new TChatForm(m_Host.Window(), &m_IMState, OwnUserName(), adaptor, &m_Host.ChildSkinData(),
                              *gp_UserList);
    return _chatForm;
}

void TInstantMessaging::DeleteChatForm(const char *trace) {
    if (!_chatForm)
        return;
    // The text goes in as an argument of "%s", so a percent sign in it would not be read as a
    // format.
    m_Host.Trace("%s", trace);
    _chatForm->close();
    // If closing has already destroyed the form, the QPointer reads null and this delete does
    // nothing.
    delete _chatForm.data();
    _chatForm = nullptr;
}

void TInstantMessaging::FreeChatForm() {
    DeleteChatForm("TPultraForm::FormClose delete _chatForm");
}

void TInstantMessaging::OnIMMessageReceived() {
    TChatForm *chat = MakeChatForm();
    if (!chat)
        return;
    // With minimizing to the tray switched on, the application is restored first, then the chat
    // window is shown, and the waiting messages are processed last.
    if (TTrayIcon *tray = m_Host.TrayIcon(); tray && tray->MinimizeToTray())
        m_Areas.Closing.RestoreApplication();
    if (!chat->isVisible())
        chat->show();
    chat->ProcessIncomingMessages();
}

void TInstantMessaging::SendInstantMessageClick() {
    // The selection belongs to the search list, so both commands just raise the same signal;
    // OpenChatWith takes the entry once it is known.
    emit ChatWithSelectionAsked();
}

void TInstantMessaging::UserSendInstantMessageClick() {
    emit ChatWithSelectionAsked();
}

void TInstantMessaging::OpenChatWith(const TDirectoryEntry *entry) {
    if (!entry)
        return;
    TChatForm *chat = MakeChatForm();
    if (!chat)
        return;
    // The name is looked up after the window has been made, so an entry without a matching user
    // still leaves a chat window behind, with no conversation opened.
    if (const TUserListEntry *user = gp_UserList ? gp_UserList->FindByName(entry->KeyName()) : nullptr)
        chat->OpenConversation(user->IMUserId(), true);
}

void TInstantMessaging::OnLoggedInSuccess() {
    m_Host.Trace("TPultraForm::OnLoggedInSuccess called");
    if (m_IMAdaptorType == 1) {
        m_IMState = 0;
        // The message is posted, not sent, so the chat window handles it after this method has
        // returned to the message loop, when the state is already 0.
        if (_chatForm)
            PostMessage(_chatForm->Handle(), WM_IM_CHAT_ENABLE, 0, 0);
        UpdateIMStatus();
        const ServerAddresses_t &a = ServerAddresses();
        const QString server = m_TirraAdaptor ? m_TirraAdaptor->Server() : QString();
        // The adaptor may report the primary server by its resolved address or by its name, so
        // both count. The empty test keeps an unknown server from matching an address that is
        // itself empty.
        m_IMOnPrimaryServer =
            !server.isEmpty() && (server == a.PortalPrimaryResolved || server == a.PortalPrimaryName);
        // The earlier refresh is joined before the next one starts.
        m_PresenceRefreshThread.reset();
        if (m_TirraAdaptor)
            m_PresenceRefreshThread =
                std::make_unique<IMPresenceRefreshThread>(m_Host.WindowHandle(), m_TirraAdaptor.get());
    } else if (m_IMAdaptorType == 2) {
        m_IMState = 0;
        UpdateIMStatus();
        // No refresh thread is started for the cloud adaptor, so the list is asked directly to
        // redraw its presence images.
        RedrawSearchList();
    }
}

void TInstantMessaging::OnLoggedOutSuccess() {
    if (m_IMAdaptorType == 1) {
        m_IMOnPrimaryServer = false;
        // The new state is set and shown before the chat window is deleted, so that window is not
        // left reading the logged-in state through its pointer.
        m_IMState = -1;
        UpdateIMStatus();
        DeleteChatForm("TPultraForm::OnLoggedOutSuccess delete _chatForm");
    } else if (m_IMAdaptorType == 2) {
        m_IMState = -1;
        UpdateIMStatus();
        DeleteChatForm("TPultraForm::OnLoggedOutSuccess delete _chatForm:Kasso");
        RedrawSearchList();
    }
}

TIMReconnectConditions TInstantMessaging::ReconnectConditions() const {
    const ServerAddresses_t &a = ServerAddresses();
    TIMReconnectConditions c;
    c.MessagingEnabled = MessagingEnabled();
    // Either portal server is enough for a re-login, whereas InitIMAdaptor tests just the primary
    // one.
    c.PortalConfigured = a.PortalPrimaryConfigured || a.PortalSecondaryConfigured;
    TTelephonyEngine *engine = m_Host.Engine();
    c.SessionOpen = engine && engine->Connected();
    return c;
}

void TInstantMessaging::ArmReconnectIf(bool condition) {
    if (!condition || Gone())
        return;
    // Arming while a countdown runs starts it again from the full time. The status bar is not
    // updated here, so the earlier text stays until the first tick a second later.
    m_IMReconnectCountdown = IMReconnectSeconds;
    m_IMReconnectTimer.start();
}

void TInstantMessaging::OnIMLinkDown() {
    m_Host.Trace("Server link down event occured");
    // The ignore flag works once: OnIMReloadServers sets it, and the link-down event it suppresses
    // clears it again below.
    const TIMLinkDownDecision d =
        DecideIMLinkDown(m_IgnoreServerLinkDownEvent, PortalAdaptorLoggedIn(), ReconnectConditions());
    if (d.Ignored) {
        m_IgnoreServerLinkDownEvent = false;
        m_Host.Trace("Ignoring IgnoreServerLinkDownEvent");
        return;
    }
    // The adaptor is used here without a null test, so the decision must not ask for a logout
    // unless PortalAdaptorLoggedIn was true.
    if (d.Logout) {
        m_Host.Trace("Calling TirraAdaptor logout.");
        m_TirraAdaptor->Logout();
        m_IMState = -1;
        UpdateIMStatus();
    }
    ArmReconnectIf(d.Arm);
}

// The adaptor's error code becomes the state itself, and UpdateIMStatus turns it into a cause: 5,
// for example, shows the error text with the hint of CauseIMServerDown. That stays in view until
// the first tick of the countdown, if one is armed.
void TInstantMessaging::OnIMLoginFailed() {
    if (m_TirraAdaptor)
        m_IMState = m_TirraAdaptor->GetErrorCodeOnLoginFailure();
    UpdateIMStatus();
    ArmReconnectIf(IMReconnectArmable(ReconnectConditions()));
}

void TInstantMessaging::OnIMReloadServers() {
    // Set before the logout, so that a link-down event arriving from here on does not start a
    // logout and countdown of its own.
    m_IgnoreServerLinkDownEvent = true;
    if (PortalAdaptorLoggedIn()) {
        m_Host.Trace("Calling TirraAdaptor logout.");
        m_TirraAdaptor->Logout();
        m_IMState = -1;
        UpdateIMStatus();
    }
    if (gp_Korvo)
        gp_Korvo->TFTPPultraAddresses();
    m_IMOnPrimaryServer = false;
    ArmReconnectIf(IMReconnectArmable(ReconnectConditions()));
}

// Runs once a second while armed. DecideIMReconnectTick returns the new countdown and, when it has
// run out, the server to try; the flag for the primary server is passed in so that the choice can
// depend on the last one.
void TInstantMessaging::IMReconnectTimerTimer() {
    if (Gone())
        return;
    const ServerAddresses_t &a = ServerAddresses();
    const TIMReconnectTick t = DecideIMReconnectTick(m_IMReconnectCountdown, m_IMOnPrimaryServer,
                                                     a.PortalPrimaryConfigured, a.PortalSecondaryConfigured);
    m_IMReconnectCountdown = t.Countdown;
    if (t.RanOut) {
        // The timer stops before the closing UpdateIMStatus, which would otherwise still show a
        // countdown. The state falls to -1 and becomes -2 just when there is a server to try and
        // an adaptor to try it with.
        m_IMReconnectTimer.stop();
        m_IMState = -1;
        if (t.Server != TIMReconnectServer::None && m_TirraAdaptor) {
            m_IMOnPrimaryServer = t.OnPrimary;
            m_IMState = -2;
            if (t.Server == TIMReconnectServer::Secondary) {
                m_Host.Trace("Trying to Reconnect:OnServerLinkDown:Calling LoginAndLoad using secondary");
                LoginOn(TServer::Secondary);
            } else {
                m_Host.Trace("Trying to Reconnect:OnServerLinkDown:Calling LoginAndLoad using primary");
                LoginOn(TServer::Primary);
            }
        }
    }
    UpdateIMStatus();
}

void TInstantMessaging::ConnectionStatusPanelDblClick() {
    if (Gone())
        return;
    // The action follows from the timer, the option, the state and the configuration together, so
    // a double click can end a countdown, log in at once or do nothing.
    switch (DecideIMDoubleClick(m_IMReconnectTimer.isActive(), MessagingEnabled(), m_IMState,
                                ServerAddresses().PortalPrimaryConfigured)) {
    case TIMDoubleClick::StopCountdown:
        // The countdown is put back to its full time as well, so nothing of the stopped one is
        // left for the next status text.
        m_IMReconnectTimer.stop();
        m_IMReconnectCountdown = IMReconnectSeconds;
        m_IMState = -1;
        UpdateIMStatus();
        DeInitIMAdaptor(false);
        return;
    case TIMDoubleClick::LoginPrimary:
        if (!m_TirraAdaptor)
            return;
        m_IMOnPrimaryServer = true;
        m_IMState = -2;
        m_Host.Trace("Trying to Reconnect:ConnectionStatusPanelDblClick:Calling LoginAndLoad using primary");
        LoginOn(TServer::Primary);
        return;
    case TIMDoubleClick::Nothing:
        return;
    }
}

// ---- Presence ----

int TInstantMessaging::GetPresenceImageIndex(const TUserListEntry *user) const {
    // A null user gets a default presence instead of an early return, so the adaptor type and the
    // state still take part in choosing the image.
    const TUserPresence presence = user ? user->Presence() : TUserPresence{};
    return PresenceImageIndex(m_IMState, m_IMAdaptorType, presence.Mode, presence.Type);
}

int TInstantMessaging::GetOwnPresenceImageIndex() const {
    const TUserListEntry *own = OwnUserEntry();
    // Without an entry of their own the operator gets 24, the image that Bind also gives the
    // offline menu item.
    if (!own)
        return 24;
    const TUserPresence presence = own->Presence();
    return OwnPresenceImageIndex(m_IMState, presence.Mode, presence.Type);
}

void TInstantMessaging::OnIMPresenceRefresh() {
    const int image = GetOwnPresenceImageIndex();
    const QString key = OwnPresenceHintKey(image);
    SetPresenceImage(image, key.isEmpty() ? QString() : Translate(key));
    const QDateTime now = QDateTime::currentDateTime();
    // The operator's panel follows each message, but the list is redrawn at most once in two
    // seconds: after a redraw, a message 1.5 seconds later counts as 1 and is skipped, one at 2.1
    // counts as 2 and redraws. The time moves on just with a redraw, so a steady stream of
    // messages cannot hold it off.
    if (m_LastPresenceRefresh.secsTo(now) >= 2) {
        m_LastPresenceRefresh = now;
        RedrawSearchList();
    }
}

void TInstantMessaging::RedrawSearchList() {
    emit PresencesChanged();
}

void TInstantMessaging::IMPresenceStatusPanelMouseDown() {
    if (m_IMAdaptorType == 2)
        return;
    // Decided at each press, so the menu is offered in state 0 and withheld while disconnected,
    // connecting or failed. For the cloud adaptor the flag stays as it was.
    m_PresenceMenuAttached = m_IMState == 0;
}

// Serves the four menu items and works through the portal adaptor alone. The portal address is
// derived from the messaging id of the operator's entry, so without that entry nothing is sent.
void TInstantMessaging::SetOwnPresence(TPresenceItem item) {
    if (!m_TirraAdaptor)
        return;
    const TUserListEntry *own = OwnUserEntry();
    if (!own)
        return;
    const TPresenceRequest request = PresenceRequestOf(item);
    const QString address = m_TirraAdaptor->GetJIDForUID(own->IMUserId());
    m_TirraAdaptor->SetPresenceState(address, QString(), request.Mode, request.Type,
                                     static_cast<std::int16_t>(request.Flag));
}

void TInstantMessaging::AvailableMenuItemClick() {
    SetOwnPresence(TPresenceItem::Available);
}

void TInstantMessaging::AwayMenuItemClick() {
    SetOwnPresence(TPresenceItem::Away);
}

void TInstantMessaging::BusyMenuItemClick() {
    SetOwnPresence(TPresenceItem::Busy);
}

void TInstantMessaging::OfflineMenuItemClick() {
    SetOwnPresence(TPresenceItem::Offline);
}

// ---- The search view's messaging test ----

void TInstantMessaging::FillMessagingInputs(TMessagingInputs &in) const {
    // The caller has to fill in EntryUserName beforehand, as the lookup below reads it. The cloud
    // address counts as valid just when the cloud adaptor is active, the user is found and the
    // adaptor accepts the address; otherwise the false set here stands.
    in.IMState = m_IMState;
    in.AdaptorType = m_IMAdaptorType;
    in.OwnUserName = OwnUserName();
    in.CloudAddressValid = false;
    if (m_IMAdaptorType == 2 && m_KassoAdaptor && gp_UserList)
        if (const TUserListEntry *user = gp_UserList->FindByName(in.EntryUserName))
            in.CloudAddressValid = m_KassoAdaptor->IsEmailAddressValid(user->CloudAddress());
}
