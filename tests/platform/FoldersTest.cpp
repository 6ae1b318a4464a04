/*
 * Pins down how the program finds its documents, program and site folders, and how it builds and
 * creates paths. Environment variables override the built-in locations, and the guards let each
 * test change them. Where both a site and a program location are possible, the site's copy is used
 * if it exists and the program folder otherwise.
 */
#include "platform/Folders.h"
#include "tests/support/EnvGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

// Stands in the global namespace so that GoogleTest finds it for QString and prints readable text
// on failure.
static void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

TEST(Folders, DocumentsFolderFollowsTheEnvironment) {
    EnvGuard env("PULTRA_DOCUMENTS_DIR");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    env.Set(dir.path().toUtf8());
    EXPECT_EQ(DocumentsFolder(), dir.path());
    // A trailing slash is removed, so callers can append their own separator without doubling it.
    env.Set((dir.path() + "/").toUtf8());
    EXPECT_EQ(DocumentsFolder(), dir.path());
    // Set but empty: no Documents folder, so the program's folder serves as the data root.
    env.Set("");
    EXPECT_EQ(DocumentsFolder(), "");

    env.Unset();
    QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The length check keeps a lone slash, the root folder, from being cut to nothing.
    while (expected.size() > 1 && expected.endsWith('/'))
        expected.chop(1);
    EXPECT_EQ(DocumentsFolder(), expected);
}

TEST(Folders, ProgramFolderFollowsTheEnvironment) {
    EnvGuard env("PULTRA_PROGRAM_DIR");
    // The folder need not exist; the override is taken as given apart from its trailing slash.
    env.Set("/opt/pultra/");
    EXPECT_EQ(ProgramFolder(), "/opt/pultra");

    env.Unset();
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(QFileInfo(ProgramFolder()).isDir());
    // Unlike the documents folder, an empty value here counts as unset, since the program must
    // have some folder.
    env.Set("");
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
}

TEST(Folders, TheSiteFolderIsReadBeforeTheProgramFolder) {
    EnvGuard site("PULTRA_SITE_DIR");
    EnvGuard program("PULTRA_PROGRAM_DIR");
    site.Unset();
    // Built in: the system configuration folder of the installation prefix.
    EXPECT_TRUE(SiteFolder().endsWith("/pultra")) << SiteFolder().toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(SiteFolder()));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    site.Set((dir.path() + "/etc/pultra/").toUtf8());
    program.Set((dir.path() + "/lib/pultra").toUtf8());
    EXPECT_EQ(SiteFolder(), dir.path() + "/etc/pultra");
    // Only the old host's folder is created, and only beside the programs; the site folder does
    // not exist yet.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/lib/pultra/Certs/old.example"));
    // Nothing in the site folder: the older place beside the programs.
    EXPECT_EQ(SiteOrProgramPath("PultraConfig.xml"), dir.path() + "/lib/pultra/PultraConfig.xml");
    EXPECT_EQ(CertificateFolder("old.example"), dir.path() + "/lib/pultra/Certs/old.example/");
    // When neither place has the host, the program folder's path is returned although nothing is
    // there.
    EXPECT_EQ(CertificateFolder("new.example"), dir.path() + "/lib/pultra/Certs/new.example/");
    // What the site holds comes first.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/etc/pultra/Certs/new.example"));
    EXPECT_EQ(CertificateFolder("new.example"), dir.path() + "/etc/pultra/Certs/new.example/");
    // The choice is made for each host separately: a site folder with certificates for one host
    // does not hide those of another beside the programs.
    EXPECT_EQ(CertificateFolder("old.example"), dir.path() + "/lib/pultra/Certs/old.example/");
}

TEST(Folders, IncludeTrailingPathDelimiter) {
    // The empty path stays empty, because adding a slash would turn it into the root folder.
    const std::vector<std::pair<QString, QString>> cases{
        {"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"/", "/"}, {"rel", "rel/"}, {"", ""}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(IncludeTrailingPathDelimiter(in), out) << in.toStdString();
}

TEST(Folders, ForceDirectoriesCreatesMissingParents) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deep = dir.filePath("Ovarn/Korvo/Pultra/Logs");
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // A folder that already exists counts as success, so callers may repeat the call.
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_FALSE(ForceDirectories(""));

    QFile file(dir.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file in the place of a parent folder cannot be descended into, so the call reports
    // failure.
    EXPECT_FALSE(ForceDirectories(dir.filePath("plain/sub")));
}

} // namespace
