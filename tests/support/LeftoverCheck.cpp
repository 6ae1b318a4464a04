/*
 * After each test, looks for input and window state left in the application object, reports each
 * finding as a failure and then clears it. Modifiers and cursors go first, then pop-ups, then
 * modal windows.
 */
#include "tests/support/LeftoverCheck.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace {

QString Describe(const QWidget *widget) {
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->windowTitle(),
             widget->objectName());
}

// Qt takes the modifiers of a key release from the window system as those now held.
void ReleaseModifiers() {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&release);
    QApplication::instance()->notify(QApplication::instance(), &release);
}

} // namespace

void TLeftoverCheck::OnTestEnd(const ::testing::TestInfo &) {
    // Tests without a QApplication have no widgets to check, and the calls below need one.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers()) {
        ADD_FAILURE() << "the test ends with keyboard modifiers held (0x" << std::hex << held.toInt()
                      << "): send keys with PressKey() (tests/support/TypeKeys.h), which releases them";
        ReleaseModifiers();
    }
    if (QGuiApplication::overrideCursor()) {
        ADD_FAILURE() << "the test ends with an override cursor set";
        // Override cursors form a stack, and each restore removes just one.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    // Closing one pop-up may uncover another. The guard stops after 11 rounds, in case one refuses
    // to close.
    for (int guard = 0; QWidget *popup = QApplication::activePopupWidget(); ++guard) {
        ADD_FAILURE() << "the test ends with a pop-up open: " << Describe(popup).toStdString();
        popup->close();
        if (guard == 10)
            break;
    }
    for (int guard = 0; QWidget *modal = QApplication::activeModalWidget(); ++guard) {
        ADD_FAILURE() << "the test ends with a modal window open: " << Describe(modal).toStdString();
        // A dialog is rejected first so that a nested exec() returns as cancelled.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        modal->close();
        // A window may refuse to close; hiding it still ends its modality.
        modal->hide();
        if (guard == 10)
            break;
    }
}
