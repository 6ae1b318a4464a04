/*
 * Converts between packed integers and QColor by shifts and masks; a panel's colour lives in its
 * own palette, so PanelColor reads back what PaintPanelColor set.
 */
#include "console/Colors.h"

#include <QPalette>
#include <QWidget>

QColor ColorFromBGR(int value) {
    // Unsigned, so the shifts bring in no sign bits; 0x00FF8000 gives red 0, green 128, blue 255.
    const auto v = static_cast<unsigned>(value);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

int BGRFromColor(const QColor &color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

void PaintPanelColor(QWidget *panel, int value) {
    if (!panel)
        return;
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ColorFromBGR(value));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    panel->update();
}

int PanelColor(const QWidget *panel) {
    return panel ? BGRFromColor(panel->palette().color(QPalette::Window)) : 0;
}
