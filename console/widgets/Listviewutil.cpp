/*
 * Captions one column in the program's language and stretches the last column over the free width;
 * both functions leave the view alone when there is nothing to work on.
 */
#include "console/widgets/Listviewutil.h"

#include "console/Localeutil.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>

void TranslateListViewColumn(QTreeView *listView, int column, const QString &englishCaption) {
    if (!listView || !g_Language || !listView->model())
        return;
    QAbstractItemModel *model = listView->model();
    if (column < 0 || column >= model->columnCount())
        return;
    model->setHeaderData(column, Qt::Horizontal, g_Language->TranslateUserMessage(englishCaption),
                         Qt::DisplayRole);
}

void FitListViewLastColumn(QTreeView *listView) {
    if (!listView)
        return;
    QHeaderView *header = listView->header();
    const int count = header->count();
    if (count == 0)
        return;
    int others = 0;
    for (int i = 0; i < count - 1; ++i)
        others += header->sectionSize(i);
    // The viewport leaves out the frame and a vertical scroll bar.
    const int width = listView->viewport()->width();
    // With 300 taken of 500 the last column gets 200; with 500 taken it keeps its size.
    if (others < width)
        header->resizeSection(count - 1, width - others);
}
