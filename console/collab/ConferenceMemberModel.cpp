/*
 * Presents a copy of one conference room's members as a flat three-column table with a drawn
 * status icon. Fill takes the snapshot, and the accessors and data() then read only the copied
 * rows. A later change in the room, even of a status, therefore shows only after another Fill.
 * Icons are drawn on first use and shared by all models.
 */
#include "console/collab/ConferenceMemberModel.h"

#include "console/collab/ConferenceInfoUnit.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

// The member icons: not invited, invited, joined, declined, unavailable.
QPixmap MemberIcon(int image, bool large) {
    static std::array<QPixmap, 10> icons;
    // Two slots for each image, small then large: image 2 uses slot 4 for small and 5 for large.
    // The image must be 0 to 4, which StatusImage guarantees; a larger one would run past both
    // arrays.
    const std::size_t slot = static_cast<std::size_t>(image) * 2 + (large ? 1 : 0);
    if (!icons[slot].isNull())
        return icons[slot];
    static const std::array<QColor, 5> colours = {QColor(160, 160, 160), QColor(230, 180, 30),
                                                  QColor(40, 170, 60), QColor(200, 40, 40),
                                                  QColor(90, 90, 90)};
    const int size = large ? 42 : 18;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colours[static_cast<std::size_t>(image)]);
    // A head above a rounded body, scaled to the size. At 42 the head is 14 wide from y 1 to 15,
    // and the body is 28 by 25 from y 16 to 41, leaving room for the outline at the bottom.
    const int head = size / 3;
    painter.drawEllipse(QRectF(size / 2.0 - head / 2.0, 1, head, head));
    painter.drawRoundedRect(QRectF(size / 6.0, head + 2, size * 2 / 3.0, size - head - 3), size / 6.0,
                            size / 6.0);
    icons[slot] = pixmap;
    return pixmap;
}

} // namespace

TConferenceMemberModel::TConferenceMemberModel(QObject *parent)
    : TCaptionedTableModel({QStringLiteral("Name"), QStringLiteral("Number"), QStringLiteral("Status")},
                           parent) {}

void TConferenceMemberModel::Fill(const TConferenceRoom *room) {
    // The reset pair must enclose the whole change, so that views drop their old indexes.
    // Selections are lost with them; the member's number is the way to find a row again.
    beginResetModel();
    m_Rows.clear();
    if (room)
        for (int i = 0; i < room->GetMemberCount(); ++i) {
            const TConferenceMember *member = room->GetMember(i);
            m_Rows.push_back(
                {member->Name(), member->Number(), member->GetStatus(), member->GetStatusText()});
        }
    endResetModel();
}

QString TConferenceMemberModel::Name(int row) const {
    return row >= 0 && row < rowCount() ? m_Rows[static_cast<std::size_t>(row)].Name : QString();
}

QString TConferenceMemberModel::Number(int row) const {
    return row >= 0 && row < rowCount() ? m_Rows[static_cast<std::size_t>(row)].Number : QString();
}

int TConferenceMemberModel::Status(int row) const {
    // -1 is no member status, so it cannot be mistaken for NotInvited, which is 0.
    return row >= 0 && row < rowCount() ? m_Rows[static_cast<std::size_t>(row)].Status : -1;
}

int TConferenceMemberModel::StatusImage(int status) {
    switch (status) {
    case TConferenceMember::Invited:
        return 1;
    case TConferenceMember::Accepted:
    case TConferenceMember::InConference:
        return 2;
    case TConferenceMember::Declined:
        return 3;
    case TConferenceMember::Unavailable:
        return 4;
    // NotInvited shares image 0 with any unknown status.
    default:
        return 0;
    }
}

void TConferenceMemberModel::SetLargeIcons(bool large) {
    if (m_LargeIcons == large)
        return;
    m_LargeIcons = large;
    // Only the first column carries an icon, so only its decoration is announced. Without rows
    // there is no valid index to announce.
    if (!m_Rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

int TConferenceMemberModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and cells have no children; answering 0 keeps the table flat.
    return parent.isValid() ? 0 : static_cast<int>(m_Rows.size());
}

int TConferenceMemberModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TConferenceMemberModel::data(const QModelIndex &index, int role) const {
    // The row is checked against the current count too, since an index kept from before a Fill may
    // lie past the end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TRow &row = m_Rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // Names from the phone system are plain text; the views draw display text as it stands.
        return index.column() == 0 ? row.Name : index.column() == 1 ? row.Number : row.StatusText;
    case Qt::DecorationRole:
        // The icon is looked up from the stored status at each request, so a new icon size needs
        // no change to the rows.
        if (index.column() == 0)
            return QIcon(MemberIcon(StatusImage(row.Status), m_LargeIcons));
        return {};
    // Number and status are given for every column, so a caller can use whichever cell was
    // clicked.
    case NumberRole:
        return row.Number;
    case StatusRole:
        return row.Status;
    default:
        return {};
    }
}
