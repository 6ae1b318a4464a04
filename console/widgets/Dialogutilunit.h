#pragma once
// Modal dialogs without the main window's key mapping: while a dialog is open, mapped keys never fire
// main-window commands. And the dialogs' OK/Cancel/Help rows and their appearance, built one way.
#include <QKeyEvent>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;
class TComponent;
class TSkinData;
class TSkinForm;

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

// One button of a dialog's button row: the member it goes into, its name (the translator's key) and
// its caption.
struct TDialogButton {
    QPushButton **Button;
    const char *Name;
    const char *Caption;
};

// Creates the buttons in this order, which is their tab order, each registered under its name with
// the form's component; none is an auto default, so Enter presses only the dialog's default button.
void AddDialogButtons(QWidget *form, TComponent *owner, std::initializer_list<TDialogButton> buttons);

// The buttons in a row, in this order: right-aligned at their own width, or sharing the whole width.
enum class TButtonRowFill { RightAligned, WholeWidth };
QHBoxLayout *DialogButtonRow(std::initializer_list<QPushButton *> buttons,
                             TButtonRowFill fill = TButtonRowFill::RightAligned);

// Fixed places: the first button's left edge at left, each next one step further, all at top.
void PlaceDialogButtons(std::initializer_list<QPushButton *> buttons, int left, int top, int width,
                        int height, int step);

// The dialogs' appearance step: the template font and skin, with the opener's skin when the custom
// skin is usable (the buttons given then wear the skin element), otherwise with the form's own look.
// Nothing happens without template settings. True when the custom skin is usable.
bool ApplyDialogAppearance(QWidget *form, TSkinForm *skinForm, const TSkinData *ownLook,
                           const TSkinData *openerSkin, const QList<QAbstractButton *> &skinned = {},
                           const QString &element = QStringLiteral("button"));
