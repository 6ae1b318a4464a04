/*
 * Paints the lamp and its overlays at the size asked for and keeps each result in a table by index
 * and size, so later calls return the stored picture.
 */
#include "console/people/BLFPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

// Coordinates are fractions of size, so both sizes share one drawing: at 42 the lamp runs from
// about 3.4 to 30.2.
QPixmap Draw(int index, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The lamp: green idle, red busy.
    const QRectF lamp(s * 0.08, s * 0.08, s * 0.64, s * 0.64);
    QRadialGradient glow(lamp.center(), lamp.width() / 2);
    // The bits are tested separately and the overlays pile up: index 5 gives a red lamp with the
    // arrow.
    const QColor colour = (index & 1) ? QColor(210, 40, 40) : QColor(40, 170, 60);
    glow.setColorAt(0, colour.lighter(160));
    glow.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(160), s / 21.0));
    p.setBrush(glow);
    p.drawEllipse(lamp);
    // Do not disturb: a white bar across the lamp.
    if (index & 2) {
        // The lamp's dark outline pen is still set and would frame the bar.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(lamp.left() + lamp.width() * 0.2, lamp.center().y() - s * 0.06, lamp.width() * 0.6,
                          s * 0.12));
    }
    // Forward all: a blue arrow at the bottom right.
    if (index & 4) {
        QPainterPath arrow;
        arrow.moveTo(s * 0.52, s * 0.80);
        arrow.lineTo(s * 0.80, s * 0.80);
        arrow.lineTo(s * 0.80, s * 0.66);
        arrow.lineTo(s * 0.98, s * 0.86);
        arrow.lineTo(s * 0.80, s * 0.98);
        arrow.lineTo(s * 0.80, s * 0.90);
        arrow.lineTo(s * 0.52, s * 0.90);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(20, 40, 120), s / 42.0));
        p.setBrush(QColor(60, 110, 220));
        p.drawPath(arrow);
    }
    // Messages: an envelope at the top right.
    if (index & 8) {
        const QRectF envelope(s * 0.56, s * 0.02, s * 0.42, s * 0.28);
        p.setPen(QPen(QColor(120, 90, 0), s / 42.0));
        p.setBrush(QColor(250, 215, 80));
        p.drawRect(envelope);
        p.drawLine(envelope.topLeft(), QPointF(envelope.center().x(), envelope.center().y()));
        p.drawLine(envelope.topRight(), QPointF(envelope.center().x(), envelope.center().y()));
    }
    return pixmap;
}

} // namespace

QPixmap BLFPicture(int index, bool large) {
    // Made at the first call, since a QPixmap needs the GUI application to exist; the tables have
    // no lock, so calls belong on the GUI thread.
    static std::array<QPixmap, 16> largePictures, smallPictures;
    // Any other index shows the idle lamp and stays inside the 16 slots.
    if (index < 0 || index > 15)
        index = 0;
    QPixmap &slot = large ? largePictures[index] : smallPictures[index];
    if (slot.isNull())
        slot = Draw(index, large ? 42 : 18);
    return slot;
}
