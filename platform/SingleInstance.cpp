/*
 * Decides whether this process is the first copy by trying to reach an earlier one on a local
 * socket. Claim connects first and starts listening only when no process of the same user answers.
 * Whenever the socket cannot be had, Claim still returns true, so the program starts anyway. Later
 * requests arrive through the event loop and end in OnComeForward.
 */
#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int ConnectWaitMs = 1000;
constexpr qsizetype MaxRequest = 64;

// A real folder (no link) of this user that nobody else may enter.
bool IsPrivateFolder(const QString &path) {
    // lstat does not follow a link, so a link to a suitable folder is refused too.
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

} // namespace

QString TSingleInstance::PrivateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/Pultra-runtime-") + QString::number(::getuid());
    // An existing folder is no error here, since an earlier run may have made it; the check below
    // decides whether it is used.
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // One made by another user, or opened up, is not used.
    return IsPrivateFolder(own) ? own : QString();
}

// The kernel supplies these credentials, so the peer cannot choose them.
bool TSingleInstance::PeerIsUser(int fd, uid_t uid) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == uid;
}

TSingleInstance::TSingleInstance(const QString &key, QObject *parent) : QObject(parent) {
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return;
    // The hash turns a key of any length, with any characters, into 24 hex digits that fit a file
    // name and the short limit on socket paths.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    m_ServerName = folder + QStringLiteral("/Pultra-") + QString::fromLatin1(digest.toHex().left(24));
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Claim() {
    if (m_Server)
        return true;
    if (m_ServerName.isEmpty())
        return true; // no private folder: this copy runs alone
    {
        QLocalSocket socket;
        socket.connectToServer(m_ServerName);
        if (socket.waitForConnected(ConnectWaitMs) &&
            PeerIsUser(int(socket.socketDescriptor()), ::getuid())) {
            socket.write(Request);
            // This copy is about to end, so the request is pushed out here rather than left to an
            // event loop.
            socket.waitForBytesWritten(ConnectWaitMs);
            socket.disconnectFromServer();
            return false;
        }
    }
    // Nobody of ours answers: a socket file left by a copy that ended without cleaning up is taken
    // over.
    QLocalServer::removeServer(m_ServerName);
    m_Server = new QLocalServer(this);
    // Has to be set before listen, which creates the socket file with these rights.
    m_Server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_Server->listen(m_ServerName))
        return true; // without the socket this copy runs alone all the same
    connect(m_Server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket *client = m_Server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            if (!PeerIsUser(int(client->socketDescriptor()), ::getuid())) {
                client->disconnectFromServer();
                continue;
            }
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // One read of at most 64 bytes is all a client gets; the line break at the end of
                // the request is not required.
                const QByteArray data = client->read(MaxRequest);
                client->disconnectFromServer();
                if (data.startsWith("come forward") && OnComeForward)
                    OnComeForward();
            });
        }
    });
    return true;
}
