/*
 * Binds the commands of one list to its view, buttons and menu items. AddCommand files each
 * command's button, item and handler under the same index, and clicks, menu choices and keys all
 * end in Run. The owner sends the enabled states through SetStates and reads or moves the
 * selection by row number.
 */
#include "console/settings/OptionsListPage.h"

#include "console/settings/OptionsListRules.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

TOptionsListPage::TOptionsListPage(QObject *parent, QTreeView *view, QMenu *menu)
    : QObject(parent), m_View(view), m_Menu(menu) {
    m_View->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, so it is mapped from there and
    // not from the view.
    connect(m_View, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint &at) { m_Menu->popup(m_View->viewport()->mapToGlobal(at)); });
}

void TOptionsListPage::AddCommand(Command command, QPushButton *button, QAction *item,
                                  std::function<void()> handler) {
    m_Buttons[command] = button;
    m_Items[command] = item;
    m_Handlers[command] = std::move(handler);
    if (button)
        connect(button, &QPushButton::clicked, this, [this, command] { Run(command); });
    if (item) {
        connect(item, &QAction::triggered, this, [this, command] { Run(command); });
        // The item's key works while the list has the focus, as the menu shows it.
        item->setShortcutContext(Qt::WidgetShortcut);
        // A widget shortcut works only in widgets the action was added to; without this the key
        // would do nothing in the list.
        m_View->addAction(item);
    }
}

void TOptionsListPage::Run(Command command) {
    // A disabled command does nothing, whichever way it was reached.
    if (m_Buttons[command] && !m_Buttons[command]->isEnabled())
        return;
    if (m_Handlers[command])
        m_Handlers[command]();
}

int TOptionsListPage::RowCount() const {
    return m_View->model() ? m_View->model()->rowCount() : 0;
}

int TOptionsListPage::Selected() const {
    const QItemSelectionModel *selection = m_View->selectionModel();
    if (!selection)
        return -1;
    // selectedRows lists a row only if all its columns are selected, which is why Select uses the
    // Rows flag.
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TOptionsListPage::Select(int row) {
    QItemSelectionModel *selection = m_View->selectionModel();
    if (!selection)
        return;
    // With no rows every number is out of range, so the selection is cleared.
    if (row < 0 || row >= RowCount()) {
        selection->clear();
        return;
    }
    const QModelIndex index = m_View->model()->index(row, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_View->scrollTo(index);
    m_View->setFocus();
}

void TOptionsListPage::SetStates(const TListButtonStates &states) {
    // The order must follow the Command enum, whose values index all three arrays.
    const std::array<bool, CommandCount> enabled{states.New, states.Edit, states.Delete, states.MoveUp,
                                                 states.MoveDown};
    for (int command = 0; command < CommandCount; ++command) {
        if (m_Buttons[command])
            m_Buttons[command]->setEnabled(enabled[command]);
        if (m_Items[command])
            m_Items[command]->setEnabled(enabled[command]);
    }
}

void TOptionsListPage::Show() {
    if (Selected() >= 0)
        m_View->setFocus();
    UpdateTabStop();
}

void TOptionsListPage::UpdateTabStop() {
    // NoFocus also stops a click from focusing an empty list. The policy isn't updated by itself,
    // so call this after rows are added or removed.
    m_View->setFocusPolicy(RowCount() > 0 ? Qt::StrongFocus : Qt::NoFocus);
}
