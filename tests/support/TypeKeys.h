#pragma once
// Key presses and releases as the operator types them, sent to a widget (a form test's edit).
#include <QString>

class QWidget;

void TypeKeys(QWidget *widget, const QString &text);
// Return pressed on the widget; an unaccepted press travels on to the dialog.
void PressReturn(QWidget *widget);
