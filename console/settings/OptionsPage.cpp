#include "console/settings/OptionsPage.h"

#include "console/settings/OptionsListPage.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

QLabel *BuddyLabel(const QString &caption, QWidget *buddy, QWidget *parent) {
    auto *label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

void SetReportStyle(QTreeView *view) {
    view->setRootIsDecorated(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSortingEnabled(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(false);
}

QTreeWidget *ReportView(QWidget *parent, const QStringList &captions) {
    auto *view = new QTreeWidget(parent);
    SetReportStyle(view);
    view->setHeaderLabels(captions);
    return view;
}

void SkinnedListButtons(const TOptionsListPage &list, std::vector<QPushButton *> &buttons) {
    for (int command = 0; command < TOptionsListPage::CommandCount; ++command)
        if (QPushButton *button = list.Button(static_cast<TOptionsListPage::Command>(command)))
            buttons.push_back(button);
}
