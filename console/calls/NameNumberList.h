#pragma once
// What the dialogs that pair a number edit and a name edit with a list of candidates share: the
// list's look, its rows sorted by name, the prefix rule and writing an edit only on a change.
#include "console/calls/CallDialogHost.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QTreeWidget;
class QWidget;

// Report style, columns "Name" and "Number" of 105 pixels, whole rows, read-only.
QTreeWidget *MakeNameNumberList(QWidget *parent);
// Replaces the rows, sorted by name (locale-aware); the selection handler does not run.
void ShowNameNumberRows(QTreeWidget *list, std::vector<TDialogEntry> rows);
// The typed number leads, else the typed name; with both empty every entry is listed. Prefixes
// without regard to case.
bool ListedByPrefix(const TDialogEntry &entry, const QString &number, const QString &name);
// Writes the edit only when the text differs, so that equal texts end the edits' change handling.
void SetEditText(QLineEdit *edit, const QString &text);
bool SameText(const QString &a, const QString &b);

// The number edit and the name edit completing each other from the list: an exact single row or a
// lookup fills the other edit, an emptied edit empties it. There is no guard: a write into the other
// edit runs its handling, which ends because the texts then agree.
struct TNameNumberCompletion {
    QLineEdit *NumberEdit = nullptr;
    QLineEdit *NameEdit = nullptr;
    QTreeWidget *List = nullptr;
    std::function<void()> Refill;
    std::function<void()> UpdateButtons;
    // Used when the list has no row.
    std::function<QString(const QString &number)> FindName;
    std::function<QString(const QString &name)> FindNumber;

    // Refuses characters other than the dial characters first.
    void NumberChanged() const;
    void NameChanged() const;
    // The selected row into both edits; false without one.
    bool RowSelected(std::string &name, std::string &number) const;
};
