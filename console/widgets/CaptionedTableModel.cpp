/*
 * Keeps the column captions in a string list that headerData reads and setHeaderData overwrites in
 * place.
 */
#include "console/widgets/CaptionedTableModel.h"

TCaptionedTableModel::TCaptionedTableModel(const QStringList &captions, QObject *parent)
    : QAbstractTableModel(parent), m_Captions(captions) {}

// Guards the index into the list: with two captions, horizontal sections 0 and 1 pass, -1 and 2 do
// not.
bool TCaptionedTableModel::IsCaption(int section, Qt::Orientation orientation) const {
    return orientation == Qt::Horizontal && section >= 0 && section < m_Captions.size();
}

QVariant TCaptionedTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && IsCaption(section, orientation))
        return m_Captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TCaptionedTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                         int role) {
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !IsCaption(section, orientation))
        return false;
    m_Captions[section] = value.toString();
    // Tells the attached views to redraw this one caption; without it they would go on showing the
    // old text.
    emit headerDataChanged(orientation, section, section);
    return true;
}
