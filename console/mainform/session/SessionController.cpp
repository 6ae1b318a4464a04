// Connect, session events and reconnect.
#include "console/mainform/session/SessionController.h"

#include "console/mainform/PultraFormControls.h"

#include "console/Browseutilunit.h"
#include "console/Localeutil.h"
#include "console/mainform/session/SessionRules.h"
#include "console/settings/AdminPassword.h"
#include "console/settings/ChangePassword.h"
#include "console/settings/Login.h"
#include "console/settings/Templatesettings.h"
#include "console/settings/UserProfile.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "engine/HollexConfig.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"
#include "engine/WebSocketConnection.h"
#include "platform/IniFile.h"
#include "platform/Secret.h"
#include "platform/SkinData.h"
#include "platform/SocketTransport.h"
#include "platform/StringList.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <utility>

namespace {

// The modal result taken as Cancel. A login that succeeds ends the same modal loop with 1, from
// TelephonyEngineSessionOpen.
constexpr int CancelResult = 2;

std::string Text8(const QString &text) {
    return text.toStdString();
}

// The check needs a plain string, so the secret is copied for it. The answer is held in a variable
// so that the copy can be wiped before the return.
bool IsAdminPassword(const TSecret &password) {
    std::string typed(password.View());
    const bool right = CheckAdminPassword(typed);
    WipeSecret(typed);
    return right;
}

} // namespace

TSessionController::TSessionController(TSessionHost &host, const TSessionControls &ui)
    : m_Host(host), m_Ui(ui) {
    // The three timers have no parent; the destructor deletes them. This one repeats by itself, so
    // its handler and ShowLoginForm stop it: one start gives one showing of the dialog.
    m_ShowLoginFormTimer = new QTimer();
    m_ShowLoginFormTimer->setObjectName(QStringLiteral("ShowLoginFormTimer"));
    m_ShowLoginFormTimer->setInterval(3000);
    QObject::connect(m_ShowLoginFormTimer, &QTimer::timeout, [this] { ShowLoginFormTimerTimer(); });
    m_ConnectPauseTimer = new QTimer();
    m_ConnectPauseTimer->setObjectName(QStringLiteral("ConnectPauseTimer"));
    m_ConnectPauseTimer->setSingleShot(true);
    // Last step of a regular login, started by ConnectLinkOpened. The state is checked again
    // because the program may have begun to end during the pause.
    QObject::connect(m_ConnectPauseTimer, &QTimer::timeout, [this] {
        if (m_Host.Terminating() || !Engine())
            return;
        Engine()->OpenSession();
        emit ProfileChosen(m_LoginInfo.ProfilePath);
    });
    m_CloseAnswerTimer = new QTimer();
    m_CloseAnswerTimer->setObjectName(QStringLiteral("CloseAnswerTimer"));
    m_CloseAnswerTimer->setSingleShot(true);
    QObject::connect(m_CloseAnswerTimer, &QTimer::timeout, [this] { CloseUnanswered(); });
}

TLoginProfileHost *TSessionController::LoginProfile() {
    return m_Areas.Profile;
}

TSessionController::~TSessionController() {
    // The pending link and the timers have callbacks that use this object, so they are stopped
    // before anything is deleted.
    StopPendingConnect();
    delete m_LoginForm;
    delete m_ShowLoginFormTimer;
    delete m_ConnectPauseTimer;
    delete m_CloseAnswerTimer;
}

// Drops whatever an earlier attempt still has under way: the link being opened, the pause before
// the session opens and the wait for a close. Connect and the closed, error and disconnected
// handlers begin with it, so that a late callback cannot act on an attempt already given up. The
// login form's timer is not touched.
void TSessionController::StopPendingConnect() {
    m_LinkOpener.Cancel();
    m_ConnectPauseTimer->stop();
    m_CloseAnswerTimer->stop();
}

void TSessionController::CloseUnanswered() {
    // m_ReopenSession is cleared when the close is handled, so the timeout acts only while a new
    // login still waits for the old session to end.
    if (m_Host.Terminating() || !m_ReopenSession)
        return;
    // Its loss comes back as any lost link's (OnEngineConnectionLost), and the reopen follows from it.
    if (const std::shared_ptr<WebSocketConnection> link = WebSocketConnection::Current())
        link->EndUnanswered("The phone system did not answer the session's close");
}

void TSessionController::CancelLogin() {
    StopPendingConnect();
    // The exchange clears the flag even when nothing is left to undo, so a second Cancel does
    // nothing. The flag is set only while a link or session is being opened; a Cancel after a
    // failed login, or over a running session, therefore leaves the engine alone.
    if (!std::exchange(m_LoginUnderway, false) || !Engine() || Engine()->Connected())
        return;
    m_Host.Trace("Login cancelled");
    Engine()->ResetVesko();
    if (TKorvo *korvo = gp_Korvo)
        korvo->Stop();
}

// Makes the next login count as the first: the dialog is told so through m_LoggedInOnce. User
// name, address and profile stay in the record; only the messages of the last attempt go.
void TSessionController::ResetLoginRecord() {
    m_LoginInfo.StatusText.clear();
    m_LoginInfo.ErrorInBox = false;
    m_LastLoginInfo = m_LoginInfo;
    m_LoggedInOnce = false;
}

void TSessionController::EndSession() {
    m_ShowLoginFormTimer->stop();
    StopPendingConnect();
    if (Engine() && Engine()->Connected()) {
        // Cleared before the close, because TelephonyEngineSessionClosed reads it and would
        // otherwise open a new link for a session that is meant to end.
        m_ReopenSession = false;
        Engine()->CloseSession();
    }
}

void TSessionController::FreeLoginForm() {
    delete m_LoginForm;
    m_LoginForm = nullptr;
}

// A missing file or key reads as 0, which leaves old TLS off; any other number allows it. The
// setting is static, so it holds for the transport as a whole and not for one connection.
void TSessionController::ReadOldTlsSetting() {
    const TMemIniFile ini(GetUserDataPath(QStringLiteral("/Data/Services.ini")));
    TSocketTransport::SetAllowOldTls(
        ini.ReadInteger(QStringLiteral("Security"), QStringLiteral("Allow Old TLS"), 0) != 0);
}

// Each handler drops the sender and passes the rest to the method for its event. The handlers hold
// a plain pointer to this object, so it has to outlive the last event the engine sends.
void TSessionController::BindEngineEvents() {
    Engine()->OnSessionOpen = [this](QObject *, int reason) { TelephonyEngineSessionOpen(reason); };
    Engine()->OnSessionClosed = [this](QObject *, int reason) { TelephonyEngineSessionClosed(reason); };
    Engine()->OnSessionError = [this](QObject *, int reason) { TelephonyEngineSessionError(reason); };
    Engine()->OnDisconnected = [this](QObject *, int reason) { TelephonyEngineDisconnected(reason); };
    Engine()->OnStatusChanged = [this](QObject *, std::int32_t item) { TelephonyEngineStatusChanged(item); };
    Engine()->OnSystemInfo = [this](QObject *, const QString &version, bool conference, bool voicemail,
                                    bool mailvex, bool record, int accounts) {
        TelephonyEngineSystemInfo(version, conference, voicemail, mailvex, record, accounts);
    };
}

// Returns true only when this call asked for the end: a login that was not cancelled, or a program
// already ending, gives false. The location goes to the host as the reason.
bool TSessionController::EndsProgramOnCancel(const char *location) {
    if (!m_LoginCancelled || m_Host.Terminating())
        return false;
    m_Host.RequestTerminate(location);
    if (m_LoginForm && m_LoginForm->isVisible())
        m_LoginForm->hide();
    return true;
}

// ShowLoginForm blocks until the dialog closes if the dialog was hidden, so m_LoginCancelled can
// be read straight after it. If the dialog is already visible it returns at once, and the outer
// ShowLoginForm call has to act on the Cancel through m_CancelEndsAt.
void TSessionController::ShowLoginFormEndingOnCancel(const QString &address, bool enableControls,
                                                     int reconnectInterval, const char *location) {
    if (m_LoginForm && m_LoginForm->isVisible()) {
        // The dialog's modal loop runs further out (this login came from it): its Cancel ends the
        // program when that loop returns.
        m_CancelEndsAt = location;
        ShowLoginForm(address, enableControls, reconnectInterval);
        return;
    }
    ShowLoginForm(address, enableControls, reconnectInterval);
    EndsProgramOnCancel(location);
}

TLoginForm *TSessionController::MakeLoginForm() {
    // The dialog is made once and reused until FreeLoginForm, so the custom skins are loaded only
    // when it is made.
    if (m_LoginForm)
        return m_LoginForm;
    if (gp_TemplateSettings && gp_TemplateSettings->IsCustomSkinUsable()) {
        m_Host.MainSkinData().LoadFromFile(gp_TemplateSettings->CustomSkin);
        QString child = gp_TemplateSettings->CustomSkin;
        // The child skin is looked for beside the main one by swapping part of the path, and the
        // odd spelling is part of the name looked for. A path without MainFormSkin stays
        // unchanged, so the same file is then loaded for both.
        child.replace(QStringLiteral("MainFormSkin"), QStringLiteral("ChlidSkin"));
        if (QFileInfo(child).isFile())
            m_Host.ChildSkinData().LoadFromFile(child);
    }
    m_LoginForm = new TLoginForm(m_Host.Window(), &m_Host.ChildSkinData(), this);
    return m_LoginForm;
}

// Fills the dialog from the login record, then either updates it in place, when it is already
// visible, or runs it modally. In the second case the call returns only after the login has
// succeeded or the dialog was closed, and engine events are handled inside it meanwhile.
void TSessionController::ShowLoginForm(const QString &address, bool enableControls, int reconnectInterval) {
    m_ShowLoginFormTimer->stop();
    m_LoginCancelled = false;
    // The start-up login selects the profile named on the command line.
    if (!m_LoginForm && !m_LoggedInOnce && !m_LoginInfo.ProfilePath.isEmpty())
        ::WriteLastProfileUsed(m_LoginInfo.ProfilePath);
    MakeLoginForm();
    // An empty address means keep the recorded one, as FileLoginClick and NotAuthorised ask for.
    if (!address.isEmpty())
        m_LoginInfo.Address = address;
    m_LoginForm->GetLastProfileUsed(m_LastProfileUsed);
    m_LoginForm->SetLoginData(&m_LoginInfo, m_LoggedInOnce);
    m_LoginForm->EnableControls(enableControls);
    if (m_LoginForm->isVisible()) {
        // ReconnectNow sets the countdown to 1 and is used up here, so it shortens one wait.
        // Without it the timer starts and the countdown is left as it stands.
        if (m_LoginInfo.ReconnectPending && m_LoginInfo.ReconnectNow) {
            m_LoginForm->SetCountdown(1);
            m_LoginForm->ReconnectTimer->start(SessionSeams().CountdownTickMs);
            m_LoginInfo.ReconnectNow = false;
        } else if (m_LoginInfo.ReconnectPending) {
            m_LoginForm->ReconnectTimer->start(SessionSeams().CountdownTickMs);
        }
        return;
    }
    m_LoginForm->SetReconnectInterval(reconnectInterval);
    const int result = ShowModalNoShortCut(m_LoginForm);
    // Read after the modal loop, since a login attempt made inside the loop may have set it. It is
    // cleared whatever the result, so that it cannot end the program on the Cancel of a later
    // showing.
    const char *endsAt = std::exchange(m_CancelEndsAt, nullptr);
    if (result == CancelResult) {
        CancelLogin();
        // Set before EndsProgramOnCancel, which does nothing without it.
        m_LoginCancelled = true;
        if (endsAt)
            EndsProgramOnCancel(endsAt);
    }
}

// Unlike ShowLoginForm, this takes the address even when it is empty and fills the dialog with the
// default login data. A Cancel is only noted in m_LoginCancelled; ending the program is left to
// the caller, through EndsProgramOnCancel.
void TSessionController::ShowFirstLoginForm(const QString &address) {
    m_ShowLoginFormTimer->stop();
    m_LoginCancelled = false;
    if (!m_LoginForm) {
        // The first login's dialog takes the main skin only.
        if (gp_TemplateSettings && gp_TemplateSettings->IsCustomSkinUsable())
            m_Host.MainSkinData().LoadFromFile(gp_TemplateSettings->CustomSkin);
        m_LoginForm = new TLoginForm(m_Host.Window(), &m_Host.ChildSkinData(), this);
    }
    m_LoginInfo.Address = address;
    m_LoginForm->SetDefaultLoginData(&m_LoginInfo);
    if (!m_LoginForm->isVisible() && ShowModalNoShortCut(m_LoginForm) == CancelResult) {
        CancelLogin();
        m_LoginCancelled = true;
    }
}

void TSessionController::FileLoginClick() {
    bool canClose = true;
    // The same question as on closing the window, because a new login replaces the profile in use.
    // A refusal leaves the session and the login record untouched.
    m_Areas.Closing->FormCloseQuery(canClose);
    if (!canClose)
        return;
    emit LoginAsked();
    m_LoginInfo.StatusText.clear();
    ShowLoginForm(QString(), true, 3000);
    // Cancel here leaves the running session as it is.
    m_LoginCancelled = false;
}

void TSessionController::ChangePasswordMenuItemClick() {
    // The store is chosen once, so the check before the dialog and the write after it concern the
    // same place.
    const TAdminPasswordStore store = AdminPasswordStore();
    const QString caption = TranslateMessage(QStringLiteral("Change Administrator Password"));
    if (!CanWriteAdminPasswordStore(store)) {
        // Asked before the dialog, so that no one types a new password that cannot be kept.
        ShowMessageBox(
            m_Host.Window(),
            AdminPasswordStoreRefusal(store, [](const QString &text) { return TranslateMessage(text); }),
            caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ChangePasswordInfo_t info;
    TChangePasswordForm form(m_Host.Window(), &info, &m_Host.ChildSkinData());
    // Any result but 1 leaves the stored password as it is.
    if (ShowModalNoShortCut(&form) != 1)
        return;
    if (WriteAdminPasswordStore(store, info.NewPassword))
        return;
    // The old password stays in force: the operator must know.
    ShowMessageBox(m_Host.Window(),
                   TranslateMessage(QStringLiteral("The administrator password could not be saved.")),
                   caption, MB_OK | MB_ICONEXCLAMATION);
}

QString TSessionController::GetProfileDirPath() {
    // The folder of the profile in use: the user list moves it into the extension's own folder.
    QString path = m_LoginInfo.ProfilePath.isEmpty() || !m_LoginForm
                       ? (m_LoginForm ? m_LoginForm->GetProfileDir() : QString())
                       : QFileInfo(m_LoginInfo.ProfilePath).absolutePath() + QLatin1Char('/');
    m_Host.Trace("GetProfileDirPath called %s", qUtf8Printable(path));
    return path;
}

// Gives Korvo the credentials, ports and security choice of the login record. The caller makes
// sure that gp_Korvo exists, sets the instance itself and calls this before LinkRequest. Without
// template settings the secure link is off.
void TSessionController::ConnectKorvoFromRecord() {
    TKorvo *korvo = gp_Korvo;
    korvo->SetUseSecureCommunication(gp_TemplateSettings && gp_TemplateSettings->SecureCommunication);
    korvo->SetUserName(m_LoginInfo.UserName);
    korvo->SetPasswordText(m_LoginInfo.Password.View());
    korvo->PBXPort = Text8(m_LoginInfo.Port);
    korvo->PBXSecurePort = Text8(m_LoginInfo.SecurePort);
}

// A login takes one of four ways: refused at once, administrator mode without the phone system, a
// running session closed first and reopened from its closed event, or a new link. The regular ways
// return before the login is finished; its outcome arrives in the session event handlers.
void TSessionController::Connect(int notAuthorised) {
    StopPendingConnect();
    m_TemplateProfile = m_LoginInfo.Type == QLatin1String("Template");
    m_AdminMode = false;
    if (notAuthorised == 1) {
        NotAuthorised();
        return;
    }
    if (m_LoginInfo.UserName.compare(AdminUserName, Qt::CaseInsensitive) == 0) {
        if (IsAdminPassword(m_LoginInfo.Password)) {
            emit LoggingIn();
            // With no session to close no closed event would come, so the handler is called
            // directly to do the same clean-up.
            if (Engine()->Connected())
                Engine()->CloseSession();
            else
                TelephonyEngineSessionClosed(SRNone);
            // Has to be set before the call below: StartSession and the status text read it, and
            // with it the requests to the phone system are left out.
            m_AdminMode = true;
            TelephonyEngineSessionOpen(SRNone);
        } else {
            // A wrong administrator password is reported through the same handler as a failed
            // regular login.
            TelephonyEngineSessionError(SRNone);
        }
        return;
    }
    emit LoggingIn();
    if (Engine()->Connected()) {
        // Set before the close, since the closed handler looks at it to decide between opening the
        // new link and showing the dialog.
        m_ReopenSession = true;
        Engine()->CloseSession();
        // A phone system gone silent never answers the close: it is waited for as long as a ping is.
        m_CloseAnswerTimer->start(WebSocketConnection::PongWaitMs());
        return;
    }
    TKorvo *korvo = gp_Korvo;
    if (!korvo)
        return;
    ConnectKorvoFromRecord();
    m_Host.Trace("Setting m_FirstBLFBroadcast = true before regular login");
    m_FirstBLFBroadcast = true;
    // The dialog's values come before the recorded ones. They are copied into the callback so that
    // the engine later gets the same address the link was opened to, whatever the dialog holds by
    // then.
    const QString instance = m_LoginForm ? m_LoginForm->GetPBXInstance() : m_LoginInfo.InstancePath;
    const QString address = m_LoginForm ? m_LoginForm->GetPBXAddress() : m_LoginInfo.Address;
    korvo->SetPBXInstance(instance);
    // From here until the session opens, closes or fails, CancelLogin has something to undo.
    m_LoginUnderway = true;
    // The link opens off the GUI thread; the data-file client takes it as it starts.
    m_LinkOpener.Open(korvo->LinkRequest(address), [this, instance, address](std::exception_ptr failure) {
        ConnectLinkOpened(failure, instance, address);
    });
}

void TSessionController::ConnectLinkOpened(const std::exception_ptr &failure, const QString &instance,
                                           const QString &address) {
    // Time has passed since the link was asked for, so the program may be ending or Korvo gone.
    if (m_Host.Terminating() || !gp_Korvo)
        return;
    if (const std::exception_ptr error = TakeOpenedLink(failure, instance, address)) {
        int lastError = 0;
        const int reason = ConnectExceptionReason(error, lastError);
        if (lastError != 0)
            m_Host.Trace("EIdSocketError e->LastError = %d", lastError);
        TelephonyEngineSessionError(reason);
        return;
    }
    // Both start as off; StartSession compares them with the login record and sets those that
    // differ.
    Engine()->SetCallWaiting(false);
    Engine()->SetOffHookStation(false);
    // The session opens when the pause is over; the window keeps running meanwhile.
    m_ConnectPauseTimer->start(SessionSeams().ConnectPauseMs);
}

// Second half of opening a link, shared by login and reopen. It returns the error instead of
// throwing it, and a null pointer for success. After a failure nothing is set on the engine.
std::exception_ptr TSessionController::TakeOpenedLink(std::exception_ptr failure, const QString &instance,
                                                      const QString &address) {
    TKorvo *korvo = gp_Korvo;
    if (!failure) {
        // Setting the address can throw as well; it is caught here so that the callers handle both
        // failures in one way.
        try {
            korvo->SetPBXAddress(address);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure)
        return failure;
    korvo->SetDebug(m_Host.TraceLevel() != 0);
    korvo->SetDemoMode(m_Host.DemoMode());
    Engine()->PBXPort = Text8(m_LoginInfo.Port);
    Engine()->PBXSecurePort = Text8(m_LoginInfo.SecurePort);
    Engine()->SetPBXInstance(Text8(instance));
    Engine()->SetPBXAddress(Text8(address));
    Engine()->ResetConnection();
    Engine()->SetUsername(Text8(m_LoginInfo.UserName));
    Engine()->SetPassword(m_LoginInfo.Password.View());
    Engine()->SetDemoMode(m_Host.DemoMode());
    Engine()->SetDebug(m_Host.TraceLevel() != 0);
    return nullptr;
}

void TSessionController::TelephonyEngineSessionOpen(int reason) {
    m_Host.Trace("TelephonyEngineSessionOpen(): Reason=%d", reason);
    m_LoginUnderway = false;
    if (m_Host.Terminating())
        return;
    // An exception from starting the areas is traced and stops here instead of passing into the
    // engine that raised the event. Steps not yet reached are then skipped.
    try {
        if (m_LoginForm) {
            // Ends the dialog's modal loop with 1, which ShowLoginForm does not take for a Cancel.
            // The loop itself returns only after this handler has finished.
            m_LoginForm->setResult(1);
            m_LoginForm->done(1);
            // The record keeps the password for a login again; the closed dialog keeps no text of it
            // (it is filled from the record when it shows again).
            m_LoginForm->UserPasswordEdit->clear();
        }
        // The areas are emptied before StartSession fills them, so nothing of an earlier session
        // carries over.
        ResetSession();
        if (m_LoginForm)
            m_LoginForm->m_OKPressed = false;
        // The login succeeded, so a Cancel noted for the earlier attempt no longer ends the
        // program. The time of the loss is cleared too, so that the next loss sets a new one.
        m_CancelEndsAt = nullptr;
        m_ConnectionLostTime = QDateTime();
        StartSession();
        if (!m_AdminMode) {
            // Only a regular session counts as started, and SessionLost depends on this flag. An
            // administrator login does not set it.
            m_SessionStarted = true;
            if (TKorvo *korvo = gp_Korvo) {
                korvo->TFTPPultraAddresses();
                korvo->TFTPLoginHistory(m_LoginInfo.UserName);
            }
        }
    } catch (const std::exception &e) {
        m_Host.Trace("TSessionController::TelephonyEngineSessionOpen(...): Exception: %s ", e.what());
    }
}

void TSessionController::StartSession() {
    if (m_Host.Terminating())
        return;
    SetConnectionState(CS_CONNECTED);
    emit ProfileChosen(m_LoginInfo.ProfilePath);
    // Cleared before the record is copied, so that m_LastLoginInfo holds no old message.
    m_LoginInfo.StatusText.clear();
    m_LastLoginInfo = m_LoginInfo;
    m_LoggedInOnce = true;
    // The engine is told only when its value differs from the one chosen at login.
    if (Engine()->CallWaiting() != m_LoginInfo.CallWaiting)
        Engine()->SetCallWaiting(m_LoginInfo.CallWaiting);
    if (Engine()->OffHookStation() != m_LoginInfo.OffhookStation)
        Engine()->SetOffHookStation(m_LoginInfo.OffhookStation);
    if (TKorvo *korvo = gp_Korvo; korvo && !m_AdminMode)
        korvo->TFTPEnhancedConfURL();
    m_Host.StartSessionAreas(&m_LoginInfo, m_AdminMode);
    if (!m_AdminMode) {
        m_Host.Config()->SetPBXAddress(m_LoginInfo.Address);
        // Five seconds is the least: 12 gives 12, while 3 leaves 5. Text that is no number is
        // traced and leaves 5 as well; an empty value does so without a trace.
        int timeout = 5;
        QString value;
        m_Areas.Profile->ReadSettingsValue(QStringLiteral("TFTPConfigTimeout"), value);
        if (!value.isEmpty()) {
            bool ok = false;
            const int seconds = value.trimmed().toInt(&ok);
            if (!ok)
                m_Host.Trace(
                    "Error reading timeout from Settings.txt. Using default timeout value of 5 seconds");
            else if (seconds > 5)
                timeout = seconds;
        }
        m_Host.Config()->SetTimeout(timeout);
        m_Host.Config()->SetYourName("Pultra");
        // Called last, after the address, timeout and name have been set.
        m_Host.Config()->GetSysConfig();
    }
    m_Host.ShowMainWindow();
    emit MainWindowShown();
}

// Takes back what the phone system said it supports until TelephonyEngineSystemInfo reports again.
// The version text is kept, and CallAbilitiesChanged is not emitted here; the areas are told
// through ResetSessionAreas.
void TSessionController::ResetSession() {
    m_SystemInfo.ConferenceSupport = m_SystemInfo.VoicemailSupport = false;
    m_SystemInfo.MailvexSupport = m_SystemInfo.VoicemailRecord = false;
    m_SystemInfo.NumAccountCode = 0;
    m_Host.ResetSessionAreas();
}

void TSessionController::TelephonyEngineDisconnected(int reason) {
    m_Host.Trace("TelephonyEngineDisconnected(): Reason=%d", reason);
    StopPendingConnect();
    m_LoginUnderway = false;
    if (m_Host.Terminating())
        return;
    // Emitted before ResetSession, so that receivers can still keep what the session held.
    if (m_SessionStarted)
        emit SessionLost();
    SetConnectionState(CS_DISCONNECTED);
    ResetSession();
    Engine()->CloseSession();
    Engine()->ResetVesko();
    // A visible dialog needs no second showing, and administrator mode has no link to restore.
    if (!m_AdminMode && !(m_LoginForm && m_LoginForm->isVisible()))
        m_ShowLoginFormTimer->start();
}

// A lost link is handled as a closed session. If a reopen was waiting for that close, it therefore
// goes ahead from here.
void TSessionController::OnEngineConnectionLost() {
    TelephonyEngineSessionClosed(SRUnreachable);
}

void TSessionController::TelephonyEngineSessionClosed(int reason) {
    m_Host.Trace("TelephonyEngineSessionClosed(): Reason=%d", reason);
    StopPendingConnect();
    m_LoginUnderway = false;
    if (m_Host.Terminating()) {
        m_Host.Trace("Returning from TelephonyEngineSessionClosed, m_Terminating is set");
        return;
    }
    // A close made for a new login is not a loss: the operator asked for it, so receivers are not
    // told to keep anything.
    if (m_SessionStarted && !m_ReopenSession)
        emit SessionLost();
    m_SessionStarted = false;
    // Keeps the time of the first loss through repeated failures; a session that opens clears it.
    if (!m_ConnectionLostTime.isValid())
        m_ConnectionLostTime = QDateTime::currentDateTime();
    SetConnectionState(CS_SESSION_CLOSED);
    m_Host.Trace("TelephonyEngineSessionClosed():Stage 1");
    ResetSession();
    m_Host.Trace("TelephonyEngineSessionClosed():Stage 2");
    Engine()->ResetVesko();
    m_Host.Trace("TelephonyEngineSessionClosed():Stage 3");
    // Stopped before the reopen below sets it up again and asks it for a new link.
    if (TKorvo *korvo = gp_Korvo)
        korvo->Stop();
    m_Host.Trace("TelephonyEngineSessionClosed():Stage 4");
    if (m_ReopenSession) {
        m_Host.Trace("TelephonyEngineSessionClosed(),  m_ReopenSession is set");
        TKorvo *korvo = gp_Korvo;
        // The reopen works from the login record alone, where Connect prefers the dialog's address
        // and instance.
        ConnectKorvoFromRecord();
        m_Host.Trace("Setting m_FirstBLFBroadcast = true from TelephonyEngineSessionClosed()");
        m_FirstBLFBroadcast = true;
        korvo->SetPBXInstance(m_LoginInfo.InstancePath);
        m_LoginUnderway = true;
        m_LinkOpener.Open(korvo->LinkRequest(m_LoginInfo.Address),
                          [this](std::exception_ptr failure) { ReopenLinkOpened(failure); });
    } else if (!m_AdminMode) {
        m_Host.Trace("TelephonyEngineSessionClosed(): no reopen");
        if (!(m_LoginForm && m_LoginForm->isVisible())) {
            m_Host.Trace("Starting Login form timer, 3 seconds");
            m_ShowLoginFormTimer->start();
        }
    }
    // The request is used up once the new link has been asked for, so a later close counts as an
    // ordinary one. ReopenLinkOpened sets it again if the link fails.
    m_ReopenSession = false;
}

void TSessionController::ReopenLinkOpened(const std::exception_ptr &failure) {
    if (m_Host.Terminating() || !gp_Korvo)
        return;
    if (const std::exception_ptr error =
            TakeOpenedLink(failure, m_LoginInfo.InstancePath, m_LoginInfo.Address)) {
        // As if the reopen had failed in the handler: it stays asked for.
        m_ReopenSession = true;
        int lastError = 0;
        // Two outcomes are told apart: no answer stays no answer, and every other failure counts
        // as unreachable.
        TelephonyEngineSessionError(ConnectExceptionReason(error, lastError) == SRNoAnswer ? SRNoAnswer
                                                                                           : SRUnreachable);
        return;
    }
    // Here the session opens at once, without the pause a login from Connect makes.
    Engine()->OpenSession();
}

// Cleans up after a failed or broken session, then lets DecideSessionError choose between showing
// the dialog again, trying the other address, retrying the same one and reporting the error. The
// clean-up comes first because some of these ways block in the modal dialog.
void TSessionController::TelephonyEngineSessionError(int reason) {
    m_Host.Trace("TelephonyEngineSessionError(): Reason=%d", reason);
    StopPendingConnect();
    m_LoginUnderway = false;
    if (m_Host.Terminating())
        return;
    QString detail;
    const QString key = SessionErrorDetailKey(reason);
    if (!key.isEmpty()) {
        detail = QStringLiteral(" \r\n") + TranslateMessage(key);
        m_LoginInfo.ErrorInBox = true;
    }
    // The server addresses are read at the first unreachable failure only, until they count as
    // loaded. ReconnectNow then shortens the next countdown, so the addresses just read are tried
    // soon.
    if (IsUnreachableReason(reason) && !m_ServerAddresses.Loaded) {
        LoadServerAddresses();
        m_LoginInfo.ReconnectNow = true;
        m_Ui.InstantMessagingMenuItem->setVisible(m_ServerAddresses.PortalPrimaryConfigured ||
                                                  m_ServerAddresses.CloudAccountEnabled);
    }
    // Kept in a local because the member is cleared below, while the report at the end still words
    // a broken session differently from a failed login.
    const bool sessionStarted = m_SessionStarted;
    if (sessionStarted)
        emit SessionLost();
    m_SessionStarted = false;
    if (!m_ConnectionLostTime.isValid())
        m_ConnectionLostTime = QDateTime::currentDateTime();
    SetConnectionState(CS_SESSION_ERROR);
    ResetSession();
    Engine()->ResetVesko();
    if (TKorvo *korvo = gp_Korvo)
        korvo->Stop();

    TSessionErrorInputs inputs;
    // Gathered after the server addresses were read, so a fallback found in this very call already
    // counts.
    inputs.Reason = reason;
    inputs.FallbackKnown = m_ServerAddresses.FallbackKnown;
    inputs.OKPressed = m_LoginForm && m_LoginForm->m_OKPressed;
    inputs.RefreshConfigPending = m_RefreshConfigPending;
    inputs.LoginFormExists = m_LoginForm != nullptr;
    const TSessionErrorPath path = DecideSessionError(inputs);
    switch (path) {
    case TSessionErrorPath::Terminating:
        return;
    case TSessionErrorPath::RefreshConfig:
        ShowLoginForm(QString(), true, 3000);
        // Cleared after the dialog has closed, so the request still stands for events handled
        // while it is open.
        m_RefreshConfigPending = false;
        return;
    case TSessionErrorPath::FailOver:
    case TSessionErrorPath::Retry: {
        if (m_LoginForm)
            m_LoginForm->EnableControls(false);
        m_LoginInfo.StatusText = TranslateMessage(QStringLiteral("Unable to connect server."));
        m_LoginInfo.ReconnectPending = true;
        // The switch has to come before the dialog is shown, because the recorded address is
        // passed to it. A plain retry keeps the address and drops the error box.
        if (path == TSessionErrorPath::FailOver)
            SwitchServerAddress();
        else
            m_LoginInfo.ErrorInBox = false;
        ShowLoginFormEndingOnCancel(m_LoginInfo.Address, false, SessionErrorInterval(path),
                                    SessionErrorCancelTrace(path));
        return;
    }
    case TSessionErrorPath::Report:
        if (m_LoginForm)
            m_LoginForm->EnableControls(true);
        m_LoginInfo.StatusText =
            TranslateMessage(sessionStarted ? QStringLiteral("Session Closed")
                                            : QStringLiteral("Login unsuccessful. Please try again.")) +
            detail;
        // A phone system that never answered had nothing to say of the password: it stays typed.
        if (reason != SRNoAnswer)
            m_LoginInfo.Password.Clear();
        m_LoginInfo.ReconnectPending = false;
        // After a report, Cancel in a dialog that is already open no longer ends the program.
        m_CancelEndsAt = nullptr;
        m_ShowLoginFormTimer->start();
        return;
    }
}

void TSessionController::LoadServerAddresses() {
    // Each line is passed as an argument and not as the format, so a percent sign in it is
    // harmless.
    m_ServerAddressReader.Read(ReadServersConfig(), [this](const char *line) { m_Host.Trace("%s", line); });
}

void TSessionController::SwitchServerAddress() {
    if (!m_ServerAddresses.FallbackKnown)
        return;
    // Alternates between the two addresses on repeated calls. An address that is neither of them,
    // such as one typed by hand, leads to the primary one.
    const QString next = m_LoginInfo.Address == m_ServerAddresses.PrimaryAddress
                             ? m_ServerAddresses.FallbackAddress
                             : m_ServerAddresses.PrimaryAddress;
    m_LoginInfo.Address = next;
    // The dialog refills its address box from the typed address: the switched host goes there too,
    // the instance path kept.
    m_LoginInfo.TypedAddress =
        m_LoginInfo.InstancePath.isEmpty() ? next : next + QLatin1Char('/') + m_LoginInfo.InstancePath;
}

void TSessionController::ShowLoginFormTimerTimer() {
    m_Host.Trace("ShowLoginFormTimerTimer : Triggered");
    // Stopped first because the timer repeats and ShowLoginForm below may block in a modal loop,
    // where it would fire again.
    m_ShowLoginFormTimer->stop();
    TLoginTimerInputs inputs;
    inputs.State = m_ConnectionState;
    inputs.DialogVisible = m_LoginForm && m_LoginForm->isVisible();
    inputs.AdminMode = m_AdminMode;
    inputs.RefreshConfigPending = m_RefreshConfigPending;
    inputs.FallbackKnown = m_ServerAddresses.FallbackKnown;
    inputs.ExtnLoggedOut = Engine()->ExtnLoggedOut();
    inputs.ReopenSession = m_ReopenSession;
    // The decision comes from a table of rules; the code below only carries out the row found. The
    // address is switched before the dialog is shown, because the dialog takes it from the record.
    const TLoginTimerRow row = LoginTimerRow(inputs);
    if (!row.Show)
        return;
    m_Host.Trace("ShowLoginFormTimerTimer : %s", row.Trace);
    if (*row.CaseTrace)
        m_Host.Trace("ShowLoginFormTimerTimer : %s", row.CaseTrace);
    // KeepStatus leaves the text an earlier handler set, such as the reason for a failed login.
    // Otherwise the row's text replaces it, and a row without a key clears it.
    if (!row.KeepStatus)
        m_LoginInfo.StatusText = row.StatusKey.isEmpty() ? QString() : TranslateMessage(row.StatusKey);
    if (row.SetReconnect)
        m_LoginInfo.ReconnectPending = true;
    if (row.SwitchAddress)
        SwitchServerAddress();
    if (row.ClearRefreshConfig)
        m_RefreshConfigPending = false;
    m_Host.Trace("ShowLoginFormTimerTimer : Showing login form");
    ShowLoginForm(m_LoginInfo.Address, row.Enable, row.Interval);
    m_Host.Trace("ShowLoginFormTimerTimer : Done");
}

// Reached from Connect before any link is asked for, so there is no engine or Korvo to reset. User
// name and password are cleared, while the address stays because the dialog is shown with an empty
// one.
void TSessionController::NotAuthorised() {
    QApplication::restoreOverrideCursor();
    if (m_LoginForm)
        m_LoginForm->EnableControls(true);
    SetConnectionState(CS_SESSION_ERROR);
    ResetSession();
    m_LoginInfo.StatusText = TranslateMessage(QStringLiteral("Not an authourised user."));
    m_LoginInfo.UserName.clear();
    m_LoginInfo.Password.Clear();
    ShowLoginFormEndingOnCancel(QString(), true, 3000, "m_Terminating = true, location 9");
}

void TSessionController::TelephonyEngineStatusChanged(std::int32_t item) {
    m_Host.Trace("TelephonyEngineStatusChanged(): Item=%ld", static_cast<long>(item));
}

// Copies the four flags into a value of its own, so a caller that keeps it does not see later
// changes; CallAbilitiesChanged is the sign to ask again. Between sessions all four are false.
TCallAbilities TSessionController::CallAbilities() const {
    TCallAbilities abilities;
    abilities.ConferenceSupport = m_SystemInfo.ConferenceSupport;
    abilities.VoicemailSupport = m_SystemInfo.VoicemailSupport;
    abilities.MailvexSupport = m_SystemInfo.MailvexSupport;
    abilities.VoicemailRecord = m_SystemInfo.VoicemailRecord;
    return abilities;
}

void TSessionController::TelephonyEngineSystemInfo(const QString &version, bool conferenceSupport,
                                                   bool voicemailSupport, bool mailvex, bool voicemailRecord,
                                                   int numAccountCode) {
    const auto yn = [](bool b) { return b ? "y" : "n"; };
    m_Host.Trace(
        "TelephonyEngineSystemInfo(): Ver=%s, ConferenceSupport=%s, VoicemailSupport=%s, Mailvex=%s, "
        "VoicemailRecord=%s, NumAccountCode=%d",
        qUtf8Printable(version), yn(conferenceSupport), yn(voicemailSupport), yn(mailvex),
        yn(voicemailRecord), numAccountCode);
    if (m_Host.Terminating())
        return;
    // Checked before anything is stored, so an unsupported system leaves the abilities as they
    // were and ends the program after the message.
    if (!IsSystemVersionSupported(version)) {
        ShowMessageBox(m_Host.Window(), TranslateMessage(QStringLiteral("Switch version not supported.")),
                       TranslateMessage(QStringLiteral("Hollex Pultra")), MB_OK | MB_ICONSTOP);
        m_Host.RequestTerminate("m_Terminating = true, location 5");
        return;
    }
    m_SystemInfo.Version = version;
    m_SystemInfo.ConferenceSupport = conferenceSupport;
    m_SystemInfo.VoicemailSupport = voicemailSupport;
    m_SystemInfo.MailvexSupport = mailvex;
    m_SystemInfo.VoicemailRecord = voicemailRecord;
    m_SystemInfo.NumAccountCode = numAccountCode;
    // Emitted after the last field is set, so that receivers calling CallAbilities get the
    // complete new values.
    emit CallAbilitiesChanged();
}

// The state is changed through here so that the panel and its listeners follow it. A change of
// m_AdminMode alone does not refresh the text.
void TSessionController::SetConnectionState(int state) {
    m_ConnectionState = state;
    UpdateConnectionStatus();
}

void TSessionController::UpdateConnectionStatus() {
    QString text;
    // Administrator mode hides the connection state, which says nothing useful without a phone
    // system. A session error is shown as Disconnected, and only a close has a text of its own.
    if (m_AdminMode)
        text = QStringLiteral("Administrator Mode");
    else if (m_ConnectionState == CS_CONNECTED)
        text = QStringLiteral("Connected");
    else if (m_ConnectionState == CS_DISCONNECTED || m_ConnectionState == CS_SESSION_ERROR)
        text = QStringLiteral("Disconnected");
    else if (m_ConnectionState == CS_SESSION_CLOSED)
        text = QStringLiteral("Session Closed");
    else
        text = QStringLiteral("Unknown");
    m_Ui.ConnectionStatusPanel->setText(TranslateMessage(text));
    emit ConnectionStatusChanged();
}
