#pragma once
// The screen's active form and the control a key press reaches first. Qt knows an active window
// only while the desktop hands the program the focus: without a window manager, or after a dialog
// of the program closed and the desktop gave the focus to no window, keys typed into the window
// under the pointer still reach that window's focused control, while Qt reports neither an active
// window nor a focused control. The console's commands and short cuts go by what the keyboard
// reaches, as the operator sees it.

class QObject;
class QWidget;

// The application's active window; while it has none, the window that was active last or that a
// key press reached since, as long as that window is shown. Null when neither is.
QWidget *ActiveForm();
// The control that keys sent into the top-level window of `inWindow` reach: the application's
// focused control, or, while it has none, that window's own focused control. Null: the window itself.
QWidget *KeyFocusWidget(const QWidget *inWindow);
// Whether a key press arriving at `watched` is at its first stop (the control it is delivered to,
// before it travels up to the parents). At its first stop, and while no window is active, the key
// marks its window as the one the keyboard reaches.
bool IsFirstKeyStop(QObject *watched);
