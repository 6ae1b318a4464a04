#pragma once
// The upgrade check's decisions: which versions check at all, the web service's addresses, the
// credentials, the updater's file tag and arguments, and the question put to the operator.
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

struct LoginInfo_t;

// The secure port's leading digits; 0 when none.
int UpgradePortNumber(const QString &securePort);
// "https://<address>:<port>", with "/<instance>" unless the instance is empty or "0".
QString UpgradeBaseUrl(const LoginInfo_t &login);
QString ApplicationFilesUrl(const LoginInfo_t &login);
QString PackageUrl(const LoginInfo_t &login, const QString &version);
// The Base64 of "<user name>:<password>" (UTF-8), as it follows "Authorization: Basic ".
std::string UpgradeCredentials(const QString &userName, const QString &password);
// The Base64 of the typed address, padded first with "_" or "__" so that no "=" appears.
QString UpgradeFileTag(const QString &typedAddress);
// "<program folder>/Certs/<address>/".
QString UpgradeCertificateFolder(const QString &programFolder, const QString &address);
// The updater's six arguments: address, file tag, secure port, package URL, certificate folder and
// language file (these two with each blank as "*", in double quotes).
QStringList UpdaterArguments(const LoginInfo_t &login, const QString &version,
                             const QString &certificateFolder, const QString &languageFile);
// The question with both versions, each sentence passed through `translate`.
QString UpgradeQuestionText(const std::function<QString(const QString &)> &translate, const QString &own,
                            const QString &offered);
