#pragma once
// Two lists of name and number rows side by side, the candidates on the left and the chosen on the
// right, with the two buttons between them that move the selected rows across. A double click
// moves the row it hits; a header click sorts that list by the column.
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QBoxLayout;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TComponent;

class TDualListPicker : public QObject {
    Q_OBJECT
public:
    // Row data travels with a row from list to list.
    static constexpr int DataRole = Qt::UserRole + 1;
    // After a move, the list that took the rows is sorted by the column last clicked in either
    // list (shared) or by the one last clicked in it (own).
    enum TSortAfterMove { SharedSortColumn, OwnSortColumn };

    struct TNames {
        const char *Left;
        const char *Right;
        const char *AddButton;
        const char *AddCaption;
        const char *RemoveButton;
        const char *RemoveCaption;
    };

    // The lists and buttons are the form's, registered under their names with its component.
    TDualListPicker(QWidget *form, TComponent *owner, const TNames &names, TSortAfterMove sort);

    QTreeWidget *Left;
    QTreeWidget *Right;
    QPushButton *AddButton;
    QPushButton *RemoveButton;

    // Runs after every move that moved rows.
    std::function<void()> Moved;

    // The two buttons between the lists, centred in a column.
    QBoxLayout *MakeButtonColumn() const;
    static void AddRow(QTreeWidget *list, const QString &name, const QString &number,
                       const QVariant &data = QVariant());
    // The row becomes the list's one selected row and its current row, whatever modifier key is
    // held: setCurrentItem() alone reads the keyboard and with Ctrl down (a Ctrl+V paste) toggles
    // the row off again.
    static void SelectOnly(QTreeWidget *list, QTreeWidgetItem *row);
    // Both lists by the sort column.
    void SortLists();
    // Add while left rows are selected, Remove while right rows are.
    void UpdateButtons();
    void AddSelected() { MoveSelected(Left, Right); }
    void RemoveSelected() { MoveSelected(Right, Left); }
    void SortBy(QTreeWidget *list, int column);
    int SortColumn() const { return m_SortColumn; }
    // The column captions of both lists, translated.
    void TranslateColumns();

private:
    static QTreeWidget *MakeList(QWidget *form, TComponent *owner, const char *name);
    // The selected rows in list order.
    void MoveSelected(QTreeWidget *from, QTreeWidget *to);

    TSortAfterMove m_Sort;
    int m_SortColumn = 0;
};
