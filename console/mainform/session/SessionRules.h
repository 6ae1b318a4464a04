#pragma once
// The connect and reconnect decisions, apart from the window so that tests call them directly: the
// exception of a failed connect, the session-error paths, the table of the login-dialog timer and
// the phone system's version gate (the address split and the countdown texts are the login dialog's).
#include "console/settings/LoginRules.h"
#include "engine/SessionReasons.h"

#include <QString>
#include <exception>

// The session-error reason of an exception that writing the data-file client's address raised;
// lastError is the socket error number when there was one (0 otherwise).
TSessionReason ConnectExceptionReason(const std::exception_ptr &error, int &lastError);

// The detail key of a session-error reason ("PhoneError", "CredentialError", "CertificateError",
// "NoAnswerError"); empty for other reasons.
QString SessionErrorDetailKey(int reason);

enum class TSessionErrorPath {
    Terminating,   // nothing happens
    RefreshConfig, // the dialog again, controls on
    FailOver,      // switch address, retry every 3000 ms; Cancel: location 4
    Retry,         // same address, retry every 1000 ms; Cancel: location 5
    Report,        // "Login unsuccessful..." or "Session Closed", password cleared unless unanswered
};
struct TSessionErrorInputs {
    int Reason = SRNone;
    bool Terminating = false;
    bool FallbackKnown = false;
    bool OKPressed = false;
    bool RefreshConfigPending = false;
    bool LoginFormExists = false;
};
TSessionErrorPath DecideSessionError(const TSessionErrorInputs &inputs);
// The reconnect interval and the cancel location of the paths that retry (0 and null otherwise).
int SessionErrorInterval(TSessionErrorPath path);
const char *SessionErrorCancelTrace(TSessionErrorPath path);

// One row of the login-dialog timer's table.
struct TLoginTimerInputs {
    int State = 1;
    bool DialogVisible = false;
    bool AdminMode = false;
    bool RefreshConfigPending = false;
    bool FallbackKnown = false;
    bool ExtnLoggedOut = false;
    bool ReopenSession = false;
};
struct TLoginTimerRow {
    bool Show = false;          // false: the timer only stops
    const char *Trace = "";     // after "ShowLoginFormTimerTimer : "
    const char *CaseTrace = ""; // a second line, empty for none
    bool KeepStatus = false;    // the status text stays as it is
    QString StatusKey;          // English, translated by the caller
    bool SetReconnect = false;
    bool SwitchAddress = false;
    bool ClearRefreshConfig = false;
    bool Enable = false;
    int Interval = 3000;
};
TLoginTimerRow LoginTimerRow(const TLoginTimerInputs &inputs);

// The major version (before the first ".", "0" without one) is a number of at least 2.
bool IsSystemVersionSupported(const QString &version);
