// The notification-area icon: its images, its clicks and the availability a test can set.
#include "platform/TrayIcon.h"
#include "tests/support/EventPump.h"

#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <gtest/gtest.h>

#include <vector>

namespace {

QIcon Plain(Qt::GlobalColor colour) {
    // The pixmap has the same 16 by 16 size that Colour asks the icon for, so the fill colour can
    // be read back without scaling.
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QRgb Colour(const QIcon &icon) {
    // Samples one pixel in the middle. That is enough to tell the icons of Plain apart, because
    // each of them has a single colour.
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

// Keeps a copy of each message handed to its WndProc, so the size of Messages tells a test how
// many have been delivered so far.
class TClickRecorder : public TMessageReceiver {
public:
    void WndProc(TMessage &msg) override { Messages.push_back(msg); }
    std::vector<TMessage> Messages;
};

// Puts the desktop's answer back.
struct AvailableFor {
    explicit AvailableFor(bool available) { TTrayIcon::SetAvailableForTests(available); }
    // An empty optional takes the override away. As this is in the destructor, it also happens
    // when a failed ASSERT leaves the scope early.
    ~AvailableFor() { TTrayIcon::SetAvailableForTests(std::nullopt); }
};

} // namespace

TEST(TrayIcon, AlertingCyclesItsImagesUntilIdle) {
    TTrayIcon icon;
    icon.SetIdleImage(Plain(Qt::blue));
    icon.SetAlertingImages({Plain(Qt::red), Plain(Qt::yellow), Plain(Qt::green)});
    EXPECT_EQ(icon.ImageIndex(), -1);
    EXPECT_FALSE(icon.Alerting());
    icon.SetTrayIconAlerting();
    EXPECT_TRUE(icon.Alerting());
    EXPECT_EQ(icon.ImageIndex(), 0);
    EXPECT_EQ(Colour(icon.CurrentImage()), QColor(Qt::red).rgb());
    // Starts with 0 because that image is already showing. Only changes are appended, so polling
    // faster than the images turn adds no duplicates; the fourth entry is the wrap from 2 back to
    // 0.
    std::vector<int> seen{0};
    ASSERT_TRUE(PumpEventsUntil([&] {
        if (icon.ImageIndex() != seen.back())
            seen.push_back(icon.ImageIndex());
        return seen.size() >= 4;
    }));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
    icon.SetTrayIconIdle();
    EXPECT_FALSE(icon.Alerting());
    EXPECT_EQ(icon.ImageIndex(), -1);
    EXPECT_EQ(Colour(icon.CurrentImage()), QColor(Qt::blue).rgb());
}

TEST(TrayIcon, AClickPostsOneADoubleClickZeroAndThenItsEvent) {
    TClickRecorder window;
    TTrayIcon icon;
    icon.SetNotifyWindow(window.Handle());
    int doubleClicks = 0;
    std::size_t postedBeforeDoubleClick = 0;
    // Notes how many messages the window has received when the event runs. The earlier click
    // counts for nothing here, as the queue has not been pumped yet.
    icon.OnDblClick = [&](QObject *) {
        ++doubleClicks;
        postedBeforeDoubleClick = window.Messages.size();
    };
    icon.Activate(TTrayActivation::Click);
    icon.Activate(TTrayActivation::DoubleClick);
    icon.Activate(TTrayActivation::MiddleClick);
    ASSERT_TRUE(PumpEventsUntil([&] { return window.Messages.size() >= 2; }));
    ASSERT_EQ(window.Messages.size(), 2u);
    EXPECT_EQ(window.Messages[0].Msg, TTrayIcon::kClickMessage);
    EXPECT_EQ(window.Messages[0].WParam, 1u);
    EXPECT_EQ(window.Messages[1].Msg, 33270u);
    EXPECT_EQ(window.Messages[1].WParam, 0u);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(postedBeforeDoubleClick, 0u) << "the event runs at once, the messages come through the queue";
}

TEST(TrayIcon, AContextClickOpensThePopUpMenu) {
    TTrayIcon icon;
    QMenu menu;
    menu.addAction(QStringLiteral("E&xit"));
    icon.SetPopupMenu(&menu);
    icon.Activate(TTrayActivation::ContextClick);
    // The menu is awaited through the event loop instead of being expected as soon as Activate
    // returns.
    EXPECT_TRUE(PumpEventsUntil([&] { return menu.isVisible(); }));
    menu.hide();
}

TEST(TrayIcon, TestsSetWhetherThereIsANotificationArea) {
    ASSERT_FALSE(TTrayIcon::IsAvailable()) << "offscreen has none";
    TTrayIcon icon;
    EXPECT_FALSE(icon.Show(Plain(Qt::blue), QStringLiteral("Hollex Pultra")));
    {
        AvailableFor there(true);
        EXPECT_TRUE(TTrayIcon::IsAvailable());
        EXPECT_TRUE(icon.Show(Plain(Qt::blue), QStringLiteral("Hollex Pultra")));
        EXPECT_TRUE(icon.Placed());
        EXPECT_TRUE(icon.Remove());
    }
    // The end of the scope has removed the override, so the answer is that of the offscreen
    // platform again.
    EXPECT_FALSE(TTrayIcon::IsAvailable());
    EXPECT_FALSE(icon.MinimizeToTray());
    // The setting is kept even though there is no notification area at this point.
    icon.SetMinimizeToTray(true);
    EXPECT_TRUE(icon.MinimizeToTray());
}
