// A Qt generic plugin that drives the real Pultra program from inside, so that a test can take the
// operator's steps on any platform plugin, offscreen too. Loaded with QT_PLUGIN_PATH naming the
// folder above "generic/" and QT_QPA_GENERIC_PLUGINS=pultradriver; PULTRA_DRIVE names the steps:
//   cancel-login  Cancel in the first login dialog
//   login-exit    a password and OK in the first login dialog, then File > Exit once the demo
//                 panel is up
// Each step taken is written to standard error as "driver: ...", for the test's log.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void Say(const QString &text) {
    std::fprintf(stderr, "driver: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

QWidget *ShownWindowOfClass(const char *className) {
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && qstrcmp(window->metaObject()->className(), className) == 0)
            return window;
    return nullptr;
}

QWidget *ShownWindowNamed(const QString &name) {
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == name)
            return window;
    return nullptr;
}

bool Click(QWidget *window, const char *buttonName) {
    auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(buttonName));
    if (!button || !button->isEnabled())
        return false;
    Say(QStringLiteral("%1 in %2").arg(button->text(), window->windowTitle()));
    // Queued: a modal loop that the click opens must not block this driver's timer.
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    return true;
}

class TProgramDriver : public QObject {
public:
    explicit TProgramDriver(const QString &steps) : m_Steps(steps) {
        connect(&m_Timer, &QTimer::timeout, this, [this] { Step(); });
        m_Timer.start(100);
    }

private:
    enum class TState { Login, Session, Exiting };

    // Every ten seconds in one state, the windows shown, so that a stuck run says where it stands.
    void Report() {
        if (++m_Ticks % 100 != 0)
            return;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                Say(QStringLiteral("shown: %1 \"%2\"")
                        .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle()));
    }

    void Step() {
        Report();
        // A question on the way out is answered No, so that nothing is saved behind the test's back.
        if (QWidget *box = ShownWindowNamed(QStringLiteral("MessageBoxForm"))) {
            if (box != m_LastBox) {
                m_LastBox = box;
                const auto *text = box->findChild<QWidget *>(QStringLiteral("Message"));
                Say(QStringLiteral("message box \"%1\": %2")
                        .arg(box->windowTitle(), text ? text->property("text").toString() : QString()));
            }
            for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
                if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QStringLiteral("No")) {
                    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
                    return;
                }
            return;
        }
        switch (m_State) {
        case TState::Login:
            if (QWidget *login = ShownWindowOfClass("TLoginForm")) {
                const bool cancel = m_Steps == QStringLiteral("cancel-login");
                // The demo takes any password.
                if (auto *password = login->findChild<QLineEdit *>(QStringLiteral("UserPasswordEdit"));
                    password && !cancel)
                    password->setText(QStringLiteral("demo"));
                if (Click(login, cancel ? "CancelButton" : "OKButton"))
                    m_State = cancel ? TState::Exiting : TState::Session;
            }
            break;
        case TState::Session:
            if (ShownWindowOfClass("TFormDemoEngine")) {
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (auto *exit = window->findChild<QAction *>(QStringLiteral("FileExit"))) {
                        Say(QStringLiteral("File > Exit"));
                        m_State = TState::Exiting;
                        QMetaObject::invokeMethod(exit, &QAction::trigger, Qt::QueuedConnection);
                        return;
                    }
            }
            break;
        case TState::Exiting:
            break;
        }
    }

    QString m_Steps;
    TState m_State = TState::Login;
    int m_Ticks = 0;
    QWidget *m_LastBox = nullptr;
    QTimer m_Timer;
};

} // namespace

class TProgramDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "pultradriver.json")
public:
    QObject *create(const QString &, const QString &) override {
        const QString steps = qEnvironmentVariable("PULTRA_DRIVE");
        Say(QStringLiteral("steps %1").arg(steps));
        return new TProgramDriver(steps);
    }
};

#include "ProgramDriver.moc"
