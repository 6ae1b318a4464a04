/*
 * Signs the operator in to the cloud service through a web browser and ends with an access token
 * and an id token. SignInAddress checks the settings, starts a local listener and returns the
 * address that Navigate shows and opens. The browser's redirect comes back to the listener, where
 * Accept, Read and TakeRequest collect it and take the code out of it. A worker thread trades the
 * code for the tokens and posts the result to ExchangeDone in the GUI thread, which answers the
 * waiting browser and closes the dialog on success.
 */
#include "console/collab/WebBrowser.h"

#include "console/Browseutilunit.h"
#include "console/Utilities.h"
#include "platform/Folders.h"
#include "platform/HttpsClient.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A redirect is one short GET; anything longer is not one.
constexpr qsizetype MaxRequestHead = 8192;
// Counts connections whose request head is still incomplete; with 16 of them waiting, the next one
// pushes out the oldest.
constexpr std::size_t MaxOpenRequests = 16;
// A browser sends its redirect at once; whatever takes longer is cut soon.
constexpr int RequestHeadTimeoutMs = 2000;
constexpr int DefaultExchangeTimeoutMs = 15000;
// Shared by all forms and read when an exchange starts, so a change does not affect one already
// running.
std::atomic<int> ExchangeTimeoutMs{DefaultExchangeTimeoutMs};
constexpr std::uint64_t MaxTokenReplyBytes = 64 * 1024;

// Holds the replacement for opening the browser; while it is empty, OpenInBrowser uses the
// desktop's own service.
TWebBrowserForm::TBrowserLauncher &Launcher() {
    static TWebBrowserForm::TBrowserLauncher launcher;
    return launcher;
}

const char *ReasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 502:
        return "Bad Gateway";
    default:
        return "Service Unavailable";
    }
}

// Why the exchange failed, in words without anything of the request.
QString ExchangeFailure(const THttpsReply &reply) {
    switch (reply.Result) {
    // StartExchange asks for a reason only when it has no tokens, so a reply that is Ok got here
    // because its body lacked them.
    case THttpsResult::Ok:
        return QStringLiteral("the service's answer held no access token and id token");
    case THttpsResult::HttpStatus:
        return QStringLiteral("the service refused the sign-in (HTTP %1)").arg(reply.Status);
    case THttpsResult::ConnectFailed:
        return QStringLiteral("the service could not be reached");
    case THttpsResult::TlsFailed:
        return QStringLiteral("the service's certificate was not accepted");
    case THttpsResult::TimedOut:
        return QStringLiteral("the service did not answer in time");
    case THttpsResult::TooLarge:
        return QStringLiteral("the service's answer was too large");
    case THttpsResult::Aborted:
        return QStringLiteral("the sign-in was cancelled");
    default:
        return QStringLiteral("the token request failed");
    }
}

} // namespace

// m_Settings is loaded from m_ServicesFile, so that member has to stay declared before it.
TWebBrowserForm::TWebBrowserForm(QWidget *owner, const QString &servicesFile)
    : QDialog(owner),
      m_ServicesFile(servicesFile.isEmpty() ? GetUserDataPath(QStringLiteral("/Data/Services.ini"))
                                            : servicesFile),
      m_Settings(TCloudSignInSettings::Load(m_ServicesFile)), m_Listener(new QTcpServer(this)) {
    resize(888, 458);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Complete the sign-in in your web browser. This window closes "
                                            "once it is done."),
                             this);
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);
    m_AddressText = new QPlainTextEdit(this);
    m_AddressText->setObjectName(QStringLiteral("AddressText"));
    m_AddressText->setReadOnly(true);
    m_AddressText->setWordWrapMode(QTextOption::WrapAnywhere);
    layout->addWidget(m_AddressText, 1);
    m_OpenAgainButton = new QPushButton(QStringLiteral("Open in Browser Again"), this);
    m_OpenAgainButton->setObjectName(QStringLiteral("OpenAgainButton"));
    // Otherwise Enter in the dialog could press this button and open the browser again.
    m_OpenAgainButton->setAutoDefault(false);
    m_OpenAgainButton->setEnabled(false);
    layout->addWidget(m_OpenAgainButton, 0, Qt::AlignLeft);
    m_StatusLabel = new QLabel(this);
    m_StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    m_StatusLabel->setTextFormat(Qt::PlainText);
    m_StatusLabel->setWordWrap(true);
    layout->addWidget(m_StatusLabel);
    connect(m_OpenAgainButton, &QPushButton::clicked, this, &TWebBrowserForm::OpenInBrowser);

    connect(m_Listener, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so they are taken until none is
        // left.
        while (QTcpSocket *socket = m_Listener->nextPendingConnection())
            Accept(socket);
    });
}

TWebBrowserForm::~TWebBrowserForm() {
    // The flag goes up before the join, so that a running request is told to stop instead of being
    // waited for in full.
    m_CancelExchange.store(true);
    if (m_Exchange.joinable())
        m_Exchange.join();
    // Its connections go while the members they use are still there.
    delete m_Listener;
}

void TWebBrowserForm::SetBrowserLauncher(TBrowserLauncher launcher) {
    Launcher() = std::move(launcher);
}

void TWebBrowserForm::SetExchangeTimeoutMs(int ms) {
    ExchangeTimeoutMs.store(ms > 0 ? ms : DefaultExchangeTimeoutMs);
}

QString TWebBrowserForm::SignInAddress(const QString &accountsHost) {
    // An attempt in progress or already completed is left alone; the caller gets an empty address.
    if (m_SignedIn || m_Exchanging)
        return {};
    // Ends an earlier attempt: its port is closed and its state dropped, so its redirect no longer
    // fits the new one.
    StopListening();
    m_Closed = false;
    const QString host = accountsHost.isEmpty() ? m_Settings.Host : accountsHost;
    if (!IsPlainAccountsHost(host)) {
        HelperTracer().Trace("TWebBrowserForm: cloud sign-in not started: no usable accounts host");
        return {};
    }
    const TRedirectTarget target = ReadRedirectTarget(m_Settings.RedirectAddress);
    if (!target.Valid || !IsTokenPath(m_Settings.TokenPath)) {
        HelperTracer().Trace(
            "TWebBrowserForm: cloud sign-in not started: the redirect address or token path setting "
            "is not usable");
        return {};
    }
    // The state ties the redirect to this attempt. The verifier stays here, and only its challenge
    // goes into the address; the service can check the two against each other when the code is
    // traded in.
    const QString state = NewRandomToken();
    const QString verifier = NewRandomToken();
    if (state.isEmpty() || verifier.isEmpty()) {
        HelperTracer().Trace("TWebBrowserForm: cloud sign-in not started: no random numbers");
        return {};
    }
    // Port 0 lets the system pick a free port, so the redirect address can be built only after the
    // listener has started.
    if (!m_Listener->listen(target.Address, 0)) {
        HelperTracer().Trace(
            "TWebBrowserForm: cloud sign-in not started: the redirect listener cannot start (%s)",
            m_Listener->errorString().toUtf8().constData());
        return {};
    }
    m_Host = host;
    m_State = state;
    m_Verifier = verifier;
    m_RedirectPath = target.Path;
    m_RedirectUri = RedirectUri(m_Settings.RedirectAddress, m_Listener->serverPort());
    return AuthorizationAddress(host, m_Settings.ClientId, m_RedirectUri, m_State, PkceChallenge(m_Verifier));
}

void TWebBrowserForm::Navigate(const QString &address) {
    m_Address = address;
    m_AddressText->setPlainText(address);
    m_OpenAgainButton->setEnabled(!address.isEmpty());
    ShowStatus(QString());
    if (address.isEmpty()) {
        ShowStatus(QStringLiteral("The cloud sign-in is not set up: there is no address to sign in at."));
        return;
    }
    HelperTracer().Trace("TWebBrowserForm: cloud sign-in started");
    OpenInBrowser();
}

void TWebBrowserForm::OpenInBrowser() {
    const QUrl url = QUrl::fromEncoded(m_Address.toUtf8());
    const bool opened = Launcher() ? Launcher()(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        HelperTracer().Trace("TWebBrowserForm: the web browser could not be opened");
        ShowStatus(QStringLiteral("The web browser could not be opened. Open the address above in a "
                                  "browser."));
    }
}

void TWebBrowserForm::ShowStatus(const QString &text) {
    m_StatusLabel->setText(text);
}

void TWebBrowserForm::StopListening() {
    // This only stops new connections. A browser already connected stays so and can still get its
    // answer from ExchangeDone.
    m_Listener->close();
    m_State.clear();
}

void TWebBrowserForm::done(int result) {
    // Only the exchange's success gives the result 1.
    if (result == QDialog::Accepted && !m_SignedIn)
        result = QDialog::Rejected;
    // Runs once per attempt, however often the dialog is closed. After a success it is skipped, so
    // the listener stays up and tells a reloaded page that the sign-in is complete.
    if (result != QDialog::Accepted && !m_Closed) {
        m_Closed = true;
        m_CancelExchange.store(true);
        StopListening();
        m_Verifier.clear();
        if (!m_SignedIn)
            HelperTracer().Trace("TWebBrowserForm: cloud sign-in closed without tokens");
    }
    QDialog::done(result);
}

void TWebBrowserForm::Accept(QTcpSocket *socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (m_Heads.size() >= MaxOpenRequests) {
        // The oldest unfinished request makes room: connections that dribble cannot keep the
        // browser's redirect out.
        const auto oldest =
            std::min_element(m_Heads.begin(), m_Heads.end(), [](const auto &a, const auto &b) {
                return a.second.Arrival < b.second.Arrival;
            });
        // Kept in a local because erasing the entry makes the iterator invalid.
        QTcpSocket *doomed = oldest->first;
        m_Heads.erase(oldest);
        doomed->abort();
        doomed->deleteLater();
    }
    m_Heads[socket].Arrival = ++m_Arrivals;
    connect(socket, &QObject::destroyed, this, [this, socket] { m_Heads.erase(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    // A connection that never finishes its request does not stay.
    QTimer::singleShot(RequestHeadTimeoutMs, socket, [this, socket] {
        // The socket is the timer's context, so nothing fires once it is gone. A socket no longer
        // in m_Heads has delivered its request and is left alone.
        if (socket != m_Redirect && m_Heads.count(socket) != 0) {
            socket->abort();
            socket->deleteLater();
        }
    });
    // Data may have arrived before readyRead was connected, and no further signal need come for
    // it.
    Read(socket);
}

void TWebBrowserForm::Read(QTcpSocket *socket) {
    const auto pending = m_Heads.find(socket);
    if (pending == m_Heads.end()) {
        // The request was already taken; later bytes are dropped so that they do not pile up.
        socket->readAll();
        return;
    }
    QByteArray &head = pending->second.Head;
    // Reads at most one byte over the limit, which is enough to tell that a head is too long: with
    // 8,000 bytes held, up to 193 more are read, and 8,193 without a blank line get the answer
    // 400.
    head += socket->read(MaxRequestHead + 1 - head.size());
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 && head.size() <= MaxRequestHead)
        return;
    // A copy, since `head` refers into the entry that is erased next.
    const QByteArray taken = end < 0 ? QByteArray() : head.left(end);
    m_Heads.erase(pending);
    if (end < 0)
        Answer(socket, 400, QStringLiteral("The request is too long."));
    else
        TakeRequest(socket, taken);
}

void TWebBrowserForm::TakeRequest(QTcpSocket *socket, const QByteArray &head) {
    if (m_SignedIn) {
        Answer(socket, 400, QStringLiteral("The sign-in is already complete. You can close this window."));
        return;
    }
    // While an exchange runs or after the dialog was closed, the code counts as empty, so a second
    // redirect cannot start another exchange. A refused request leaves the listener waiting for
    // the right one.
    const QString code = m_Closed || m_Exchanging ? QString() : RedirectCode(head, m_RedirectPath, m_State);
    if (code.isEmpty()) {
        HelperTracer().Trace("TWebBrowserForm: the redirect listener refused a request");
        Answer(socket, 400, QStringLiteral("This address only takes the cloud sign-in's redirect."));
        return;
    }
    // The browser's connection is kept open and unanswered until ExchangeDone knows the outcome.
    m_Redirect = socket;
    ShowStatus(QStringLiteral("Signing in..."));
    StartExchange(code);
}

void TWebBrowserForm::StartExchange(const QString &code) {
    THttpsRequest request;
    request.Url = (QStringLiteral("https://") + m_Host + m_Settings.TokenPath).toStdString();
    request.Method = "POST";
    request.Headers = {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json"};
    request.Body = TokenRequestBody(code, m_RedirectUri, m_Settings.ClientId, m_Verifier);
    const QString caFile = CertificateFolder(AccountsHostName(m_Host)) + QStringLiteral("ca.crt");
    if (QFileInfo(caFile).isFile())
        request.CaFile = QFile::encodeName(caFile).toStdString();
    request.ConnectTimeoutMs = ExchangeTimeoutMs.load();
    request.TimeoutMs = ExchangeTimeoutMs.load();
    request.MaxReplyBytes = MaxTokenReplyBytes;
    // Called while the request runs in the worker thread, so it reads nothing but the atomic flag;
    // false asks for the transfer to stop.
    request.OnProgress = [this](std::uint64_t, std::uint64_t) { return !m_CancelExchange.load(); };

    // Assigning to a std::thread that is still joinable would end the program.
    if (m_Exchange.joinable())
        m_Exchange.join();
    m_Exchanging = true;
    // Closing the dialog earlier may have left the flag set, which would cancel the new request at
    // once.
    m_CancelExchange.store(false);
    // The window waits for its own thread when it goes, so `this` outlives the posted result.
    m_Exchange = std::thread([this, request = std::move(request)] {
        const THttpsReply reply = THttpsClient::Perform(request);
        TExchangeResult result;
        if (reply.Ok())
            result.Tokens = ReadTokenReply(reply.Body);
        if (!result.Tokens.Ok())
            result.Failure = ExchangeFailure(reply);
        // Queued, so that ExchangeDone runs in the form's thread, where widgets and sockets may be
        // used.
        QMetaObject::invokeMethod(
            this, [this, result] { ExchangeDone(result); }, Qt::QueuedConnection);
    });
}

void TWebBrowserForm::ExchangeDone(const TExchangeResult &result) {
    if (m_Exchange.joinable())
        m_Exchange.join();
    m_Exchanging = false;
    QTcpSocket *redirect = m_Redirect;
    m_Redirect.clear();
    // Closing wins over a late success: tokens that still arrived are discarded.
    if (m_Closed) {
        Answer(redirect, 400, QStringLiteral("The sign-in was cancelled in the console."));
        return;
    }
    // The listener, state and verifier are kept after a failure, so the same address can be opened
    // again for another try.
    if (!result.Tokens.Ok()) {
        HelperTracer().Trace("TWebBrowserForm: cloud sign-in failed: %s",
                             result.Failure.toUtf8().constData());
        ShowStatus(QStringLiteral("The sign-in did not complete: %1. Open the address again to retry.")
                       .arg(result.Failure));
        Answer(redirect, 502,
               QStringLiteral("The sign-in did not complete. Go back to the console to try again."));
        return;
    }
    m_AccessToken = result.Tokens.AccessToken;
    m_IdToken = result.Tokens.IdToken;
    // Has to be set before done(), which turns Accepted into Rejected without it.
    m_SignedIn = true;
    m_Verifier.clear();
    HelperTracer().Trace("TWebBrowserForm: cloud sign-in succeeded");
    Answer(redirect, 200, QStringLiteral("Signed in. You can close this window."));
    done(QDialog::Accepted);
}

void TWebBrowserForm::Answer(QTcpSocket *socket, int status, const QString &text) {
    if (!socket)
        return;
    const QByteArray body = text.toUtf8() + "\r\n";
    // The length is counted in UTF-8 bytes with the line end: "Signed in. You can close this
    // window." gives 37 + 2 = 39.
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + ReasonOf(status) +
                            "\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\n"
                            "Content-Length: " +
                            QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    // Written out at once: the window may be gone before the event loop runs again.
    socket->flush();
    // Closes once pending data is written; the disconnected signal then deletes the socket, as
    // connected in Accept.
    socket->disconnectFromHost();
}
