#include "console/settings/HostAddress.h"

#include "console/settings/LoginRules.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>
#include <QObject>

void ResolveHostAddress(const QString &hostName, QObject *context, THostAnswer answer) {
    // A dotted address would be looked up backwards, for its name, which can wait on a name server too.
    if (hostName.isEmpty() || IsDottedAddress(hostName)) {
        QMetaObject::invokeMethod(
            context, [answer = std::move(answer), hostName] { answer(hostName); }, Qt::QueuedConnection);
        return;
    }
    QHostInfo::lookupHost(hostName, context, [answer = std::move(answer)](const QHostInfo &info) {
        for (const QHostAddress &address : info.addresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                answer(address.toString());
                return;
            }
        answer(QString());
    });
}
