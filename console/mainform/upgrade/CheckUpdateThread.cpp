/*
 * Asks the phone system over HTTPS, on a thread of its own, which console package it offers. The
 * constructor copies what the request needs and starts the thread; Execute fetches and filters the
 * reply, stores the version under the lock and only then posts the message, so a receiver calling
 * OfferedVersion finds the result in place. Without secure communication it ends at once, with no
 * request and no message.
 */
#include "console/mainform/upgrade/CheckUpdateThread.h"

#include "console/Utilities.h"
#include "console/mainform/upgrade/UpgradeAddresses.h"
#include "console/people/UserList.h"
#include "engine/WindowMessages.h"
#include "platform/Folders.h"
#include "platform/HttpsClient.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> g_DeadlineMs{0};

} // namespace

void CheckUpdateThread::SetDeadlineMs(int ms) {
    g_DeadlineMs = ms;
}

// The thread starts in the body, once the members Execute reads are set. A global deadline of zero
// or less means the default, which leaves 30000 ms for connecting; a deadline of 5000 caps that at
// 5000 too.
CheckUpdateThread::CheckUpdateThread(HWND window, const LoginInfo_t &login, const TUserListEntry *ownUser)
    : m_Window(window), m_Login(login), m_UserName(ownUser ? ownUser->UserName() : login.UserName),
      m_DeadlineMs(g_DeadlineMs > 0 ? g_DeadlineMs.load() : DefaultDeadlineMs) {
    Start();
}

CheckUpdateThread::~CheckUpdateThread() {
    Stop();
}

// The flag has to be set before the join: the progress callback reads it and aborts the transfer,
// where WaitFor alone could last until the deadline.
void CheckUpdateThread::Stop() {
    Terminate();
    WaitFor();
}

QString CheckUpdateThread::OfferedVersion() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_OfferedVersion;
}

void CheckUpdateThread::Execute() {
    if (!m_Login.UseSecureCommunication)
        return;
    THttpsRequest request;
    request.Url = ApplicationFilesUrl(m_Login).toStdString();
    request.Headers = {"X-User-Client: Ovarn-Rolvat",
                       "Authorization: Basic " + UpgradeCredentials(m_UserName, m_Login.Password.View())};
    const QString folder = CertificateFolder(m_Login.Address);
    if (QFileInfo(folder).isDir()) {
        if (QFileInfo::exists(folder + QStringLiteral("ca.crt")))
            request.CaFile = QFile::encodeName(folder + QStringLiteral("ca.crt")).toStdString();
        // The client certificate and its key are set together or not at all.
        if (QFileInfo::exists(folder + QStringLiteral("cert.crt")) &&
            QFileInfo::exists(folder + QStringLiteral("key.key"))) {
            request.CertificateFile = QFile::encodeName(folder + QStringLiteral("cert.crt")).toStdString();
            request.PrivateKeyFile = QFile::encodeName(folder + QStringLiteral("key.key")).toStdString();
        }
    }
    // The check runs in the background: a slow handshake may take its time.
    request.ConnectTimeoutMs = std::min(30000, m_DeadlineMs);
    // A peer that sends without end, or a byte now and then, must not hold the check or its memory.
    request.TimeoutMs = m_DeadlineMs;
    request.MaxReplyBytes = MaxReplyBytes;
    request.OnProgress = [this](std::uint64_t, std::uint64_t) { return !Terminated(); };
    const THttpsReply reply = THttpsClient::Perform(request);
    if (reply.Result == THttpsResult::TooLarge || reply.Result == THttpsResult::TimedOut)
        HelperTracer().Trace("CheckUpdateThread::Execute(): upgrade check failed: %s",
                             reply.ErrorText.c_str());
    if (!reply.Ok() || Terminated())
        return;
    QString version = ExtractOfferedVersion(QString::fromUtf8(reply.Body));
    // The version goes into a URL, a file name and an argument.
    if (!IsAcceptableOfferedVersion(version))
        version.clear();
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_OfferedVersion = version;
    }
    // Posted even when the version was refused and is empty, so the receiver has to test it.
    // Posting does not wait for the window's thread, which may itself be waiting in Stop.
    PostMessage(m_Window, WM_UPDATE_AVAILABLE, 0, 0);
}
