// The Debian package as an administrator gets it: built from this tree by scripts/package (the first
// test builds it, later ones bring it up to date), checked by
// lintian and the desktop's validators, and, run as root on a machine without Pultra, installed,
// upgraded and purged with apt-get for real.
#include "console/settings/AdminPassword.h"
#include "platform/IniFile.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr int kBuildMs = 3300 * 1000;
constexpr int kToolMs = 600 * 1000;

// The package's build folder: PULTRA_PACKAGE_BUILD_DIR, or "package" in this build folder.
const QString BuildFolder = qEnvironmentVariableIsEmpty("PULTRA_PACKAGE_BUILD_DIR")
                                ? QStringLiteral(PULTRA_BUILD_DIR "/package")
                                : qEnvironmentVariable("PULTRA_PACKAGE_BUILD_DIR");
// The version of the package built, as its build folder says (in a git checkout it moves with each
// commit); set once the package is built.
QString Version;
// The package is built with the prefix /usr: its site folder is this one.
const QString SiteFolder = QStringLiteral("/etc/pultra");
const QString ProgramFolder = QStringLiteral("/usr/lib/pultra");
const QString Password = QStringLiteral("Package-Admin1");

// Tags lintian gives this package wrongly, each with why.
const QStringList AcceptedTags = {
    // The package is not uploaded to Debian: there is no bug asking for it that its first entry could close.
    QStringLiteral("initial-upload-closes-no-bugs"),
    // The tag asks debhelper's maintscript files in place of dpkg-maintscript-helper; the package is built
    // by CPack, which has no debhelper, and calls the helper as its manual page shows.
    QStringLiteral("maintainer-script-should-not-use-dpkg-maintscript-helper"),
};
// Tags below warning that still mark a fault of this package: no hardening, a path of the build machine.
const QStringList RefusedInfoTags = {QStringLiteral("hardening-no-bindnow"),
                                     QStringLiteral("hardening-no-fortify-functions"),
                                     QStringLiteral("file-references-package-build-path")};

QByteArray Bytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString ArchitecturePackage(const QString &name) {
    const ProgramResult arch = RunProgram(Q("dpkg"), {Q("--print-architecture")});
    return BuildFolder + QLatin1Char('/') + name + QLatin1Char('_') + Version + QLatin1Char('_') +
           QString::fromUtf8(arch.Output.trimmed());
}

// Named as Debian names its debug packages, so that lintian and dpkg take it as a package.
QString DebugPackage() {
    return ArchitecturePackage(Q("pultra-dbgsym")) + Q(".deb");
}

// The version cmake/PackageVersion.cmake gives a commit of this tree (the plain release version
// where the tree has no git).
QString TreeVersion(const QString &commit) {
    const ProgramResult version = RunProgram(
        Q(CMAKE_COMMAND_PROGRAM), {Q("-DSOURCE_DIR=" PULTRA_SOURCE_DIR), Q("-DVERSION=" PULTRA_VERSION_TEXT),
                                   Q("-DRELEASE=" PULTRA_PACKAGE_RELEASE), Q("-DCOMMIT=") + commit, Q("-P"),
                                   Q(PULTRA_SOURCE_DIR "/cmake/PackageVersion.cmake")});
    return version.Finished && version.ExitCode == 0 ? QString::fromUtf8(version.Output.trimmed())
                                                     : QString();
}

bool VersionIsLower(const QString &lower, const QString &higher) {
    const ProgramResult compare = RunProgram(Q("dpkg"), {Q("--compare-versions"), lower, Q("lt"), higher});
    return compare.Finished && compare.ExitCode == 0;
}

// The package built from this tree; empty, with `error` set, when it cannot be built. Test programs
// that run at once take turns through a lock in the build folder.
QString BuiltPackage(std::string &error) {
    QDir().mkpath(BuildFolder);
    QLockFile lock(BuildFolder + Q("/package.lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        error = "cannot lock " + BuildFolder.toStdString();
        return {};
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(Q("PULTRA_BUILD_DIR"), BuildFolder);
    const ProgramResult build =
        RunProgram(Q(PULTRA_SOURCE_DIR "/scripts/package"), {}, environment, {}, kBuildMs);
    Version = QString::fromUtf8(Bytes(BuildFolder + Q("/package-version")).trimmed());
    const QString package = ArchitecturePackage(Q("pultra")) + Q(".deb");
    if (!build.Finished || build.ExitCode != 0 || Version.isEmpty() || !QFileInfo::exists(package)) {
        error = "scripts/package: " + build.Describe();
        return {};
    }
    return package;
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        package = BuiltPackage(error);
        ASSERT_FALSE(package.isEmpty()) << error;
    }

    // The package's files laid out under a temporary root, and its control files beside them.
    QString Extracted() {
        const QString root = dir.path() + Q("/root");
        if (!QFileInfo::exists(root)) {
            const ProgramResult files = RunProgram(Q("dpkg-deb"), {Q("-x"), package, root});
            EXPECT_TRUE(files.Finished && files.ExitCode == 0) << files.Describe();
            const ProgramResult control = RunProgram(Q("dpkg-deb"), {Q("-e"), package, Control()});
            EXPECT_TRUE(control.Finished && control.ExitCode == 0) << control.Describe();
        }
        return root;
    }
    QString Control() const { return dir.path() + Q("/DEBIAN"); }
    QString Field(const QString &name) const {
        const ProgramResult field = RunProgram(Q("dpkg-deb"), {Q("-f"), package, name});
        return field.Finished && field.ExitCode == 0 ? QString::fromUtf8(field.Output) : QString();
    }

    QString package;
    QTemporaryDir dir;
};

} // namespace

TEST_F(PackageTest, LintianFindsNoErrorAndNoWarning) {
    ASSERT_TRUE(QFileInfo::exists(DebugPackage())) << DebugPackage().toStdString();
    QStringList arguments = {Q("--info"), Q("--pedantic"), Q("--fail-on"), Q("error,warning")};
    if (!AcceptedTags.isEmpty())
        arguments << Q("--suppress-tags") << AcceptedTags.join(QLatin1Char(','));
    const ProgramResult lintian = RunProgram(Q("lintian"), arguments << package << DebugPackage(),
                                             QProcessEnvironment::systemEnvironment(), {}, kToolMs);
    ASSERT_TRUE(lintian.Finished) << lintian.Describe();
    EXPECT_EQ(lintian.ExitCode, 0) << lintian.Describe();
    for (const QString &tag : RefusedInfoTags)
        EXPECT_FALSE(lintian.Output.contains(tag.toUtf8())) << lintian.Describe();
}

TEST_F(PackageTest, TheDesktopEntryIconsAndMetainfoValidate) {
    const QString root = Extracted();
    const QString entry = root + Q("/usr/share/applications/pultra.desktop");
    // Debian's own tools take the entry as it is: the validator says nothing, and the installer copies it.
    const ProgramResult desktop = RunProgram(Q("desktop-file-validate"), {entry});
    EXPECT_TRUE(desktop.Finished && desktop.ExitCode == 0) << desktop.Describe();
    EXPECT_TRUE((desktop.Output + desktop.Errors).trimmed().isEmpty()) << desktop.Describe();
    const QString applications = dir.path() + Q("/applications");
    const ProgramResult install = RunProgram(Q("desktop-file-install"), {Q("--dir=") + applications, entry});
    EXPECT_TRUE(install.Finished && install.ExitCode == 0) << install.Describe();
    EXPECT_TRUE(QFileInfo(applications + Q("/pultra.desktop")).isFile()) << install.Describe();
    const TMemIniFile ini(entry);
    EXPECT_EQ(ini.ReadString(Q("Desktop Entry"), Q("TryExec"), {}), Q("pultra"));
    // One window: a desktop that knows the key opens the running copy instead of a second one.
    EXPECT_EQ(ini.ReadString(Q("Desktop Entry"), Q("X-GNOME-SingleWindow"), {}), Q("true"));

    const ProgramResult metainfo =
        RunProgram(Q("appstreamcli"), {Q("validate"), Q("--no-net"), Q("--pedantic"), Q("--explain"),
                                       root + Q("/usr/share/metainfo/com.ovarn.pultra.metainfo.xml")});
    EXPECT_TRUE(metainfo.Finished && metainfo.ExitCode == 0) << metainfo.Describe();
    // The tree as a whole: the metainfo's launchable is the entry, its icon is there.
    const ProgramResult tree = RunProgram(Q("appstreamcli"), {Q("validate-tree"), Q("--no-net"), root});
    EXPECT_TRUE(tree.Finished && tree.ExitCode == 0) << tree.Describe();

    // The theme's icon in both forms: the drawing and the 48x48 picture.
    EXPECT_TRUE(QFileInfo(root + Q("/usr/share/icons/hicolor/scalable/apps/pultra.svg")).isFile());
    QImageReader picture(root + Q("/usr/share/icons/hicolor/48x48/apps/pultra.png"));
    EXPECT_EQ(picture.format(), QByteArray("png"));
    EXPECT_EQ(picture.size(), QSize(48, 48));
}

TEST_F(PackageTest, ControlFilesAndProgramsFollowDebiansRules) {
    const QString root = Extracted();

    // A description dpkg shows as it stands: a summary and lines of at most 80 characters.
    const QStringList description = Field(Q("Description")).trimmed().split(QLatin1Char('\n'));
    EXPECT_GE(description.size(), 2);
    for (const QString &line : description)
        EXPECT_LE(line.size(), 80) << line.toStdString();
    EXPECT_EQ(Field(Q("Version")).trimmed(), Version);
    // The tree's version: the commit's snapshot in a git checkout, the release's without git.
    EXPECT_EQ(Version, TreeVersion(Q("HEAD")));
    EXPECT_TRUE(Version.startsWith(Q(PULTRA_VERSION_TEXT "-" PULTRA_PACKAGE_RELEASE)))
        << Version.toStdString();

    // Installed-Size as dpkg reckons it: each file in whole KiB, each other entry one.
    qint64 kib = 0;
    for (QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry(it.next());
        kib += entry.isFile() && !entry.isSymLink() ? (entry.size() + 1023) / 1024 : 1;
    }
    EXPECT_EQ(Field(Q("Installed-Size")).trimmed().toLongLong(), kib);

    // No configuration file (the site's files are never the package's), no ldconfig for libraries in
    // a private folder, and the site folder purged with the package.
    EXPECT_FALSE(QFileInfo::exists(Control() + Q("/conffiles")));
    for (const char *script : {"preinst", "postinst", "postrm", "prerm"})
        EXPECT_FALSE(Bytes(Control() + QLatin1Char('/') + Q(script)).contains("ldconfig")) << script;
    EXPECT_TRUE(Bytes(Control() + Q("/postrm")).contains(("rm -rf \"" + SiteFolder + Q("\"")).toUtf8()));
    EXPECT_FALSE(QDirIterator(root + SiteFolder, QDir::Files, QDirIterator::Subdirectories).hasNext());
    for (const char *folder : {"/Certs", "/Profiles"})
        EXPECT_TRUE(QFileInfo(root + SiteFolder + Q(folder)).isDir()) << folder;
    EXPECT_FALSE(QFileInfo::exists(root + ProgramFolder + Q("/Data")));

    // The changelog and the metainfo name this version.
    const ProgramResult changelog =
        RunProgram(Q("gzip"), {Q("-dc"), root + Q("/usr/share/doc/pultra/changelog.Debian.gz")});
    EXPECT_TRUE(changelog.Output.startsWith(("pultra (" + Version + Q(") ")).toUtf8()))
        << changelog.Describe();
    EXPECT_TRUE(Bytes(root + Q("/usr/share/metainfo/com.ovarn.pultra.metainfo.xml"))
                    .contains("<release version=\"" PULTRA_VERSION_TEXT "\""));

    // The example of the site's address file, whose form the manual page gives.
    EXPECT_EQ(Bytes(root + Q("/usr/share/doc/pultra/examples/PultraConfig.xml")),
              Bytes(Q(PULTRA_SOURCE_DIR "/resources/examples/PultraConfig.xml")));
    const ProgramResult manual =
        RunProgram(Q("gzip"), {Q("-dc"), root + Q("/usr/share/man/man1/pultra.1.gz")});
    EXPECT_TRUE(manual.Output.contains("<HollexServer>pbx.example.com</HollexServer>")) << manual.Describe();
    EXPECT_TRUE(manual.Output.contains("/usr/share/doc/pultra/examples/PultraConfig.xml"))
        << manual.Describe();

    // Copyright, changelog and manual pages where Debian keeps them.
    for (const char *file :
         {"/usr/share/doc/pultra/copyright", "/usr/share/doc/pultra/changelog.Debian.gz",
          "/usr/share/man/man1/pultra.1.gz", "/usr/share/man/man1/pultra-admin-password.1.gz"})
        EXPECT_TRUE(QFileInfo(root + Q(file)).isFile()) << file;

    // Every program and library stripped, with no path of the machine that built it.
    int programs = 0;
    for (QDirIterator it(root, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QByteArray bytes = Bytes(path);
        if (!bytes.startsWith("\x7f"
                              "ELF"))
            continue;
        ++programs;
        EXPECT_FALSE(bytes.contains(PULTRA_SOURCE_DIR)) << path.toStdString();
        const ProgramResult sections = RunProgram(Q("readelf"), {Q("-S"), Q("-W"), path});
        EXPECT_FALSE(sections.Output.contains(" .symtab ")) << path.toStdString();
        EXPECT_FALSE(sections.Output.contains(" .debug_info ")) << path.toStdString();
    }
    EXPECT_EQ(programs, 5);

    // The debug information went into the -dbgsym package, a Debian package as dpkg and lintian take
    // one; none of Ubuntu's name is left beside it.
    const ProgramResult debug = RunProgram(Q("dpkg-deb"), {Q("-f"), DebugPackage(), Q("Package")});
    EXPECT_TRUE(debug.Finished && debug.ExitCode == 0) << debug.Describe();
    EXPECT_EQ(QString::fromUtf8(debug.Output).trimmed(), Q("pultra-dbgsym"));
    EXPECT_FALSE(QFileInfo::exists(DebugPackage().chopped(4) + Q(".ddeb")));
}

namespace {

// Installs, upgrades and purges the package on this machine with apt-get, as an administrator would;
// only as root and where no Pultra package is installed, which it leaves as it found it.
class PackageOnTheSystemTest : public PackageTest {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            FAIL() << "installs the package on this machine: run as root (CI does)";
        if (!Installed().isEmpty() || QFileInfo::exists(SiteFolder) || QFileInfo::exists(ProgramFolder))
            FAIL() << "Pultra is installed on this machine (or its folders are there): left alone; remove it "
                      "first";
        PackageTest::SetUp();
    }
    void TearDown() override {
        if (touched && !Installed().isEmpty())
            Apt({Q("purge"), Q("pultra")});
    }

    // "<status> <version>" of the installed package; empty when it is not installed.
    static QString Installed() {
        const ProgramResult query =
            RunProgram(Q("dpkg-query"), {Q("-W"), Q("-f=${db:Status-Abbrev} ${Version}"), Q("pultra")});
        const QString state = QString::fromUtf8(query.Output).trimmed();
        return query.ExitCode == 0 && !state.startsWith(QLatin1String("un")) ? state : QString();
    }
    // apt-get without a terminal: a question it would ask ends it with a failure.
    ProgramResult Apt(const QStringList &arguments) {
        touched = true;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(Q("DEBIAN_FRONTEND"), Q("noninteractive"));
        return RunProgram(Q("apt-get"),
                          QStringList{Q("-y"), Q("-q"), Q("-o"), Q("Dpkg::Use-Pty=0"), Q("-o"),
                                      Q("DPkg::Lock::Timeout=600")} +
                              arguments,
                          environment, {}, kToolMs);
    }

    // This package at an earlier `version`, with one shipped file changed; with `oldLayout`, it also ships
    // the program folder's settings file as a configuration file, as packages before the site folder did.
    QString Previous(const QString &version, bool oldLayout) {
        const QString tree = dir.path() + Q("/previous");
        const ProgramResult unpack = RunProgram(Q("dpkg-deb"), {Q("-R"), package, tree});
        EXPECT_TRUE(unpack.Finished && unpack.ExitCode == 0) << unpack.Describe();
        QByteArray control = Bytes(tree + Q("/DEBIAN/control"));
        control.replace("Version: " + Version.toUtf8(), "Version: " + version.toUtf8());
        EXPECT_TRUE(WriteBytes(tree + Q("/DEBIAN/control"), control));
        const QString changed = tree + ChangedFile;
        EXPECT_TRUE(WriteBytes(changed, Bytes(changed) + "; written by an older build\n"));
        if (oldLayout) {
            EXPECT_TRUE(WriteBytes(tree + OldSettings, "; The settings of this installation of Pultra.\n"
                                                       "[Administrator]\n"));
            EXPECT_TRUE(WriteBytes(tree + Q("/DEBIAN/conffiles"), (OldSettings + Q("\n")).toUtf8()));
            EXPECT_TRUE(QDir().mkpath(tree + ProgramFolder + Q("/Certs")));
        }
        QByteArray sums;
        for (QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            const QString relative = QDir(tree).relativeFilePath(path);
            if (!relative.startsWith(QLatin1String("DEBIAN/")) && !QFileInfo(path).isSymLink())
                sums += QCryptographicHash::hash(Bytes(path), QCryptographicHash::Md5).toHex() + "  " +
                        relative.toUtf8() + "\n";
        }
        EXPECT_TRUE(WriteBytes(tree + Q("/DEBIAN/md5sums"), sums));
        const QString previous = dir.path() + Q("/pultra-previous.deb");
        const ProgramResult build =
            RunProgram(Q("dpkg-deb"), {Q("--root-owner-group"), Q("-b"), tree, previous});
        EXPECT_TRUE(build.Finished && build.ExitCode == 0) << build.Describe();
        return previous;
    }

    const QString ChangedFile = ProgramFolder + Q("/Langs/enu/Data/Pultra.ini");
    const QString OldSettings = ProgramFolder + Q("/Data/Installation.ini");
    const QString SiteSettings = SiteFolder + Q("/Installation.ini");
    const QString OldCertificate = ProgramFolder + Q("/Certs/pbx.example/ca.crt");
    bool touched = false;
};

// The password as the console finds it in the site folder.
bool SiteHoldsThePassword(const QString &settings) {
    const TMemIniFile ini(settings);
    return MatchesAdminPasswordValue(Password.toStdString(),
                                     ini.ReadString(Q("Administrator"), Q("Default Password"), {}));
}

void ExpectUnattended(const ProgramResult &apt) {
    EXPECT_TRUE(apt.Finished && apt.ExitCode == 0) << apt.Describe();
    EXPECT_FALSE(apt.Output.contains("Configuration file")) << apt.Describe();
}

} // namespace

TEST_F(PackageOnTheSystemTest, AnUpgradeRunsUnattendedKeepsThePasswordAndPurgeRemovesTheSiteFolder) {
    // A later commit's package carries a later version: the one of the commit before this tree's (in a
    // tree without git, the release before), and the release itself, which packages carried before their
    // version moved with the commits, are both upgraded.
    QString before = TreeVersion(Q("HEAD~1"));
    if (before.isEmpty() || before == Version)
        before = Q(PULTRA_VERSION_TEXT "-0");
    const struct {
        const char *Case;
        QString Version;
        bool OldLayout;
    } cases[] = {
        {"from the package of the commit before", before, false},
        {"from the release's package", Q(PULTRA_VERSION_TEXT "-" PULTRA_PACKAGE_RELEASE), false},
        {"from a package that kept the password under /usr", Q(PULTRA_VERSION_TEXT "-0"), true},
    };
    for (const auto &c : cases) {
        if (c.Version == Version)
            continue; // a tree without git is the release
        SCOPED_TRACE(c.Case);
        const bool oldLayout = c.OldLayout;
        ASSERT_TRUE(VersionIsLower(c.Version, Version))
            << c.Version.toStdString() << " " << Version.toStdString();
        const QString previous = Previous(c.Version, oldLayout);
        ExpectUnattended(Apt({Q("install"), previous}));
        ASSERT_EQ(Installed(), Q("ii  ") + c.Version);

        QByteArray settings;
        if (oldLayout) {
            // What the older package's pultra-admin-password wrote, and a certificate the site put beside it.
            ASSERT_TRUE(WriteBytes(OldCertificate, "certificate"));
            ASSERT_TRUE(WriteBytes(OldSettings,
                                   Bytes(OldSettings) + "Default Password=" +
                                       MakeAdminPasswordHash(Password.toStdString(), 1000).toUtf8() + "\n"));
        } else {
            const ProgramResult set =
                RunProgram(Q("/usr/bin/pultra-admin-password"), {}, QProcessEnvironment::systemEnvironment(),
                           (Password + Q("\n") + Password + Q("\n")).toUtf8());
            ASSERT_TRUE(set.Finished && set.ExitCode == 0) << set.Describe();
            EXPECT_TRUE(set.Errors.contains(SiteSettings.toUtf8())) << set.Describe();
            settings = Bytes(SiteSettings);
            // Made from nothing, as Debian's files in /etc: LF line ends.
            EXPECT_TRUE(settings.contains('\n') && !settings.contains('\r')) << settings.toStdString();
        }

        const ProgramResult upgrade = Apt({Q("install"), package});
        ExpectUnattended(upgrade);
        EXPECT_TRUE(upgrade.Output.contains("1 upgraded")) << upgrade.Describe();
        EXPECT_EQ(Installed(), Q("ii  ") + Version);
        EXPECT_TRUE(SiteHoldsThePassword(SiteSettings));
        if (!oldLayout) {
            EXPECT_EQ(Bytes(SiteSettings), settings);
        }
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder + Q("/Data")));
        EXPECT_EQ(QFileInfo::exists(OldCertificate), oldLayout);
        // The changed file is the new package's.
        EXPECT_FALSE(Bytes(ChangedFile).contains("older build"));

        ExpectUnattended(Apt({Q("purge"), Q("pultra")}));
        EXPECT_TRUE(Installed().isEmpty()) << Installed().toStdString();
        EXPECT_FALSE(QFileInfo::exists(SiteFolder));
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder));
        QDir(dir.path() + Q("/previous")).removeRecursively();
    }
}
