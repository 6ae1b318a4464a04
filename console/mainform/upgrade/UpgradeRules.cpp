/*
 * Makes the upgrade check's decisions and texts as plain functions without state: the version
 * gate, the updater's argument list and the two messages for the operator. The translator comes in
 * as a parameter, so nothing here depends on a window or a loaded language.
 */
#include "console/mainform/upgrade/UpgradeRules.h"

#include "console/Utilities.h"
#include "console/settings/LoginInfo.h"

namespace {

QString Quoted(QString path) {
    // For example, /opt/my app becomes "/opt/my*app", with the quotes as part of the argument.
    path.replace(QLatin1Char(' '), QLatin1Char('*'));
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace

bool IsUpgradeCheckVersion(const QString &dottedVersion) {
    for (const char *gate : {"11.0.1", "11.0.2", "11.0.3", "11.0.5"})
        if (dottedVersion.startsWith(QLatin1String(gate), Qt::CaseInsensitive))
            return true;
    return false;
}

QString UpgradeFileTag(const QString &typedAddress) {
    QByteArray text = typedAddress.toUtf8();
    // Base64 needs "=" only when the byte count is not a multiple of three. The count is of UTF-8
    // bytes, not characters: "pbx1.local" has 10 bytes, 10 % 3 is 1, so "__" makes it 12 bytes and
    // 16 Base64 characters.
    if (text.size() % 3 == 2)
        text += '_';
    else if (text.size() % 3 == 1)
        text += "__";
    return QString::fromStdString(Base64Encode(text.constData(), static_cast<std::size_t>(text.size())));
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

namespace {

QString BothVersions(const std::function<QString(const QString &)> &translate, const QString &own,
                     const QString &offered) {
    // Only the labels are translated; the versions are added afterwards, so the texts handed to
    // the translator are the same for every release.
    return translate(QStringLiteral("Installed Pultra version")) + FormatVersionForDisplay(own) +
           QStringLiteral("\r\n") + translate(QStringLiteral("Latest Pultra version")) +
           FormatVersionForDisplay(offered);
}

} // namespace

QString UpgradeNoticeText(const std::function<QString(const QString &)> &translate, const QString &own,
                          const QString &offered) {
    return translate(QStringLiteral("Newer version of Pultra is available.")) + QStringLiteral("\r\n\r\n") +
           BothVersions(translate, own, offered) + QStringLiteral("\r\n\r\n") +
           translate(
               QStringLiteral("Pultra is installed through the system's package manager: the administrator "
                              "of this machine installs the newer version with it."));
}

QString UpgradeQuestionText(const std::function<QString(const QString &)> &translate, const QString &own,
                            const QString &offered) {
    return translate(QStringLiteral("Newer version of Pultra is available. Do you want to upgrade?")) +
           QStringLiteral("\r\n\r\n") + BothVersions(translate, own, offered) + QStringLiteral("\r\n\r\n") +
           translate(QStringLiteral(
               "During upgrade Pultra application will be terminated and will not be accessible"));
}
