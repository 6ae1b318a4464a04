/*
 * Runs a timed modal wait with a busy bar and a wait cursor. SetWait must come before the window
 * is shown, because showing it starts the timer, and the timer's end restores the cursor and
 * closes the window.
 */
#include "engine/FormHollexBrowse.h"

#include "platform/Component.h"

#include <QApplication>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>

#include <climits>

namespace {

constexpr int ClientWidth = 297;
constexpr int ClientHeight = 99;

} // namespace

TFormHollexBrowse::TFormHollexBrowse(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("FormHollexBrowse"), this)) {
    setFixedSize(ClientWidth, ClientHeight);

    // A busy bar stands in for the search clip.
    Animate = new QProgressBar(this);
    new TComponent(m_Component, QStringLiteral("Animate"), Animate);
    Animate->setTextVisible(false);
    // An empty bar at rest; FormShow sets the range 0 to 0, which Qt draws as moving.
    Animate->setRange(0, 1);
    Animate->setValue(0);
    Animate->setGeometry(24, (ClientHeight - 20) / 2, ClientWidth - 48, 20);

    WaitTimer = new QTimer(this);
    new TComponent(m_Component, QStringLiteral("WaitTimer"), WaitTimer);
    WaitTimer->setInterval(0);
    WaitTimer->setSingleShot(true);
    // A coarse timer may end the wait early, before the last answers are in.
    WaitTimer->setTimerType(Qt::PreciseTimer);
    connect(WaitTimer, &QTimer::timeout, this, [this] { WaitTimerTimer(); });
}

TFormHollexBrowse::~TFormHollexBrowse() {
    // Covers a window closed before its timer ran out.
    RestoreCursor();
}

void TFormHollexBrowse::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous show events, such as a restore from minimised, must not start the wait again.
    if (!event->spontaneous())
        FormShow();
}

void TFormHollexBrowse::FormShow() {
    if (m_Wait <= 0)
        return;
    // Override cursors stack, so one set must match one restore.
    if (!m_CursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_CursorSet = true;
    }
    // Avoids overflow: 2147483 seconds still fit as milliseconds, 2147484 give INT_MAX.
    WaitTimer->setInterval(m_Wait > INT_MAX / 1000 ? INT_MAX : m_Wait * 1000);
    WaitTimer->start();
    Animate->setRange(0, 0);
}

void TFormHollexBrowse::WaitTimerTimer() {
    WaitTimer->stop();
    RestoreCursor();
    close();
}

void TFormHollexBrowse::RestoreCursor() {
    if (m_CursorSet) {
        QApplication::restoreOverrideCursor();
        m_CursorSet = false;
    }
}
