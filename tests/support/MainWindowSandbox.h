#pragma once
// The console's main window in a sandbox of its own for one test: the registry, key store,
// Documents and program folders in a temporary folder, the splash and the connect pause off, the
// window tracing ("-trace"), every message box recorded and answered OK (a Yes/No question No, so
// that closing or a new login leaves the profile file alone; SetMessageBoxAnswer chooses otherwise). MakeForm
// makes TPultraForm and runs its start-up with a runner of the test's for the start-up login dialog
// (MakeFormWithDialogs: for every dialog of the start-up); every later modal dialog is answered Cancel unless
// the test sets its own runner (SetModalRunner). The destructor frees the window and fails the test when a
// thread that came after the sandbox is still running.
#include "tests/support/EnvGuard.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class QDialog;
struct MessageBoxInfo_t;
class TLoginForm;
class TPultraForm;

class MainWindowSandbox {
public:
    MainWindowSandbox();
    virtual ~MainWindowSandbox();
    MainWindowSandbox(const MainWindowSandbox &) = delete;
    MainWindowSandbox &operator=(const MainWindowSandbox &) = delete;

    // Makes the window with these arguments; the start-up login dialog goes to startUpDialog, whose
    // result is the dialog's modal result. Returns once the start-up (Start) has.
    void MakeForm(const QStringList &arguments, const std::function<int(TLoginForm *dialog)> &startUpDialog);
    // The same with every modal dialog of the start-up (browse dialog, login dialog, ...) going to
    // `dialogs`, whose result is the dialog's modal result.
    void MakeFormWithDialogs(const QStringList &arguments,
                             const std::function<int(QDialog *dialog)> &dialogs);
    // A first run on this machine: the program's key goes from the current-user hive.
    void ForgetProgramKey();
    // Frees the window (as closing the program does).
    void FreeForm();

    bool HasForm() const { return m_Form != nullptr; }
    // Once MakeForm has returned; while the start-up dialog is up the window is the global PultraForm.
    TPultraForm &Form() const { return *m_Form; }
    const std::vector<QString> &MessageBoxes() const { return m_Boxes; }
    // The answer to each message box from now on (IDOK, IDYES, ...); null: the default above.
    void SetMessageBoxAnswer(std::function<int(const MessageBoxInfo_t &info)> answer);
    // A path inside the sandbox: "documents", "registry", "keys" and "program" are its folders; "site"
    // is the site folder, not made (a machine without site settings).
    QString Path(const QString &relative) const;
    // The per-user profiles folder, with its trailing "/".
    QString ProfilesFolder() const;
    // Writes the language file of a language folder into the program folder
    // ("program/Langs/<code>/Data/Pultra.ini") and returns its path.
    QString WriteLanguageFile(const QString &code, const QByteArray &contents) const;
    // The trace written since the sandbox was made (earlier tests of the process wrote before it).
    static QString TraceText();

    // Runs a login dialog modally with `script` started inside its loop; the script ends the dialog
    // or lets the session end it. A dialog still up after the time-out is cancelled, so that a test
    // fails instead of hanging. Returns the modal result.
    static int RunLoginDialog(TLoginForm *dialog, const std::function<void(TLoginForm *dialog)> &script);
    // The same for any dialog.
    static int RunDialog(QDialog *dialog, const std::function<void()> &script);
    // A login dialog's answer: type the password and press OK inside the dialog's modal loop.
    static int TypePasswordAndLogIn(TLoginForm *dialog, const QString &password);
    // Every login dialog shown modally from now on runs `script` (RunLoginDialog); others are cancelled.
    static void AnswerLoginDialogs(const std::function<void(TLoginForm *dialog)> &script);

private:
    QTemporaryDir m_Dir;
    EnvGuard m_Registry{"PULTRA_REGISTRY_DIR"};
    EnvGuard m_Keys{"PULTRA_KEY_DIR"};
    EnvGuard m_Documents{"PULTRA_DOCUMENTS_DIR"};
    EnvGuard m_Program{"PULTRA_PROGRAM_DIR"};
    EnvGuard m_Site{"PULTRA_SITE_DIR"};
    int m_ThreadsBefore = 0;
    std::unique_ptr<TPultraForm> m_Form;
    std::vector<QString> m_Boxes;
    std::function<int(const MessageBoxInfo_t &info)> m_Answer;
};

// The threads of this process but Qt's idle painting pool (for checks that none is left running).
int ProcessThreadCount();

// As the operator's click on the main window would: activates it and waits until it is the active
// main form.
::testing::AssertionResult ActivateMainWindow(TPultraForm &form, int timeoutMs);
// The value of the current-call frame's row with that caption; empty when there is none.
QString FrameRow(TPultraForm &form, const QString &caption);
