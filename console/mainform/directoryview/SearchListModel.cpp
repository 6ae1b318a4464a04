/*
 * Serves the search list's two columns from the directory's results on demand, keeping nothing but
 * a row count between calls. Reset takes that count; after it, data() and RowOf turn a row into
 * its live entry through Entry(), which asks for the directory anew each time. The delegate shares
 * no state with the model: at each paint it asks its own callback which row is highlighted and
 * fills the background before the standard drawing.
 */
#include "console/mainform/directoryview/SearchListModel.h"

#include "console/mainform/directoryview/DirectoryImages.h"
#include "console/people/UserProperties.h"
#include "console/widgets/Colors.h"

#include <QPainter>

TSearchListModel::TSearchListModel(std::function<TDirectory *()> directory, QObject *parent)
    : TCaptionedTableModel({QStringLiteral("Name"), QStringLiteral("Number")}, parent),
      m_Directory(std::move(directory)) {}

int TSearchListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_Count;
}

int TSearchListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 2;
}

TDirectoryEntry *TSearchListModel::Entry(int row) const {
    TDirectory *directory = m_Directory();
    // The cached count bounds the row, so results added since the last Reset stay out of reach
    // until the next one.
    return directory && row >= 0 && row < m_Count ? directory->Result(row) : nullptr;
}

int TSearchListModel::RowOf(TEntrySerial serial) const {
    for (int row = 0; row < m_Count; ++row)
        if (const TDirectoryEntry *entry = Entry(row); entry && entry->Serial() == serial)
            return row;
    return -1;
}

QVariant TSearchListModel::data(const QModelIndex &index, int role) const {
    const TDirectoryEntry *entry = index.isValid() ? Entry(index.row()) : nullptr;
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? entry->GetDisplayName() : entry->GetDisplayNumber();
    case EntrySerialRole:
        return QVariant::fromValue<qulonglong>(entry->Serial());
    case Qt::DecorationRole: {
        if (index.column() != 0)
            return {};
        int image = -1;
        switch (entry->Type()) {
        case DirectoryEntryType:
        case LocalEntryType: {
            const int outlook = m_OutlookSlot ? m_OutlookSlot() : -1;
            // A slot of -1 must match no entry, hence the test before the comparison. With slot 2,
            // an entry from source 2 gets image 11 and one from source 0 gets 10.
            image = outlook >= 0 && entry->SourceIndex() == outlook ? 11 : 10;
            break;
        }
        case UserEntryType:
            image = GetPresenceImageIndex(entry->User());
            break;
        case HuntGroupEntryType:
            image = 4;
            break;
        default:
            break;
        }
        return image >= 0 ? QVariant(DirectoryImage(image)) : QVariant();
    }
    default:
        return {};
    }
}

void TSearchListModel::Reset() {
    beginResetModel();
    TDirectory *directory = m_Directory();
    // The count may change only between the begin and end calls, or attached views would hold
    // indexes for rows that no longer exist.
    m_Count = directory ? directory->ResultCount() : 0;
    endResetModel();
}

void TSearchListModel::RedrawRows() {
    // With no rows the last index would be built from row -1, so an empty list emits nothing.
    if (m_Count > 0)
        emit dataChanged(index(0, 0), index(m_Count - 1, 1));
}

TSearchListDelegate::TSearchListDelegate(std::function<int()> highlightedRow, QObject *parent)
    : QStyledItemDelegate(parent), m_HighlightedRow(std::move(highlightedRow)) {}

void TSearchListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
    const int colour = m_HighlightedRow() == index.row() ? HighlightColour : PlainColour;
    painter->fillRect(option.rect, ColorFromBGR(colour));
    QStyledItemDelegate::paint(painter, option, index);
}
