/*
 * Creates, stores and checks the administrator password. A check uses the machine-wide registry
 * value if there is one, otherwise the default from the site's settings file, then the one from
 * the program folder. AdminPasswordStore picks the place to write by the same precedence, so a new
 * password takes effect where the next check looks. Both writers store what MakeAdminPasswordHash
 * returns, and MatchesAdminPasswordValue takes that text apart again, so the two must agree on the
 * format.
 */
#include "console/settings/AdminPassword.h"

#include "console/settings/LoginRules.h"
#include "console/settings/StoredPassword.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <exception>

#include <unistd.h>

// The closing dollar sign belongs to the marker, so what follows it splits into exactly
// iterations, salt and hash.
const QString AdminPasswordMarker = QStringLiteral("$pbkdf2-sha256$");

namespace {

const QString ProgramKey = QStringLiteral("Software\\Ovarn\\Korvo\\Pultra");
const QString DefaultPasswordSection = QStringLiteral("Administrator");
const QString DefaultPasswordKey = QStringLiteral("Default Password");
constexpr int SaltBytes = 16;
// Stored hashes must have exactly this length to be accepted, so changing it invalidates the
// existing marked values.
constexpr int HashBytes = 32;
// Limits how long a damaged or mistyped count in a stored value can keep a password check busy.
constexpr int MaxIterations = 10000000;

// Returns HashBytes bytes, or an empty array when the derivation fails; callers must test for
// that.
QByteArray Derive(const std::string &password, const QByteArray &salt, int iterations) {
    QByteArray hash(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), HashBytes,
                          reinterpret_cast<unsigned char *>(hash.data())) != 1)
        return {};
    return hash;
}

} // namespace

// Returns an empty string on failure, which the writers refuse to store. The fresh salt makes two
// results for one password differ, so they cannot be compared as text. Keep iterations between 1
// and MaxIterations, or the value will not be accepted later.
QString MakeAdminPasswordHash(const std::string &password, int iterations) {
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        return {};
    const QByteArray hash = Derive(password, salt, iterations);
    if (hash.isEmpty())
        return {};
    return AdminPasswordMarker + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool MatchesAdminPasswordValue(const std::string &password, const QString &stored) {
    if (stored.isEmpty())
        return false;
    if (!stored.startsWith(AdminPasswordMarker)) {
        // The scrambling works in place, so it is done on a copy; the entered password is then
        // compared in its scrambled form.
        std::string scrambled = password;
        ScramblePassword(scrambled);
        return scrambled == stored.toStdString();
    }
    const QStringList parts = stored.mid(AdminPasswordMarker.size()).split(QLatin1Char('$'));
    // The Base64 alphabet has no dollar sign, so a well-formed value such as "200000$salt$hash"
    // always gives three parts.
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    // Base64 decoding here skips invalid characters instead of failing, so damaged text shows up
    // as a wrong length.
    if (salt.isEmpty() || expected.size() != HashBytes)
        return false;
    const QByteArray hash = Derive(password, salt, iterations);
    // The size test comes first because the comparison reads HashBytes bytes from both sides, and
    // a failed derivation is empty. CRYPTO_memcmp takes the same time wherever the bytes differ.
    return hash.size() == HashBytes && CRYPTO_memcmp(hash.constData(), expected.constData(), HashBytes) == 0;
}

// A value that exists but is empty is still returned as a value, not as none. CheckAdminPassword
// then refuses instead of turning to the default.
std::optional<QString> ReadAdminPassword() {
    TRegistry registry(TRegistryRoot::LocalMachine);
    if (!registry.OpenKeyReadOnly(ProgramKey) || !registry.ValueExists(QStringLiteral("Admin")))
        return std::nullopt;
    return registry.ReadString(QStringLiteral("Admin"));
}

bool WriteAdminPassword(const std::string &password, int iterations) {
    // The hash is made before the key is opened, so a failure here leaves the registry as it was.
    const QString value = MakeAdminPasswordHash(password, iterations);
    if (value.isEmpty())
        return false;
    TRegistry registry(TRegistryRoot::LocalMachine);
    if (!registry.OpenKey(ProgramKey, true))
        return false;
    const bool written = registry.WriteString(QStringLiteral("Admin"), value);
    registry.CloseKey();
    return written;
}

QString InstallationSettingsFile(const QString &programFolder) {
    return programFolder + QStringLiteral("/Data/Installation.ini");
}

QString SiteInstallationSettingsFile() {
    return SiteFolder() + QStringLiteral("/Installation.ini");
}

namespace {

QString ReadDefaultFrom(const QString &path) {
    try {
        const TMemIniFile ini(path);
        return ini.ReadString(DefaultPasswordSection, DefaultPasswordKey, QString());
    } catch (const std::exception &) {
        // A file the operator may not read holds no default for them.
        return {};
    }
}

// Makes the folder with its missing parents, each one readable by every operator whatever the
// writer's umask.
bool MakeReadableFolder(const QString &folder) {
    // A folder that already exists is accepted as it is, and its permissions are not changed.
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    // The root is its own parent, which ends the recursion. For "/a/b/c" with only "/a" present, b
    // is made first and then c.
    if (parent == folder || !MakeReadableFolder(parent) || !QDir().mkdir(folder))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
}

} // namespace

QString ReadDefaultAdminPassword() {
    // An empty result stands for a missing default as well as an unreadable file, so both lead on
    // to the program folder's file.
    const QString site = ReadDefaultFrom(SiteInstallationSettingsFile());
    return site.isEmpty() ? ReadDefaultFrom(InstallationSettingsFile(ProgramFolder())) : site;
}

bool WriteDefaultAdminPassword(const QString &path, const std::string &password, int iterations) {
    const QString value = MakeAdminPasswordHash(password, iterations);
    if (value.isEmpty() || !MakeReadableFolder(QFileInfo(path).absolutePath()))
        return false;
    // Must be asked before UpdateFile creates the file, as it decides both the line ends and
    // whether permissions are set.
    const bool existed = QFileInfo::exists(path);
    try {
        TMemIniFile ini(path);
        // A file made here is a Debian system file, with LF line ends; one that exists keeps its own.
        if (!existed)
            ini.SetLineBreak(QStringLiteral("\n"));
        ini.WriteString(DefaultPasswordSection, DefaultPasswordKey, value);
        if (!ini.UpdateFile())
            return false;
    } catch (const std::exception &) {
        return false;
    }
    // Every operator's console reads the file, whatever the writer's umask; a file that existed
    // keeps the access it was given.
    return existed || QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// A stored machine-wide value overrides any default, so it has to be the one replaced. Otherwise
// the site file is chosen even if the default in force came from the program folder, because the
// site file is read first.
TAdminPasswordStore AdminPasswordStore() {
    if (ReadAdminPassword())
        return {true, TRegistry::HiveFile(TRegistryRoot::LocalMachine)};
    return {false, SiteInstallationSettingsFile()};
}

bool CanWriteAdminPasswordStore(const TAdminPasswordStore &store) {
    const QFileInfo file(store.File);
    if (file.exists())
        return file.isFile() && ::access(QFile::encodeName(store.File).constData(), W_OK) == 0;
    QString folder = file.absolutePath();
    // Climbs to the nearest existing folder and stops at the root. Creating something there needs
    // both write and search permission, hence the two flags below.
    while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    return QFileInfo(folder).isDir() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// The translation of the first sentence must keep %1, because the file name is put in after
// translating.
QString AdminPasswordStoreRefusal(const TAdminPasswordStore &store,
                                  const std::function<QString(const QString &)> &translate) {
    // One sentence a line: the message box does not wrap.
    const QString breakLine = QStringLiteral("\r\n");
    QString text = translate(QStringLiteral("The administrator password of this machine is kept in %1,"))
                       .arg(store.File) +
                   breakLine + translate(QStringLiteral("which you cannot change.")) + breakLine + breakLine;
    if (store.MachineWide)
        text += translate(QStringLiteral("To change it, the administrator of this machine removes the value "
                                         "\"Admin\"")) +
                breakLine + translate(QStringLiteral("from that file as root, then runs as root:"));
    else
        text += translate(QStringLiteral("To change it, the administrator of this machine runs as root:"));
    return text + breakLine + QStringLiteral("    sudo pultra-admin-password");
}

// For a machine-wide store the file name only serves the access test and the message; the write
// goes through the registry.
bool WriteAdminPasswordStore(const TAdminPasswordStore &store, const std::string &password, int iterations) {
    return store.MachineWide ? WriteAdminPassword(password, iterations)
                             : WriteDefaultAdminPassword(store.File, password, iterations);
}

// A stored value decides alone: if the password does not match it, the default is not tried.
bool CheckAdminPassword(const std::string &password) {
    if (const std::optional<QString> stored = ReadAdminPassword())
        return MatchesAdminPasswordValue(password, *stored);
    const QString fallback = ReadDefaultAdminPassword();
    // The default is held in the marked form only; a plain text there never passes.
    return fallback.startsWith(AdminPasswordMarker) && MatchesAdminPasswordValue(password, fallback);
}

QString NewAdminPasswordRefusal(const QString &password, const QString &confirmation) {
    // Eight characters are refused and nine pass. The confirmation is compared last, so a mismatch
    // is reported only for a password that meets the other rules.
    if (password.size() <= AdminPasswordMinimumLengthExclusive)
        return QStringLiteral("Length of Password cannot be less than 9.");
    if (password.contains(AdminUserName, Qt::CaseInsensitive))
        return QStringLiteral("New Password cannot contain user name string.");
    if (confirmation != password)
        return QStringLiteral(
            "The passwords you typed do not match. Type the new password in both text boxes.");
    return {};
}
