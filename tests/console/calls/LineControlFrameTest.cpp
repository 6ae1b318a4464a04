/*
 * Checks a line control frame that has no call: the colours of its two LEDs, its empty display
 * panels and how the panels share the width. The LED colours come through the global gp_KeyMode,
 * so a test sets it before building the frame and clears it before the key mode goes out of scope.
 * The layout test needs no key mode and works from positions measured on the frame itself.
 */
#include "console/calls/LineControlFrame.h"
#include "console/settings/KeyMode.h"
#include "console/widgets/Colors.h"

#include <QFrame>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

class LineControlFrameTest : public ::testing::Test {
protected:
    ~LineControlFrameTest() override { gp_KeyMode = nullptr; }
};

TEST_F(LineControlFrameTest, IdleLedsInTheOffColourByStyle) {
    for (int style : {1, 2, 3}) {
        TKeyMode keyMode;
        keyMode.LEDEmulation = style;
        keyMode.LEDOffColor = 0x112233;
        gp_KeyMode = &keyMode;
        TLineControl frame(nullptr, nullptr, QStringLiteral("LineControl1"));
        EXPECT_EQ(frame.LineCall(), nullptr);
        EXPECT_EQ(frame.RedLedMode(), 0) << style;
        EXPECT_EQ(frame.GreenLedMode(), 0) << style;
        EXPECT_EQ(PanelColor(frame.RedLed), 0x112233) << style;
        EXPECT_EQ(PanelColor(frame.GreenLed), 0x112233) << style;
        // Without a call these updates must leave both LEDs in the off colour, whatever flags they
        // are given.
        frame.UpdateLedsStyle1(true, false);
        frame.UpdateLedsStyle1(false, true);
        frame.UpdateLedsStyle2(true, true, false);
        EXPECT_EQ(PanelColor(frame.RedLed), 0x112233) << style;
        EXPECT_EQ(PanelColor(frame.GreenLed), 0x112233) << style;
        for (QLabel *panel :
             {frame.DisplayPanel1a, frame.DisplayPanel2a, frame.DisplayPanel1b, frame.DisplayPanel2b})
            EXPECT_TRUE(panel->text().isEmpty());
        frame.UpdateDuration();
        EXPECT_EQ(frame.Duration(), 0);
        gp_KeyMode = nullptr;
    }
    // Without a key mode, its default off colour.
    TLineControl frame(nullptr, nullptr, QStringLiteral("LineControl2"));
    EXPECT_EQ(PanelColor(frame.GreenLed), TKeyMode::DefaultLEDOffColor);
}

TEST_F(LineControlFrameTest, ResizeSplitsTheDisplayPanels) {
    TLineControl frame(nullptr, nullptr, QStringLiteral("LineControl1"));
    for (int width : {241, 300, 100}) {
        frame.resize(width, 40);
        frame.FrameResize();
        const int left = frame.DisplayPanel1a->x();
        const int d = width - left;
        // An odd width gives the spare pixel to the right panel. With d = 235 the left one is 117
        // wide and the right one 118. The right one starts one pixel early, so the two overlap by
        // a pixel.
        EXPECT_EQ(frame.DisplayPanel1a->width(), d / 2) << width;
        EXPECT_EQ(frame.DisplayPanel1b->x(), left + d / 2 - 1) << width;
        EXPECT_EQ(frame.DisplayPanel1b->width(), d - d / 2) << width;
        EXPECT_EQ(frame.DisplayPanel2a->width(), frame.DisplayPanel1a->width()) << width;
        EXPECT_EQ(frame.DisplayPanel2b->x(), frame.DisplayPanel1b->x()) << width;
        EXPECT_EQ(frame.DisplayPanel2b->width(), frame.DisplayPanel1b->width()) << width;
        EXPECT_GT(frame.DisplayPanel2a->y(), frame.DisplayPanel1a->y());
    }
}

} // namespace
