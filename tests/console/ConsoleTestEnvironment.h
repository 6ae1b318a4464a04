/*
 * Each variable is set by an object that remembers the old value and puts it back when destroyed.
 * The fixture owns five of these and the temporary folder they point into, so a derived test
 * starts with empty folders of its own. Tests put files there through the path and byte helpers.
 */
#pragma once
// Points the registry, the key store, the Documents folder, the program folder and the site folder
// (not made: a machine without site settings) at temporary folders for the length of one test, and puts the
// shared helpers' globals back afterwards.
#include "console/Localeutil.h"
#include "console/settings/Templatesettings.h"
#include "tests/support/TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TEnvironmentVariable {
public:
    TEnvironmentVariable(const char *name, const QString &value)
        : m_Name(name), m_WasSet(qEnvironmentVariableIsSet(name)), m_Old(qgetenv(name)) {
        qputenv(name, value.toUtf8());
    }
    ~TEnvironmentVariable() {
        if (m_WasSet)
            qputenv(m_Name, m_Old);
        else
            qunsetenv(m_Name);
    }
    TEnvironmentVariable(const TEnvironmentVariable &) = delete;
    TEnvironmentVariable &operator=(const TEnvironmentVariable &) = delete;

private:
    const char *m_Name;
    // Kept apart from the old value because qgetenv returns an empty array both for an unset and
    // for an empty variable.
    bool m_WasSet;
    QByteArray m_Old;
};

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest()
        : m_Registry("PULTRA_REGISTRY_DIR", Path(QStringLiteral("registry"))),
          m_Keys("PULTRA_KEY_DIR", Path(QStringLiteral("keys"))),
          m_Documents("PULTRA_DOCUMENTS_DIR", Path(QStringLiteral("documents"))),
          m_Program("PULTRA_PROGRAM_DIR", Path(QStringLiteral("program"))),
          m_Site("PULTRA_SITE_DIR", Path(QStringLiteral("site"))) {
        // The key folder is not made here either; only its path is set.
        for (const char *folder : {"registry", "documents", "program"})
            QDir().mkpath(Path(QString::fromLatin1(folder)));
    }
    ~ConsoleTest() override {
        gp_TemplateSettings = nullptr;
        g_LocaleExt.clear();
        g_LanguageFile.clear();
    }

    QString Path(const QString &relative) const { return m_Dir.path() + QLatin1Char('/') + relative; }
    QString ProgramDir() const { return Path(QStringLiteral("program")); }
    QString DocumentsDir() const { return Path(QStringLiteral("documents")); }
    QString SiteDir() const { return Path(QStringLiteral("site")); }

    static QByteArray ReadBytes(const QString &path) { return FileBytes(path); }
    static void WriteBytes(const QString &path, const QByteArray &bytes) { WriteFileBytes(path, bytes); }

private:
    // Must stay the first member: the variables below are initialised from Path(), which reads it.
    // Destruction runs in reverse, so the variables are restored before the folder is removed.
    QTemporaryDir m_Dir;
    TEnvironmentVariable m_Registry;
    TEnvironmentVariable m_Keys;
    TEnvironmentVariable m_Documents;
    TEnvironmentVariable m_Program;
    TEnvironmentVariable m_Site;
};
