#pragma once
// The upgrade web service's addresses and the credentials, which the check thread and the main
// window's upgrade check share.
#include <QString>

#include <string>
#include <string_view>

struct LoginInfo_t;

// The secure port's leading digits; 0 when none.
int UpgradePortNumber(const QString &securePort);
// "https://<address>:<port>", with "/<instance>" unless the instance is empty or "0".
QString UpgradeBaseUrl(const LoginInfo_t &login);
QString ApplicationFilesUrl(const LoginInfo_t &login);
QString PackageUrl(const LoginInfo_t &login, const QString &version);
// The Base64 of "<user name>:<password>" (UTF-8), as it follows "Authorization: Basic ".
std::string UpgradeCredentials(const QString &userName, std::string_view password);
