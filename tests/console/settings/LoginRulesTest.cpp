/*
 * Checks the text rules behind a login: how an address splits into host and instance, which texts
 * count as a dotted address, and how a reconnect countdown is worded from translatable formats.
 * Inputs go in as arguments and results come back as values, so the tests share no state and can
 * run in any order.
 */
#include "console/settings/LoginRules.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

TEST(LoginRules, AddressSplitAtTheFirstSlash) {
    EXPECT_EQ(SplitAddress(Q("10.0.0.5/site/a")).Host, Q("10.0.0.5"));
    EXPECT_EQ(SplitAddress(Q("10.0.0.5/site/a")).Instance, Q("site/a"));
    EXPECT_EQ(SplitAddress(Q("10.0.0.5")).Instance, Q(""));
    EXPECT_TRUE(IsDottedAddress(Q("10.0.0.255")));
    for (const char *bad : {"10.0.0.256", "10.0.0", "10.0.0.5.", "a.b.c.d", "10.0.0.5x", ""})
        EXPECT_FALSE(IsDottedAddress(Q(bad))) << bad;
}

TEST(LoginRules, CountdownTextsAreTheTimeWaited) {
    const QString minutes = Q("Reconnecting after %d:%02d");
    const QString seconds = Q("Reconnecting after %d s");
    const QString lost = Q("Disconnected for %d h %d min");
    // 60 ticks of one second are one minute, 180 three.
    EXPECT_EQ(CountdownText(60, -1, minutes, seconds, lost), Q("Reconnecting after 1:00 "));
    // Both -1 and 0 leave out the disconnected part, while the space after the countdown stays.
    EXPECT_EQ(CountdownText(180, 0, minutes, seconds, lost), Q("Reconnecting after 3:00 "));
    EXPECT_EQ(CountdownText(59, 75, minutes, seconds, lost),
              Q("Reconnecting after 59 s Disconnected for 1 h 15 min"));
    // A language file without the keys gives the bare keys: the numbers still show, in English.
    EXPECT_EQ(CountdownText(60, -1, Q("Reconnecting after minutes"), seconds, lost),
              Q("Reconnecting after 1 min 00 s "));
    EXPECT_EQ(CountdownText(125, 61, Q("Reconnecting after minutes"), Q("Reconnecting after"),
                            Q("Disconnected  for")),
              Q("Reconnecting after 2 min 05 s (disconnected for 1 h 01 min)"));
    EXPECT_EQ(CountdownText(9, -1, minutes, Q("Reconnecting after"), lost), Q("Reconnecting after 9 s "));
    // A language file is never a printf format.
    EXPECT_EQ(FormatIntegers(Q("%s %n %d%%"), {7}), Q("%s %n 7%"));
}
