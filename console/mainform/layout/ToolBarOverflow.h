#pragma once
// The tool bar's overflow button ("»"). The bar keeps its height, so the button cannot unfold it into
// a second row; it opens a menu of the tool buttons that do not fit instead.
#include <QList>

class QMenu;
class QToolBar;
class QToolButton;

// The tool buttons the bar has left out for want of room, in the bar's order.
QList<QToolButton *> HiddenToolButtons(const QToolBar *bar);
// Makes a click on the bar's overflow button open a menu of those buttons
// ("ToolBarOverflowMenu"); each item stands for its button (text, enabled and checked state) and
// clicks it. Returns the menu, null when the bar has no overflow button.
QMenu *ListHiddenToolButtonsInOverflow(QToolBar *bar);
