/*
 * Offers the calls of a registry over ini files, one for each hive. An object holds only its root,
 * the path of the open key and a read-only flag; the contents are not kept. Calls that touch keys
 * or values first check the path or name and then load the hive from disk, and those that change
 * something write it back before they return. Value calls work on the key that OpenKey or
 * OpenKeyReadOnly set, so one of these has to succeed first, while KeyExists and DeleteKey take a
 * full path and need no open key.
 */
#include "platform/Registry.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <exception>
#include <memory>

namespace {

const QString HiveFolderName = QStringLiteral("/Ovarn/Registry");

bool HasLineBreak(const QString &s) {
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// "Software\Ovarn\Korvo\Pultra" with no empty part; a leading backslash is allowed. Characters that
// would change the ini file's structure are refused rather than altered.
QString NormalisedKey(const QString &key) {
    // An empty result means refused, and callers test for just that. "\Software\Ovarn" becomes
    // "Software\Ovarn"; "Software\Ovarn\" and "Software\\Ovarn" are refused because they hold an
    // empty part.
    QString path = key;
    if (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    if (path.isEmpty() || path.endsWith(QLatin1Char('\\')) || path.contains(QLatin1String("\\\\")))
        return QString();
    // A bracket would break the section's header line, and the control characters include the line
    // breaks that would split it.
    for (QChar c : path)
        if (c.unicode() < ' ' || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('/'))
            return QString();
    if (path.trimmed() != path)
        return QString();
    return path;
}

// The name stands at the start of a "name=value" line: an equals sign in it would move the split,
// and a leading semicolon or bracket would make the line a comment or a section header.
bool IsValueName(const QString &name) {
    return !name.isEmpty() && name.trimmed() == name && !name.contains(QLatin1Char('=')) &&
           !HasLineBreak(name) && !name.startsWith(QLatin1Char(';')) && !name.startsWith(QLatin1Char('['));
}

bool SameKey(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The backslash is added before the prefix is compared, so "Software\Ovarn\Korvo" is below
// "Software\Ovarn" but "Software\Ovarn2" is not.
bool IsSameOrBelow(const QString &section, const QString &key) {
    return SameKey(section, key) || section.startsWith(key + QLatin1Char('\\'), Qt::CaseInsensitive);
}

// The hive as it is on disk now; null when the file exists but cannot be read.
std::unique_ptr<TMemIniFile> OpenHive(TRegistryRoot root) {
    try {
        return std::make_unique<TMemIniFile>(TRegistry::HiveFile(root));
    } catch (const std::exception &) {
        return nullptr;
    }
}

// The folder is made first, since on a new account it may not exist yet; a failure of either step
// is reported as false.
bool SaveHive(TMemIniFile &hive) {
    return ForceDirectories(QFileInfo(hive.FileName()).absolutePath()) && hive.UpdateFile();
}

// Looks for a section of exactly this path. A key that exists only through keys below it does not
// count here, unlike in KeyExists.
bool SectionPresent(const TMemIniFile &hive, const QString &key) {
    TStringList sections;
    hive.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i)
        if (SameKey(sections.Strings(i), key))
            return true;
    return false;
}

} // namespace

TRegistry::TRegistry(TRegistryRoot root) : m_Root(root) {}

QString TRegistry::HiveFile(TRegistryRoot root) {
    const QString name = root == TRegistryRoot::CurrentUser ? QStringLiteral("CurrentUser.ini")
                                                            : QStringLiteral("LocalMachine.ini");
    // The override wins for both roots; the two file names differ, so the hives stay apart in the
    // one folder.
    if (!qEnvironmentVariableIsEmpty("PULTRA_REGISTRY_DIR"))
        return IncludeTrailingPathDelimiter(
                   QDir::fromNativeSeparators(qEnvironmentVariable("PULTRA_REGISTRY_DIR"))) +
               name;
    if (root == TRegistryRoot::CurrentUser)
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + HiveFolderName +
               QLatin1Char('/') + name;
    // The last configuration folder is the system-wide one.
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // With a single entry the list holds no system-wide folder, so the usual default is taken
    // instead.
    const QString system = folders.size() > 1 ? folders.last() : QStringLiteral("/etc/xdg");
    return system + HiveFolderName + QLatin1Char('/') + name;
}

bool TRegistry::OpenKey(const QString &key, bool canCreate) {
    // The old key is closed before anything is checked, so after a failed call no key is open and
    // value calls fail rather than reach the previous key.
    CloseKey();
    const QString path = NormalisedKey(key);
    if (path.isEmpty())
        return false;
    std::unique_ptr<TMemIniFile> hive = OpenHive(m_Root);
    if (!hive)
        return false;
    if (!SectionPresent(*hive, path)) {
        if (!canCreate)
            return false;
        // A new key has no values yet, so its bare header line is appended to the file's text.
        TStringList lines;
        hive->GetStrings(lines);
        lines.Add(QLatin1Char('[') + path + QLatin1Char(']'));
        hive->SetStrings(lines);
        if (!SaveHive(*hive))
            return false;
    }
    // Set only after a created key is on disk; a failed save leaves the object closed.
    m_Key = path;
    m_ReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key) {
    if (!OpenKey(key, false))
        return false;
    // Has to follow OpenKey, which resets the flag.
    m_ReadOnly = true;
    return true;
}

void TRegistry::CloseKey() {
    m_Key.clear();
    m_ReadOnly = false;
}

bool TRegistry::KeyExists(const QString &key) const {
    const QString path = NormalisedKey(key);
    std::unique_ptr<TMemIniFile> hive = path.isEmpty() ? nullptr : OpenHive(m_Root);
    if (!hive)
        return false;
    TStringList sections;
    hive->ReadSections(sections);
    // A parent counts even without a section of its own: with only [Software\Ovarn\Korvo] in the
    // file, "Software\Ovarn" exists.
    for (int i = 0; i < sections.Count(); ++i)
        if (IsSameOrBelow(sections.Strings(i), path))
            return true;
    return false;
}

bool TRegistry::ValueExists(const QString &name) const {
    if (m_Key.isEmpty() || !IsValueName(name))
        return false;
    std::unique_ptr<TMemIniFile> hive = OpenHive(m_Root);
    return hive && hive->ValueExists(m_Key, name);
}

QString TRegistry::ReadString(const QString &name) const {
    if (m_Key.isEmpty() || !IsValueName(name))
        return QString();
    std::unique_ptr<TMemIniFile> hive = OpenHive(m_Root);
    // An unreadable hive gives the same empty string as a missing value; ValueExists tells an
    // empty value from a missing one.
    return hive ? hive->ReadString(m_Key, name, QString()) : QString();
}

bool TRegistry::WriteString(const QString &name, const QString &value) {
    // The ini file would turn a line break into a blank; such a value is refused instead.
    if (m_Key.isEmpty() || m_ReadOnly || !IsValueName(name) || HasLineBreak(value))
        return false;
    // Loaded afresh because the save writes the whole file: an older copy would undo what other
    // objects have saved since.
    std::unique_ptr<TMemIniFile> hive = OpenHive(m_Root);
    if (!hive)
        return false;
    hive->WriteString(m_Key, name, value);
    return SaveHive(*hive);
}

bool TRegistry::DeleteValue(const QString &name) {
    if (m_Key.isEmpty() || m_ReadOnly || !IsValueName(name))
        return false;
    std::unique_ptr<TMemIniFile> hive = OpenHive(m_Root);
    // Deleting a value that is not there is reported as false and leaves the file unwritten.
    if (!hive || !hive->ValueExists(m_Key, name))
        return false;
    hive->DeleteKey(m_Key, name);
    return SaveHive(*hive);
}

bool TRegistry::DeleteKey(const QString &key) {
    const QString path = NormalisedKey(key);
    std::unique_ptr<TMemIniFile> hive = path.isEmpty() ? nullptr : OpenHive(m_Root);
    if (!hive)
        return false;
    TStringList sections;
    hive->ReadSections(sections);
    bool found = false;
    // The names were copied into the list beforehand, so erasing sections does not shift the
    // index.
    for (int i = 0; i < sections.Count(); ++i) {
        if (IsSameOrBelow(sections.Strings(i), path)) {
            hive->EraseSection(sections.Strings(i));
            found = true;
        }
    }
    if (!found)
        return false;
    // An open key that was deleted, or lay below the deleted one, is closed so that a later write
    // cannot bring its section back. This happens before the save and holds even when the save
    // fails.
    if (!m_Key.isEmpty() && IsSameOrBelow(m_Key, path))
        CloseKey();
    return SaveHive(*hive);
}
