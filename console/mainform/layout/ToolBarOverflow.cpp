/*
 * Replaces the unfolding of a tool bar's overflow button with a pop-up menu. An event filter on
 * the button swallows its mouse clicks and opens the menu, which refills itself from
 * HiddenToolButtons just before it shows. The items therefore match the bar's width and button
 * states at that moment.
 */
#include "console/mainform/layout/ToolBarOverflow.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

// Takes the overflow button's clicks: Qt's own unfolding needs a bar that may grow.
class TOverflowClick : public QObject {
public:
    TOverflowClick(QToolButton *overflow, QMenu *menu)
        : QObject(overflow), m_Overflow(overflow), m_Menu(menu) {}
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                m_Menu->popup(m_Overflow->mapToGlobal(QPoint(0, m_Overflow->height())));
            // Other mouse buttons open nothing, but their presses are swallowed too, so the
            // overflow button never acts on a click itself.
            return true;
        case QEvent::MouseButtonRelease:
            return true;
        default:
            return false;
        }
    }

private:
    QToolButton *m_Overflow;
    QMenu *m_Menu;
};

} // namespace

QList<QToolButton *> HiddenToolButtons(const QToolBar *bar) {
    QList<QToolButton *> hidden;
    for (QAction *action : bar->actions()) {
        // The cast gives null for separators and other widgets that are not tool buttons, which
        // keeps them out of the list.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        // The bar hides what does not fit; an item the code hides has its action hidden.
        if (button && action->isVisible() && button->isHidden())
            hidden.append(button);
    }
    return hidden;
}

QMenu *ListHiddenToolButtonsInOverflow(QToolBar *bar) {
    // Qt's own name of the bar's overflow button.
    auto *overflow =
        bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    if (!overflow)
        return nullptr;
    auto *menu = new QMenu(bar);
    menu->setObjectName(QStringLiteral("ToolBarOverflowMenu"));
    QObject::connect(menu, &QMenu::aboutToShow, menu, [bar, menu] {
        menu->clear();
        for (QToolButton *button : HiddenToolButtons(bar)) {
            QAction *item = menu->addAction(button->text());
            item->setEnabled(button->isEnabled());
            // This has to come before setChecked, which has no effect on an action that is not
            // checkable.
            item->setCheckable(button->isCheckable());
            item->setChecked(button->isChecked());
            // With the button as context, the connection ends if the button is destroyed.
            QObject::connect(item, &QAction::triggered, button, [button] { button->click(); });
        }
    });
    // The filter is a child of the overflow button and the menu a child of the bar, so Qt deletes
    // both with their parents.
    overflow->installEventFilter(new TOverflowClick(overflow, menu));
    return menu;
}
