// Connect, session events and reconnect.
#include "console/mainform/PultraForm.h"

#include "console/Browseutilunit.h"
#include "console/Dialogutilunit.h"
#include "console/Localeutil.h"
#include "console/MessageBox.h"
#include "console/mainform/SessionRules.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/settings/AdminPassword.h"
#include "console/settings/Login.h"
#include "console/settings/Templatesettings.h"
#include "console/settings/UserProfile.h"
#include "engine/HollexConfig.h"
#include "engine/Korvo.h"
#include "engine/TelephonyEngine.h"
#include "platform/IniFile.h"
#include "platform/SocketTransport.h"
#include "platform/StringList.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <utility>

namespace {

// Runs the console's login and session life: it shows the login dialog, hands the login record to
// gp_Korvo and TelephonyEngine, and reacts to the engine's session events. Connect starts a login;
// the outcome is handled in TelephonyEngineSessionOpen, TelephonyEngineSessionError or
// TelephonyEngineSessionClosed, the last of which can open the next session itself. These steps
// and the dialog share m_LoginInfo, while flags such as m_ReopenSession and m_CancelEndsAt carry a
// decision from one event to a later one. After a loss the dialog often returns through
// ShowLoginFormTimer, whose handler chooses its text and controls from the connection state.
constexpr int CancelResult = 2;

// toStdString encodes as UTF-8, so a name or password with non-ASCII letters reaches the engine as
// multi-byte text.
std::string Text8(const QString &text) {
    return text.toStdString();
}

} // namespace

// The default of 0 keeps old TLS off when the key is absent; a non-zero number allows it. The
// switch is set on the transport class, not on one connection.
void TPultraForm::ReadOldTlsSetting() {
    const TMemIniFile ini(GetUserDataPath(QStringLiteral("/Data/Services.ini")));
    TSocketTransport::SetAllowOldTls(ini.ReadInteger(QStringLiteral("Security"), QStringLiteral("Allow Old TLS"), 0) != 0);
}

// The handlers capture this window without owning it, so they must not be called after the window
// is gone. The sender argument is dropped, since the handlers work on the TelephonyEngine member.
void TPultraForm::BindEngineEvents() {
    TelephonyEngine->OnSessionOpen = [this](QObject *, int reason) { TelephonyEngineSessionOpen(reason); };
    TelephonyEngine->OnSessionClosed = [this](QObject *, int reason) { TelephonyEngineSessionClosed(reason); };
    TelephonyEngine->OnSessionError = [this](QObject *, int reason) { TelephonyEngineSessionError(reason); };
    TelephonyEngine->OnDisconnected = [this](QObject *, int reason) { TelephonyEngineDisconnected(reason); };
    TelephonyEngine->OnStatusChanged = [this](QObject *, std::int32_t item) { TelephonyEngineStatusChanged(item); };
    TelephonyEngine->OnSystemInfo = [this](QObject *, const QString &version, bool conference, bool voicemail,
                                           bool mailvex, bool record, int accounts) {
        TelephonyEngineSystemInfo(version, conference, voicemail, mailvex, record, accounts);
    };
}

// Turns a recorded Cancel into program end and returns true if it did so. With m_Terminating
// already set it returns false, so an end in progress is not requested twice.
bool TPultraForm::EndsProgramOnCancel(const char *location) {
    if (!m_LoginCancelled || m_Terminating)
        return false;
    RequestTerminate(location);
    if (m_LoginForm && m_LoginForm->isVisible())
        m_LoginForm->hide();
    return true;
}

// For logins where Cancel means leaving the program. When the dialog is closed, ShowLoginForm
// blocks until the user answers, so the cancel flag can be tested right after it. When the dialog
// is open, that call returns at once with no answer yet, and the location has to be kept for the
// outer call.
void TPultraForm::ShowLoginFormEndingOnCancel(const QString &address, bool enableControls, int reconnectInterval,
                                              const char *location) {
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

// Works in two ways. A dialog already on screen is refreshed and the call returns at once;
// otherwise the dialog runs modally and the call returns when it closes, with m_LoginCancelled
// telling whether Cancel closed it. An empty address keeps the host already in m_LoginInfo.
void TPultraForm::ShowLoginForm(const QString &address, bool enableControls, int reconnectInterval) {
    // A pending timer tick would otherwise ask for the dialog again while this call has it open.
    ShowLoginFormTimer->stop();
    m_LoginCancelled = false;
    // The start-up login selects the profile named on the command line.
    if (!m_LoginForm && !m_LoggedInOnce && !m_LoginInfo.ProfilePath.isEmpty())
        ::WriteLastProfileUsed(m_LoginInfo.ProfilePath);
    if (!m_LoginForm) {
        // The skins are loaded before the dialog is made, because its constructor is given
        // bsChildSkinData. The child skin's path comes from the main one by replacement:
        // "BlueMainFormSkin.dat" gives "BlueChlidSkin.dat". If no such file exists, the child skin
        // data stays as it was.
        if (gp_TemplateSettings && gp_TemplateSettings->IsCustomSkinUsable()) {
            SkinData.LoadFromFile(gp_TemplateSettings->CustomSkin);
            QString child = gp_TemplateSettings->CustomSkin;
            child.replace(QStringLiteral("MainFormSkin"), QStringLiteral("ChlidSkin"));
            if (QFileInfo(child).isFile())
                bsChildSkinData.LoadFromFile(child);
        }
        m_LoginForm = new TLoginForm(this, &bsChildSkinData);
    }
    if (!address.isEmpty())
        m_LoginInfo.Address = address;
    m_LoginForm->GetLastProfileUsed(m_LastProfileUsed);
    m_LoginForm->SetLoginData(&m_LoginInfo, m_LoggedInOnce);
    m_LoginForm->EnableControls(enableControls);
    if (m_LoginForm->isVisible()) {
        // ReconnectNow shortens the countdown to 1 for one retry and is then cleared, so a later
        // failure keeps its normal wait.
        if (m_LoginInfo.ReconnectPending && m_LoginInfo.ReconnectNow) {
            m_LoginForm->SetCountdown(1);
            m_LoginForm->ReconnectTimer->start(SessionSeams().CountdownTickMs);
            m_LoginInfo.ReconnectNow = false;
        } else if (m_LoginInfo.ReconnectPending) {
            m_LoginForm->ReconnectTimer->start(SessionSeams().CountdownTickMs);
        }
        return;
    }
    // The interval is applied when the dialog is opened here; a dialog already visible returned
    // above and keeps the one it has.
    m_LoginForm->SetReconnectInterval(reconnectInterval);
    const int result = ShowModalNoShortCut(m_LoginForm);
    // Taken and cleared in one step, whatever the result, so a location left by a nested login
    // cannot end the program at some later dialog's Cancel.
    const char *endsAt = std::exchange(m_CancelEndsAt, nullptr);
    // Qt's own Accepted is 1 and Rejected is 0, so a dialog closed with either of those does not
    // count as Cancel.
    if (result == CancelResult) {
        m_LoginCancelled = true;
        if (endsAt)
            EndsProgramOnCancel(endsAt);
    }
}

// Differs from ShowLoginForm in filling the dialog with default login data. It records a Cancel in
// m_LoginCancelled but does not act on it, so ending the program is left to the caller.
void TPultraForm::ShowFirstLoginForm(const QString &address) {
    ShowLoginFormTimer->stop();
    m_LoginCancelled = false;
    if (!m_LoginForm) {
        if (gp_TemplateSettings && gp_TemplateSettings->IsCustomSkinUsable())
            SkinData.LoadFromFile(gp_TemplateSettings->CustomSkin);
        m_LoginForm = new TLoginForm(this, &bsChildSkinData);
    }
    // Assigned even when empty, whereas ShowLoginForm keeps the old host for an empty address.
    m_LoginInfo.Address = address;
    m_LoginForm->SetDefaultLoginData(&m_LoginInfo);
    if (!m_LoginForm->isVisible() && ShowModalNoShortCut(m_LoginForm) == CancelResult)
        m_LoginCancelled = true;
}

void TPultraForm::FileLoginClick() {
    // The close query is another area's; until then closing is allowed.
    m_LoginInfo.StatusText.clear();
    // The empty address keeps the current host, and the cleared status text keeps an earlier error
    // out of the dialog.
    ShowLoginForm(QString(), true, 3000);
    // Cancel here leaves the running session as it is.
    m_LoginCancelled = false;
}

// The folder is known to the dialog alone, so the result is empty until a login form has been
// created.
QString TPultraForm::GetProfileDirPath() {
    QString path = m_LoginForm ? m_LoginForm->GetProfileDir() : QString();
    Trace("GetProfileDirPath called %s", qUtf8Printable(path));
    return path;
}

// Needs a non-null gp_Korvo. The instance and address are left to the callers, because
// SetPBXAddress can throw and each caller handles that in its own way. Without template settings,
// secure communication is off.
void TPultraForm::ConnectKorvoFromRecord() {
    TKorvo *korvo = gp_Korvo;
    korvo->SetUseSecureCommunication(gp_TemplateSettings && gp_TemplateSettings->SecureCommunication);
    korvo->SetUserName(m_LoginInfo.UserName);
    korvo->SetPassword(m_LoginInfo.Password);
    korvo->PBXPort = Text8(m_LoginInfo.Port);
    korvo->PBXSecurePort = Text8(m_LoginInfo.SecurePort);
}

// Takes the first case that fits: a refused user (notAuthorised is 1), the administrator, a login
// while a session is open, and last a fresh connection. Just the last one reaches OpenSession
// here; the third leaves that to the closed handler.
void TPultraForm::Connect(int notAuthorised) {
    m_TemplateProfile = m_LoginInfo.Type == QLatin1String("Template");
    m_AdminMode = false;
    if (notAuthorised == 1) {
        NotAuthorised();
        return;
    }
    // The administrator is checked against the local password and no engine session is opened. The
    // open handler is therefore called directly, so that admin mode goes through the same start-up
    // as a normal login.
    if (m_LoginInfo.UserName.compare(AdminUserName, Qt::CaseInsensitive) == 0) {
        if (CheckAdminPassword(Text8(m_LoginInfo.Password))) {
            DeInitIMAdaptor(false);
            // An open session is closed through the engine; with none open, the closed handler is
            // called by hand to get the same clean-up.
            if (TelephonyEngine->Connected())
                TelephonyEngine->CloseSession();
            else
                TelephonyEngineSessionClosed(SRNone);
            // Must be set before the open handler runs: that handler and StartSession test it to
            // skip the downloads, the one-second timer and the system configuration request.
            m_AdminMode = true;
            TelephonyEngineSessionOpen(SRNone);
        } else {
            TelephonyEngineSessionError(SRNone);
        }
        return;
    }
    DeInitIMAdaptor(false);
    if (TelephonyEngine->Connected()) {
        // The new login waits for the old session to end. TelephonyEngineSessionClosed sees this
        // flag and opens the next session from m_LoginInfo, so the record must already hold the
        // new user.
        m_ReopenSession = true;
        TelephonyEngine->CloseSession();
        return;
    }
    TKorvo *korvo = gp_Korvo;
    if (!korvo)
        return;
    ConnectKorvoFromRecord();
    Trace("Setting m_FirstBLFBroadcast = true before regular login");
    m_FirstBLFBroadcast = true;
    // The dialog's own fields win while it exists; the record serves a login made before any
    // dialog.
    const QString instance = m_LoginForm ? m_LoginForm->GetPBXInstance() : m_LoginInfo.InstancePath;
    const QString address = m_LoginForm ? m_LoginForm->GetPBXAddress() : m_LoginInfo.Address;
    korvo->SetPBXInstance(instance);
    try {
        // Setting the address can throw. The exception becomes a reason code and goes to the
        // session error handler, so a bad host gets the same retry, fail-over or report as a
        // failed session. lastError stays 0 when there is no socket error to trace.
        korvo->SetPBXAddress(address);
    } catch (...) {
        int lastError = 0;
        const int reason = ConnectExceptionReason(std::current_exception(), lastError);
        if (lastError != 0)
            Trace("EIdSocketError e->LastError = %d", lastError);
        TelephonyEngineSessionError(reason);
        return;
    }
    korvo->SetDebug(m_TraceLevel != 0);
    korvo->SetDemoMode(m_DemoMode);
    TelephonyEngine->PBXPort = Text8(m_LoginInfo.Port);
    TelephonyEngine->PBXSecurePort = Text8(m_LoginInfo.SecurePort);
    TelephonyEngine->SetPBXInstance(Text8(instance));
    TelephonyEngine->SetPBXAddress(Text8(address));
    TelephonyEngine->ResetConnection();
    TelephonyEngine->SetUsername(Text8(m_LoginInfo.UserName));
    TelephonyEngine->SetPassword(Text8(m_LoginInfo.Password));
    // Both features start switched off. StartSession sends the record's values once the session is
    // open, where they differ from the engine's.
    TelephonyEngine->SetCallWaiting(false);
    TelephonyEngine->SetOffHookStation(false);
    TelephonyEngine->SetDemoMode(m_DemoMode);
    TelephonyEngine->SetDebug(m_TraceLevel != 0);
    // Blocks the calling thread for the pause, so no events are handled on it until the sleep
    // ends.
    QThread::msleep(static_cast<unsigned long>(SessionSeams().ConnectPauseMs));
    TelephonyEngine->OpenSession();
    m_CurrentProfilePath = m_LoginInfo.ProfilePath;
}

void TPultraForm::TelephonyEngineSessionOpen(int reason) {
    Trace("TelephonyEngineSessionOpen(): Reason=%d", reason);
    if (m_Terminating)
        return;
    // A standard exception from a step below is traced and goes no further; the steps after the
    // failing one are skipped.
    try {
        if (m_LoginForm) {
            m_LoginForm->setResult(1);
            // Ends the dialog's modal loop with 1, which ShowLoginForm does not take for Cancel.
            m_LoginForm->done(1);
        }
        ResetSession();
        if (m_LoginForm)
            m_LoginForm->m_OKPressed = false;
        // The login succeeded, so a Cancel location left by an earlier failed attempt no longer
        // applies.
        m_CancelEndsAt = nullptr;
        // An invalid time means there is no current outage.
        m_ConnectionLostTime = QDateTime();
        StartSession();
        if (!m_AdminMode) {
            m_SessionStarted = true;
            if (TKorvo *korvo = gp_Korvo) {
                korvo->TFTPPultraAddresses();
                korvo->TFTPLoginHistory(m_LoginInfo.UserName);
            }
        }
    } catch (const std::exception &e) {
        Trace("TPultraForm::TelephonyEngineSessionOpen(...): Exception: %s ", e.what());
    }
}

// Fills the window for a session that has just opened. It expects ResetSession to have run and
// m_AdminMode to be final, since both the status text and the steps taken depend on the mode.
void TPultraForm::StartSession() {
    if (m_Terminating)
        return;
    SetConnectionState(CS_CONNECTED);
    m_CurrentProfilePath = m_LoginInfo.ProfilePath;
    m_LoginInfo.StatusText.clear();
    // Copied after the status text is cleared, so the remembered login carries no old error
    // message.
    m_LastLoginInfo = m_LoginInfo;
    m_LoggedInOnce = true;
    if (TelephonyEngine->CallWaiting() != m_LoginInfo.CallWaiting)
        TelephonyEngine->SetCallWaiting(m_LoginInfo.CallWaiting);
    if (TelephonyEngine->OffHookStation() != m_LoginInfo.OffhookStation)
        TelephonyEngine->SetOffHookStation(m_LoginInfo.OffhookStation);
    if (TKorvo *korvo = gp_Korvo; korvo && !m_AdminMode)
        korvo->TFTPEnhancedConfURL();
    // Replacing the profile frees the one from the session before, so pointers to that one must
    // not be kept across logins.
    m_UserProfile = std::make_unique<TUserProfile>(m_ProfileSections, &m_LoginInfo, m_AdminMode);
    SearchEditBox->clear();
    SearchItemsListView->clear();
    LoadSettingsObjects();
    // Emptied before the directory sources start, so that people from the former session do not
    // mix with the new ones.
    if (gp_UserList)
        gp_UserList->Clear();
    if (gp_HuntList)
        gp_HuntList->Clear();
    StartDirectorySources();
    ApplyLayoutSettings();
    WriteLanguageToRegistry();
    ShowProfileStatus();
    if (!m_AdminMode) {
        Timer1Second->start();
        HollexConfig->SetPBXAddress(m_LoginInfo.Address);
        // 5 seconds is both the default and the minimum: "12" gives 12, "3" stays at 5, and "abc"
        // is traced and stays at 5.
        int timeout = 5;
        QString value;
        ReadSettingsValue(QStringLiteral("TFTPConfigTimeout"), value);
        if (!value.isEmpty()) {
            bool ok = false;
            const int seconds = value.trimmed().toInt(&ok);
            if (!ok)
                Trace("Error reading timeout from Settings.txt. Using default timeout value of 5 seconds");
            else if (seconds > 5)
                timeout = seconds;
        }
        HollexConfig->SetTimeout(timeout);
        HollexConfig->SetYourName("Pultra");
        // The request comes last, after the address, timeout and name it depends on have been set.
        HollexConfig->GetSysConfig();
    }
    show();
    if (SearchEditBox->isVisible())
        SearchEditBox->setFocus();
    QApplication::restoreOverrideCursor();
}

// Returns the window to its state without a session. It runs both when a session ends and just
// before one starts, so it must be harmless to repeat. The support flags stay false until
// TelephonyEngineSystemInfo fills them again, and StartSession restarts the one-second timer.
void TPultraForm::ResetSession() {
    m_ConferenceSupport = m_VoicemailSupport = m_MailvexSupport = m_VoicemailRecord = false;
    m_NumAccountCode = 0;
    m_NewMessages = 0;
    UpdateCaption();
    Timer1Second->stop();
    LedTimer->stop();
    ClearCallState();
    for (auto &list : m_SessionLists)
        if (list)
            list->Clear();
    SearchResultsListView->clear();
    SearchItemsListView->clear();
}

// Closes the engine's session after a disconnect and leaves the reconnect to the timer. No timer
// is started in admin mode, which has no engine session to restore, or while the dialog is already
// open.
void TPultraForm::TelephonyEngineDisconnected(int reason) {
    Trace("TelephonyEngineDisconnected(): Reason=%d", reason);
    if (m_Terminating)
        return;
    SetConnectionState(CS_DISCONNECTED);
    ResetSession();
    TelephonyEngine->CloseSession();
    TelephonyEngine->ResetVesko();
    if (!m_AdminMode && !(m_LoginForm && m_LoginForm->isVisible()))
        ShowLoginFormTimer->start();
}

// Treats the lost connection as a closed session; the message's contents are not used.
void TPultraForm::OnEngineConnectionLost(TMessage &) {
    TelephonyEngineSessionClosed(SRUnreachable);
}

// Cleans up after a session and then takes one of two ways: with m_ReopenSession set it opens the
// next session at once, otherwise it lets the timer bring up the login dialog.
void TPultraForm::TelephonyEngineSessionClosed(int reason) {
    Trace("TelephonyEngineSessionClosed(): Reason=%d", reason);
    if (m_Terminating) {
        Trace("Returning from TelephonyEngineSessionClosed, m_Terminating is set");
        return;
    }
    m_SessionStarted = false;
    // Set by the first loss alone, so repeated failures during one outage keep its true start
    // time.
    if (!m_ConnectionLostTime.isValid())
        m_ConnectionLostTime = QDateTime::currentDateTime();
    SetConnectionState(CS_SESSION_CLOSED);
    Trace("TelephonyEngineSessionClosed():Stage 1");
    ResetSession();
    Trace("TelephonyEngineSessionClosed():Stage 2");
    TelephonyEngine->ResetVesko();
    Trace("TelephonyEngineSessionClosed():Stage 3");
    if (TKorvo *korvo = gp_Korvo)
        korvo->Stop();
    Trace("TelephonyEngineSessionClosed():Stage 4");
    if (m_ReopenSession) {
        Trace("TelephonyEngineSessionClosed(),  m_ReopenSession is set");
        TKorvo *korvo = gp_Korvo;
        // The reopen takes all its values from m_LoginInfo, not from the dialog, because the login
        // that asked for it has already been recorded there.
        ConnectKorvoFromRecord();
        Trace("Setting m_FirstBLFBroadcast = true from TelephonyEngineSessionClosed()");
        m_FirstBLFBroadcast = true;
        korvo->SetPBXInstance(m_LoginInfo.InstancePath);
        try {
            korvo->SetPBXAddress(m_LoginInfo.Address);
        } catch (...) {
            TelephonyEngineSessionError(SRUnreachable);
            return;
        }
        TelephonyEngine->PBXPort = Text8(m_LoginInfo.Port);
        TelephonyEngine->PBXSecurePort = Text8(m_LoginInfo.SecurePort);
        korvo->SetDebug(m_TraceLevel != 0);
        korvo->SetDemoMode(m_DemoMode);
        TelephonyEngine->ResetConnection();
        TelephonyEngine->SetUsername(Text8(m_LoginInfo.UserName));
        TelephonyEngine->SetPassword(Text8(m_LoginInfo.Password));
        TelephonyEngine->SetPBXInstance(Text8(m_LoginInfo.InstancePath));
        TelephonyEngine->SetPBXAddress(Text8(m_LoginInfo.Address));
        TelephonyEngine->SetDemoMode(m_DemoMode);
        TelephonyEngine->SetDebug(m_TraceLevel != 0);
        TelephonyEngine->OpenSession();
    } else if (!m_AdminMode) {
        Trace("TelephonyEngineSessionClosed(): no reopen");
        if (!(m_LoginForm && m_LoginForm->isVisible())) {
            Trace("Starting Login form timer, 3 seconds");
            ShowLoginFormTimer->start();
        }
    }
    // Used up here, so that a later close nobody asked for leads to the login dialog instead of a
    // silent reopen.
    m_ReopenSession = false;
}

// Tears down the failed session and then follows the path DecideSessionError picks: refresh, fail
// over, retry or report. The address load has to come before that decision, which depends on
// knowing a fallback.
void TPultraForm::TelephonyEngineSessionError(int reason) {
    Trace("TelephonyEngineSessionError(): Reason=%d", reason);
    if (m_Terminating)
        return;
    QString detail;
    const QString key = SessionErrorDetailKey(reason);
    if (!key.isEmpty()) {
        detail = QStringLiteral(" \r\n") + TranslateMessage(key);
        m_LoginInfo.ErrorInBox = true;
    }
    // The first unreachable error loads the address record, so FallbackKnown is up to date for the
    // inputs below. ReconnectNow then lets a visible dialog retry after a countdown of 1.
    if (reason == SRUnreachable && !m_ServerAddresses.Loaded) {
        LoadServerAddresses();
        m_LoginInfo.ReconnectNow = true;
        InstantMessagingMenuItem->setVisible(m_ServerAddresses.PortalPrimaryConfigured ||
                                             m_ServerAddresses.CloudAccountEnabled);
    }
    // Saved before it is cleared, because the report below words a lost session differently from a
    // login that never succeeded.
    const bool sessionStarted = m_SessionStarted;
    m_SessionStarted = false;
    if (!m_ConnectionLostTime.isValid())
        m_ConnectionLostTime = QDateTime::currentDateTime();
    SetConnectionState(CS_SESSION_ERROR);
    ResetSession();
    TelephonyEngine->ResetVesko();
    if (TKorvo *korvo = gp_Korvo)
        korvo->Stop();

    TSessionErrorInputs inputs;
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
        m_RefreshConfigPending = false;
        return;
    case TSessionErrorPath::FailOver:
    case TSessionErrorPath::Retry: {
        if (m_LoginForm)
            m_LoginForm->EnableControls(false);
        m_LoginInfo.StatusText = TranslateMessage(QStringLiteral("Unable to connect server."));
        m_LoginInfo.ReconnectPending = true;
        // The switch happens before the dialog is shown, so the address passed to it is the one
        // the next attempt will use.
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
                                            : QStringLiteral("Login unsuccessful.  Please try again.")) +
            detail;
        // The password must be typed again, and clearing ReconnectPending stops the dialog from
        // starting a countdown with the rejected login.
        m_LoginInfo.Password.clear();
        m_LoginInfo.ReconnectPending = false;
        m_CancelEndsAt = nullptr;
        // The timer shows the dialog, so this handler can return to the engine first.
        ShowLoginFormTimer->start();
        return;
    }
}

void TPultraForm::SwitchServerAddress() {
    if (!m_ServerAddresses.FallbackKnown)
        return;
    // An address that matches neither server also goes to the primary. With primary "alpha",
    // fallback "beta" and instance "east", a login to "alpha" moves to "beta" and the typed
    // address becomes "beta/east"; the next switch goes back to "alpha".
    const QString next = m_LoginInfo.Address == m_ServerAddresses.PrimaryAddress ? m_ServerAddresses.FallbackAddress
                                                                                 : m_ServerAddresses.PrimaryAddress;
    m_LoginInfo.Address = next;
    // The dialog refills its address box from the typed address: the switched host goes there too,
    // the instance path kept.
    m_LoginInfo.TypedAddress =
        m_LoginInfo.InstancePath.isEmpty() ? next : next + QLatin1Char('/') + m_LoginInfo.InstancePath;
}

// Gathers the current state, lets LoginTimerRow choose a row, and applies that row before showing
// the dialog. The timer is stopped first, so one start gives one showing.
void TPultraForm::ShowLoginFormTimerTimer() {
    Trace("ShowLoginFormTimerTimer : Triggered");
    ShowLoginFormTimer->stop();
    TLoginTimerInputs inputs;
    inputs.State = m_ConnectionState;
    inputs.DialogVisible = m_LoginForm && m_LoginForm->isVisible();
    inputs.AdminMode = m_AdminMode;
    inputs.RefreshConfigPending = m_RefreshConfigPending;
    inputs.FallbackKnown = m_ServerAddresses.FallbackKnown;
    inputs.ExtnLoggedOut = TelephonyEngine->ExtnLoggedOut();
    inputs.ReopenSession = m_ReopenSession;
    const TLoginTimerRow row = LoginTimerRow(inputs);
    if (!row.Show)
        return;
    Trace("ShowLoginFormTimerTimer : %s", row.Trace);
    // An empty CaseTrace means there is no second trace line; the pointer itself must not be null.
    if (*row.CaseTrace)
        Trace("ShowLoginFormTimerTimer : %s", row.CaseTrace);
    if (!row.KeepStatus)
        m_LoginInfo.StatusText = row.StatusKey.isEmpty() ? QString() : TranslateMessage(row.StatusKey);
    if (row.SetReconnect)
        m_LoginInfo.ReconnectPending = true;
    // Done before ShowLoginForm, which is given the address as it stands after the switch.
    if (row.SwitchAddress)
        SwitchServerAddress();
    if (row.ClearRefreshConfig)
        m_RefreshConfigPending = false;
    Trace("ShowLoginFormTimerTimer : Showing login form");
    ShowLoginForm(m_LoginInfo.Address, row.Enable, row.Interval);
    Trace("ShowLoginFormTimerTimer : Done");
}

// The host is kept, since the address passed is empty, but name and password are both cleared so
// that another user can log in. Cancel ends the program.
void TPultraForm::NotAuthorised() {
    QApplication::restoreOverrideCursor();
    if (m_LoginForm)
        m_LoginForm->EnableControls(true);
    SetConnectionState(CS_SESSION_ERROR);
    ResetSession();
    m_LoginInfo.StatusText = TranslateMessage(QStringLiteral("Not an authourised user."));
    m_LoginInfo.UserName.clear();
    m_LoginInfo.Password.clear();
    ShowLoginFormEndingOnCancel(QString(), true, 3000, "m_Terminating = true, location 9");
}

void TPultraForm::TelephonyEngineStatusChanged(std::int32_t item) {
    Trace("TelephonyEngineStatusChanged(): Item=%ld", static_cast<long>(item));
}

void TPultraForm::TelephonyEngineSystemInfo(const QString &version, bool conferenceSupport, bool voicemailSupport,
                                            bool mailvex, bool voicemailRecord, int numAccountCode) {
    const auto yn = [](bool b) { return b ? "y" : "n"; };
    Trace("TelephonyEngineSystemInfo(): Ver=%s, ConferenceSupport=%s, VoicemailSupport=%s, Mailvex=%s, "
          "VoicemailRecord=%s, NumAccountCode=%d",
          qUtf8Printable(version), yn(conferenceSupport), yn(voicemailSupport), yn(mailvex), yn(voicemailRecord),
          numAccountCode);
    if (m_Terminating)
        return;
    // Checked before anything is stored: an unsupported system gets a message and program end, and
    // its features are not taken over.
    if (!IsSystemVersionSupported(version)) {
        MessageBoxInfo_t info;
        info.Owner = this;
        info.Text = TranslateMessage(QStringLiteral("Switch version not supported."));
        info.Caption = TranslateMessage(QStringLiteral("Hollex Pultra"));
        info.Flags = MB_OK | MB_ICONSTOP;
        ShowMessageBox(info);
        RequestTerminate("m_Terminating = true, location 5");
        return;
    }
    m_SystemVersion = version;
    m_ConferenceSupport = conferenceSupport;
    m_VoicemailSupport = voicemailSupport;
    m_MailvexSupport = mailvex;
    m_VoicemailRecord = voicemailRecord;
    m_NumAccountCode = numAccountCode;
    // Comes after the assignments so that the controls are updated with the new support flags in
    // place.
    UpdateCallControls();
}

// Sets state and status text together, so the panel cannot lag behind the state.
void TPultraForm::SetConnectionState(int state) {
    m_ConnectionState = state;
    UpdateConnectionStatus();
}

// Admin mode hides the connection state, so after a change of m_AdminMode the text stays old until
// this runs again.
void TPultraForm::UpdateConnectionStatus() {
    QString text;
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
    ConnectionStatusPanel->setText(TranslateMessage(text));
}

// completeBaseName drops the folder and the last suffix: a profile file "Sales.East.ini" shows as
// "Profile: Sales.East ".
void TPultraForm::ShowProfileStatus() {
    ProfileStatusPanel->setText(TranslateMessage(m_TemplateProfile ? QStringLiteral("Template:")
                                                                   : QStringLiteral("Profile:")) +
                                QLatin1Char(' ') + QFileInfo(m_CurrentProfilePath).completeBaseName() +
                                QLatin1Char(' '));
}
