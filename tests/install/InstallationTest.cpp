// The installation as a machine gets it: the build installed with "cmake --install" into a temporary
// DESTDIR, its layout, and the installed console started from there (offscreen, its Documents,
// registry and site folders private) with the test driver loaded into it.
#include "console/settings/AdminPassword.h"
#include "console/settings/LoginRules.h"
#include "console/settings/ProfileHeader.h"
#include "platform/IniFile.h"
#include "tests/support/ConsoleDriverProcess.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kInstallMs = 120000;
constexpr int kConsoleMs = 60000;

const QString ProgramFolder = QStringLiteral("usr/" PULTRA_INSTALL_DIR);
// The site folder as configured, which the install puts under DESTDIR.
const QString SiteFolder = QStringLiteral(INSTALLED_SITE_DIR).mid(1);
const QString Password = QStringLiteral("Install-Admin1");

class InstallationTest : public ::testing::Test {
protected:
    void SetUp() override {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(Q("DESTDIR"), Root());
        const ProgramResult install = RunProgram(
            Q(CMAKE_COMMAND_PROGRAM), {Q("--install"), Q(PULTRA_BUILD_DIR), Q("--prefix"), Q("/usr")},
            environment, {}, kInstallMs);
        ASSERT_TRUE(install.Finished && install.ExitCode == 0) << install.Describe();
    }

    QString Root() const { return dir.path() + Q("/root"); }
    QString Installed(const QString &relative) const { return Root() + QLatin1Char('/') + relative; }
    QString InProgramFolder(const QString &relative) const {
        return Installed(ProgramFolder + QLatin1Char('/') + relative);
    }

    // The console's own environment: private Documents, registry, key and runtime folders, no
    // library path, and no program folder named for it: it finds its own.
    QProcessEnvironment ConsoleEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LD_LIBRARY_PATH", "PULTRA_PROGRAM_DIR", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(Q(name));
        const QString home = dir.path() + Q("/home");
        environment.insert(Q("PULTRA_DOCUMENTS_DIR"), home + Q("/Documents"));
        environment.insert(Q("PULTRA_REGISTRY_DIR"), home + Q("/Registry"));
        environment.insert(Q("PULTRA_KEY_DIR"), home + Q("/Keys"));
        environment.insert(Q("PULTRA_SITE_DIR"), Installed(SiteFolder));
        const QString runtime = home + Q("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(Q("XDG_RUNTIME_DIR"), runtime);
        environment.insert(Q("QT_QPA_PLATFORM"), Q("offscreen"));
        return environment;
    }

    QTemporaryDir dir;
};

bool ShowsLoginDialog(const ConsoleDriverProcess::State &state) {
    return state.value(Q("login")) == Q("1") && state.value(Q("ok")) == Q("1");
}

bool Refused(const ConsoleDriverProcess::State &state) {
    return ShowsLoginDialog(state) && state.value(Q("status")).startsWith(Q("Login unsuccessful")) &&
           state.value(Q("admin")) == Q("0");
}

std::string Describe(ConsoleDriverProcess &console) {
    QStringList fields;
    const ConsoleDriverProcess::State state = console.LastState();
    for (auto it = state.begin(); it != state.end(); ++it)
        fields << it.key() + QLatin1Char('=') + it.value();
    return "last state: " + fields.join(Q("; ")).toStdString() + "\n--- output:\n" +
           console.Output().toStdString();
}

} // namespace

TEST_F(InstallationTest, LaysOutOneProgramFolderAndNothingElse) {
    QSet<QString> expected = {
        Q("usr/bin/pultra"),
        Q("usr/bin/pultra-admin-password"),
        Q("usr/share/applications/pultra.desktop"),
        Q("usr/share/icons/hicolor/scalable/apps/pultra.svg"),
        Q("usr/share/icons/hicolor/48x48/apps/pultra.png"),
        Q("usr/share/metainfo/com.ovarn.pultra.metainfo.xml"),
        Q("usr/share/man/man1/pultra.1.gz"),
        Q("usr/share/man/man1/pultra-admin-password.1.gz"),
        Q("usr/share/doc/pultra/copyright"),
        Q("usr/share/doc/pultra/changelog.Debian.gz"),
        Q("usr/share/doc/pultra/examples/PultraConfig.xml"),
    };
    const QStringList programs = {Q("Pultra"), Q("PultraUpdater"), Q("pultra-admin-password"),
                                  Q("libOvarn.so"), Q("libOvarnPlatform.so")};
    for (const QString &name : programs)
        expected << ProgramFolder + QLatin1Char('/') + name;
    expected << ProgramFolder + Q("/Profiles/AdminTemplate1.pfs");
    // Every language folder of the source.
    const QString languages = Q(PULTRA_SOURCE_DIR "/resources/Langs");
    for (QDirIterator it(languages, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        expected << ProgramFolder + Q("/Langs/") + QDir(languages).relativeFilePath(it.next());
    QSet<QString> found;
    for (QDirIterator it(Root(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        found << QDir(Root()).relativeFilePath(it.next());
    QStringList missing = QStringList((expected - found).values());
    QStringList extra = QStringList((found - expected).values());
    missing.sort();
    extra.sort();
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.join(Q(", ")).toStdString();
    EXPECT_TRUE(extra.isEmpty()) << "not expected: " << extra.join(Q(", ")).toStdString();

    // The site folder is there with no file (the loop above found none): all that goes into it is the
    // site's; its folders for certificates and templates are ready.
    for (const char *folder : {"/Certs", "/Profiles"})
        EXPECT_TRUE(QFileInfo(Installed(SiteFolder + Q(folder))).isDir()) << folder;

    // The commands on the path lead into the program folder.
    for (const auto &[command, program] :
         {std::pair{"usr/bin/pultra", "Pultra"},
          std::pair{"usr/bin/pultra-admin-password", "pultra-admin-password"}}) {
        const QFileInfo link(Installed(Q(command)));
        EXPECT_TRUE(link.isSymLink()) << command;
        EXPECT_EQ(link.canonicalFilePath(), QFileInfo(InProgramFolder(Q(program))).canonicalFilePath())
            << command;
    }

    // The programs and libraries find each other through the folder they lie in, not the build's.
    for (const QString &name : programs) {
        const ProgramResult elf = RunProgram(Q("readelf"), {Q("--dynamic"), InProgramFolder(name)});
        ASSERT_TRUE(elf.Finished && elf.ExitCode == 0) << elf.Describe();
        EXPECT_TRUE(elf.Output.contains("Library runpath: [$ORIGIN]"))
            << name.toStdString() << elf.Describe();
        EXPECT_FALSE(elf.Output.contains(PULTRA_BUILD_DIR)) << name.toStdString();
    }

    // The desktop entry starts the command on the path and names the installed icon.
    const TMemIniFile entry(Installed(Q("usr/share/applications/pultra.desktop")));
    EXPECT_EQ(entry.ReadString(Q("Desktop Entry"), Q("Type"), {}), Q("Application"));
    EXPECT_EQ(entry.ReadString(Q("Desktop Entry"), Q("Name"), {}), Q("Pultra"));
    EXPECT_EQ(entry.ReadString(Q("Desktop Entry"), Q("Exec"), {}), Q("pultra"));
    EXPECT_EQ(entry.ReadString(Q("Desktop Entry"), Q("Icon"), {}), Q("pultra"));

    EXPECT_TRUE(IsTemplateProfile(InProgramFolder(Q("Profiles/AdminTemplate1.pfs"))));

    // Installing again leaves the site's files as they are.
    const QString settings = Installed(SiteFolder + Q("/Installation.ini"));
    const QByteArray written =
        "[Administrator]\nDefault Password=" + MakeAdminPasswordHash(Password.toStdString(), 1000).toUtf8() +
        "\n";
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(written) == written.size());
    }
    SetUp();
    QFile kept(settings);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), written);
}

TEST_F(InstallationTest, TheInstalledConsoleOffersTheTemplateAndLetsTheAdministratorInWithThePasswordSet) {
    const QString console = Installed(Q("usr/bin/pultra"));
    {
        // A first start: the shipped template is offered, and without the installation's step no
        // password opens the administrator mode.
        ConsoleDriverProcess first(console);
        ASSERT_TRUE(first.Start({}, ConsoleEnvironment()));
        ASSERT_TRUE(first.WaitForState(
            [](const ConsoleDriverProcess::State &state) {
                return ShowsLoginDialog(state) &&
                       state.value(Q("profiles")).split(QLatin1Char(',')).contains(Q("AdminTemplate1"));
            },
            kConsoleMs))
            << Describe(first);
        EXPECT_EQ(first.LastState().value(Q("profile")), Q("AdminTemplate1"));
        EXPECT_TRUE(IsTemplateProfile(dir.path() +
                                      Q("/home/Documents/Ovarn/Korvo/Pultra/Profiles/AdminTemplate1.pfs")));
        ASSERT_TRUE(first.LogIn(AdminUserName, Password, Q("127.0.0.1"))) << Describe(first);
        EXPECT_TRUE(first.WaitForState(Refused, kConsoleMs)) << Describe(first);
    }

    const ProgramResult set =
        RunProgram(Installed(Q("usr/bin/pultra-admin-password")), {}, ConsoleEnvironment(),
                   (Password + Q("\n") + Password + Q("\n")).toUtf8());
    ASSERT_TRUE(set.Finished && set.ExitCode == 0) << set.Describe();

    // The next start: a wrong password is refused, the one set opens the administrator mode.
    ConsoleDriverProcess second(console);
    ASSERT_TRUE(second.Start({}, ConsoleEnvironment()));
    ASSERT_TRUE(second.WaitForState(ShowsLoginDialog, kConsoleMs)) << Describe(second);
    ASSERT_TRUE(second.LogIn(AdminUserName, Q("Install-Admin2"), Q("127.0.0.1"))) << Describe(second);
    ASSERT_TRUE(second.WaitForState(Refused, kConsoleMs)) << Describe(second);
    ASSERT_TRUE(second.LogIn(AdminUserName, Password, Q("127.0.0.1"))) << Describe(second);
    EXPECT_TRUE(second.WaitForState(
        [](const ConsoleDriverProcess::State &state) {
            return state.value(Q("login")) == Q("0") && state.value(Q("admin")) == Q("1");
        },
        kConsoleMs))
        << Describe(second);
}
