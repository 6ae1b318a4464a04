/*
 * Presents a replaceable set of name and number rows to a view as a flat, read-only table, with
 * range-checked access for the dialog.
 */
#include "console/people/UserListModel.h"

TUserListModel::TUserListModel(QObject *parent)
    : TCaptionedTableModel({QStringLiteral("Name"), QStringLiteral("Number")}, parent) {}

void TUserListModel::SetRows(std::vector<TRow> rows) {
    // The reset makes attached views drop their current row and selection, so indexes taken before
    // it must not be used afterwards.
    beginResetModel();
    m_Rows = std::move(rows);
    endResetModel();
}

QString TUserListModel::Name(int row) const {
    return row >= 0 && row < rowCount() ? m_Rows[static_cast<std::size_t>(row)].Name : QString();
}

QString TUserListModel::Number(int row) const {
    return row >= 0 && row < rowCount() ? m_Rows[static_cast<std::size_t>(row)].Number : QString();
}

// A valid parent is a row, and rows have no children; this keeps a tree view flat.
int TUserListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_Rows.size());
}

int TUserListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TUserListModel::data(const QModelIndex &index, int role) const {
    // Other roles get an empty variant, leaving fonts, colours and alignment to the view.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return QVariant();
    const TRow &row = m_Rows[static_cast<std::size_t>(index.row())];
    return index.column() == NameColumn ? row.Name : row.Number;
}

Qt::ItemFlags TUserListModel::flags(const QModelIndex &index) const {
    // Read-only rows.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
