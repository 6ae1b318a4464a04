#include "console/settings/LocalDirectoryModel.h"

#include "console/people/LocalDirectory.h"
#include "platform/StringList.h"

TLocalDirectoryModel::TLocalDirectoryModel(const TStringList *lines, QObject *parent)
    : QAbstractTableModel(parent),
      m_Lines(lines), m_Captions{QStringLiteral("Name"), QStringLiteral("Number"),
                                 QStringLiteral("Script File"), QStringLiteral("Media File")} {}

int TLocalDirectoryModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || !m_Lines ? 0 : m_Lines->Count();
}

int TLocalDirectoryModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

std::array<QString, TLocalDirectoryModel::ColumnCount> TLocalDirectoryModel::Row(int row) const {
    std::array<QString, ColumnCount> texts;
    if (!m_Lines || row < 0 || row >= m_Lines->Count())
        return texts;
    ParseLocalDirectoryLine(m_Lines->Strings(row), texts[NameColumn], texts[NumberColumn],
                            texts[MediaFileColumn], texts[ScriptFileColumn]);
    return texts;
}

QVariant TLocalDirectoryModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= ColumnCount)
        return {};
    return Row(index.row())[static_cast<std::size_t>(index.column())];
}

QVariant TLocalDirectoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_Captions[static_cast<std::size_t>(section)];
}

bool TLocalDirectoryModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                         int role) {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return false;
    m_Captions[static_cast<std::size_t>(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void TLocalDirectoryModel::Refresh() {
    beginResetModel();
    endResetModel();
}
