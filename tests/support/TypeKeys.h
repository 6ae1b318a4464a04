#pragma once
// Keys as the operator presses them, sent to a widget (a form test's edit, a dialog, a main window).
// Every test that sends a key goes through PressKey: the modifier keys go down before the key and come
// up after it, so that no modifier is left held (QGuiApplication::keyboardModifiers()) for the steps and
// the tests that follow.
#include <QString>
#include <Qt>

class QWidget;

// One key pressed and released with the modifiers held around it; text is what the key types (empty
// for a key that types nothing). A press that closes the widget ends the key there, but the modifier
// keys still come up.
void PressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString &text = QString());
// Each character typed, unmodified.
void TypeKeys(QWidget *widget, const QString &text);
// Return pressed on the widget; an unaccepted press travels on to the dialog.
void PressReturn(QWidget *widget);
