// The panels and queue bars that the timers colour again and again are repainted only when their
// colour changes.
#include "console/widgets/Colors.h"
#include "platform/SegmentedProgressBar.h"
#include "tests/support/EventPump.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

constexpr int kWaitMs = 5000;

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    void Watch(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++Paints[watched];
        return false;
    }
    std::map<QObject *, int> Paints;
};

// A window with two widgets side by side, shown: the second changes, so that the test knows when
// the window has painted what was due.
template <class Widget> struct TwoWidgets {
    TwoWidgets() : same(new Widget(&window)), changed(new Widget(&window)) {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(same);
        layout->addWidget(changed);
        window.resize(200, 40);
        counter.Watch(same);
        counter.Watch(changed);
        window.show();
    }
    bool PaintedOnce() {
        return PumpEventsUntil([&] { return counter.Paints[same] > 0 && counter.Paints[changed] > 0; },
                               kWaitMs);
    }
    QWidget window;
    Widget *same;
    Widget *changed;
    PaintCounter counter;
};

TEST(PanelColors, APanelIsRepaintedOnlyWhenItsColourChanges) {
    TwoWidgets<QFrame> panels;
    PaintPanelColor(panels.same, 0x0000FF);
    PaintPanelColor(panels.changed, 0x0000FF);
    ASSERT_TRUE(panels.PaintedOnce());
    panels.counter.Paints.clear();
    PaintPanelColor(panels.same, 0x0000FF);
    PaintPanelColor(panels.changed, 0x00FF00);
    ASSERT_TRUE(PumpEventsUntil([&] { return panels.counter.Paints[panels.changed] > 0; }, kWaitMs));
    EXPECT_EQ(panels.counter.Paints[panels.same], 0);
    EXPECT_EQ(PanelColor(panels.same), 0x0000FF);
    EXPECT_EQ(PanelColor(panels.changed), 0x00FF00);
}

TEST(PanelColors, AQueueBarIsRepaintedOnlyWhenItsTextColourChanges) {
    TwoWidgets<TSegmentedProgressBar> bars;
    bars.same->SetTextColor(Qt::red);
    bars.changed->SetTextColor(Qt::red);
    ASSERT_TRUE(bars.PaintedOnce());
    bars.counter.Paints.clear();
    bars.same->SetTextColor(Qt::red);
    bars.changed->SetTextColor(Qt::blue);
    ASSERT_TRUE(PumpEventsUntil([&] { return bars.counter.Paints[bars.changed] > 0; }, kWaitMs));
    EXPECT_EQ(bars.counter.Paints[bars.same], 0);
}

} // namespace
