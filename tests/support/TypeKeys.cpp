#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <iterator>

namespace {

const struct {
    Qt::KeyboardModifier Modifier;
    Qt::Key Key;
} kModifierKeys[] = {{Qt::ShiftModifier, Qt::Key_Shift},
                     {Qt::ControlModifier, Qt::Key_Control},
                     {Qt::AltModifier, Qt::Key_Alt},
                     {Qt::MetaModifier, Qt::Key_Meta}};

// A press goes as an application's own event does, so that a shortcut it matches fires first (and Qt
// then takes its modifiers as held). A release comes as from the window system: only that makes Qt
// take the modifiers it carries as the ones now held. A release whose widget is gone goes to the
// application, which takes the modifiers the same way.
void Send(const QPointer<QWidget> &widget, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
          const QString &text) {
    QKeyEvent event(type, key, modifiers, text);
    if (type == QEvent::KeyPress) {
        if (widget)
            QApplication::sendEvent(widget, &event);
        return;
    }
    QSpontaneKeyEvent::setSpontaneous(&event);
    if (widget)
        QApplication::instance()->notify(widget, &event);
    else
        QApplication::instance()->notify(QApplication::instance(), &event);
}

} // namespace

void PressKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text) {
    const QPointer<QWidget> widget(target);
    Qt::KeyboardModifiers held;
    for (const auto &m : kModifierKeys)
        if (modifiers & m.Modifier) {
            held |= m.Modifier;
            Send(widget, QEvent::KeyPress, m.Key, held, QString());
        }
    Send(widget, QEvent::KeyPress, key, modifiers, text);
    if (widget)
        Send(widget, QEvent::KeyRelease, key, modifiers, text);
    for (auto m = std::rbegin(kModifierKeys); m != std::rend(kModifierKeys); ++m)
        if (held & m->Modifier) {
            held &= ~m->Modifier;
            Send(widget, QEvent::KeyRelease, m->Key, held, QString());
        }
}

void TypeKeys(QWidget *widget, const QString &text) {
    for (QChar c : text)
        PressKey(widget, static_cast<Qt::Key>(c.toUpper().unicode()), Qt::NoModifier, QString(c));
}

void PressReturn(QWidget *widget) {
    PressKey(widget, Qt::Key_Return);
}
