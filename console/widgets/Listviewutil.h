#pragma once
// Column helpers of the console's list views (report-style views with a header).
#include <QString>

class QTreeView;

// The column's caption becomes the program-wide translation of the English caption; nothing for a
// null view, a missing translator or a column that does not exist.
void TranslateListViewColumn(QTreeView *listView, int column, const QString &englishCaption);
// When the other columns leave room, the last column takes the rest of the view's width.
void FitListViewLastColumn(QTreeView *listView);
