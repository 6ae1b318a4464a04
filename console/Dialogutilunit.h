#pragma once
// Modal dialogs without the main window's key mapping: while a dialog is open, mapped keys never fire
// main-window commands.
#include <QKeyEvent>
#include <functional>

class QDialog;

// The application's short-cut event: the main window's key-mapping hook, offered every key press
// before the focused control; it sets handled when it took the key.
using TShortCutEvent = std::function<void(QKeyEvent *key, bool &handled)>;
TShortCutEvent ApplicationShortCut();
void SetApplicationShortCut(TShortCutEvent event);

// Runs a dialog modally and returns its modal result. Tests put their own runner in place, which
// answers the dialog without waiting for a person; an empty runner restores the real one.
using TModalRunner = std::function<int(QDialog *form)>;
void SetModalRunner(TModalRunner runner);

// The short-cut event cleared while the form is shown modally, restored afterwards; the form's modal
// result, 0 for a null form.
int ShowModalNoShortCut(QDialog *form);
