/*
 * Builds an isolated environment for one main window and takes it down again. The constructor
 * redirects the folders through environment variables and installs the message box hook and modal
 * runner before a window can exist. MakeForm and MakeFormWithDialogs then create and start the
 * window under the test's own runner and go back to cancelling afterwards. Hooks, start-up
 * settings and the trace mark are global to the process, so two sandboxes must not be alive at
 * once. The destructor frees the window first, then resets the globals and waits for the threads
 * to end.
 */
#include "tests/support/MainWindowSandbox.h"

#include "console/Localeutil.h"
#include "console/calls/CallInfo.h"
#include "console/mainform/PultraForm.h"
#include "console/settings/Login.h"
#include "console/settings/LoginRules.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "engine/WebSocketConnection.h"
#include "platform/Registry.h"
#include "tests/support/EventPump.h"
#include "tests/support/TraceLogMark.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

constexpr int kLoginWaitMs = 60000;
constexpr int kCancel = 2;

// The names of this process's threads; Qt's painting pool ("Thread (pooled)"), idle workers that
// end by themselves, is left out: the console starts no pooled work of its own.
QStringList ThreadNames() {
    // Linux lists each thread of the process as a folder under /proc/self/task. A thread that ends
    // between the listing and the read gives an empty name, which still counts, so a single count
    // can be briefly too high.
    QStringList names;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        const QString name =
            comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
        if (name != QLatin1String("Thread (pooled)"))
            names << name;
    }
    return names;
}

// The latest sandbox's place in the trace log.
TTraceLogMark &SandboxTraceMark() {
    // Kept in a function static because TraceText is static and has no sandbox object to ask; each
    // new sandbox overwrites it.
    static TTraceLogMark mark;
    return mark;
}

} // namespace

int ProcessThreadCount() {
    return static_cast<int>(ThreadNames().size());
}

MainWindowSandbox::MainWindowSandbox() : m_ThreadsBefore(ProcessThreadCount()) {
    // The mark, the folders and the seams have to be in place before MakeForm, since the window's
    // start-up works with them.
    SandboxTraceMark() = TTraceLogMark();
    m_Registry.Set(Path(QStringLiteral("registry")).toUtf8());
    m_Keys.Set(Path(QStringLiteral("keys")).toUtf8());
    m_Documents.Set(Path(QStringLiteral("documents")).toUtf8());
    m_Program.Set(Path(QStringLiteral("program")).toUtf8());
    m_Site.Set(Path(QStringLiteral("site")).toUtf8());
    for (const char *folder : {"registry", "keys", "documents", "program"})
        QDir().mkpath(Path(QString::fromLatin1(folder)));
    // Not a first run: the program's key exists, so the start-up shows the login dialog.
    TRegistry registry(TRegistryRoot::CurrentUser);
    registry.OpenKey(QStringLiteral("Software\\Ovarn\\Korvo\\Pultra"), true);
    registry.WriteString(QStringLiteral("Language"), QStringLiteral("enu"));

    StartUpSeams().SplashTimeMs = 0;
    SessionSeams().ConnectPauseMs = 0;
    SetMessageBoxHook([this](const MessageBoxInfo_t &info) {
        m_Boxes.push_back(info.Text);
        if (m_Answer)
            return m_Answer(info);
        // The low four bits of the flags hold the button set and the higher ones the icon and
        // other options. A Yes/No box with a question icon, 0x24, gives 4, which is MB_YESNO, and
        // so is answered IDNO.
        const uint32_t buttons = info.Flags & 0x0F;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK;
    });
    SetModalRunner([](QDialog *) { return kCancel; });
}

MainWindowSandbox::~MainWindowSandbox() {
    // The window goes while the hook and its data still live. Left to member destruction it would
    // go after m_Boxes and m_Answer, which are declared later, and a message box shown on closing
    // would reach destroyed members.
    FreeForm();
    SetModalRunner(nullptr);
    // The hook captures this sandbox, so it must not outlive it.
    SetMessageBoxHook(nullptr);
    StartUpSeams() = TStartUpSeams();
    SessionSeams() = TSessionSeams();
    gp_TemplateSettings = nullptr;
    g_LocaleExt.clear();
    g_LanguageFile.clear();
    // Threads may need a moment to end after the window is freed, so the count is polled for up to
    // ten seconds. Fewer threads than at the start also pass.
    EXPECT_TRUE(PumpEventsUntil([this] { return ProcessThreadCount() <= m_ThreadsBefore; }, 10000))
        << "a thread was left running: " << ThreadNames().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(WebSocketConnection::SocketCount(), 0);
}

void MainWindowSandbox::MakeForm(const QStringList &arguments,
                                 const std::function<int(TLoginForm *dialog)> &startUpDialog) {
    // Only the first login dialog of the start-up reaches the test's function; a repeated one, as
    // after a refused login, is cancelled so that the start-up cannot loop. The lambda may hold
    // this local by reference because MakeFormWithDialogs replaces the runner before it returns.
    bool asked = false;
    MakeFormWithDialogs(arguments, [&](QDialog *dialog) {
        auto *login = qobject_cast<TLoginForm *>(dialog);
        if (asked || !login)
            return kCancel;
        asked = true;
        return startUpDialog(login);
    });
}

void MainWindowSandbox::MakeFormWithDialogs(const QStringList &arguments,
                                            const std::function<int(QDialog *dialog)> &dialogs) {
    // An earlier window is freed before the arguments and the runner for the new one are set,
    // because FreeForm installs a runner of its own.
    FreeForm();
    StartUpSeams().Arguments =
        std::make_unique<QStringList>(QStringList{QStringLiteral("-trace")} + arguments);
    SetModalRunner(dialogs);
    m_Form = std::make_unique<TPultraForm>();
    m_Form->Start();
    SetModalRunner([](QDialog *) { return kCancel; });
}

void MainWindowSandbox::SetMessageBoxAnswer(std::function<int(const MessageBoxInfo_t &info)> answer) {
    m_Answer = std::move(answer);
}

void MainWindowSandbox::ForgetProgramKey() {
    TRegistry registry(TRegistryRoot::CurrentUser);
    registry.DeleteKey(QStringLiteral("Software\\Ovarn\\Korvo\\Pultra"));
}

void MainWindowSandbox::FreeForm() {
    if (!m_Form)
        return;
    // Dialogs shown while closing are cancelled instead of going to a runner set by the test,
    // whose captured variables may be gone. The runner stays in place afterwards.
    SetModalRunner([](QDialog *) { return kCancel; });
    m_Form.reset();
}

QString MainWindowSandbox::Path(const QString &relative) const {
    return m_Dir.path() + QLatin1Char('/') + relative;
}

QString MainWindowSandbox::ProfilesFolder() const {
    return Path(QStringLiteral("documents/Ovarn/Korvo/Pultra/Profiles/"));
}

QString MainWindowSandbox::WriteLanguageFile(const QString &code, const QByteArray &contents) const {
    const QString folder = Path(QStringLiteral("program/Langs/")) + code + QStringLiteral("/Data");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Pultra.ini");
    QFile file(path);
    // A failed open is reported but the path is still returned. The file is closed when the
    // function returns, so the contents are on disk before the caller uses the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
    return path;
}

QString MainWindowSandbox::TraceText() {
    return SandboxTraceMark().Text();
}

int MainWindowSandbox::RunLoginDialog(TLoginForm *dialog,
                                      const std::function<void(TLoginForm *dialog)> &script) {
    return RunDialog(dialog, [dialog, script] { script(dialog); });
}

int MainWindowSandbox::RunDialog(QDialog *dialog, const std::function<void()> &script) {
    // The zero timer is queued before exec and fires once the dialog's loop runs, so the script
    // finds the dialog open. Both timers use the dialog as context and are dropped if it is
    // destroyed first.
    QTimer::singleShot(0, dialog, script);
    QTimer::singleShot(kLoginWaitMs, dialog, [dialog] {
        // This timer is still pending after the dialog has closed in time; the check keeps it from
        // changing the result of a dialog that is no longer shown.
        if (dialog->isVisible())
            dialog->done(kCancel);
    });
    return dialog->exec();
}

int MainWindowSandbox::TypePasswordAndLogIn(TLoginForm *dialog, const QString &password) {
    return RunLoginDialog(dialog, [password](TLoginForm *d) {
        d->UserPasswordEdit->setText(password);
        d->OKButton->click();
    });
}

void MainWindowSandbox::AnswerLoginDialogs(const std::function<void(TLoginForm *dialog)> &script) {
    // The runner keeps its own copy of the script and stays until another replaces it, which
    // MakeForm and FreeForm do.
    SetModalRunner([script](QDialog *dialog) {
        auto *login = qobject_cast<TLoginForm *>(dialog);
        return login ? RunLoginDialog(login, script) : kCancel;
    });
}

::testing::AssertionResult ActivateMainWindow(TPultraForm &form, int timeoutMs) {
    // Activation arrives as an event from the window system, so the state is right only after
    // events have been pumped.
    form.activateWindow();
    if (!PumpEventsUntil([&] { return form.IsMainFormActive(); }, timeoutMs))
        return ::testing::AssertionFailure() << "the window did not become active";
    return ::testing::AssertionSuccess();
}

QString FrameRow(TPultraForm &form, const QString &caption) {
    // The first row with the caption wins. An empty result can also come from a row whose value is
    // empty.
    QTreeWidget *list = form.Calls().AsideCallInfoFrame()->CallInfoListView;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == caption)
            return list->topLevelItem(i)->text(1);
    return QString();
}
