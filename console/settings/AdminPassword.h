#pragma once
// The administrator password of the offline administrator mode, kept machine-wide (local machine
// "Software\Ovarn\Korvo\Pultra", value "Admin") as a salted PBKDF2-HMAC-SHA-256 hash:
//   AdminPasswordMarker <iterations> "$" <salt, Base64> "$" <hash, Base64>
// A value without the marker is the older scrambled form; it is still accepted, never written.
// Without a stored value the installation's default applies: the same stored form in the site
// folder's "Installation.ini" (or, from an older installation, the program folder's
// "Data/Installation.ini"), section "Administrator", key "Default Password". There is no built-in
// password.
#include <QString>
#include <functional>
#include <optional>
#include <string>

extern const QString AdminPasswordMarker;
constexpr int AdminPasswordIterations = 200000;

// The stored form of a password with a fresh 16-byte salt.
QString MakeAdminPasswordHash(const std::string &password, int iterations = AdminPasswordIterations);
// Whether the password matches a stored value (marked or older form); false for an empty value.
bool MatchesAdminPasswordValue(const std::string &password, const QString &stored);

// The stored value "Admin"; none when the key or the value is missing.
std::optional<QString> ReadAdminPassword();
// Writes the marked form; false when the key cannot be opened for writing.
bool WriteAdminPassword(const std::string &password, int iterations = AdminPasswordIterations);
// The installation's settings file of an older installation's program folder:
// "<folder>/Data/Installation.ini".
QString InstallationSettingsFile(const QString &programFolder);
// The site's settings file: "<site folder>/Installation.ini".
QString SiteInstallationSettingsFile();
// The installation's default stored form: the site's, else the program folder's; empty when there is
// none or the files cannot be read.
QString ReadDefaultAdminPassword();
// Writes the stored form of the password as the default into the settings file, keeping its other
// lines and line ends; a new file (and a folder made for it) is made readable by everyone, with LF
// line ends. False when it cannot be written.
bool WriteDefaultAdminPassword(const QString &settingsFile, const std::string &password,
                               int iterations = AdminPasswordIterations);

// Where the administrator password in force lives: the machine-wide value's hive when one is stored,
// otherwise the site's settings file.
struct TAdminPasswordStore {
    bool MachineWide = false;
    QString File;
};
TAdminPasswordStore AdminPasswordStore();
// Whether this user may write the store: its file is a regular file that may be written, or it is
// missing and the nearest folder that exists may be written.
bool CanWriteAdminPasswordStore(const TAdminPasswordStore &store);
// What the operator is told where the store cannot be written: the file, and who changes the
// password with which command; each sentence passed through `translate`.
QString AdminPasswordStoreRefusal(const TAdminPasswordStore &store,
                                  const std::function<QString(const QString &)> &translate);
// Writes the stored form of the password into the store, all or nothing.
bool WriteAdminPasswordStore(const TAdminPasswordStore &store, const std::string &password,
                             int iterations = AdminPasswordIterations);
bool CheckAdminPassword(const std::string &password);

// A new administrator password must be longer than this.
constexpr int AdminPasswordMinimumLengthExclusive = 8;
// The English text of the first rule a new administrator password breaks, or empty when it passes:
// longer than AdminPasswordMinimumLengthExclusive characters, without the administrator user name in
// any case, and the confirmation the same. The change dialog and the installation's command apply it.
QString NewAdminPasswordRefusal(const QString &password, const QString &confirmation);
