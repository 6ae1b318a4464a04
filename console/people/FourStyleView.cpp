/*
 * Shows one source model in four styles: styles 0 to 2 use a list view, style 3 a tree with
 * columns. Both views sit in one stack over the same sorting proxy and share one selection model,
 * so order and selection carry over when the style changes. Callers give and get row numbers of
 * the source model; the proxy's own rows are mapped inside. Drags from either view go through
 * StartRowDrag, and the viewports' mouse events through eventFilter.
 */
#include "console/people/FourStyleView.h"

#include "console/widgets/DragSource.h"
#include "platform/ScreenCursors.h"

#include <QDrag>
#include <QEvent>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QStackedLayout>
#include <QTreeView>

class TFourStyleView::TSortProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Takes two source rows and returns true when the first is to be shown before the second.
    std::function<bool(int, int)> LessThan;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override {
        // The proxy passes indexes of the source model here, so without a comparison the rows keep
        // the source's order.
        if (LessThan)
            return LessThan(left.row(), right.row());
        return left.row() < right.row();
    }
};

// The views drag the selected rows as the four-style view says, in every style.
class TFourStyleView::TIconList : public QListView {
public:
    explicit TIconList(TFourStyleView *owner) : QListView(owner), m_Owner(owner) {}

protected:
    void startDrag(Qt::DropActions) override { m_Owner->StartRowDrag(this); }

private:
    TFourStyleView *m_Owner;
};

class TFourStyleView::TDetailsTree : public QTreeView {
public:
    explicit TDetailsTree(TFourStyleView *owner) : QTreeView(owner), m_Owner(owner) {}

protected:
    void startDrag(Qt::DropActions) override { m_Owner->StartRowDrag(this); }

private:
    TFourStyleView *m_Owner;
};

const QString TFourStyleView::RowsMimeType = QStringLiteral("application/x-pultra-rows");

TFourStyleView::TFourStyleView(QWidget *parent, const std::vector<int> &columnWidths)
    : QWidget(parent), m_Proxy(new TSortProxy(this)), m_Icons(new TIconList(this)),
      m_Details(new TDetailsTree(this)), m_Stack(new QStackedLayout(this)), m_ColumnWidths(columnWidths) {
    m_Proxy->setDynamicSortFilter(true);
    // A proxy does not sort until it is given a column. Which one hardly matters here, as lessThan
    // looks at rows only.
    m_Proxy->sort(0, Qt::AscendingOrder);
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_Icons), static_cast<QAbstractItemView *>(m_Details)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setDropIndicatorShown(false);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        // Mouse events go to a view's viewport, not to the view itself, so the filter has to sit
        // there.
        view->viewport()->installEventFilter(this);
        m_Stack->addWidget(view);
    }
    m_Icons->setModel(m_Proxy);
    m_Icons->setMovement(QListView::Static);
    m_Icons->setResizeMode(QListView::Adjust);
    m_Icons->setUniformItemSizes(true);
    m_Icons->setWordWrap(true);
    m_Details->setModel(m_Proxy);
    // Must follow both setModel calls: setModel gives a view a selection model of its own, and a
    // shared one needs both views on the same model.
    m_Details->setSelectionModel(m_Icons->selectionModel());
    m_Details->setRootIsDecorated(false);
    m_Details->setItemsExpandable(false);
    m_Details->setUniformRowHeights(true);
    m_Details->setAllColumnsShowFocus(true);
    m_Details->setSortingEnabled(false);
    m_Details->header()->setSectionsClickable(true);
    m_Details->header()->setSortIndicatorShown(false);
    connect(m_Icons->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(); });
    SetViewStyle(0);
    ApplyDragDrop();
}

void TFourStyleView::SetDragsOut(bool on) {
    m_DragsOut = on;
    ApplyDragDrop();
}

void TFourStyleView::ApplyDragDrop() {
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_Icons), static_cast<QAbstractItemView *>(m_Details)}) {
        // Only dragging out depends on the switch; drops are accepted either way.
        view->setDragEnabled(m_DragsOut);
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
    }
}

QMimeData *TFourStyleView::DragData(QAbstractItemView *view) const {
    QByteArray rows;
    // The rows travel as source numbers in text, in shown order: rows 4 and 11 become "4 11" once
    // the last blank is trimmed.
    for (int row : SelectedRows())
        rows += QByteArray::number(row) + ' ';
    auto *data = new QMimeData;
    data->setData(RowsMimeType, rows.trimmed());
    SetDragSource(data, view);
    return data;
}

void TFourStyleView::StartRowDrag(QAbstractItemView *view) {
    if (!m_DragsOut || SelectedCount() == 0)
        return;
    // The hook can refuse the drag; OnEndDrag is then not called either.
    if (OnStartDrag && !OnStartDrag())
        return;
    auto *drag = new QDrag(view);
    drag->setMimeData(DragData(view));
    ScreenCursors().BeginDrag(drag);
    // Returns once the drag is dropped or cancelled, so the cursor is put back and OnEndDrag runs
    // in both cases.
    drag->exec(Qt::MoveAction);
    ScreenCursors().EndDrag();
    if (OnEndDrag)
        OnEndDrag();
}

void TFourStyleView::SetModel(QAbstractItemModel *model) {
    m_Proxy->setSourceModel(model);
    // The header has no columns until a model is set, so the widths are applied here and again
    // with each new model.
    for (size_t i = 0; i < m_ColumnWidths.size(); ++i)
        m_Details->setColumnWidth(static_cast<int>(i), m_ColumnWidths[i]);
}

void TFourStyleView::SetLessThan(std::function<bool(int, int)> lessThan) {
    m_Proxy->LessThan = std::move(lessThan);
    Sort();
}

void TFourStyleView::Sort() {
    // Column and order are the same at each call, so sort alone may see nothing to do; invalidate
    // makes the proxy compare the rows afresh.
    m_Proxy->invalidate();
    m_Proxy->sort(0, Qt::AscendingOrder);
}

void TFourStyleView::BeginRowWrites() {
    // Until EndRowWrites turns it on again, changed cells do not make the proxy move rows in the
    // middle of a run of writes.
    m_Proxy->setDynamicSortFilter(false);
}

void TFourStyleView::EndRowWrites(bool changed) {
    m_Proxy->setDynamicSortFilter(true);
    if (changed)
        m_Proxy->sort(0, Qt::AscendingOrder);
}

void TFourStyleView::SetViewStyle(int style) {
    // An unknown style falls back to the large icons: 7 becomes 0.
    if (style < 0 || style > 3)
        style = 0;
    m_Style = style;
    if (style == 3) {
        m_Stack->setCurrentWidget(m_Details);
        return;
    }
    if (style == 0) {
        m_Icons->setViewMode(QListView::IconMode);
        m_Icons->setIconSize(QSize(42, 42));
        m_Icons->setGridSize(QSize(90, 74));
    } else {
        m_Icons->setViewMode(QListView::ListMode);
        m_Icons->setIconSize(QSize(18, 18));
        // Style 1 has fixed cells of 150 by 22; the empty size for style 2 means no grid, so the
        // items' own sizes count.
        m_Icons->setGridSize(style == 1 ? QSize(150, 22) : QSize());
    }
    m_Icons->setWrapping(true);
    m_Icons->setMovement(QListView::Static);
    // QListView's setMovement(Static) also turns off dragging and the viewport's drops, so the
    // drag settings must be applied again after it.
    ApplyDragDrop();
    // The list style runs in columns; the icon styles follow the arrangement.
    const bool columns = style == 2 || m_Vertical;
    m_Icons->setFlow(columns ? QListView::TopToBottom : QListView::LeftToRight);
    m_Stack->setCurrentWidget(m_Icons);
}

void TFourStyleView::SetVerticalArrangement(bool vertical) {
    // Kept in any style, so that a later SetViewStyle takes it into account.
    m_Vertical = vertical;
    if (IconStyle())
        SetViewStyle(m_Style);
}

void TFourStyleView::Relayout() {
    if (IconStyle())
        m_Icons->doItemsLayout();
}

std::vector<int> TFourStyleView::SelectedRows() const {
    std::vector<int> rows;
    const QModelIndexList selected = Selection()->selectedRows(0);
    // Pairs of shown row and source row, sorted by the first, give screen order whatever the order
    // of selecting. If shown rows 0 and 2 are source rows 7 and 3, the result is 7, 3.
    std::vector<std::pair<int, int>> ordered;
    for (const QModelIndex &index : selected)
        ordered.emplace_back(index.row(), m_Proxy->mapToSource(index).row());
    std::sort(ordered.begin(), ordered.end());
    for (const auto &row : ordered)
        rows.push_back(row.second);
    return rows;
}

int TFourStyleView::SelectedCount() const {
    return static_cast<int>(Selection()->selectedRows(0).size());
}

void TFourStyleView::SelectRow(int sourceRow, bool add) {
    QAbstractItemModel *source = m_Proxy->sourceModel();
    if (!source || sourceRow < 0 || sourceRow >= source->rowCount())
        return;
    const QModelIndex index = m_Proxy->mapFromSource(source->index(sourceRow, 0));
    Selection()->select(index, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                   QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection just made.
    Selection()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void TFourStyleView::ClearSelection() {
    Selection()->clearSelection();
}

int TFourStyleView::RowAt(const QPoint &point) const {
    QAbstractItemView *view = ActiveView();
    // The point comes in this widget's coordinates, while indexAt expects the viewport's.
    const QModelIndex index = view->indexAt(view->viewport()->mapFrom(this, point));
    return index.isValid() ? m_Proxy->mapToSource(index).row() : -1;
}

QPoint TFourStyleView::RowPoint(int sourceRow) const {
    QAbstractItemModel *source = m_Proxy->sourceModel();
    if (!source || sourceRow < 0 || sourceRow >= source->rowCount())
        return {};
    QAbstractItemView *view = ActiveView();
    const QRect rect = view->visualRect(m_Proxy->mapFromSource(source->index(sourceRow, 0)));
    return view->viewport()->mapTo(this, rect.center());
}

std::vector<int> TFourStyleView::ShownRows() const {
    std::vector<int> rows;
    // Walks the proxy from top to bottom, so the result lists source rows in the order shown.
    for (int i = 0; i < m_Proxy->rowCount(); ++i)
        rows.push_back(m_Proxy->mapToSource(m_Proxy->index(i, 0)).row());
    return rows;
}

QAbstractItemView *TFourStyleView::ActiveView() const {
    return m_Style == 3 ? static_cast<QAbstractItemView *>(m_Details)
                        : static_cast<QAbstractItemView *>(m_Icons);
}

QItemSelectionModel *TFourStyleView::Selection() const {
    // The tree was given the list's selection model in the constructor, so this one is right in
    // style 3 too.
    return m_Icons->selectionModel();
}

bool TFourStyleView::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_Icons->viewport() && watched != m_Details->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *view = watched == m_Icons->viewport() ? static_cast<QAbstractItemView *>(m_Icons)
                                                    : static_cast<QAbstractItemView *>(m_Details);
        // The event's position is already relative to the viewport, so it needs no mapping as in
        // RowAt.
        const QModelIndex index = view->indexAt(mouse->position().toPoint());
        // A click beside the rows is reported as -1, so receivers must be ready for it.
        const int row = index.isValid() ? m_Proxy->mapToSource(index).row() : -1;
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (mouse->button() == Qt::LeftButton) {
                emit RowDoubleClicked(row);
                // The double click stops here and the view never handles it.
                return true;
            }
        } else if (mouse->button() == Qt::LeftButton) {
            // Sent before the view handles the press, so a receiver still sees the old selection.
            // The event then goes on, as selecting and dragging depend on it.
            emit RowPressed(row);
        }
    }
    return QWidget::eventFilter(watched, event);
}
