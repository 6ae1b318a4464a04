// The messaging part of the status bar: the caption's short text and countdown, the connection
// panel's hint for each state and code, and a caption that never grows.
#include "console/mainform/messaging/IMStatusRules.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

namespace {

// Keys come back marked, so that a test sees which key was translated.
QString Mark(const QString &key) {
    // The angle brackets tell a translated key from text that DecideIMStatus adds itself, such as
    // the " | " and the line breaks.
    return Q("<") + key + Q(">");
}

// Reconnecting and Countdown keep the defaults of TIMStatusInputs, so a test that wants the
// countdown sets both itself.
TIMStatusInputs Configured(int state, bool enabled = true) {
    TIMStatusInputs in;
    in.Configured = true;
    in.Caption = Q("Connected");
    in.State = state;
    in.MessagingEnabled = enabled;
    return in;
}

} // namespace

// A hint is up to three lines joined by CRLF: what happened, the cause, the offer to reconnect.
// State 5 gives "<IMUnabltToConnect>", "<CauseIMServerDown>" and "<StartReconnecting>"; -2 gives
// an empty hint, and 0 a single line without the offer.
TEST(IMStatusRules, EachStateHasItsShortTextAndHint) {
    const QString suffix = Q("\r\n<StartReconnecting>");
    const QString unable = Q("<IMUnabltToConnect>");
    struct Case {
        // Negative values are the states without a connection, 0 is connected, and the positive
        // ones are error codes that share one short text and differ only in the hint.
        int state;
        const char *shortKey;
        QString hint;
    };
    // Codes such as 3, 10 and 16 do have a row but no cause, so their hint goes straight from the
    // failure to the offer. That differs from 1, which says that the cause is unknown.
    const Case cases[] = {
        {-2, "ShortIMConnecting", QString()},
        {-1, "ShortIMDisConnected", Q("<IMDisConnected>") + suffix},
        {0, "ShortIMConnected", Q("<IMConnected>")},
        {1, "ShortIMError", unable + Q("\r\n<CauseUnknown>") + suffix},
        {2, "ShortIMError", unable + Q("\r\n<CauseInvalidCreds>") + suffix},
        {3, "ShortIMError", unable + suffix},
        {4, "ShortIMError", unable + Q("\r\n<CauseServerSideProblem>") + suffix},
        {5, "ShortIMError", unable + Q("\r\n<CauseIMServerDown>") + suffix},
        {6, "ShortIMError", unable + Q("\r\n<CauseUserAlreadyLoggedIn>") + suffix},
        {7, "ShortIMError", unable + Q("\r\n<CauseIMServerRestarting>") + suffix},
        {8, "ShortIMError", unable + Q("\r\n<CauseIMServerUnavailable>") + suffix},
        {9, "ShortIMError", unable + Q("\r\n<CauseConfigProblem>") + suffix},
        {10, "ShortIMError", unable + suffix},
        {11, "ShortIMError", unable + suffix},
        {12, "ShortIMError", unable + Q("\r\n<CauseSessionError>") + suffix},
        {13, "ShortIMError", unable + Q("\r\n<CauseUserNotAuthorized>") + suffix},
        {14, "ShortIMError", unable + Q("\r\n<CauseIMServerUnavailable>") + suffix},
        {15, "ShortIMError", unable + Q("\r\n<CauseServerConmmunicationFailure>") + suffix},
        {16, "ShortIMError", unable + suffix},
        {19, "ShortIMError", unable + suffix},
        {20, "ShortIMError", unable + suffix},
        {21, "ShortIMError", unable + Q("\r\n<CauseSecureModeCommunicationFailure>") + suffix},
        {22, "ShortIMError", unable + Q("\r\n<CausePasswordChangeRequired>") + suffix},
        {24, "ShortIMError", unable + Q("\r\n<CauseIMBlockedForApplicationVersion>") + suffix},
    };
    for (const Case &c : cases) {
        const TIMStatusTexts out = DecideIMStatus(Configured(c.state), Mark);
        // The blank after the short text belongs to the caption, so the comparison includes it.
        EXPECT_EQ(out.Caption, Q("Connected | <") + Q(c.shortKey) + Q("> ")) << c.state;
        EXPECT_TRUE(out.ChangeHint) << c.state;
        EXPECT_EQ(out.Hint, c.hint) << c.state;
        // Only state 0 keeps the presence panel; every other row of the table clears it.
        EXPECT_EQ(out.ClearPresence, c.state != 0) << c.state;
    }
    // Codes without a row leave the hint as it was.
    for (int state : {23, 25, 99, -3}) {
        // ChangeHint is false here, which tells the caller to leave the old hint alone; an empty
        // hint with ChangeHint true, as for -2, would wipe it. The caption still falls back to the
        // error text, even for -3.
        const TIMStatusTexts out = DecideIMStatus(Configured(state), Mark);
        EXPECT_FALSE(out.ChangeHint) << state;
        EXPECT_EQ(out.Caption, Q("Connected | <ShortIMError> ")) << state;
    }
    // Without "Enabled Instant Messaging" the hint offers no reconnect.
    EXPECT_EQ(DecideIMStatus(Configured(-1, false), Mark).Hint, Q("<IMDisConnected>"));
    // Only the last line goes: the failure and its cause stay as they are with messaging enabled.
    EXPECT_EQ(DecideIMStatus(Configured(2, false), Mark).Hint, unable + Q("\r\n<CauseInvalidCreds>"));
}

TEST(IMStatusRules, NothingButThePresencePanelChangesWhenMessagingIsNotConfigured) {
    // State 0 would keep the presence in a configured console, so the ClearPresence expected below
    // comes from Configured alone.
    TIMStatusInputs in = Configured(0);
    in.Configured = false;
    const TIMStatusTexts out = DecideIMStatus(in, Mark);
    EXPECT_FALSE(out.ChangeCaption);
    EXPECT_FALSE(out.ChangeHint);
    EXPECT_TRUE(out.ClearPresence);
}

TEST(IMStatusRules, TheCountdownShowsMinutesFromOneMinuteOn) {
    TIMStatusInputs in = Configured(-1);
    // State -1 by itself would give the disconnected text and hint. While Reconnecting is set, the
    // countdown takes the place of the first and the offer to stop it the place of the second.
    in.Reconnecting = true;
    const auto formats = [](const QString &key) {
        if (key == Q("IMReconnectingMinutes"))
            return Q("Reconnecting in %d min %d s");
        if (key == Q("IMReconnecting"))
            return Q("Reconnecting in %d s");
        return Mark(key);
    };
    // 125 seconds are 2 times 60 plus 5, so the minutes format receives 2 and 5.
    in.Countdown = 125;
    TIMStatusTexts out = DecideIMStatus(in, formats);
    EXPECT_EQ(out.Caption, Q("Connected | Reconnecting in 2 min 5 s "));
    EXPECT_EQ(out.Hint, Q("<StopReconnecting>"));
    // One second below a minute the other key is used, and it takes a single value.
    in.Countdown = 59;
    EXPECT_EQ(DecideIMStatus(in, formats).Caption, Q("Connected | Reconnecting in 59 s "));
    // A text without placeholders (no language file) still shows the numbers; one with a stray
    // conversion gets no value for it.
    EXPECT_EQ(IMCountdownText(125, [](const QString &key) { return key; }), Q("IMReconnectingMinutes 2 5"));
    // The value goes to %s, while %n and %x stay in the text as written.
    EXPECT_EQ(IMCountdownText(59, [](const QString &) { return Q("%n %s %x"); }), Q("%n 59 %x"));
}

TEST(IMStatusRules, TheCaptionNeverGrowsOverRepeatedUpdates) {
    TIMStatusInputs in = Configured(-2);
    // Each caption is fed back as the next input, as the status bar does when it updates its own
    // text. The old messaging part must be cut off first, or six rounds would leave six of them
    // behind.
    QString caption = in.Caption;
    for (int state : {-2, 0, 0, -1, 5, 0}) {
        in.Caption = caption;
        in.State = state;
        caption = DecideIMStatus(in, Mark).Caption;
    }
    EXPECT_EQ(caption, Q("Connected | <ShortIMConnected> "));
    // The connection part ends before the bar and its blank. With nothing in front of the bar it
    // is empty, and a text without a bar comes back whole.
    EXPECT_EQ(IMConnectionPart(Q("Session Closed | <ShortIMError> ")), Q("Session Closed"));
    EXPECT_EQ(IMConnectionPart(Q("|x")), QString());
    EXPECT_EQ(IMConnectionPart(Q("Disconnected")), Q("Disconnected"));
}
