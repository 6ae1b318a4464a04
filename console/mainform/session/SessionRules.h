#pragma once
// The connect and reconnect decisions, apart from the window so that tests call them directly: the
// address split, the exception of a failed connect, the session-error paths, the table of the
// login-dialog timer, the phone system's version gate and the countdown texts.
#include "engine/SessionReasons.h"

#include <QString>
#include <exception>
#include <initializer_list>

// Test seams: the pause between connecting and opening the session, and the countdown's tick.
struct TSessionSeams {
    int ConnectPauseMs = 2000;
    int CountdownTickMs = 1000;
};
TSessionSeams &SessionSeams();

// The built-in administrator user name.
extern const QString AdminUserName; // "Supervisorial"

// The address box split at its first "/": host before it, instance path after it.
struct TAddressSplit {
    QString Host;
    QString Instance;
};
TAddressSplit SplitAddress(const QString &text);
// Four decimal numbers of at most 255 separated by ".", nothing else.
bool IsDottedAddress(const QString &host);

// The session-error reason of an exception that writing the data-file client's address raised;
// lastError is the socket error number when there was one (0 otherwise).
TSessionReason ConnectExceptionReason(const std::exception_ptr &error, int &lastError);

// The detail key of a session-error reason ("PhoneError", "CredentialError", "CertificateError");
// empty for other reasons.
QString SessionErrorDetailKey(int reason);

enum class TSessionErrorPath {
    Terminating,   // nothing happens
    RefreshConfig, // the dialog again, controls on
    FailOver,      // switch address, retry every 3000 ms; Cancel: location 4
    Retry,         // same address, retry every 1000 ms; Cancel: location 5
    Report,        // "Login unsuccessful..." or "Session Closed", password cleared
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

// A translated format whose "%d" conversions (flags "0" and a width allowed) take the numbers in
// order; every other "%" stays as it is, so a language file never acts as a printf format. `placed`,
// when given, receives how many of the values found a place.
QString FormatIntegers(const QString &format, std::initializer_list<long long> values,
                       qsizetype *placed = nullptr);
// The countdown's status text: the remaining ticks, and the minutes since the link was lost (-1
// when unknown). The three formats are the translations of "Reconnecting after minutes",
// "Reconnecting after" and "Disconnected  for"; a format that leaves a number out (a language file
// without the key gives the bare key) gives way to the English text, so the numbers always show.
QString CountdownText(int ticks, long long minutesDisconnected, const QString &minutesFormat,
                      const QString &secondsFormat, const QString &disconnectedFormat);
