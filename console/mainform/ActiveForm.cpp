#include "console/mainform/ActiveForm.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

QPointer<QWidget> &LastForm() {
    static QPointer<QWidget> form;
    return form;
}

void NoteActiveWindow() {
    if (QWidget *active = QApplication::activeWindow())
        LastForm() = active;
}

// Follows every change of the active window from the first use on.
void Track() {
    static bool tracking = false;
    if (tracking || !qApp)
        return;
    tracking = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget *, QWidget *) { NoteActiveWindow(); });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow *) { NoteActiveWindow(); });
}

} // namespace

QWidget *ActiveForm() {
    Track();
    if (QWidget *active = QApplication::activeWindow()) {
        LastForm() = active;
        return active;
    }
    QWidget *last = LastForm();
    return last && last->isVisible() ? last : nullptr;
}

QWidget *KeyFocusWidget(const QWidget *inWindow) {
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return inWindow ? inWindow->window()->focusWidget() : nullptr;
}

bool IsFirstKeyStop(QObject *watched) {
    Track();
    if (!watched || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *focus = KeyFocusWidget(widget);
    const bool first = focus ? widget == focus : widget->isWindow();
    if (first && !QApplication::activeWindow())
        LastForm() = widget->window();
    return first;
}
