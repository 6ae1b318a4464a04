/*
 * Builds and fills the two-column candidate list and lets a number edit and a name edit complete
 * each other from it. A change in one edit calls Refill and UpdateButtons and then judges the rows
 * that are left: a single exact row or, with no row, a lookup supplies the other edit. The
 * callbacks and widgets are used without a null check, so the owner must set them before the first
 * change.
 */
#include "console/calls/NameNumberList.h"

#include "console/Editutil.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

QTreeWidget *MakeNameNumberList(QWidget *parent) {
    auto *list = new QTreeWidget(parent);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Number")});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setMinimumSectionSize(50);
    list->setColumnWidth(0, 105);
    list->setColumnWidth(1, 105);
    return list;
}

void ShowNameNumberRows(QTreeWidget *list, std::vector<TDialogEntry> rows) {
    // Stable, so entries with equal names keep the order in which they came.
    std::stable_sort(rows.begin(), rows.end(), [](const TDialogEntry &a, const TDialogEntry &b) {
        return a.Name.localeAwareCompare(b.Name) < 0;
    });
    // Clearing a list with a selected row would otherwise run the selection handler in the middle
    // of the refill. Only the list's own signals are blocked, so the view still updates.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const TDialogEntry &row : rows)
        new QTreeWidgetItem(list, {row.Name, row.Number});
}

bool ListedByPrefix(const TDialogEntry &entry, const QString &number, const QString &name) {
    // Number "12" with name "Ann" lists an entry Bob, 1204: once there is a number, the name is
    // not looked at.
    if (!number.isEmpty())
        return entry.Number.startsWith(number, Qt::CaseInsensitive);
    if (!name.isEmpty())
        return entry.Name.startsWith(name, Qt::CaseInsensitive);
    return true;
}

void SetEditText(QLineEdit *edit, const QString &text) {
    if (edit->text() != text)
        edit->setText(text);
}

bool SameText(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void TNameNumberCompletion::NumberChanged() const {
    {
        const QSignalBlocker blocker(NumberEdit);
        CheckEditAllowedChars(NumberEdit, DialCharacters);
    }
    const QString number = NumberEdit->text();
    Refill();
    UpdateButtons();
    // Counted before the name edit is written, because that write runs NameChanged, which refills
    // the list.
    const int rows = List->topLevelItemCount();
    if (rows == 1 && SameText(List->topLevelItem(0)->text(1), number) && NameEdit->text().isEmpty())
        SetEditText(NameEdit, List->topLevelItem(0)->text(0));
    if (number.isEmpty())
        SetEditText(NameEdit, QString());
    else if (rows == 0)
        SetEditText(NameEdit, FindName(number));
}

// Mirrors NumberChanged without the character check. While Ann is the only row, "An" leaves the
// number edit alone, and "ann" fills it if it is empty.
void TNameNumberCompletion::NameChanged() const {
    const QString name = NameEdit->text();
    Refill();
    UpdateButtons();
    const int rows = List->topLevelItemCount();
    if (rows == 1 && SameText(List->topLevelItem(0)->text(0), name) && NumberEdit->text().isEmpty())
        SetEditText(NumberEdit, List->topLevelItem(0)->text(1));
    if (name.isEmpty())
        SetEditText(NumberEdit, QString());
    else if (rows == 0)
        SetEditText(NumberEdit, FindNumber(name));
}

bool TNameNumberCompletion::RowSelected(std::string &name, std::string &number) const {
    const QList<QTreeWidgetItem *> selected = List->selectedItems();
    if (selected.isEmpty())
        return false;
    name = selected.first()->text(0).toStdString();
    number = selected.first()->text(1).toStdString();
    // Copies: the number's handling refills the list.
    const QString nameText = QString::fromStdString(name);
    SetEditText(NumberEdit, QString::fromStdString(number));
    // Written last, so that the row's own name replaces whatever the number's handling put there.
    SetEditText(NameEdit, nameText);
    return true;
}
