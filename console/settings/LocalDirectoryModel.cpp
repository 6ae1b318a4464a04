/*
 * Presents the directory lines as a flat, read-only table of four text columns. A line is parsed
 * afresh for each cell asked for and nothing is cached, so the lines stay the only state.
 */
#include "console/settings/LocalDirectoryModel.h"

#include "console/people/LocalDirectory.h"
#include "platform/StringList.h"

TLocalDirectoryModel::TLocalDirectoryModel(const TStringList *lines, QObject *parent)
    : TCaptionedTableModel({QStringLiteral("Name"), QStringLiteral("Number"), QStringLiteral("Script File"),
                            QStringLiteral("Media File")},
                           parent),
      m_Lines(lines) {}

int TLocalDirectoryModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() || !m_Lines ? 0 : m_Lines->Count();
}

int TLocalDirectoryModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

std::array<QString, TLocalDirectoryModel::ColumnCount> TLocalDirectoryModel::Row(int row) const {
    std::array<QString, ColumnCount> texts;
    if (!m_Lines || row < 0 || row >= m_Lines->Count())
        return texts;
    // The parser fills media before script, while the columns show script first.
    ParseLocalDirectoryLine(m_Lines->Strings(row), texts[NameColumn], texts[NumberColumn],
                            texts[MediaFileColumn], texts[ScriptFileColumn]);
    return texts;
}

QVariant TLocalDirectoryModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= ColumnCount)
        return {};
    return Row(index.row())[static_cast<std::size_t>(index.column())];
}

void TLocalDirectoryModel::Refresh() {
    // The empty reset is enough, because views then ask for the count and cells again.
    beginResetModel();
    endResetModel();
}
