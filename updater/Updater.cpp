/*
 * Takes the upgrade from command line to started package. UpdaterMain splits and counts the
 * arguments, reads the credential from standard input, then builds the form and enters the Qt
 * event loop. Showing the form starts a timer whose handler leads to Download, which checks the
 * URL against the host and port, writes a new private file and keeps its path in localPath.
 * httpWorkEnd then offers Install, and btnInstallClick checks the signature of that file before
 * starting it. The transfer blocks the GUI thread, so its progress callback pumps events, and
 * m_Aborted carries a cancel back into it.
 */
#include "updater/Updater.h"

#include "engine/Lang.h"
#include "platform/CodeSignature.h"
#include "platform/Component.h"
#include "platform/Folders.h"
#include "platform/HttpsClient.h"
#include "platform/IniFile.h"
#include "platform/SocketTransport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr std::size_t kCredentialLimit = 4096;
constexpr int kCredentialWaitMs = 5000;
// 1 GiB. It caps the reply while downloading and, in OpenOwnFile, the size of a file that is about
// to be read into memory whole.
constexpr qint64 kMaxPackageSize = qint64(1) << 30;
const char kErrorText[] = "Error downloading Pultra upgrade package";
const char kMarker[] = "OvarnHollexPultra_";

// While this is empty, CreateUpdaterForm falls back to a QMessageBox.
TUpdaterErrorBox g_ErrorBox;

// The command line is split at every blank, so a path that holds one has to arrive encoded:
// "/opt/my*certs" in quotes becomes /opt/my certs.
QString RestoreBlanks(QString text) {
    text.remove(QLatin1Char('"'));
    text.replace(QLatin1Char('*'), QLatin1Char(' '));
    return text;
}

// A private file of ours: a regular file, the user's, reached without a link.
int OpenOwnFile(const QString &path, struct stat &st) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The checks use fstat on the open descriptor, so they describe the very file that will be
    // read, whatever happens to the path meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() ||
        st.st_size > kMaxPackageSize) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Succeeds when the file holds exactly size bytes. A read may return less than asked, hence the
// loop; an early end or a read error gives false.
bool ReadAll(int fd, QByteArray &bytes, qint64 size) {
    bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes.data() + done, std::size_t(size - done));
        if (n <= 0)
            return false;
        done += n;
    }
    // One more read must report the end of the file; a file that grew since its size was taken is
    // refused here.
    char extra;
    return ::read(fd, &extra, 1) == 0;
}

// QProgressBar counts in int: 3000000000 becomes 2147483647, and a negative value becomes 0.
int ClampToInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX));
}

// The per-user data folder's services file, where the old-TLS setting lives.
QString ServicesFile() {
    const QString documents = DocumentsFolder();
    const QString root =
        documents.isEmpty() ? ProgramFolder() : documents + QStringLiteral("/Ovarn/Korvo/Pultra");
    return root + QStringLiteral("/Data/Services.ini");
}

} // namespace

// Empty parts are kept, so two blanks in a row make an empty entry and move the later ones up by
// one. No arguments at all still give one empty entry.
QStringList SplitCommandLine(const QStringList &arguments) {
    return arguments.join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

TUpdaterCommandLine ParseCommandLine(const QStringList &entries) {
    TUpdaterCommandLine c;
    if (entries.size() <= 2)
        return c;
    // Checked access: with four entries, entry(4) throws "List index out of bounds (4)". Entries
    // after the sixth are ignored.
    const auto entry = [&entries](int index) {
        if (index >= entries.size())
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
        return entries.at(index);
    };
    c.host = entry(0);
    c.fileTag = entry(1);
    c.port = entry(2).toStdString();
    c.url = entry(3);
    c.certDir = RestoreBlanks(entry(4));
    c.langFile = RestoreBlanks(entry(5));
    c.Given = true;
    return c;
}

QString ReadCredentialLine(int fd) {
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || isatty(fd) || !(S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode)))
        return {};
    std::string line;
    // One deadline covers the whole line, not each byte, so a writer that trickles its output
    // cannot hold the program longer than 5 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCredentialWaitMs);
    while (line.size() < kCredentialLimit) {
        if (S_ISFIFO(st.st_mode)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // On a timeout or a failed poll the loop ends and what has arrived so far is returned.
            // A regular file skips this wait.
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0)
                break;
        }
        // Reading byte by byte leaves whatever follows the line break unread in the descriptor.
        char c;
        if (::read(fd, &c, 1) != 1 || c == '\n' || c == '\r')
            break;
        line += c;
    }
    return QString::fromUtf8(line).trimmed();
}

QString SavedFileName(const QString &url, const QString &fileTag) {
    const QString marker = QString::fromLatin1(kMarker);
    const qsizetype start = url.indexOf(marker);
    const qsizetype exe = url.indexOf(QStringLiteral(".exe"));
    // The first ".exe" must come after the marker; one earlier in the URL, or none (-1), refuses
    // the name.
    if (start < 0 || exe < start + marker.size())
        return {};
    // The +4 keeps ".exe". Underscores become hyphens before the tag goes in, so the tag's own
    // underscores survive: OvarnHollexPultra_7.exe with the tag a/b+c gives
    // OvarnHollexPultra-7_a_b-c.exe.
    QString name = url.mid(start, exe + 4 - start);
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    // The tag is Base64: its "/" and "+" become file-name letters; the check below still holds.
    QString tag = fileTag;
    tag.replace(QLatin1Char('/'), QLatin1Char('_'));
    tag.replace(QLatin1Char('+'), QLatin1Char('-'));
    name.replace(QStringLiteral(".exe"), QLatin1Char('_') + tag + QStringLiteral(".exe"));
    // Checked after the tag is in place, so a backslash, colon or ".." that came with the tag is
    // caught as well.
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char(':')) || name.contains(QStringLiteral("..")))
        return {};
    for (const QChar ch : name)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return {};
    return name;
}

QString PrivateTempFolder(QString &error) {
    QString path = QDir::tempPath() + QStringLiteral("/PultraUpdater-") + QString::number(getuid());
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because the folder stays from one run to the next; the checks below
    // decide whether the existing one may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("the temporary folder cannot be made");
        return {};
    }
    struct stat st {};
    // lstat does not follow a link, so a symbolic link at this path fails S_ISDIR even when it
    // points to a folder of the user's.
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        error = QStringLiteral("the temporary folder is not the user's own");
        return {};
    }
    // 077 masks the group and other bits: a folder with mode 0755 leaves 055 and is reset to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        error = QStringLiteral("the temporary folder cannot be made private");
        return {};
    }
    return path;
}

TUpdaterForm::TUpdaterForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("UpdaterForm"), this)) {
    setWindowTitle(QStringLiteral("Pultra Updater"));
    setFixedSize(536, 110);
    QFont font(QStringLiteral("Tahoma"));
    setFont(font);

    lblStatus = new QLabel(QStringLiteral("Starting download."), this);
    new TComponent(m_Component, QStringLiteral("lblStatus"), lblStatus);
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    lblStatus->setGeometry(8, 8, 520, 41);
    progressBar = new QProgressBar(this);
    new TComponent(m_Component, QStringLiteral("progressBar"), progressBar);
    progressBar->setGeometry(8, 52, 489, 17);
    progressBar->setTextVisible(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    new TComponent(m_Component, QStringLiteral("btnCancel"), btnCancel);
    btnCancel->setGeometry(453, 77, 75, 25);
    btnInstall = new QPushButton(QStringLiteral("Install"), this);
    new TComponent(m_Component, QStringLiteral("btnInstall"), btnInstall);
    btnInstall->setGeometry(372, 77, 75, 25);
    btnInstall->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Two seconds, once, so that the window is up before the blocking download begins.
    Timer1->setInterval(2000);
    Timer1->setSingleShot(true);
    UpdaterLang = new TLanguage(m_Component, QStringLiteral("UpdaterLang"));

    connect(Timer1, &QTimer::timeout, this, &TUpdaterForm::Timer1Timer);
    connect(btnCancel, &QPushButton::clicked, this, &TUpdaterForm::btnCancelClick);
    connect(btnInstall, &QPushButton::clicked, this, &TUpdaterForm::btnInstallClick);

    // Both callbacks get working defaults here and can be replaced after construction. The path is
    // passed as the program itself with no arguments, so blanks in it do not split it.
    StartProcess = [](const QString &program) { return QProcess::startDetached(program, {}); };
    Terminate = [this] {
        hide();
        QCoreApplication::quit();
    };
}

TUpdaterForm::~TUpdaterForm() = default;

void TUpdaterForm::SetCommandLine(const TUpdaterCommandLine &c) {
    host = c.host;
    fileTag = c.fileTag;
    port = c.port;
    url = c.url;
    certDir = c.certDir;
    langFile = c.langFile;
    // Without enough entries langFile is empty, and the language object is left as it was built.
    if (c.Given)
        UpdaterLang->SetLanguageFile(langFile);
}

QString TUpdaterForm::Translated(const char *english) const {
    return UpdaterLang->TranslateUserMessage(QString::fromLatin1(english));
}

// Common end of a failed download and a failed install. Hiding Install means the rejected file
// cannot be tried again from this window.
void TUpdaterForm::ShowError() {
    lblStatus->setText(Translated(kErrorText));
    btnInstall->hide();
}

void TUpdaterForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FormShow();
}

void TUpdaterForm::FormShow() {
    Timer1->start();
    raise();
    activateWindow();
    setWindowTitle(Translated("Pultra Update"));
    lblStatus->setText(Translated("Starting download"));
    btnInstall->setText(Translated("Install"));
    btnCancel->setText(Translated("Cancel"));
}

void TUpdaterForm::Timer1Timer() {
    Timer1->stop();
    raise();
    activateWindow();
    // Lets the window paint before DownloadPackage takes over the thread.
    QCoreApplication::processEvents();
    DownloadPackage();
}

void TUpdaterForm::DownloadPackage() {
    // Events are pumped during the transfer, so a second call can arrive while the first is still
    // on the stack; m_Downloading turns it away. An empty host means there is nothing to fetch.
    if (host.isEmpty() || m_Downloading)
        return;
    m_Downloading = true;
    const bool ok = Download();
    m_Downloading = false;
    if (ok)
        httpWorkEnd();
    else
        ShowError();
}

bool TUpdaterForm::Download() {
    // Credentials go only to the phone system named on the command line, and only over HTTPS.
    bool portOk = false;
    const int portNumber = QString::fromStdString(port).toInt(&portOk);
    const QUrl parsed(url, QUrl::StrictMode);
    // A URL without a port counts as 443 and so needs 443 as the port argument. A port argument
    // that is not a number is compared as 0. A user name or password inside the URL is refused.
    if (!parsed.isValid() || parsed.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0 ||
        !parsed.userInfo().isEmpty() || parsed.host().compare(host, Qt::CaseInsensitive) != 0 ||
        parsed.port(443) != (portOk ? portNumber : 0))
        return false;
    const QString name = SavedFileName(url, fileTag);
    if (name.isEmpty())
        return false;
    QString error;
    const QString folder = PrivateTempFolder(error);
    if (folder.isEmpty())
        return false;
    localPath = folder + QLatin1Char('/') + name;

    // Made anew, never through a file or link already there.
    const QByteArray native = QFile::encodeName(localPath);
    // ENOENT is the normal case of no leftover file. Removing the old one first is what lets
    // O_EXCL below succeed on a repeated download.
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        return false;
    // Mode 0600 leaves the package without execute permission; btnInstallClick adds it after the
    // signature check.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QFile file;
    // From here on file owns the descriptor and closes it; when open fails, it must be closed by
    // hand.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }

    THttpsRequest request;
    request.Url = url.toStdString();
    // basicAuth goes into the header as it was received; no encoding is done here.
    request.Headers = {"Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
                       "User-Agent: Mozilla/3.0 (compatible; Indy Library)", "X-User-Client: Ovarn-Rolvat",
                       "Authorization: Basic " + basicAuth.toStdString()};
    const QString dir = IncludeTrailingPathDelimiter(certDir);
    // The certificate files are optional. ca.crt counts on its own, but cert.crt and key.key are
    // used only when both exist.
    if (!certDir.isEmpty() && QFileInfo(dir).isDir()) {
        if (QFileInfo::exists(dir + QStringLiteral("ca.crt")))
            request.CaFile = QFile::encodeName(dir + QStringLiteral("ca.crt")).toStdString();
        if (QFileInfo::exists(dir + QStringLiteral("cert.crt")) &&
            QFileInfo::exists(dir + QStringLiteral("key.key"))) {
            request.CertificateFile = QFile::encodeName(dir + QStringLiteral("cert.crt")).toStdString();
            request.PrivateKeyFile = QFile::encodeName(dir + QStringLiteral("key.key")).toStdString();
        }
    }
    request.MaxReplyBytes = kMaxPackageSize;
    bool begun = false;
    // Starts at -1 so that a first report of 0 bytes still differs and reaches httpWork.
    qint64 shown = -1;
    request.OnProgress = [&](std::uint64_t received, std::uint64_t total) {
        if (!begun && (total > 0 || received > 0)) {
            begun = true;
            httpWorkBegin(qint64(total));
        }
        if (begun && qint64(received) != shown) {
            shown = qint64(received);
            httpWork(shown);
        } else {
            // With no new bytes, events are still handled, which keeps Cancel working during a
            // stall.
            QCoreApplication::processEvents();
        }
        return !m_Aborted;
    };
    const THttpsReply reply = THttpsClient::Download(request, file);
    file.close();
    // The flag is tested again because a cancel may come in after the last progress report.
    return reply.Ok() && !m_Aborted;
}

void TUpdaterForm::httpWorkBegin(qint64 expected) {
    lblStatus->setText(Translated("Downloading Pultra upgrade package"));
    progressBar->setValue(0);
    // An unknown size arrives as 0, and a QProgressBar whose minimum and maximum are both 0 shows
    // a busy indicator.
    progressBar->setMaximum(ClampToInt(expected));
    QCoreApplication::processEvents();
}

void TUpdaterForm::httpWork(qint64 done) {
    progressBar->setValue(ClampToInt(done));
    QCoreApplication::processEvents();
}

void TUpdaterForm::httpWorkEnd() {
    lblStatus->setText(Translated("Pultra upgrade package is downloaded. Click install to start upgrade"));
    QCoreApplication::processEvents();
    btnInstall->show();
}

void TUpdaterForm::btnInstallClick() {
    // The bytes checked are those of the file started: read through one descriptor, made executable
    // through it, and the path still names that file when it is started.
    struct stat st {};
    const int fd = localPath.isEmpty() ? -1 : OpenOwnFile(localPath, st);
    QByteArray bytes;
    // The order matters: each step runs only if the one before it passed, so execute permission is
    // given only to a file whose signature verified.
    bool verified = fd >= 0 && ReadAll(fd, bytes, st.st_size) &&
                    TCodeSignature::Check(bytes).Result == TCodeSignatureResult::Verified &&
                    fchmod(fd, 0700) == 0;
    if (fd >= 0)
        ::close(fd);
    struct stat now {};
    // Device and inode numbers together identify the file; a different file put at the same path
    // since the open fails here.
    verified = verified && lstat(QFile::encodeName(localPath).constData(), &now) == 0 &&
               now.st_dev == st.st_dev && now.st_ino == st.st_ino;
    if (!verified || !StartProcess || !StartProcess(localPath)) {
        ShowError();
        return;
    }
    Terminate();
}

void TUpdaterForm::btnCancelClick() {
    // Set before Terminate, since quitting does not unwind a transfer that is still on the stack;
    // the progress callback sees the flag and asks it to stop.
    m_Aborted = true;
    Terminate();
}

void TUpdaterForm::reject() {
    // Escape cancels.
    btnCancelClick();
}

void TUpdaterForm::closeEvent(QCloseEvent *event) {
    m_Aborted = true;
    // For a visible dialog the base class calls reject(), so closing the window also ends in
    // btnCancelClick.
    QDialog::closeEvent(event);
}

void SetUpdaterErrorBox(TUpdaterErrorBox box) {
    g_ErrorBox = std::move(box);
}

std::unique_ptr<TUpdaterForm> CreateUpdaterForm(const QStringList &arguments, const QString &basicAuth) {
    auto form = std::make_unique<TUpdaterForm>();
    try {
        // Too few entries surface here as std::out_of_range. The half-built form is freed on
        // return, and UpdaterMain turns the null into exit code 1.
        form->SetCommandLine(ParseCommandLine(SplitCommandLine(arguments)));
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        if (g_ErrorBox)
            g_ErrorBox(text);
        else
            QMessageBox::critical(nullptr, QStringLiteral("PultraUpdater"), text);
        return nullptr;
    }
    form->SetBasicAuth(basicAuth);
    return form;
}

QString UpdaterUsage() {
    return QStringLiteral(
        "Usage: PultraUpdater <host> <file tag> <port> <package URL> <certificate folder> <language file>\n"
        "Downloads a newer Pultra that the phone system offers, checks its signature and installs it.\n"
        "Pultra starts it when the operator accepts the upgrade offer, with the credentials on its\n"
        "standard input; it is not started by hand.\n");
}

int UpdaterMain(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Answered before any window or input: without the six arguments there is nothing to download.
    if (arguments.size() == 1 &&
        (arguments[0] == QLatin1String("--help") || arguments[0] == QLatin1String("-h"))) {
        std::fputs(qUtf8Printable(UpdaterUsage()), stdout);
        return 0;
    }
    // Counts entries after splitting, not arguments, so one argument holding five blanks passes
    // too.
    if (SplitCommandLine(arguments).size() < 6) {
        std::fputs(qUtf8Printable(UpdaterUsage()), stderr);
        return 2;
    }
    // Runs before any window exists; a silent pipe can delay the start by up to 5 seconds.
    const QString basicAuth = ReadCredentialLine(STDIN_FILENO);
    QApplication app(argc, argv);
    THttpsClient::GlobalInit();
    // Applied before the form is shown, so the setting is in place when the download starts; a
    // missing entry counts as false.
    TSocketTransport::SetAllowOldTls(
        TMemIniFile(ServicesFile())
            .ReadBool(QStringLiteral("Security"), QStringLiteral("Allow Old TLS"), false));
    // Declared after app, so the form is destroyed first; widgets must not outlive the
    // QApplication.
    std::unique_ptr<TUpdaterForm> form = CreateUpdaterForm(arguments, basicAuth);
    if (!form)
        return 1;
    form->show();
    return app.exec();
}
