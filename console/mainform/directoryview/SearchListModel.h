#pragma once
// The search list's rows: the directory manager's result list by index, each row showing the live
// entry's display name, display number and image. The row count is taken at each reset, and every
// row is read through the manager, so a row whose entry went reads empty until the next reset; the
// view keeps entry serials (EntrySerialRole), never entries.
#include "console/people/Directory.h"
#include "console/widgets/CaptionedTableModel.h"

#include <QStyledItemDelegate>

#include <functional>

class TSearchListModel : public TCaptionedTableModel {
    Q_OBJECT
public:
    static constexpr int EntrySerialRole = Qt::UserRole + 1;

    // `directory` gives the manager of the moment (null while there is none).
    TSearchListModel(std::function<TDirectory *()> directory, QObject *parent);
    // The contacts source's slot (-1 for none), whose entries get their own image.
    void SetOutlookSlot(std::function<int()> outlookSlot) { m_OutlookSlot = std::move(outlookSlot); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The rows follow the manager's result list again.
    void Reset();
    // Every row drawn again (presence, a changed entry).
    void RedrawRows();
    // The live entry of a row; null for none.
    TDirectoryEntry *Entry(int row) const;
    // The row showing that entry; -1 when none does.
    int RowOf(TEntrySerial serial) const;

private:
    std::function<TDirectory *()> m_Directory;
    std::function<int()> m_OutlookSlot;
    int m_Count = 0;
};

// Draws each row on white, and the row that would take a call dropped on the list on the highlight
// colour while a drag is over it.
class TSearchListDelegate : public QStyledItemDelegate {
public:
    // The highlighted row now; -1 for none.
    TSearchListDelegate(std::function<int()> highlightedRow, QObject *parent);

    static constexpr int HighlightColour = 0xE69B80;
    static constexpr int PlainColour = 0xFFFFFF;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    std::function<int()> m_HighlightedRow;
};
