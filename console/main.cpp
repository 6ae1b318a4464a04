// Pultra's main routine: the command line answered first (usage, version, wrong use) without any
// window or display; then one copy per user; the splash first, then the windows built behind it; the
// main window's start-up (the rest of the splash's time and the first login) runs once the message
// loop does; the loop ends with the program.
#include "console/Browseutilunit.h"
#include "console/DesktopIdentity.h"
#include "console/about/SplashScreenUnit.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/languages/LanguageController.h"
#include "console/mainform/session/StartUpRules.h"
#include "console/widgets/MessageBox.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace {

void ShowException(const QString &text) {
    ShowMessageBox(nullptr, text, QStringLiteral("Pultra"), MB_OK | MB_ICONSTOP);
}

// A second start brings this copy to the front: the main window, and the dialog the operator is in
// (the login dialog before the first login), each out of the task bar when it was minimised.
void ComeForward(QWidget *form) {
    if (form->isMinimized())
        form->showNormal();
    form->raise();
    form->activateWindow();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != form && window->isVisible() && window->isModal() && window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog != form) {
        dialog->raise();
        dialog->activateWindow();
    }
}

} // namespace

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const TCommandLineCheck check = CheckCommandLine(arguments);
        check.Outcome != TCommandLineCheck::Run) {
        const bool wrong = check.Outcome == TCommandLineCheck::WrongUse;
        std::fputs(qUtf8Printable(check.Text), wrong ? stderr : stdout);
        return wrong ? 2 : 0;
    }
    // The splash's time counts from here.
    QElapsedTimer started;
    started.start();
    // What follows "--" is the console's own (a profile name): the class library must not take it
    // for one of its options.
    int libraryArgc = 1;
    while (libraryArgc < argc && std::strcmp(argv[libraryArgc], "--") != 0)
        ++libraryArgc;
    std::vector<char *> libraryArgv(argv, argv + libraryArgc);
    libraryArgv.push_back(nullptr);
    QApplication application(libraryArgc, libraryArgv.data());
    QApplication::setApplicationName(QStringLiteral("Pultra"));
    QApplication::setQuitOnLastWindowClosed(true);
    ApplyDesktopIdentity();

    TSingleInstance instance(GetUserDataPath(QString()));
    if (!instance.Claim())
        return 0;
    try {
        auto splash = std::make_unique<TSplashScreen>(nullptr, LikelyStartUpLanguageFile());
        splash->ShowPainted();
        auto *form = new TPultraForm(nullptr, arguments.mid(1));
        form->TakeStartUpSplash(std::move(splash), started);
        instance.OnComeForward = [form] { ComeForward(form); };
        QTimer::singleShot(0, form, [form] {
            // An exception must not cross the event loop: it ends the program here.
            try {
                form->Start();
            } catch (const std::exception &error) {
                ShowException(QString::fromUtf8(error.what()));
                QCoreApplication::quit();
            } catch (...) {
                ShowException(QString());
                QCoreApplication::quit();
            }
        });
        QApplication::exec();
        instance.OnComeForward = nullptr;
        delete form;
    } catch (const std::exception &error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QString());
    }
    return 0;
}
