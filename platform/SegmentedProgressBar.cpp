/*
 * Draws the position as a number of lit bars with the caption on top. The setters keep the
 * position within the range and ask for a repaint, and paintEvent works out the bars anew each
 * time.
 */
#include "platform/SegmentedProgressBar.h"

#include <QPainter>

#include <algorithm>

TSegmentedProgressBar::TSegmentedProgressBar(QWidget *parent) : QWidget(parent) {
    setMinimumHeight(12);
}

void TSegmentedProgressBar::SetMaximum(int maximum) {
    // At least 1, because LitBars divides by it.
    m_Maximum = std::max(maximum, 1);
    // A lower maximum may leave the old position out of range; this clamps it again.
    SetPosition(m_Position);
    update();
}

void TSegmentedProgressBar::SetPosition(int position) {
    position = std::clamp(position, 0, m_Maximum);
    if (position == m_Position)
        return;
    m_Position = position;
    update();
}

int TSegmentedProgressBar::LitBars() const {
    // Rounds down: with 20 bars and a maximum of 100, position 4 lights none, 5 lights one and 99
    // lights 19.
    return m_Position * m_BarCount / m_Maximum;
}

void TSegmentedProgressBar::SetCaption(const QString &caption) {
    if (caption == m_Caption)
        return;
    m_Caption = caption;
    update();
}

void TSegmentedProgressBar::SetTextColor(const QColor &color) {
    if (color == m_TextColor)
        return;
    m_TextColor = color;
    update();
}

void TSegmentedProgressBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect area = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const int lit = LitBars();
    // Kept as a fraction so that rounding does not add up: at a width of 130 the step is 6.5, and
    // the first bars cover columns 0 to 4 and 6 to 11, with one column between them.
    const double step = static_cast<double>(area.width()) / m_BarCount;
    for (int nr = 0; nr < lit; ++nr) {
        const int left = area.left() + static_cast<int>(nr * step);
        const int right = area.left() + static_cast<int>((nr + 1) * step) - 1;
        const QColor color = OnGetColor ? OnGetColor(nr) : palette().color(QPalette::Highlight);
        painter.fillRect(QRect(QPoint(left, area.top()), QPoint(std::max(left, right - 1), area.bottom())),
                         color);
    }
    painter.setPen(m_TextColor);
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, m_Caption);
}
