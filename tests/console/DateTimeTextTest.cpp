/*
 * Checks that a time of midnight yields the date alone and that another time follows the date
 * after one blank.
 */
#include "console/DateTimeText.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(DateTimeText, DateTimeTextLeavesOutMidnight) {
    const QDateTime midnight(QDate(2026, 3, 4), QTime(0, 0));
    const QDateTime morning(QDate(2026, 3, 4), QTime(8, 30, 5));
    EXPECT_EQ(DateTimeText(midnight), QLocale::system().toString(midnight.date(), QLocale::ShortFormat));
    EXPECT_TRUE(DateTimeText(morning).startsWith(DateTimeText(midnight) + QLatin1Char(' ')));
    // At least five characters more: the blank and a time such as "8:30".
    EXPECT_GT(DateTimeText(morning).size(), DateTimeText(midnight).size() + 4);
}
