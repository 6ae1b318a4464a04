#pragma once
// The session area of the main window: the login dialog, the connect, the engine's session events,
// the reconnect, the phone system's own facts (version, what it supports) and the administrator
// password. It owns the login record and the dialog; the dialog reaches it as its login host, the
// browse dialog as its host.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/callpresenter/CallPresenterReads.h"
#include "console/mainform/directoryview/DirectoryViewNeighbours.h"
#include "console/mainform/session/SessionReads.h"
#include "console/settings/HollexBrowseForm.h"
#include "console/settings/LoginHost.h"
#include "console/settings/LoginInfo.h"
#include "console/settings/ServerAddresses.h"
#include "engine/LinkOpener.h"
#include "engine/TelephonyEngine.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>

class QTimer;
class THollexConfig;
class TLoginForm;
class TSkinData;

// Connection states.
constexpr int CS_CONNECTED = 0;
constexpr int CS_DISCONNECTED = 1;
constexpr int CS_SESSION_CLOSED = 2;
constexpr int CS_SESSION_ERROR = 3;

// What the phone system said of itself at the session's start; reset with every session.
struct TSystemInfo {
    QString Version = QStringLiteral("?");
    bool ConferenceSupport = false;
    bool VoicemailSupport = false;
    bool MailvexSupport = false;
    bool VoicemailRecord = false;
    int NumAccountCode = 0;
};

// What the session needs of the window.
class TSessionHost : public virtual TAreaHost {
public:
    virtual int TraceLevel() const = 0;
    virtual bool DemoMode() const = 0;
    virtual THollexConfig *Config() const = 0;
    virtual TSkinData &MainSkinData() = 0;
    virtual TSkinData &ChildSkinData() = 0;
    virtual void RequestTerminate(const char *location) = 0;
    // The other areas' part of a session's end, and of its start (profile, lists, views) in that order.
    virtual void ResetSessionAreas() = 0;
    virtual void StartSessionAreas(LoginInfo_t *login, bool adminMode) = 0;
    // The window shown with the search box focused, once a session has started.
    virtual void ShowMainWindow() = 0;
};

// The areas made after the session that it asks: the profile's part (as the login dialog sees it too,
// and its settings file) and closing's close query.
struct TSessionLaterAreas {
    TSessionProfile *Profile = nullptr;
    TSessionCloseQuery *Closing = nullptr;
};

// The main-window controls the session uses, each under its name in the widget tree.
struct TSessionControls {
    PULTRA_AREA_CONTROLS(TSessionControls, InstantMessagingMenuItem, ConnectionStatusPanel)
};

class TSessionController : public QObject,
                           public TLoginHost,
                           public THollexBrowseHost,
                           public TCallSessionReads,
                           public TDirectoryViewSession {
    Q_OBJECT

public:
    TSessionController(TSessionHost &host, const TSessionControls &ui);
    ~TSessionController() override;
    TSessionController(const TSessionController &) = delete;
    TSessionController &operator=(const TSessionController &) = delete;
    // Once all of them exist; before the first login.
    void LinkLaterAreas(const TSessionLaterAreas &areas) { m_Areas = areas; }

    // Binds the engine's session events; once, after the engine is made.
    void BindEngineEvents();
    // The old-TLS setting of the services file, for every link the program opens.
    static void ReadOldTlsSetting();
    // The profile named on the command line, selected by the start-up login.
    void SetStartUpProfile(const QString &profilePath) { m_LoginInfo.ProfilePath = profilePath; }
    // The record of the last login starts empty before the first.
    void ResetLoginRecord();
    // Closes the session for good as the program ends; no reconnect follows.
    void EndSession();
    void FreeLoginForm();

    // Connect, session events and reconnect.
    void ShowLoginForm(const QString &address, bool enableControls, int reconnectInterval) override;
    bool HasLoginForm() const override { return m_LoginForm != nullptr; }
    void ShowFirstLoginForm(const QString &address);
    void Connect(int notAuthorised) override;
    void FileLoginClick();
    void TelephonyEngineSessionOpen(int reason);
    void TelephonyEngineSessionClosed(int reason);
    void TelephonyEngineSessionError(int reason);
    void TelephonyEngineDisconnected(int reason);
    void TelephonyEngineStatusChanged(std::int32_t item);
    void TelephonyEngineSystemInfo(const QString &version, bool conferenceSupport, bool voicemailSupport,
                                   bool mailvex, bool voicemailRecord, int numAccountCode);
    void OnEngineConnectionLost();
    void StartSession();
    void ResetSession();
    void SwitchServerAddress();
    void ShowLoginFormTimerTimer();
    void NotAuthorised();
    void SetConnectionState(int state);
    void UpdateConnectionStatus();
    QString GetProfileDirPath() override;
    // File > Change Administrator Password, offered in administrator mode.
    void ChangePasswordMenuItemClick();

    // The state others read.
    const LoginInfo_t &LoginInfo() const { return m_LoginInfo; }
    LoginInfo_t &LoginInfo() { return m_LoginInfo; }
    const TSystemInfo &SystemInfo() const { return m_SystemInfo; }
    int ConnectionState() const { return m_ConnectionState; }
    bool AdminMode() const override { return m_AdminMode; }
    bool TemplateProfile() const override { return m_TemplateProfile; }
    TCallAbilities CallAbilities() const override;
    bool LoginCancelled() const { return m_LoginCancelled; }
    bool SessionStarted() const { return m_SessionStarted; }
    bool FirstBLFBroadcast() const { return m_FirstBLFBroadcast; }
    void SetFirstBLFBroadcast(bool on) { m_FirstBLFBroadcast = on; }
    // The phone system's configuration changed; the session acts on it.
    void SetRefreshConfigPending() { m_RefreshConfigPending = true; }
    void SetLastProfileUsed(const QString &path) { m_LastProfileUsed = path; }
    const QString &LastProfileUsed() const { return m_LastProfileUsed; }
    // A template saved as a personal profile outside administrator mode is one from then on.
    void SetTemplateProfile(bool on) { m_TemplateProfile = on; }
    // The profile path of the login record and of its saved copy.
    void SetLoginProfilePath(const QString &path) {
        m_LoginInfo.ProfilePath = path;
        m_LastLoginInfo.ProfilePath = path;
    }
    // The start-up is through: an earlier lost link no longer counts.
    void ForgetConnectionLoss() { m_ConnectionLostTime = QDateTime(); }
    TLoginForm *LoginForm() const { return m_LoginForm; }
    QTimer *ShowLoginFormTimer() const { return m_ShowLoginFormTimer; }
    const ServerAddresses_t &ServerAddresses() const override { return m_ServerAddresses; }
    ServerAddresses_t &ServerAddresses() { return m_ServerAddresses; }
    // Every addresses file goes into the record through it: the portals' names are looked up off the
    // GUI thread.
    TServerAddressReader &ServerAddressReader() { return m_ServerAddressReader; }

    // The login dialog's host.
    const TTraced &Tracer() const override { return m_Host; }
    QDateTime ConnectionLostTime() const override { return m_ConnectionLostTime; }
    TLoginProfileHost *LoginProfile() override;

signals:
    // The phone system told its version and what it supports.
    void CallAbilitiesChanged();
    // The login's profile, as the connect and the session's start take it.
    void ProfileChosen(const QString &path);
    // A started session was lost without the operator asking.
    void SessionLost();
    // The operator asked for a new login, the close query through.
    void LoginAsked();
    // The session's start is through and the window shown.
    void MainWindowShown();
    // A login to the phone system or as the administrator begins: messaging logs out first.
    void LoggingIn();
    // The connection status panel shows a new state.
    void ConnectionStatusChanged();

private:
    // The local copy of the server addresses into the record, after a failed connect before any
    // reply came.
    void LoadServerAddresses();
    void ConnectKorvoFromRecord();
    // The connect's and the reopen's steps once the link has opened (or failed to) off the GUI thread.
    void ConnectLinkOpened(const std::exception_ptr &failure, const QString &instance,
                           const QString &address);
    void ReopenLinkOpened(const std::exception_ptr &failure);
    // Their shared part: the data-file client takes the address, the engine the login and the link.
    // The failure, or the client's refusal of the address; null once the engine is set up.
    std::exception_ptr TakeOpenedLink(std::exception_ptr failure, const QString &instance,
                                      const QString &address);
    // The close of a login while connected got no answer in time: the link is ended as lost, and the
    // login goes on from the loss.
    void CloseUnanswered();
    // A connect under way is given up: its link open cancelled, its pause stopped.
    void StopPendingConnect();
    // The operator's Cancel while a login waits: the connect given up, and a link it opened closed,
    // so that no session opens after it.
    void CancelLogin();
    bool EndsProgramOnCancel(const char *location);
    void ShowLoginFormEndingOnCancel(const QString &address, bool enableControls, int reconnectInterval,
                                     const char *location);
    TLoginForm *MakeLoginForm();

    TSessionHost &m_Host;
    const TSessionControls m_Ui;
    TSessionLaterAreas m_Areas;
    TTelephonyEngine *Engine() const { return m_Host.Engine(); }

    LoginInfo_t m_LoginInfo;
    LoginInfo_t m_LastLoginInfo;
    bool m_LoggedInOnce = false;
    TLoginForm *m_LoginForm = nullptr;
    bool m_LoginCancelled = false;
    // Where a Cancel of the login dialog's running modal loop ends the program (an error path's retry).
    const char *m_CancelEndsAt = nullptr;
    int m_ConnectionState = CS_DISCONNECTED;
    bool m_AdminMode = false;
    bool m_TemplateProfile = false;
    bool m_FirstBLFBroadcast = false;
    bool m_SessionStarted = false;
    bool m_ReopenSession = false;
    bool m_RefreshConfigPending = false;
    QDateTime m_ConnectionLostTime;
    TSystemInfo m_SystemInfo;
    ServerAddresses_t m_ServerAddresses;
    TServerAddressReader m_ServerAddressReader{m_ServerAddresses};
    QString m_LastProfileUsed;
    QTimer *m_ShowLoginFormTimer = nullptr;
    TLinkOpener m_LinkOpener;
    // The connect's pause between the engine's set-up and the session's open.
    QTimer *m_ConnectPauseTimer = nullptr;
    // The wait for the phone system's answer to the close of a login while connected.
    QTimer *m_CloseAnswerTimer = nullptr;
    // A login to the phone system was started and has neither opened nor failed yet.
    bool m_LoginUnderway = false;
};
