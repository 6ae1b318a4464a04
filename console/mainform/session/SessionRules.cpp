#include "console/mainform/session/SessionRules.h"

#include "engine/WebSocketConnection.h"
#include "platform/SocketTransport.h"

#include <QStringList>

#include <cerrno>

const QString AdminUserName = QStringLiteral("Supervisorial");

TSessionSeams &SessionSeams() {
    static TSessionSeams seams;
    return seams;
}

TAddressSplit SplitAddress(const QString &text) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {text, QString()};
    return {text.left(slash), text.mid(slash + 1)};
}

bool IsDottedAddress(const QString &host) {
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

TSessionReason ConnectExceptionReason(const std::exception_ptr &error, int &lastError) {
    lastError = 0;
    try {
        std::rethrow_exception(error);
    } catch (const ETlsError &) {
        return SRTlsFailed;
    } catch (const EHostUnreachableError &e) {
        lastError = e.LastError();
        return SRUnreachable;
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
    default:
        return {};
    }
}

TSessionErrorPath DecideSessionError(const TSessionErrorInputs &in) {
    if (in.Terminating)
        return TSessionErrorPath::Terminating;
    if (in.RefreshConfigPending && in.LoginFormExists)
        return TSessionErrorPath::RefreshConfig;
    if (in.FallbackKnown && (in.Reason == SRUnreachable || (in.Reason == SRUpgradeRefused && !in.OKPressed)))
        return TSessionErrorPath::FailOver;
    if (!in.FallbackKnown && in.Reason == SRUnreachable && !in.OKPressed)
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
    constexpr int Disconnected = 1;
    constexpr int SessionClosed = 2;
    constexpr int SessionError = 3;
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

bool IsSystemVersionSupported(const QString &version) {
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    const QString major = dot < 0 ? QStringLiteral("0") : version.left(dot);
    bool ok = false;
    const int number = major.trimmed().toInt(&ok);
    return ok && number >= 2;
}

QString FormatIntegers(const QString &format, std::initializer_list<long long> values, qsizetype *placed) {
    QString out;
    auto next = values.begin();
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        int j = i + 1;
        bool zero = false;
        if (j < format.size() && format[j] == QLatin1Char('0')) {
            zero = true;
            ++j;
        }
        int width = 0;
        while (j < format.size() && format[j].isDigit() && width < 100)
            width = width * 10 + format[j++].digitValue();
        if (j < format.size() && format[j] == QLatin1Char('d') && next != values.end()) {
            out += QStringLiteral("%1").arg(*next++, width, 10, zero ? QLatin1Char('0') : QLatin1Char(' '));
            i = j;
        } else if (j == i + 1 && j < format.size() && format[j] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i = j;
        } else {
            out += c;
        }
    }
    if (placed)
        *placed = next - values.begin();
    return out;
}

namespace {

// Every number in its place, or the English text of the shipped language file.
QString FormatAllIntegers(const QString &format, const char *english,
                          std::initializer_list<long long> values) {
    qsizetype placed = 0;
    const QString text = FormatIntegers(format, values, &placed);
    if (placed == static_cast<qsizetype>(values.size()))
        return text;
    return FormatIntegers(QString::fromLatin1(english), values);
}

} // namespace

QString CountdownText(int ticks, long long minutesDisconnected, const QString &minutesFormat,
                      const QString &secondsFormat, const QString &disconnectedFormat) {
    QString text =
        ticks / 60 != 0
            ? FormatAllIntegers(minutesFormat, "Reconnecting after %d min %02d s", {ticks / 60, ticks % 60})
            : FormatAllIntegers(secondsFormat, "Reconnecting after %d s", {ticks % 60});
    text += QLatin1Char(' ');
    if (minutesDisconnected >= 1)
        text += FormatAllIntegers(disconnectedFormat, "(disconnected for %d h %02d min)",
                                  {minutesDisconnected / 60, minutesDisconnected % 60});
    return text;
}
