/*
 * Turns a snapshot of the messaging state into the texts of the status bar, without touching a
 * widget or keeping anything between calls. DecideIMStatus does the choosing: a running countdown
 * comes first, otherwise the numeric state picks the short text and the hint. IMFailureCauseKey
 * supplies the cause line for failure codes, and FillValues puts numbers into translated texts.
 * The caption passed in may already carry an earlier messaging part, so IMConnectionPart cuts that
 * off before the new one is appended.
 */
#include "console/mainform/messaging/IMStatusRules.h"

#include <QStringList>

namespace {

// Each "%d", "%i" or "%s" in turn takes the next value; values left over follow with a blank.
QString FillValues(const QString &text, const QList<int> &values) {
    // The scan is done by hand, so a translation with a wrong number of placeholders does no harm:
    // "%d:%s" with 2 and 5 gives "2:5", "Wait" with 5 gives "Wait 5", and a placeholder without a
    // value stays in the text as written.
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool placeholder = text[i] == QLatin1Char('%') && i + 1 < text.size() &&
                                 (text[i + 1] == QLatin1Char('d') || text[i + 1] == QLatin1Char('i') ||
                                  text[i + 1] == QLatin1Char('s'));
        if (placeholder && next < values.size()) {
            out += QString::number(values[next++]);
            // Steps over the letter after the percent sign; the loop's own increment then moves on
            // to the next character.
            ++i;
            continue;
        }
        out += text[i];
    }
    for (; next < values.size(); ++next)
        out += QLatin1Char(' ') + QString::number(values[next]);
    return out;
}

} // namespace

QString IMConnectionPart(const QString &caption) {
    const qsizetype at = caption.indexOf(QLatin1Char('|'));
    if (at < 0)
        return caption;
    // Up to the blank before the separator.
    return caption.left(qMax<qsizetype>(0, at - 1));
}

QString IMCountdownText(int countdownSeconds, const TIMTranslate &translate) {
    // 125 seconds become 2 and 5, and 60 become 1 and 0; 59 leaves no minutes and takes the text
    // with seconds alone.
    const int minutes = countdownSeconds / 60;
    const int seconds = countdownSeconds % 60;
    if (minutes > 0)
        return FillValues(translate(QStringLiteral("IMReconnectingMinutes")), {minutes, seconds});
    return FillValues(translate(QStringLiteral("IMReconnecting")), {seconds});
}

bool IMFailureCauseKey(int state, QString &causeKey) {
    causeKey.clear();
    switch (state) {
    case 1:
        causeKey = QStringLiteral("CauseUnknown");
        return true;
    case 2:
        causeKey = QStringLiteral("CauseInvalidCreds");
        return true;
    case 4:
        causeKey = QStringLiteral("CauseServerSideProblem");
        return true;
    case 5:
        causeKey = QStringLiteral("CauseIMServerDown");
        return true;
    case 6:
        causeKey = QStringLiteral("CauseUserAlreadyLoggedIn");
        return true;
    case 7:
        causeKey = QStringLiteral("CauseIMServerRestarting");
        return true;
    case 8:
    case 14:
        causeKey = QStringLiteral("CauseIMServerUnavailable");
        return true;
    case 9:
        causeKey = QStringLiteral("CauseConfigProblem");
        return true;
    case 12:
        causeKey = QStringLiteral("CauseSessionError");
        return true;
    case 13:
        causeKey = QStringLiteral("CauseUserNotAuthorized");
        return true;
    case 15:
        causeKey = QStringLiteral("CauseServerConmmunicationFailure");
        return true;
    case 21:
        causeKey = QStringLiteral("CauseSecureModeCommunicationFailure");
        return true;
    case 22:
        causeKey = QStringLiteral("CausePasswordChangeRequired");
        return true;
    case 24:
        causeKey = QStringLiteral("CauseIMBlockedForApplicationVersion");
        return true;
    case 3:
    case 10:
    case 11:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        // True with an empty key: the caller still replaces the hint, but leaves out the cause
        // line.
        return true;
    default:
        return false;
    }
}

TIMStatusTexts DecideIMStatus(const TIMStatusInputs &in, const TIMTranslate &translate) {
    TIMStatusTexts out;
    // Both Change flags stay false here, so the caller leaves the connection panel as it is and
    // clears just the presence panel.
    if (!in.Configured) {
        out.ClearPresence = true;
        return out;
    }
    QString shortText;
    // The countdown outranks State for the caption and hint, yet ClearPresence below still follows
    // State.
    if (in.Reconnecting) {
        shortText = IMCountdownText(in.Countdown, translate);
        out.ChangeHint = true;
        out.Hint = translate(QStringLiteral("StopReconnecting"));
    } else {
        switch (in.State) {
        case -2:
            shortText = translate(QStringLiteral("ShortIMConnecting"));
            break;
        case -1:
            shortText = translate(QStringLiteral("ShortIMDisConnected"));
            break;
        case 0:
            shortText = translate(QStringLiteral("ShortIMConnected"));
            break;
        default:
            shortText = translate(QStringLiteral("ShortIMError"));
            break;
        }
        const QString suffix = in.MessagingEnabled
                                   ? QStringLiteral("\r\n") + translate(QStringLiteral("StartReconnecting"))
                                   : QString();
        const QString unable = translate(QStringLiteral("IMUnabltToConnect"));
        QString cause;
        if (in.State == -2) {
            // Hint stays empty while ChangeHint is set, which wipes the tooltip of the previous
            // state during a login.
            out.ChangeHint = true;
        } else if (in.State == -1) {
            out.ChangeHint = true;
            out.Hint = translate(QStringLiteral("IMDisConnected")) + suffix;
        } else if (in.State == 0) {
            out.ChangeHint = true;
            out.Hint = translate(QStringLiteral("IMConnected"));
        } else if (IMFailureCauseKey(in.State, cause)) {
            out.ChangeHint = true;
            out.Hint =
                unable + (cause.isEmpty() ? QString() : QStringLiteral("\r\n") + translate(cause)) + suffix;
        }
    }
    out.ChangeCaption = true;
    // The " | " written here is what IMConnectionPart looks for next time; with another separator
    // the messaging parts would pile up in the caption.
    out.Caption = IMConnectionPart(in.Caption) + QStringLiteral(" | ") + shortText + QLatin1Char(' ');
    out.ClearPresence = in.State != 0;
    return out;
}
