/*
 * Draws a line key as a sunken panel with two LED squares on the left and a two-by-two grid of
 * text labels on the right. The constructor builds the parts, places the labels and ends with
 * UpdateAll, which settles the LED modes, repaints and clears the labels. Colours and LED style
 * are read from gp_KeyMode at each update, so a changed setting shows at the next one. A resize
 * moves only the labels; the LEDs keep fixed places.
 */
#include "console/calls/LineControlFrame.h"

#include "console/settings/KeyMode.h"
#include "console/widgets/Colors.h"
#include "platform/Component.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int LedSize = 12;
constexpr int LedLeft = 4;
constexpr int LedTop = 4;
constexpr int DisplayLeft = LedLeft + LedSize + 4;
constexpr int DisplayTop = 2;

// Without a key-mode object the TKeyMode defaults apply. The three colour functions below follow
// the same rule, so a line key can be painted while gp_KeyMode is null.
int Style() {
    return gp_KeyMode ? gp_KeyMode->LEDEmulation : TKeyMode::DefaultLEDEmulation;
}
int RedColor() {
    return gp_KeyMode ? gp_KeyMode->RedLEDColor : TKeyMode::DefaultRedLEDColor;
}
int GreenColor() {
    return gp_KeyMode ? gp_KeyMode->GreenLEDColor : TKeyMode::DefaultGreenLEDColor;
}
int OffColor() {
    return gp_KeyMode ? gp_KeyMode->LEDOffColor : TKeyMode::DefaultLEDOffColor;
}

} // namespace

TLineControl::TLineControl(QWidget *parent, TComponent *owner, const QString &name) : QWidget(parent) {
    auto *self = new TComponent(owner, name, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    LineControlPanel = new QFrame(this);
    new TComponent(self, QStringLiteral("LineControlPanel"), LineControlPanel);
    LineControlPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(LineControlPanel);

    auto led = [&](const char *ledName, int top, int color) {
        auto *panel = new QFrame(LineControlPanel);
        new TComponent(self, QString::fromLatin1(ledName), panel);
        panel->setGeometry(LedLeft, top, LedSize, LedSize);
        // This colour lasts only until UpdateAll, at the end of the constructor, repaints the LED
        // by its mode.
        PaintPanelColor(panel, color);
        return panel;
    };
    RedLed = led("RedLed", LedTop, TKeyMode::DefaultRedLEDColor);
    GreenLed = led("GreenLed", LedTop + LedSize + 2, TKeyMode::DefaultGreenLEDColor);

    auto display = [&](const char *panelName) {
        auto *label = new QLabel(LineControlPanel);
        new TComponent(self, QString::fromLatin1(panelName), label);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setBackgroundRole(QPalette::Base);
        label->setAutoFillBackground(true);
        // FrameResize reads this x back as the left edge of the text area, so it must be set
        // before the first call.
        label->move(DisplayLeft, DisplayTop);
        return label;
    };
    DisplayPanel1a = display("DisplayPanel1a");
    DisplayPanel2a = display("DisplayPanel2a");
    DisplayPanel1b = display("DisplayPanel1b");
    DisplayPanel2b = display("DisplayPanel2b");
    resize(240, 40);
    // Qt holds back the resize event of a hidden widget until it is shown, so the labels are
    // placed by a direct call.
    FrameResize();
    UpdateAll();
}

void TLineControl::UpdateAll() {
    UpdateLedModes();
    if (!m_LineCall)
        for (QLabel *panel : {DisplayPanel1a, DisplayPanel2a, DisplayPanel1b, DisplayPanel2b})
            panel->clear();
}

void TLineControl::UpdateLedModes() {
    if (!m_LineCall) {
        // Without a call only style 2 forces the red LED off; in other styles it keeps its mode.
        // The green LED goes off in all styles.
        if (Style() == 2)
            m_RedLedMode = 0;
        m_GreenLedMode = 0;
    }
    PaintLeds();
}

void TLineControl::PaintLeds() {
    PaintPanelColor(RedLed, m_RedLedMode != 0 ? RedColor() : OffColor());
    PaintPanelColor(GreenLed, m_GreenLedMode != 0 ? GreenColor() : OffColor());
}

// Modes 0 (off) and 1 (on) are steady; the blinking modes belong to a call, which no line key gets.
void TLineControl::UpdateLedsStyle1(bool, bool) {
    PaintLeds();
}

void TLineControl::UpdateLedsStyle2(bool, bool, bool) {
    PaintLeds();
}

// Only a line call's duration counts, and no line key is given a call.
void TLineControl::UpdateDuration() {}

void TLineControl::FrameResize() {
    // At 240 by 40, d is 220 and rowHeight 18: the left labels get x 20 and width 110, the right
    // ones x 129, overlapping by one pixel, and the second row starts at y 20. An odd d gives its
    // extra pixel to the right column. DisplayPanel1a is placed first because the other three take
    // their measures from it.
    const int d = width() - DisplayPanel1a->x();
    const int rowHeight = qMax(1, (height() - 2 * DisplayTop) / 2);
    const int secondRow = DisplayTop + rowHeight;
    DisplayPanel1a->setGeometry(DisplayPanel1a->x(), DisplayTop, d / 2, rowHeight);
    const int rightLeft = DisplayPanel1a->x() + DisplayPanel1a->width() - 1;
    DisplayPanel1b->setGeometry(rightLeft, DisplayTop, d - DisplayPanel1a->width(), rowHeight);
    DisplayPanel2a->setGeometry(DisplayPanel2a->x(), secondRow, DisplayPanel1a->width(), rowHeight);
    DisplayPanel2b->setGeometry(DisplayPanel1b->x(), secondRow, DisplayPanel1b->width(), rowHeight);
}

void TLineControl::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    FrameResize();
}
