#include "console/mainform/upgrade/UpgradeRules.h"

#include "console/Utilities.h"
#include "console/settings/LoginInfo.h"
#include "engine/CommaFieldReader.h"

namespace {

QString Quoted(QString path) {
    path.replace(QLatin1Char(' '), QLatin1Char('*'));
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace

int UpgradePortNumber(const QString &securePort) {
    const std::uint32_t port = TCommaFieldReader::ToUnsigned(securePort, 10);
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

std::string UpgradeCredentials(const QString &userName, const QString &password) {
    const QByteArray text = (userName + QLatin1Char(':') + password).toUtf8();
    return Base64Encode(text.constData(), static_cast<std::size_t>(text.size()));
}

QString UpgradeFileTag(const QString &typedAddress) {
    QByteArray text = typedAddress.toUtf8();
    if (text.size() % 3 == 2)
        text += '_';
    else if (text.size() % 3 == 1)
        text += "__";
    return QString::fromStdString(Base64Encode(text.constData(), static_cast<std::size_t>(text.size())));
}

QString UpgradeCertificateFolder(const QString &programFolder, const QString &address) {
    return programFolder + QStringLiteral("/Certs/") + address + QLatin1Char('/');
}

QStringList UpdaterArguments(const LoginInfo_t &login, const QString &version,
                             const QString &certificateFolder, const QString &languageFile) {
    return {login.Address,
            UpgradeFileTag(login.TypedAddress),
            QString::number(UpgradePortNumber(login.SecurePort)),
            PackageUrl(login, version),
            Quoted(certificateFolder),
            Quoted(languageFile)};
}

QString UpgradeQuestionText(const std::function<QString(const QString &)> &translate, const QString &own,
                            const QString &offered) {
    return translate(QStringLiteral("Newer version of Pultra is available. Do you want to upgrade?")) +
           QStringLiteral("\r\n\r\n") + translate(QStringLiteral("Installed Pultra version")) +
           FormatVersionForDisplay(own) + QStringLiteral("\r\n") +
           translate(QStringLiteral("Latest Pultra version")) + FormatVersionForDisplay(offered) +
           QStringLiteral("\r\n\r\n") +
           translate(QStringLiteral(
               "During upgrade Pultra application will be terminated and will not be accessible"));
}
