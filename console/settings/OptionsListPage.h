#pragma once
// One list of the options dialog: its report view, its push buttons and the popup items that share
// each button's handler and enabled state. The rows themselves are the owner's.
#include <QObject>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTreeView;
struct TListButtonStates;

class TOptionsListPage : public QObject {
    Q_OBJECT
public:
    enum Command { NewCommand, EditCommand, DeleteCommand, MoveUpCommand, MoveDownCommand, CommandCount };

    // A right click on the view opens the menu.
    TOptionsListPage(QObject *parent, QTreeView *view, QMenu *menu);

    // Button and item run the handler; either may be null.
    void AddCommand(Command command, QPushButton *button, QAction *item, std::function<void()> handler);
    // Runs the command's handler, as its button, popup item and key do.
    void Run(Command command);

    QTreeView *View() const { return m_View; }
    QMenu *Menu() const { return m_Menu; }
    QPushButton *Button(Command command) const { return m_Buttons[command]; }
    QAction *Item(Command command) const { return m_Items[command]; }

    int RowCount() const;
    // -1 when no row is selected.
    int Selected() const;
    // The row becomes the selected, focused and current row; -1 clears the selection.
    void Select(int row);
    // Each button and its item enabled together.
    void SetStates(const TListButtonStates &states);
    // The selected row focused, and the view in the tab order only while it has rows.
    void Show();
    void UpdateTabStop();

private:
    QTreeView *m_View;
    QMenu *m_Menu;
    std::array<QPushButton *, CommandCount> m_Buttons{};
    std::array<QAction *, CommandCount> m_Items{};
    std::array<std::function<void()>, CommandCount> m_Handlers{};
};
