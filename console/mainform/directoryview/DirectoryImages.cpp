/*
 * Turns an image index into a shape and a colour and paints it as a 16 by 16 icon. DirectoryImage
 * looks in its cache first; on a miss Known picks the shape, Draw paints it and the icon is kept
 * for later calls.
 */
#include "console/mainform/directoryview/DirectoryImages.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int Size = 16;

enum class TShape { Person, Group, Card, Dot };

struct TImage {
    TShape Shape;
    QRgb Colour;
};

// For an index without an image, such as 5, 6 or 15, this returns false and leaves `image` as it
// was.
bool Known(int index, TImage &image) {
    switch (index) {
    case 3:
        image = {TShape::Person, 0x808080};
        return true;
    case 4:
        image = {TShape::Group, 0x3070c0};
        return true;
    case 7:
        image = {TShape::Dot, 0xa0a0a0};
        return true;
    case 8:
        image = {TShape::Dot, 0x30a030};
        return true;
    case 9:
        image = {TShape::Dot, 0xd03030};
        return true;
    case 10:
        image = {TShape::Card, 0x4080c0};
        return true;
    case 11:
        image = {TShape::Card, 0xe0a020};
        return true;
    case 12:
        image = {TShape::Dot, 0xe0a020};
        return true;
    case 13:
        image = {TShape::Dot, 0x6060d0};
        return true;
    case 14:
        image = {TShape::Dot, 0x202020};
        return true;
    case 16:
        image = {TShape::Dot, 0x30a0a0};
        return true;
    default:
        break;
    }
    if (index >= 17 && index <= 24) {
        // 17 to 20 in the lists and 21 to 24 in the status panel: available, away, busy, offline
        // in the same colours, so the operator's own icon reads like everyone else's.
        static const QRgb presence[4] = {0x30a030, 0xe0c020, 0xd03030, 0x909090};
        // Both groups of four fold onto one table: 18 gives (18 - 17) % 4 = 1 and 22 gives (22 -
        // 17) % 4 = 1, the same colour.
        image = {TShape::Person, presence[(index - 17) % 4]};
        return true;
    }
    return false;
}

// The body is the upper half of an ellipse whose box starts halfway down and reaches below `box`.
// drawChord counts in sixteenths of a degree, so 180 * 16 is half a turn.
void DrawPerson(QPainter &p, QRectF box, const QColor &colour) {
    p.setBrush(colour);
    p.drawEllipse(
        QRectF(box.center().x() - box.width() / 5, box.top(), box.width() * 2 / 5, box.height() * 2 / 5));
    p.drawChord(QRectF(box.left(), box.top() + box.height() / 2, box.width(), box.height()), 0, 180 * 16);
}

QPixmap Draw(const TImage &image) {
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // QColor ignores the alpha bits of a QRgb, so 0x808080 comes out opaque.
    const QColor colour(image.Colour);
    p.setPen(QPen(colour.darker(150), 1));
    switch (image.Shape) {
    case TShape::Person:
        DrawPerson(p, QRectF(2, 1, 12, 14), colour);
        break;
    case TShape::Group:
        // The paler figure is painted first, so that the front one covers it where they overlap.
        DrawPerson(p, QRectF(0, 3, 9, 11), colour.lighter(130));
        DrawPerson(p, QRectF(6, 1, 10, 13), colour);
        break;
    case TShape::Card:
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 2, 2);
        p.setBrush(colour);
        p.drawRect(QRectF(3.5, 5.5, 4, 5));
        p.drawLine(QPointF(9, 7), QPointF(13, 7));
        p.drawLine(QPointF(9, 10), QPointF(13, 10));
        break;
    case TShape::Dot:
        p.setBrush(colour);
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        break;
    }
    return pixmap;
}

} // namespace

QIcon DirectoryImage(int index) {
    // Indexes without an image are kept too, as null icons. The cache has no lock and QPixmap
    // belongs to the GUI thread, so call this from there.
    static QHash<int, QIcon> drawn;
    if (const auto found = drawn.constFind(index); found != drawn.constEnd())
        return *found;
    TImage image{};
    QIcon icon;
    if (Known(index, image))
        icon = QIcon(Draw(image));
    drawn.insert(index, icon);
    return icon;
}
