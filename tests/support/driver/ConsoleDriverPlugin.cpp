/*
 * Watches an application from inside its GUI thread and works its widgets for a test outside. The
 * plugin hands Qt one driver object, whose timers and standard-input notifier all run in the
 * application's event loop, so its state needs no locks. Each poll reports the state if it has
 * changed and then tries the next environment step. Steps and input lines go through the same
 * command routine, which either acts or refuses: a refused step is tried again at the next poll, a
 * refused line is answered as failed. Demo calls advance on a timer of their own and hold back
 * further steps until they end.
 */
#include "tests/support/driver/ConsoleDriverPlugin.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <unistd.h>

#include <algorithm>

namespace {

constexpr int PollMs = 50;
constexpr int CallStepMs = 2;
// The limit for one step of a call, not for the whole call: StepCall starts the span again
// whenever a step is done.
constexpr qint64 CallTimeoutMs = 10000;
constexpr int HeartbeatMs = 5;

// Tabs separate the fields of a state line and a line break ends it, so neither may come from a
// widget's text.
QString Flat(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The class is matched by name, so the plugin needs no header of the program. The cast holds only
// while TLoginForm derives from QDialog.
QDialog *ShownLoginDialog() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("TLoginForm") && widget->isVisible())
            return static_cast<QDialog *>(widget);
    return nullptr;
}

// The first top-level widget that has the item decides, whether or not that widget is itself
// shown.
bool AdministratorItemShown() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (const auto *item = widget->findChild<QAction *>(QStringLiteral("ChangePasswordMenuItem")))
            return item->isVisible();
    return false;
}

QString Bit(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Queued: a modal loop that the click opens must not hold up this driver.
void ClickLater(QAbstractButton *button) {
    // The button is also the timer's context object: if it is destroyed before the event loop gets
    // here, the click is dropped.
    QTimer::singleShot(0, button, [button] { button->click(); });
}

QWidget *ShownWindowOfClass(const char *className) {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->inherits(className))
            return widget;
    return nullptr;
}

// The main window is known by its FileExit action, not by its class. While a login dialog is shown
// the answer is null, which makes ShownMainWindow null too.
QAction *ExitItemOfShownMainWindow() {
    if (ShownLoginDialog())
        return nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            if (auto *item = widget->findChild<QAction *>(QStringLiteral("FileExit")))
                return item;
    return nullptr;
}

QWidget *ShownMainWindow() {
    if (QAction *exit = ExitItemOfShownMainWindow())
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->findChild<QAction *>(QStringLiteral("FileExit")) == exit)
                return widget;
    return nullptr;
}

// Runs at every poll once the steps are used up, so a box that appears later is answered as well.
// The mnemonic sign is removed first: "&No" matches "No".
void AnswerMessageBoxesNo() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->objectName() != QStringLiteral("MessageBoxForm"))
            continue;
        for (QAbstractButton *button : widget->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QStringLiteral("No"))
                ClickLater(button);
    }
}

} // namespace

TConsoleDriver::TConsoleDriver()
    : m_Timer(new QTimer(this)), m_CallTimer(new QTimer(this)), m_Input(nullptr) {
    const QByteArray steps = qgetenv("PULTRA_DRIVER_STEPS");
    // Kept apart from the list, which is empty both when no steps were given and when all are
    // done; only the second case has message boxes answered.
    m_StepsGiven = !steps.isEmpty();
    if (m_StepsGiven)
        m_Steps = steps.split(';');
    // The report comes first, so that the test sees the state a step found before the step changes
    // it.
    connect(m_Timer, &QTimer::timeout, this, [this] {
        Report();
        TakeSteps();
    });
    m_Timer->start(PollMs);
    connect(m_CallTimer, &QTimer::timeout, this, [this] { StepCall(); });
    m_Clock.start();
    // Unset, not a number, zero or negative all leave the stall watch off.
    if (const int stall = qEnvironmentVariableIntValue("PULTRA_DRIVER_STALLS"); stall > 0) {
        m_StallReport = stall;
        m_Heartbeat = new QTimer(this);
        // A coarse timer may itself come late, which would be counted as a stall.
        m_Heartbeat->setTimerType(Qt::PreciseTimer);
        connect(m_Heartbeat, &QTimer::timeout, this, [this] { Tick(); });
        m_LastTick = m_Clock.elapsed();
        m_Heartbeat->start(HeartbeatMs);
    }
    m_Input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_Input, &QSocketNotifier::activated, this, [this] { ReadCommands(); });
}

// With the last tick at 100 ms and this one at 130, the thread was 130 - 100 - 5 = 25 ms late. The
// maximum takes in every late tick, the report only those at or above the threshold.
void TConsoleDriver::Tick() {
    const qint64 now = m_Clock.elapsed();
    const qint64 late = now - m_LastTick - HeartbeatMs;
    m_LastTick = now;
    if (late <= 0)
        return;
    m_MaxStall = std::max(m_MaxStall, late);
    if (late >= m_StallReport)
        Send(QStringLiteral("stall %1").arg(late));
}

// Widgets that are not found leave their field empty or 0, so the line has the same fields in the
// same order every time. The first report is always sent, as the last state starts empty.
void TConsoleDriver::Report() {
    QStringList fields{QStringLiteral("state")};
    QDialog *dialog = ShownLoginDialog();
    fields << QStringLiteral("login=") + Bit(dialog != nullptr);
    QStringList profiles;
    QString profile, status;
    bool ok = false;
    if (dialog) {
        if (const auto *box = dialog->findChild<QComboBox *>(QStringLiteral("ProfileComboBox"))) {
            for (int i = 0; i < box->count(); ++i)
                profiles << Flat(box->itemText(i));
            profile = Flat(box->currentText());
        }
        if (const auto *label = dialog->findChild<QLabel *>(QStringLiteral("ErrorMessage")))
            status = Flat(label->text());
        if (const auto *button = dialog->findChild<QAbstractButton *>(QStringLiteral("OKButton")))
            ok = button->isEnabled();
    }
    QStringList boxes;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (const auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << Flat(box->text());
    fields << QStringLiteral("ok=") + Bit(ok) << QStringLiteral("profiles=") + profiles.join(QLatin1Char(','))
           << QStringLiteral("profile=") + profile << QStringLiteral("status=") + status
           << QStringLiteral("admin=") + Bit(AdministratorItemShown())
           << QStringLiteral("boxes=") + boxes.join(QLatin1Char('|'))
           << QStringLiteral("main=") + Bit(ShownMainWindow() != nullptr)
           << QStringLiteral("desktop=") + QGuiApplication::desktopFileName()
           << QStringLiteral("icon=") + Bit(!QApplication::windowIcon().isNull())
           << QStringLiteral("minimised=") + Bit(dialog && dialog->isMinimized());
    const QString state = fields.join(QLatin1Char('\t'));
    if (state != m_LastState) {
        m_LastState = state;
        Send(state);
    }
}

void TConsoleDriver::ReadCommands() {
    char buffer[4096];
    // One read for each notification: a second could block the GUI thread when nothing is waiting.
    // The notifier fires again for whatever is left.
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // At its end the input stays readable, so an enabled notifier would fire without pause.
    if (n <= 0) {
        // The test closed its end: nothing more comes.
        m_Input->setEnabled(false);
        return;
    }
    m_Pending.append(buffer, static_cast<qsizetype>(n));
    // One read may bring several lines or part of one. After "quiet\ncal" the first command runs
    // and "cal" waits in the buffer for its rest.
    for (qsizetype end = m_Pending.indexOf('\n'); end >= 0; end = m_Pending.indexOf('\n')) {
        const QByteArray line = m_Pending.left(end);
        m_Pending.remove(0, end + 1);
        Run(line);
    }
}

void TConsoleDriver::TakeSteps() {
    // The next step waits for the demo calls to be over.
    if (!m_StepsGiven || m_CallsLeft > 0)
        return;
    if (m_Steps.isEmpty()) {
        AnswerMessageBoxesNo();
        return;
    }
    // At most one step for each poll; a refused one stays at the front and keeps the later ones
    // waiting.
    if (Take(m_Steps.first()))
        m_Steps.removeFirst();
}

// A line from standard input gets a single try. Only the command's name is repeated in the answer,
// so a refused login does not print the password.
void TConsoleDriver::Run(const QByteArray &line) {
    if (!Take(line))
        Send(QStringLiteral("failed ") + QString::fromUtf8(line.split('\t').value(0)));
}

// Both the name and the number of tab-separated parts must fit. An unknown command ends in the
// same false as one that cannot be taken yet.
bool TConsoleDriver::Take(const QByteArray &line) {
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() == 1 && parts[0] == "cancel") {
        QDialog *dialog = ShownLoginDialog();
        auto *cancel =
            dialog ? dialog->findChild<QAbstractButton *>(QStringLiteral("CancelButton")) : nullptr;
        if (!cancel || !cancel->isEnabled())
            return false;
        // Answered before the click has run: "done" says that the command was taken, not that the
        // dialog has closed.
        Send(QStringLiteral("done cancel"));
        ClickLater(cancel);
        return true;
    }
    if ((parts.size() == 1 || parts.size() == 2) && parts[0] == "exit") {
        if (parts.size() == 2 && !ShownWindowOfClass(parts[1].constData()))
            return false;
        QAction *exit = ExitItemOfShownMainWindow();
        if (!exit || !exit->isEnabled())
            return false;
        Send(QStringLiteral("done exit"));
        // Queued like a button's click, with the action as context, so that it is dropped if the
        // action goes first.
        QTimer::singleShot(0, exit, [exit] { exit->trigger(); });
        return true;
    }
    if (parts.size() == 1 && parts[0] == "minimise") {
        QDialog *dialog = ShownLoginDialog();
        if (!dialog)
            return false;
        // Added to the present state, so that a maximised dialog keeps that flag.
        dialog->setWindowState(dialog->windowState() | Qt::WindowMinimized);
        Send(QStringLiteral("done minimise"));
        return true;
    }
    if (parts.size() == 1 && parts[0] == "quiet") {
        // Only the polling ends. Commands from standard input, running demo calls and the stall
        // watch go on.
        m_Timer->stop();
        Send(QStringLiteral("done quiet"));
        return true;
    }
    if (parts.size() == 2 && parts[0] == "calls") {
        bool number = false;
        const int count = parts[1].toInt(&number);
        if (!number || count <= 0 || m_CallsLeft > 0 || !ShownMainWindow())
            return false;
        // No answer yet: StepCall sends it when the calls are over or one gets stuck.
        StartCalls(count);
        return true;
    }
    if (parts.size() == 3 && parts[0] == "rows") {
        // Hidden views count too. The answer gives the rows found, which may be more than asked
        // for: 5 for a wanted 3.
        for (QWidget *widget : QApplication::allWidgets()) {
            const auto *view = qobject_cast<QAbstractItemView *>(widget);
            if (view && view->objectName() == QString::fromUtf8(parts[1]) && view->model() &&
                view->model()->rowCount() >= parts[2].toInt()) {
                Send(QStringLiteral("done rows %1").arg(view->model()->rowCount()));
                return true;
            }
        }
        return false;
    }
    if (parts.size() == 2 && parts[0] == "type") {
        QWidget *box = nullptr;
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->objectName() == QStringLiteral("SearchEditBox") && widget->isVisible())
                box = widget;
        if (!box)
            return false;
        box->setFocus();
        for (const QChar c : QString::fromUtf8(parts[1])) {
            // sendEvent returns only when the widget has handled the event, so this measures the
            // work done directly in press and release, not what they leave queued.
            QElapsedTimer key;
            key.start();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &release);
            Send(QStringLiteral("key %1").arg(key.nsecsElapsed() / 1000000.0, 0, 'f', 1));
        }
        Send(QStringLiteral("done type"));
        return true;
    }
    if (parts.size() == 1 && parts[0] == "stalls") {
        Send(QStringLiteral("stalls max=%1").arg(m_MaxStall));
        // Each report covers the time since the one before. Without the stall watch the value
        // stays 0.
        m_MaxStall = 0;
        return true;
    }
    if (parts.size() == 2 && parts[0] == "sleep") {
        // The first try sets the end and later polls compare with it; -1 means that no sleep is
        // running. Begun at 1000 with 500 ms, it is done at the first poll at or after 1500.
        if (m_SleepUntil < 0)
            m_SleepUntil = m_Clock.elapsed() + parts[1].toInt();
        if (m_Clock.elapsed() < m_SleepUntil)
            return false;
        m_SleepUntil = -1;
        Send(QStringLiteral("done sleep"));
        return true;
    }
    if (parts.size() == 4 && parts[0] == "login") {
        if (QDialog *dialog = ShownLoginDialog()) {
            auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("UserNameEdit"));
            auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("UserPasswordEdit"));
            auto *address = dialog->findChild<QLineEdit *>(QStringLiteral("PBXAddressEdit"));
            auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("OKButton"));
            // OK must be enabled before the fields are filled; until then nothing in the dialog is
            // touched.
            if (user && password && address && ok && ok->isEnabled()) {
                user->setText(QString::fromUtf8(parts[1]));
                address->setText(QString::fromUtf8(parts[3]));
                password->setText(QString::fromUtf8(parts[2]));
                Send(QStringLiteral("done login"));
                // Pressed once this command is answered: OK may run a modal loop of its own.
                ClickLater(ok);
                return true;
            }
        }
    }
    return false;
}

// The start time is set here so that the first step does not measure its time limit from an
// earlier run.
void TConsoleDriver::StartCalls(int count) {
    m_CallsLeft = count;
    m_CallsMade = 0;
    m_CallStep = 0;
    m_CallStepSince = QDateTime::currentMSecsSinceEpoch();
    m_CallTimer->start(CallStepMs);
}

// Moves a call on by at most one step per tick: 0 makes it, 1 answers once Answer is enabled, 2
// hangs up once Hang Up is enabled and Answer no longer is, 3 waits until both are disabled and
// counts the call. A tick whose condition is not met does nothing.
void TConsoleDriver::StepCall() {
    QWidget *main = ShownMainWindow();
    QWidget *panel = ShownWindowOfClass("TFormDemoEngine");
    // A shown panel is preferred, but a hidden one will do.
    if (!panel)
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->inherits("TFormDemoEngine"))
                panel = widget;
    auto *answer = main ? main->findChild<QAction *>(QStringLiteral("AnswerCallMenuItem")) : nullptr;
    auto *hangUp = main ? main->findChild<QAction *>(QStringLiteral("HangupMenuItem")) : nullptr;
    auto *caller = panel ? panel->findChild<QLineEdit *>(QStringLiteral("edtCLI")) : nullptr;
    auto *make = panel ? panel->findChild<QAbstractButton *>(QStringLiteral("btnMakeCall")) : nullptr;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A missing widget ends the run as a timeout does. Setting the calls left to 0 lets the
    // environment's steps go on.
    if (!answer || !hangUp || !caller || !make || now - m_CallStepSince > CallTimeoutMs) {
        m_CallTimer->stop();
        m_CallsLeft = 0;
        Send(QStringLiteral("failed calls ") + QString::number(m_CallsMade));
        return;
    }
    // The commands act only while the main window is the active one.
    if (m_CallStep != 0 && QApplication::activeWindow() != main) {
        // This wait does not renew the step's start, so a window that never becomes active ends in
        // the timeout. Step 0 is exempt, as it uses the panel's button.
        main->activateWindow();
        return;
    }
    const int step = m_CallStep;
    if (step == 0) {
        caller->setText(QStringLiteral("Extn202"));
        make->click();
        m_CallStep = 1;
    } else if (step == 1 && answer->isEnabled()) {
        answer->trigger();
        m_CallStep = 2;
    } else if (step == 2 && hangUp->isEnabled() && !answer->isEnabled()) {
        hangUp->trigger();
        m_CallStep = 3;
    } else if (step == 3 && !hangUp->isEnabled() && !answer->isEnabled()) {
        ++m_CallsMade;
        m_CallStep = 0;
        if (--m_CallsLeft == 0) {
            m_CallTimer->stop();
            Send(QStringLiteral("done calls"));
        }
    }
    // A changed step means progress, and the next one gets its full 10 s.
    if (m_CallStep != step)
        m_CallStepSince = now;
}

// Written straight to the descriptor, so that no buffer holds the line back. A write may take only
// part of it, hence the loop; on an error the rest is dropped.
void TConsoleDriver::Send(const QString &line) {
    const QByteArray bytes = "PULTRA-DRIVER " + line.toUtf8() + '\n';
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + written,
                                  static_cast<std::size_t>(bytes.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}

// Any other name gets null. The driver's constructor starts its timers, so it works as soon as the
// event loop runs.
QObject *TConsoleDriverPlugin::create(const QString &name, const QString &) {
    return name.compare(QLatin1String("pultradriver"), Qt::CaseInsensitive) == 0 ? new TConsoleDriver
                                                                                 : nullptr;
}
