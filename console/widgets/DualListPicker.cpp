/*
 * Builds two lists and two buttons on a form and moves the selected rows between the lists. Button
 * clicks and double clicks both end in MoveSelected, which recreates each row in the target list,
 * sorts that list, refreshes the buttons and then calls Moved. The views do not sort by
 * themselves, so a row from AddRow stays at the end until SortLists, SortBy or a move sorts its
 * list. One sort column is shared by the picker, while each list also remembers the column it was
 * last sorted by.
 */
#include "console/widgets/DualListPicker.h"

#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/Listviewutil.h"
#include "platform/Component.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int ColumnWidth = 100;

// Rows sort by the list's sort column, locale-aware and case-sensitive.
class TPickerRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override {
        // A row outside a list has no tree widget and compares by column 0. Numbers compare as
        // text, so "10" comes before "9".
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return QString::localeAwareCompare(text(column), other.text(column)) < 0;
    }
};

} // namespace

TDualListPicker::TDualListPicker(QWidget *form, TComponent *owner, const TNames &names, TSortAfterMove sort)
    : QObject(form), m_Sort(sort) {
    Left = MakeList(form, owner, names.Left);
    Right = MakeList(form, owner, names.Right);
    AddDialogButtons(form, owner,
                     {{&AddButton, names.AddButton, names.AddCaption},
                      {&RemoveButton, names.RemoveButton, names.RemoveCaption}});

    connect(AddButton, &QPushButton::clicked, this, [this] { AddSelected(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    // Moves the whole selection, as the button does; the first press of a plain double click has
    // already made the row it hits the only selected one.
    connect(Left, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
    connect(Right, &QTreeWidget::itemDoubleClicked, this, [this] { RemoveSelected(); });
    for (QTreeWidget *list : {Left, Right}) {
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
        connect(list, &QTreeWidget::itemClicked, this, [this] { UpdateButtons(); });
        connect(list->header(), &QHeaderView::sectionClicked, this,
                [this, list](int column) { SortBy(list, column); });
    }
}

QTreeWidget *TDualListPicker::MakeList(QWidget *form, TComponent *owner, const char *name) {
    auto *list = new QTreeWidget(form);
    new TComponent(owner, QString::fromLatin1(name), list);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Number")});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnWidth(0, ColumnWidth);
    list->setColumnWidth(1, ColumnWidth);
    // Sorting by the view is off below, so header clicks arrive through sectionClicked, which
    // needs clickable sections.
    list->header()->setSectionsClickable(true);
    list->setSortingEnabled(false);
    // The list is still empty: this only records column 0 as its own sort column, for moves that
    // come before any header click.
    list->sortItems(0, Qt::AscendingOrder);
    return list;
}

// The layout comes back without a parent, so the caller has to put it into one of its own.
QBoxLayout *TDualListPicker::MakeButtonColumn() const {
    auto *column = new QVBoxLayout;
    column->addStretch();
    column->addWidget(AddButton);
    column->addWidget(RemoveButton);
    column->addStretch();
    return column;
}

void TDualListPicker::AddRow(QTreeWidget *list, const QString &name, const QString &number,
                             const QVariant &data) {
    auto *row = new TPickerRow(QStringList{name, number});
    if (data.isValid())
        row->setData(0, DataRole, data);
    list->addTopLevelItem(row);
}

void TDualListPicker::SelectOnly(QTreeWidget *list, QTreeWidgetItem *row) {
    const QModelIndex index = list->model()->index(list->indexOfTopLevelItem(row), 0);
    list->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Also makes the shared column each list's own one, so both kinds of sorting after a move agree
// until the next header click.
void TDualListPicker::SortLists() {
    for (QTreeWidget *list : {Left, Right})
        list->sortItems(m_SortColumn, Qt::AscendingOrder);
}

void TDualListPicker::UpdateButtons() {
    AddButton->setEnabled(!Left->selectedItems().isEmpty());
    RemoveButton->setEnabled(!Right->selectedItems().isEmpty());
}

void TDualListPicker::MoveSelected(QTreeWidget *from, QTreeWidget *to) {
    if (from->selectedItems().isEmpty()) {
        // Nothing was selected, so Moved is not called; the buttons are still brought into line.
        UpdateButtons();
        return;
    }
    from->setUpdatesEnabled(false);
    to->setUpdatesEnabled(false);
    // The index advances only past rows that stay, because taking a row shifts the next one into
    // its place. With A, B, C and the last two selected, it goes from 0 to 1 and stays there until
    // one row is left.
    for (int row = 0; row < from->topLevelItemCount();) {
        QTreeWidgetItem *item = from->topLevelItem(row);
        if (!item->isSelected()) {
            ++row;
            continue;
        }
        AddRow(to, item->text(0), item->text(1), item->data(0, DataRole));
        // takeTopLevelItem hands the row's ownership over, hence the delete. It must follow
        // AddRow, which reads the texts and data from this item.
        delete from->takeTopLevelItem(row);
    }
    // If the right list was last sorted by column 0 and the left header was then clicked on column
    // 1, rows added to the right sort by 1 when shared and by 0 when own.
    to->sortItems(m_Sort == SharedSortColumn ? m_SortColumn : to->sortColumn(), Qt::AscendingOrder);
    from->setUpdatesEnabled(true);
    to->setUpdatesEnabled(true);
    UpdateButtons();
    // Runs last, so the handler finds both lists complete, the target sorted and the buttons up to
    // date.
    if (Moved)
        Moved();
}

// Sorts only the list given; the other keeps its order, though the shared column now holds for it
// too.
void TDualListPicker::SortBy(QTreeWidget *list, int column) {
    m_SortColumn = column;
    list->sortItems(column, Qt::AscendingOrder);
}

// Passes the fixed English texts and not the captions on show, so each language switch starts from
// the same words.
void TDualListPicker::TranslateColumns() {
    for (QTreeWidget *list : {Left, Right}) {
        TranslateListViewColumn(list, 0, QStringLiteral("Name"));
        TranslateListViewColumn(list, 1, QStringLiteral("Number"));
    }
}
