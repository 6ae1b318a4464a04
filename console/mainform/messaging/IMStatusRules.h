#pragma once
// The messaging part of the status bar, apart from the window so that tests call it directly: the
// connection text without the previous messaging part, the short state or countdown text appended
// to it, and the connection panel's hint for each messaging state. Every text goes through the
// translator given; the keys are the names of the language file's messages.
#include <QString>

#include <functional>

using TIMTranslate = std::function<QString(const QString &key)>;

// The connection panel's caption with the messaging part (from the blank before "|" on) cut off.
QString IMConnectionPart(const QString &caption);

// The countdown of the re-login: "IMReconnectingMinutes" with minutes and seconds from one minute
// on, else "IMReconnecting" with the seconds. A translation is filled in, never used as a format.
QString IMCountdownText(int countdownSeconds, const TIMTranslate &translate);

// The cause key of a refused portal login's code; empty for a code without one (3, 10, 11, 16 to
// 20). False for a code whose hint is left as it was (23, above 24, below -2).
bool IMFailureCauseKey(int state, QString &causeKey);

struct TIMStatusInputs {
    // The portal is configured or the cloud account enabled.
    bool Configured = false;
    QString Caption;
    bool Reconnecting = false;
    int Countdown = 180;
    int State = -1;
    bool MessagingEnabled = false;
};

struct TIMStatusTexts {
    // Nothing of the connection panel changes when messaging is not configured.
    bool ChangeCaption = false;
    QString Caption;
    bool ChangeHint = false;
    QString Hint;
    // The presence panel loses its image and hint.
    bool ClearPresence = false;
};
TIMStatusTexts DecideIMStatus(const TIMStatusInputs &in, const TIMTranslate &translate);
