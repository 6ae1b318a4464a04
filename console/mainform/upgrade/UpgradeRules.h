#pragma once
// The upgrade check's decisions: the versions it runs for, the updater's file tag and arguments, and the
// question put to the operator (the web service's addresses and credentials are the check thread's too).
#include "console/mainform/upgrade/UpgradeAddresses.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

struct LoginInfo_t;

// Whether the program's dotted version is one the upgrade check runs for.
bool IsUpgradeCheckVersion(const QString &dottedVersion);
// The Base64 of the typed address, padded first with "_" or "__" so that no "=" appears.
QString UpgradeFileTag(const QString &typedAddress);
// The updater's six arguments: address, file tag, secure port, package URL, certificate folder and
// language file (these two with each blank as "*", in double quotes).
QStringList UpdaterArguments(const LoginInfo_t &login, const QString &version,
                             const QString &certificateFolder, const QString &languageFile);
// The question with both versions, each sentence passed through `translate`.
QString UpgradeQuestionText(const std::function<QString(const QString &)> &translate, const QString &own,
                            const QString &offered);
// In a system package's installation: the notice with both versions that the newer one comes through
// the system's package manager, each sentence passed through `translate`.
QString UpgradeNoticeText(const std::function<QString(const QString &)> &translate, const QString &own,
                          const QString &offered);
