/*
 * Converts between packed integers and QColor, paints panel backgrounds and picks readable text
 * colours. The painting functions go through the two conversions, so the byte order is settled
 * there alone. ReadableOn builds on ContrastRatio, which in turn compares luminances.
 */
#include "console/widgets/Colors.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

QColor ColorFromBGR(int value) {
    const auto v = static_cast<unsigned>(value);
    // For example, 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

int BGRFromColor(const QColor &color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

void PaintPanelColor(QWidget *panel, int value) {
    if (!panel)
        return;
    const QColor color = ColorFromBGR(value);
    // The timers paint the same colours again and again: only a change repaints.
    QPalette palette = panel->palette();
    // All three must hold to skip the paint: a panel that merely happens to have this colour, with
    // no fill or no brush set, still needs painting.
    if (panel->autoFillBackground() && palette.isBrushSet(QPalette::Active, QPalette::Window) &&
        palette.color(QPalette::Window) == color)
        return;
    palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    panel->update();
}

int PanelColor(const QWidget *panel) {
    return panel ? BGRFromColor(panel->palette().color(QPalette::Window)) : 0;
}

namespace {

constexpr double kReadableContrast = 4.5;

double Luminance(const QColor &color) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The order of the arguments does not matter. The 0.05 keeps the divisor above zero: white and
    // black give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &text, const QColor &background) {
    if (ContrastRatio(text, background) >= kReadableContrast)
        return text;
    // Towards white on a dark background, towards black on a light one; the hue stays while it can.
    const bool dark = ContrastRatio(Qt::white, background) > ContrastRatio(Qt::black, background);
    QColor colour = text;
    for (int step = 0; step < 12; ++step) {
        colour = dark ? colour.lighter(130) : colour.darker(130);
        if (ContrastRatio(colour, background) >= kReadableContrast)
            return colour;
    }
    // Reached by black text on a dark background, for one, since lighter() scales brightness and
    // zero stays zero. The contrasts of white and black with one background multiply to 21, so the
    // better of them is at least about 4.58 and passes the limit.
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}
