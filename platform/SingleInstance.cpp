#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr int ConnectWaitMs = 1000;
constexpr qsizetype MaxRequest = 64;

QString UserName() {
    QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QStringLiteral("user") : user;
}

} // namespace

TSingleInstance::TSingleInstance(const QString &key, QObject *parent) : QObject(parent) {
    const QByteArray digest =
        QCryptographicHash::hash((UserName() + QLatin1Char('|') + key).toUtf8(), QCryptographicHash::Sha256);
    m_ServerName = QStringLiteral("Pultra-") + QString::fromLatin1(digest.toHex().left(24));
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Claim() {
    if (m_Server)
        return true;
    {
        QLocalSocket socket;
        socket.connectToServer(m_ServerName);
        if (socket.waitForConnected(ConnectWaitMs)) {
            socket.write(Request);
            socket.waitForBytesWritten(ConnectWaitMs);
            socket.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket file left by a copy that ended without cleaning up is taken over.
    QLocalServer::removeServer(m_ServerName);
    m_Server = new QLocalServer(this);
    m_Server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_Server->listen(m_ServerName))
        return true; // without the socket this copy runs alone all the same
    connect(m_Server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_Server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                const QByteArray data = client->read(MaxRequest);
                client->disconnectFromServer();
                if (data.startsWith("come forward") && OnComeForward)
                    OnComeForward();
            });
        }
    });
    return true;
}
