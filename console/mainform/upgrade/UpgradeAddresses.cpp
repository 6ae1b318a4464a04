/*
 * Builds the addresses of the upgrade service from the login, on one shared base URL, and the
 * credentials for its Basic authorization header.
 */
#include "console/mainform/upgrade/UpgradeAddresses.h"

#include "console/Utilities.h"
#include "console/settings/LoginInfo.h"
#include "engine/CommaFieldReader.h"
#include "platform/Secret.h"

int UpgradePortNumber(const QString &securePort) {
    const std::uint32_t port = TCommaFieldReader::ToUnsigned(securePort, 10);
    // A number too large for a port becomes 0 instead of being cut down: "70000" gives 0, "8443"
    // gives 8443.
    return port > 65535 ? 0 : static_cast<int>(port);
}

QString UpgradeBaseUrl(const LoginInfo_t &login) {
    QString base = QStringLiteral("https://") + login.Address + QLatin1Char(':') +
                   QString::number(UpgradePortNumber(login.SecurePort));
    if (!login.InstancePath.isEmpty() && login.InstancePath != QLatin1String("0"))
        base += QLatin1Char('/') + login.InstancePath;
    return base;
}

QString ApplicationFilesUrl(const LoginInfo_t &login) {
    return UpgradeBaseUrl(login) + QStringLiteral("/ws/admin/applicationFiles");
}

QString PackageUrl(const LoginInfo_t &login, const QString &version) {
    return UpgradeBaseUrl(login) +
           QStringLiteral("/ws/memorycard/system/primary/applications/OvarnHollexPultra_") + version +
           QStringLiteral(".exe");
}

std::string UpgradeCredentials(const QString &userName, std::string_view password) {
    std::string text = userName.toStdString() + ':';
    text += password;
    std::string encoded = Base64Encode(text.data(), text.size());
    // The joined text holds the password in the clear, so it is wiped once encoded, before its
    // memory is released.
    WipeSecret(text);
    return encoded;
}
