#pragma once
// A list view in the four styles of the busy-lamp field (large icons, small icons, list, details)
// over one item model: icon styles and the list are one list view, details a header view, both over
// the same sorted rows and one selection. Several selected rows; icons in rows or in columns. The
// conference-room window shows its members with it too.
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QMimeData;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QSortFilterProxyModel;
class QStackedLayout;
class QTreeView;

class TFourStyleView : public QWidget {
    Q_OBJECT
public:
    // Column widths of the details style.
    explicit TFourStyleView(QWidget *parent = nullptr, const std::vector<int> &columnWidths = {});

    // The rows shown; the view does not own the model.
    void SetModel(QAbstractItemModel *model);
    // Whether source row a sorts before b; the rows re-sort whenever a row's data changes.
    void SetLessThan(std::function<bool(int a, int b)> lessThan);
    void Sort();
    // Rows written between these re-sort once at the end (when any changed) instead of one by one.
    void BeginRowWrites();
    void EndRowWrites(bool changed);

    // 0 large icons, 1 small icons, 2 list, 3 details.
    void SetViewStyle(int style);
    int ViewStyle() const { return m_Style; }
    bool IconStyle() const { return m_Style == 0 || m_Style == 1; }
    // Icons in columns from the left (true) or in rows from the top.
    void SetVerticalArrangement(bool vertical);
    // Lays the icons out again.
    void Relayout();

    // Source rows of the selection, in the order shown.
    std::vector<int> SelectedRows() const;
    int SelectedCount() const;
    void SelectRow(int sourceRow, bool add = false);
    void ClearSelection();
    // The source row under a point of this widget; -1 over empty space.
    int RowAt(const QPoint &point) const;
    // The centre of the row's place in this widget's coordinates; a null point for no such row.
    QPoint RowPoint(int sourceRow) const;
    // The source rows in the order shown.
    std::vector<int> ShownRows() const;

    // Whether rows are dragged out of the view (they are at the start); drops are always offered to
    // the views, whatever the style.
    void SetDragsOut(bool on);
    // Asked as a drag of the selected rows starts: false refuses it. Then after the drag is over.
    std::function<bool()> OnStartDrag;
    std::function<void()> OnEndDrag;
    // What a drag of the selected rows out of that view of this one carries: the rows, and the view
    // as its source.
    static const QString RowsMimeType;
    QMimeData *DragData(QAbstractItemView *view) const;

    QAbstractItemView *ActiveView() const;
    QListView *IconView() const { return m_Icons; }
    QTreeView *DetailsView() const { return m_Details; }
    QItemSelectionModel *Selection() const;

signals:
    // A double click; -1 over empty space.
    void RowDoubleClicked(int sourceRow);
    // A left-button press; the row under it or -1.
    void RowPressed(int sourceRow);
    void SelectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TSortProxy;
    class TIconList;
    class TDetailsTree;
    // The view's drag of the selected rows.
    void StartRowDrag(QAbstractItemView *view);
    // Qt turns a static list's dragging and dropping off; they are turned on again after it.
    void ApplyDragDrop();
    TSortProxy *m_Proxy;
    QListView *m_Icons;
    QTreeView *m_Details;
    QStackedLayout *m_Stack;
    std::vector<int> m_ColumnWidths;
    int m_Style = 0;
    bool m_Vertical = false;
    bool m_DragsOut = true;
};
