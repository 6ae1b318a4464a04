#pragma once
// The registry as the program uses it: string values under key paths of two hives. Each hive
// is one ini file: a key is a section named by its path ("Software\Ovarn\Korvo\Pultra"), a value a
// line of it. Key paths and value names are found without regard to case.
//
// The current-user hive lies in the user's configuration folder, the local-machine hive in the
// system's (not writable without rights). PULTRA_REGISTRY_DIR puts both into one
// folder of its own, for tests.
#include <QString>

enum class TRegistryRoot { CurrentUser, LocalMachine };

class TRegistry {
public:
    explicit TRegistry(TRegistryRoot root = TRegistryRoot::CurrentUser);

    TRegistryRoot RootKey() const { return m_Root; }
    // The hive's file.
    static QString HiveFile(TRegistryRoot root);

    // Opens the key; with canCreate a missing key is created (written at once). False for a missing
    // key without canCreate, a key path that is not well formed, or a hive that cannot be written.
    bool OpenKey(const QString &key, bool canCreate);
    // Opens an existing key for reading; writes through it fail.
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    QString CurrentPath() const { return m_Key; }

    // True when the key or a key below it exists.
    bool KeyExists(const QString &key) const;
    bool ValueExists(const QString &name) const;
    // Empty when no key is open or the value is missing.
    QString ReadString(const QString &name) const;
    // False when no key is open for writing or the hive cannot be written.
    bool WriteString(const QString &name, const QString &value);
    bool DeleteValue(const QString &name);
    // Deletes the key with every key below it.
    bool DeleteKey(const QString &key);

private:
    TRegistryRoot m_Root;
    QString m_Key;
    bool m_ReadOnly = false;
};
