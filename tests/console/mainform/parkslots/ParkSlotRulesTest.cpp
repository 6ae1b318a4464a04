/*
 * Checks how park slot buttons are laid out: the language sets the button width, the width sets
 * the columns, and the rows follow.
 */
#include "console/mainform/parkslots/ParkSlotRules.h"

#include <gtest/gtest.h>

TEST(ParkSlotRules, ParkSlotGridFollowsTheWidthAndTheLanguage) {
    EXPECT_EQ(GetParkSlotButtonWidth(QStringLiteral("rus")), 275);
    EXPECT_EQ(GetParkSlotButtonWidth(QStringLiteral("esn")), 240);
    EXPECT_EQ(GetParkSlotButtonWidth(QStringLiteral("enu")), 175);
    // 700 / 175 allows 4 columns, but 3 slots use only 3. At 150 not one button fits, yet one
    // column remains. At 275 wide, 2 columns fit and 3 slots need 2 rows.
    const struct {
        int count, width;
        const char *language;
        TGrid wanted;
    } cases[] = {
        {3, 700, "enu", {1, 3}}, {16, 700, "enu", {4, 4}}, {3, 150, "enu", {3, 1}}, {16, 150, "enu", {16, 1}},
        {0, 700, "enu", {0, 0}}, {3, 0, "enu", {0, 0}},    {3, 700, "rus", {2, 2}}, {5, 700, "esn", {3, 2}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            ComputeParkSlotGrid(c.count, c.width, GetParkSlotButtonWidth(QString::fromLatin1(c.language))),
            c.wanted)
            << c.count << " " << c.width << " " << c.language;
    // Three columns of 233 pixels on 700.
    EXPECT_EQ(700 / ComputeParkSlotGrid(3, 700, 175).Columns, 233);
    // Without rows there is no panel at all.
    EXPECT_EQ(GetParkSlotPanelHeight(0, 25), 0);
    EXPECT_EQ(GetParkSlotPanelHeight(4, 25), 110);
}
