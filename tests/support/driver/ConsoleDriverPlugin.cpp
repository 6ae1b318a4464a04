#include "tests/support/driver/ConsoleDriverPlugin.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int PollMs = 50;

QString Flat(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QDialog *ShownLoginDialog() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("TLoginForm") && widget->isVisible())
            return static_cast<QDialog *>(widget);
    return nullptr;
}

bool AdministratorItemShown() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (const auto *item = widget->findChild<QAction *>(QStringLiteral("ChangePasswordMenuItem")))
            return item->isVisible();
    return false;
}

QString Bit(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TConsoleDriver::TConsoleDriver() : m_Timer(new QTimer(this)), m_Input(nullptr) {
    connect(m_Timer, &QTimer::timeout, this, [this] { Report(); });
    m_Timer->start(PollMs);
    m_Input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_Input, &QSocketNotifier::activated, this, [this] { ReadCommands(); });
}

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
           << QStringLiteral("boxes=") + boxes.join(QLatin1Char('|'));
    const QString state = fields.join(QLatin1Char('\t'));
    if (state != m_LastState) {
        m_LastState = state;
        Send(state);
    }
}

void TConsoleDriver::ReadCommands() {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        // The test closed its end: nothing more comes.
        m_Input->setEnabled(false);
        return;
    }
    m_Pending.append(buffer, static_cast<qsizetype>(n));
    for (qsizetype end = m_Pending.indexOf('\n'); end >= 0; end = m_Pending.indexOf('\n')) {
        const QByteArray line = m_Pending.left(end);
        m_Pending.remove(0, end + 1);
        Run(line);
    }
}

void TConsoleDriver::Run(const QByteArray &line) {
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() == 4 && parts[0] == "login") {
        if (QDialog *dialog = ShownLoginDialog()) {
            auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("UserNameEdit"));
            auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("UserPasswordEdit"));
            auto *address = dialog->findChild<QLineEdit *>(QStringLiteral("PBXAddressEdit"));
            auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("OKButton"));
            if (user && password && address && ok && ok->isEnabled()) {
                user->setText(QString::fromUtf8(parts[1]));
                address->setText(QString::fromUtf8(parts[3]));
                password->setText(QString::fromUtf8(parts[2]));
                Send(QStringLiteral("done login"));
                // Pressed once this command is answered: OK may run a modal loop of its own.
                QTimer::singleShot(0, ok, [ok] { ok->click(); });
                return;
            }
        }
    }
    Send(QStringLiteral("failed ") + QString::fromUtf8(parts.value(0)));
}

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

QObject *TConsoleDriverPlugin::create(const QString &name, const QString &) {
    return name.compare(QLatin1String("pultradriver"), Qt::CaseInsensitive) == 0 ? new TConsoleDriver
                                                                                 : nullptr;
}
