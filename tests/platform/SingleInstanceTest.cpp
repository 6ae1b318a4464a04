#include "platform/SingleInstance.h"

#include "tests/support/EventPump.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SingleInstance, ASecondCopyEndsAndTheFirstComesForward) {
    QTemporaryDir folder;
    TSingleInstance first(folder.path());
    int forward = 0;
    first.OnComeForward = [&] { ++forward; };
    ASSERT_TRUE(first.Claim());
    TSingleInstance second(folder.path());
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(PumpEventsUntil([&] { return forward == 1; }, 5000));
    // Copies with data folders of their own do not meet.
    QTemporaryDir other;
    TSingleInstance third(other.path());
    EXPECT_TRUE(third.Claim());
    EXPECT_NE(third.ServerName(), first.ServerName());
}
