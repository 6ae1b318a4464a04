/*
 * Keeps the rows of one list in a deque and serves them to a Qt view as a flat, read-only table.
 * Changes to the rows are made between the matching begin and end notifications, or followed by
 * dataChanged for a single cell, so attached views stay in step with the deque. Index checks go
 * through Row, whose null result stands for "out of range".
 */
#include "console/calls/CallHistoryListModel.h"

TCallHistoryListModel::TCallHistoryListModel(const QList<QIcon> *images, QObject *parent)
    : TCaptionedTableModel({QString(), QStringLiteral("Number"), QStringLiteral("From"), QStringLiteral("To"),
                            QStringLiteral("Tag"), QStringLiteral("Date & Time")},
                           parent),
      m_Images(images) {}

const THistoryRow *TCallHistoryListModel::Row(int index) const {
    // The pointer leads into the deque: it survives an Append, but not a Remove or SetRows.
    return index >= 0 && index < Count() ? &m_Rows[static_cast<std::size_t>(index)] : nullptr;
}

int TCallHistoryListModel::Find(const QString &callId) const {
    // Searches from the oldest row, so of duplicates the oldest wins; an empty id finds the first
    // row without one.
    for (int i = 0; i < Count(); ++i)
        if (m_Rows[static_cast<std::size_t>(i)].CallId == callId)
            return i;
    return -1;
}

void TCallHistoryListModel::Append(THistoryRow row) {
    // The new row's index is the count before the push, so this must run first.
    beginInsertRows(QModelIndex(), Count(), Count());
    m_Rows.push_back(std::move(row));
    endInsertRows();
}

bool TCallHistoryListModel::Remove(int index) {
    if (!Row(index))
        return false;
    beginRemoveRows(QModelIndex(), index, index);
    m_Rows.erase(m_Rows.begin() + index);
    endRemoveRows();
    return true;
}

void TCallHistoryListModel::SetTag(int index, const QString &tag) {
    if (!Row(index))
        return;
    m_Rows[static_cast<std::size_t>(index)].Tag = tag;
    const QModelIndex cell = this->index(index, TagColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void TCallHistoryListModel::SetRows(std::deque<THistoryRow> rows) {
    // A reset makes views drop their selection and indexes into the old rows.
    beginResetModel();
    m_Rows = std::move(rows);
    endResetModel();
}

void TCallHistoryListModel::Clear() {
    SetRows({});
}

int TCallHistoryListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : Count();
}

int TCallHistoryListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCallHistoryListModel::data(const QModelIndex &index, int role) const {
    const THistoryRow *row = index.isValid() ? Row(index.row()) : nullptr;
    if (!row)
        return QVariant();
    if (role == Qt::DecorationRole && index.column() == ImageColumn) {
        // Image -1, or one past the list's end, leaves the cell without a picture.
        if (m_Images && row->Image >= 0 && row->Image < m_Images->size())
            return m_Images->at(row->Image);
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case NumberColumn:
        return row->Number;
    case FromColumn:
        return row->From;
    case ToColumn:
        return row->To;
    case TagColumn:
        return row->Tag;
    case DateTimeColumn:
        return row->DateTime;
    default:
        return QVariant();
    }
}

Qt::ItemFlags TCallHistoryListModel::flags(const QModelIndex &index) const {
    // Read-only rows.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
