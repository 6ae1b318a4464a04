#pragma once
// PultraUpdater's window: it downloads the upgrade package from the phone system's web service into a
// private temporary folder, shows the progress, and on Install starts the package once its code
// signature verifies. The download runs in the GUI thread; its progress events keep the window alive.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TComponent;
class TLanguage;

// The command line's entries: the arguments joined with single blanks, split at every blank.
QStringList SplitCommandLine(const QStringList &arguments);

struct TUpdaterCommandLine {
    bool Given = false; // more than two entries
    QString host;       // empty: nothing to download
    QString fileTag;
    std::string port;
    QString url;
    QString certDir;
    QString langFile;
};

// Up to two entries leave host empty; three to five throw std::out_of_range with the string list's
// "List index out of bounds (n)". Quotes are removed and "*" turned into blanks in the last two.
TUpdaterCommandLine ParseCommandLine(const QStringList &entries);

// The credential line from standard input, read once: up to the first line break, at most 4 KiB,
// trimmed. Nothing is read from a terminal, a missing descriptor or anything but a pipe or a file.
QString ReadCredentialLine(int fd);

// The package's file name taken from its URL with the tag put in; empty when it is refused (a marker
// missing, a separator, ":", "..", or a control character in it).
QString SavedFileName(const QString &url, const QString &fileTag);

// The user's own folder (mode 0700) under the temporary location, created when missing; empty with
// error set when it cannot be made or is not the user's.
QString PrivateTempFolder(QString &error);

class TUpdaterForm : public QDialog {
    Q_OBJECT
public:
    explicit TUpdaterForm(QWidget *parent = nullptr);
    ~TUpdaterForm() override;

    QLabel *lblStatus;
    QProgressBar *progressBar;
    QPushButton *btnCancel;
    QPushButton *btnInstall;
    QTimer *Timer1;
    TLanguage *UpdaterLang;

    void SetCommandLine(const TUpdaterCommandLine &commandLine);
    void SetBasicAuth(const QString &text) { basicAuth = text.trimmed(); }
    QString LocalPath() const { return localPath; }
    QString Url() const { return url; }
    QString Host() const { return host; }
    QString CertDir() const { return certDir; }
    QString LangFile() const { return langFile; }

    // Seams: how a verified package is started (false when it could not be), and how the program ends.
    std::function<bool(const QString &program)> StartProcess;
    std::function<void()> Terminate;

    void FormShow();
    void Timer1Timer();
    void DownloadPackage();
    void btnInstallClick();
    void btnCancelClick();

    void httpWorkBegin(qint64 expected);
    void httpWork(qint64 done);
    void httpWorkEnd();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QString Translated(const char *english) const;
    void ShowError();
    bool Download();

    TComponent *m_Component;
    bool m_Aborted = false;
    bool m_Downloading = false;

    QString url;
    QString basicAuth;
    std::string port;
    QString host;
    QString fileTag;
    QString certDir;
    QString localPath;
    QString langFile;
};

// The error box of the main routine (the application's title and the text); tests replace it.
using TUpdaterErrorBox = std::function<void(const QString &text)>;
void SetUpdaterErrorBox(TUpdaterErrorBox box);

// Steps 2 to 4 of the main routine: the form from the command line and the credential; on a bad
// command line the error box is shown and null returned.
std::unique_ptr<TUpdaterForm> CreateUpdaterForm(const QStringList &arguments, const QString &basicAuth);

// The usage printed for "--help" (exit 0) and for fewer than the six arguments (exit 2).
QString UpdaterUsage();
// The whole program.
int UpdaterMain(int argc, char **argv);
