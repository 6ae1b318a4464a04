/*
 * Turns the facts of a failed connect, a session error or a lost session into plain values that
 * the caller acts on. An exception becomes a reason code; that code, with the caller's flags,
 * picks an error path, and the path in turn gives the retry interval and the cancel trace. The
 * login timer's row is worked out separately from the connection state. Nothing here keeps state
 * between calls, so the same input gives the same answer.
 */
#include "console/mainform/session/SessionRules.h"

#include "engine/WebSocketConnection.h"
#include "platform/SocketTransport.h"

#include <cerrno>

// The error must hold an exception, since rethrowing a null pointer is undefined. Handlers are
// tried from top to bottom, so a derived exception type has to stay above its base.
TSessionReason ConnectExceptionReason(const std::exception_ptr &error, int &lastError) {
    lastError = 0;
    try {
        std::rethrow_exception(error);
    } catch (const ETlsError &) {
        return SRTlsFailed;
    } catch (const EHostUnreachableError &e) {
        lastError = e.LastError();
        return e.LastError() == ETIMEDOUT ? SRNoAnswer : SRUnreachable;
    } catch (const ESocketError &e) {
        lastError = e.LastError();
        // A closed port (the phone system restarting) is as unreachable as a host that is down.
        return e.LastError() == ECONNREFUSED ? SRUnreachable : SRTlsFailed;
    } catch (const WebSocketException &) {
        return SRUpgradeRefused;
    } catch (...) {
        return SRUnreachable;
    }
}

QString SessionErrorDetailKey(int reason) {
    switch (reason) {
    case SRPhoneSystemError:
        return QStringLiteral("PhoneError");
    case SRUnreachable:
    case SRUpgradeRefused:
        return QStringLiteral("CredentialError");
    case SRTlsFailed:
        return QStringLiteral("CertificateError");
    case SRNoAnswer:
        return QStringLiteral("NoAnswerError");
    default:
        return {};
    }
}

TSessionErrorPath DecideSessionError(const TSessionErrorInputs &in) {
    if (in.Terminating)
        return TSessionErrorPath::Terminating;
    // Tested before the reason is looked at, so a pending configuration refresh with a dialog
    // present wins over fail-over and retry.
    if (in.RefreshConfigPending && in.LoginFormExists)
        return TSessionErrorPath::RefreshConfig;
    const bool unreachable = IsUnreachableReason(in.Reason);
    // An unreachable server fails over even after OK was pressed, but a refused upgrade does so
    // only without OK; with OKPressed set, SRUpgradeRefused falls through to Report.
    if (in.FallbackKnown && (unreachable || (in.Reason == SRUpgradeRefused && !in.OKPressed)))
        return TSessionErrorPath::FailOver;
    if (!in.FallbackKnown && unreachable && !in.OKPressed)
        return TSessionErrorPath::Retry;
    return TSessionErrorPath::Report;
}

int SessionErrorInterval(TSessionErrorPath path) {
    switch (path) {
    case TSessionErrorPath::FailOver:
    case TSessionErrorPath::RefreshConfig:
        return 3000;
    case TSessionErrorPath::Retry:
        return 1000;
    default:
        return 0;
    }
}

const char *SessionErrorCancelTrace(TSessionErrorPath path) {
    switch (path) {
    case TSessionErrorPath::FailOver:
        return "m_Terminating = true, location 4";
    case TSessionErrorPath::Retry:
        return "m_Terminating = true, location 5";
    default:
        return nullptr;
    }
}

TLoginTimerRow LoginTimerRow(const TLoginTimerInputs &in) {
    TLoginTimerRow row;
    // These must stay equal to the CS_ constants in SessionController.h, which is not included
    // here. CS_CONNECTED (0) therefore lands in the default branch.
    constexpr int Disconnected = 1;
    constexpr int SessionClosed = 2;
    constexpr int SessionError = 3;
    // A visible dialog or administrator mode leaves Show false, except after a session error,
    // which still gets its row.
    if ((in.DialogVisible || in.AdminMode) && in.State != SessionError)
        return row;
    row.Show = true;
    switch (in.State) {
    case Disconnected:
        row.Trace = "CS_DISCONNECTED";
        row.StatusKey = QStringLiteral("Disconnected");
        break;
    case SessionClosed:
        row.Trace = "CS_SESSION_CLOSED";
        if (in.RefreshConfigPending) {
            row.ClearRefreshConfig = true;
            if (in.FallbackKnown && !in.ExtnLoggedOut) {
                row.CaseTrace = "CS_SESSION_CLOSED : Case 1";
                row.StatusKey = QStringLiteral("Unable to connect server.");
                row.SetReconnect = true;
                row.SwitchAddress = true;
            } else {
                row.CaseTrace = "CS_SESSION_CLOSED : Case 2";
                row.StatusKey = QStringLiteral("Session Closed");
                row.Enable = true;
            }
        } else if (in.ReopenSession || !in.FallbackKnown || in.ExtnLoggedOut) {
            row.CaseTrace = "CS_SESSION_CLOSED : Case 4";
            row.StatusKey = QStringLiteral("Session Closed");
            row.SetReconnect = true;
            row.Interval = 1000;
        } else {
            // Reached only with a fallback known, no reopen and no logged-out extension; Interval
            // keeps its default of 3000, against 1000 in Case 4.
            row.CaseTrace = "CS_SESSION_CLOSED : Case 3";
            row.StatusKey = QStringLiteral("Unable to connect server.");
            row.SetReconnect = true;
            row.SwitchAddress = true;
        }
        break;
    case SessionError:
        row.Trace = "CS_SESSION_ERROR";
        row.KeepStatus = true;
        row.Enable = true;
        break;
    default:
        row.Trace = "DEFAULT";
        break;
    }
    return row;
}

// "10.4" gives 10 and passes, "1.9" gives 1 and fails; the initial "?" has no dot, counts as 0 and
// fails too.
bool IsSystemVersionSupported(const QString &version) {
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    const QString major = dot < 0 ? QStringLiteral("0") : version.left(dot);
    bool ok = false;
    const int number = major.trimmed().toInt(&ok);
    return ok && number >= 2;
}
