// pultra-admin-password, run as the installation runs it: the password typed twice on its input, the
// site folder's "Installation.ini" (or with --program-folder an older program folder's
// "Data/Installation.ini") afterwards.
#include "console/settings/AdminPassword.h"
#include "platform/IniFile.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Path of the built command, put in by the build through the macro. The tests start it as a
// separate process and see no more of it than its output, its exit code and the files it leaves.
const QString Command = QStringLiteral(ADMIN_PASSWORD_PROGRAM);
// A comment line, a foreign section and a key, placed ahead of [Administrator] in the prepared
// files. Checks on the bytes show whether a rewrite of the settings dropped or reordered them.
const QByteArray OtherLines = "; kept as it stands\n[Other]\nKey=1\n";

// Whether another user can reach the path: every folder on the way lets others search it.
bool OthersCanEnter(const QString &path) {
    // Starts with the path itself and climbs one parent at a time: for /tmp/a it looks at /tmp/a,
    // then /tmp, then /.
    for (QString folder = QFileInfo(path).absoluteFilePath();; folder = QFileInfo(folder).absolutePath()) {
        struct stat status {};
        // For a folder the execute bit means leave to search it. A path that cannot be examined
        // counts as out of reach.
        if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
            return false;
        // Tested after the permission check, so the root folder's own bits count too, and the loop
        // ends here, as the root is its own parent.
        if (QFileInfo(folder).isRoot())
            return true;
    }
}

// The test's folders lie where the user the test switches to can enter them, whether the checkout and
// TMPDIR lie in a private folder or not.
QString TemporaryFolderTemplate() {
    // The first base that passes wins, so TMPDIR is preferred when others can reach it.
    // isWritable() asks about the user running the tests, who has to create the folder there.
    for (const QString &base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")})
        if (OthersCanEnter(base) && QFileInfo(base).isWritable())
            return base + QStringLiteral("/pultra-admin-XXXXXX");
    // With no base fit for a second user the tests still get a folder; those that never switch
    // user do not depend on its parents.
    return QDir::tempPath() + QStringLiteral("/pultra-admin-XXXXXX");
}

// googletest builds a new fixture for each test, so each starts with its own temporary folder, an
// empty program folder and neither settings file. The environment held here is passed to the child
// processes; the test process keeps its own.
class AdminPasswordCommandTest : public ::testing::Test {
protected:
    AdminPasswordCommandTest() {
        // Just the program folder is made. Its Data folder and the site folder are left out, since
        // some tests check how the command creates them.
        QDir().mkpath(Folder());
        // Both places the command looks in are moved under the temporary folder, so that a run
        // neither reads nor changes the settings of the machine the tests run on.
        environment.insert(QStringLiteral("PULTRA_REGISTRY_DIR"), dir.path() + QStringLiteral("/registry"));
        environment.insert(QStringLiteral("PULTRA_SITE_DIR"), Site());
        // Typed in a UTF-8 terminal unless a case says otherwise.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    }

    QString Site() const { return dir.path() + QStringLiteral("/etc/pultra"); }
    QString SiteSettings() const { return Site() + QStringLiteral("/Installation.ini"); }
    // Opens the file anew on every call and so sees what a child process has just written. A
    // missing key gives an empty string.
    static QString DefaultValueIn(const QString &file) {
        const TMemIniFile ini(file);
        return ini.ReadString(QStringLiteral("Administrator"), QStringLiteral("Default Password"), QString());
    }

    QString Folder() const { return dir.path() + QStringLiteral("/program"); }
    QString Settings() const { return Folder() + QStringLiteral("/Data/Installation.ini"); }
    // A file that is missing or cannot be opened gives the same empty array as an empty file;
    // where the difference matters a test has to check for existence itself.
    QByteArray SettingsBytes() const {
        QFile file(Settings());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString DefaultValue() const {
        const TMemIniFile ini(Settings());
        return ini.ReadString(QStringLiteral("Administrator"), QStringLiteral("Default Password"), QString());
    }
    // Replaces the whole file, as WriteOnly truncates it. It returns void because ASSERT_TRUE
    // needs that; a failed assertion leaves this helper, not the calling test.
    void WriteSettings(const QByteArray &bytes) const {
        QDir().mkpath(Folder() + QStringLiteral("/Data"));
        QFile file(Settings());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Runs the command against the older program folder, so the result lands in Settings(). Tests
    // of the site folder call RunProgram without the option. The input holds both typed lines,
    // each with its line end.
    ProgramResult Set(const QByteArray &input, const std::function<void()> &childSetup = {}) const {
        return RunProgram(Command, {QStringLiteral("--program-folder"), Folder()}, environment, input, 60000,
                          childSetup);
    }

    // Initialised before the constructor's body, which builds its paths from it. The XXXXXX of the
    // template becomes a unique suffix, and the folder is removed with the fixture.
    QTemporaryDir dir{TemporaryFolderTemplate()};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

// The command as another user can start it: a copy in `folder`, with each library it loads that the
// user cannot reach (those of the build tree, found through its run path) beside it, and the folder
// first on the loader's path. The folder's parents must let the user in.
QString CommandForAnotherUser(const QString &folder, QProcessEnvironment &environment) {
    // Every failure in this function returns an empty string, which the caller has to check before
    // it starts anything.
    if (!QDir().mkpath(folder))
        return {};
    // Mode 0755, set explicitly on each copy, because files of a private build tree may carry
    // narrower permissions that the copy would take over.
    const QFileDevice::Permissions program =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QString copy = folder + QLatin1Char('/') + QFileInfo(Command).fileName();
    // QFile::copy does not overwrite, so the folder must not hold an earlier copy.
    if (!QFile::copy(Command, copy) || !QFile::setPermissions(copy, program))
        return {};
    const ProgramResult libraries = RunProgram(QStringLiteral("ldd"), {Command});
    if (!libraries.Finished || libraries.ExitCode != 0)
        return {};
    // "libOvarn.so.11 => /build/libOvarn.so.11 (0x...)": the name the program asks for, and where it is
    // found.
    static const QRegularExpression resolved(QStringLiteral("^\\s*(\\S+) => (/\\S+) \\("),
                                             QRegularExpression::MultilineOption);
    // Lines of ldd without an arrow and an absolute path, such as those for the kernel's virtual
    // library and the loader, do not match and need no copy.
    for (auto match = resolved.globalMatch(QString::fromUtf8(libraries.Output)); match.hasNext();) {
        const QRegularExpressionMatch library = match.next();
        // Library names are often symbolic links, so the link is resolved first and the folder of
        // the real file is judged. System libraries usually pass and stay where they are.
        if (OthersCanEnter(QFileInfo(QFileInfo(library.captured(2)).canonicalFilePath()).absolutePath()))
            continue;
        // The copy takes the name the program asks for, not that of the file the link leads to:
        // the loader searches the folder for libOvarn.so.11, whatever the real file is called.
        const QString beside = folder + QLatin1Char('/') + library.captured(1);
        if (!QFile::copy(library.captured(2), beside) || !QFile::setPermissions(beside, program))
            return {};
    }
    // Set after all copies have succeeded, so a failure leaves the caller's environment unchanged.
    // It replaces an inherited value.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), folder);
    return copy;
}

} // namespace

// The file starts with a valid older value, so that any write at all, even of the same password
// under a new hash, would show as a difference in its bytes. The cases can share the one file
// because none of them may change it.
TEST_F(AdminPasswordCommandTest, RefusesWhatTheChangeDialogRefusesAndLeavesTheFileAlone) {
    const QByteArray before = OtherLines + "[Administrator]\nDefault Password=" +
                              MakeAdminPasswordHash("Old-Admin-Pass1", 1000).toUtf8() + "\n";
    WriteSettings(before);
    // The lengths sit at the limit: "Admin-P8" has eight characters and is refused, while the nine
    // of "Admin-P9x" are accepted in the next test. The last two inputs end before a second line
    // arrives.
    const struct {
        const char *Case;
        QByteArray Input;
        const char *Message;
    } cases[] = {
        {"eight characters", "Admin-P8\nAdmin-P8\n", "Length of Password cannot be less than 9."},
        {"the user name in any case", "my-SuperVisorial-1\nmy-SuperVisorial-1\n",
         "New Password cannot contain user name string."},
        {"a different confirmation", "Install-Admin1\nInstall-Admin2\n",
         "The passwords you typed do not match. Type the new password in both text boxes."},
        {"a confirmation differing in case only", "Install-Admin1\ninstall-admin1\n",
         "The passwords you typed do not match."},
        {"typed once", "Install-Admin1\n", "the password was not typed twice; nothing was written."},
        {"nothing typed", "", "the password was not typed twice"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        const ProgramResult result = Set(c.Input);
        EXPECT_TRUE(result.Finished) << result.Describe();
        // 1 stands for a password or a write that was refused; wrong arguments and a missing
        // folder give 2.
        EXPECT_EQ(result.ExitCode, 1) << result.Describe();
        EXPECT_TRUE(result.Errors.contains(c.Message)) << result.Describe();
        EXPECT_EQ(SettingsBytes(), before);
    }
}

// The cases run one after another on the same file without a reset, so each replaces the value the
// one before it wrote. A command that added a line instead of replacing it would fail the count of
// keys from the first case on.
TEST_F(AdminPasswordCommandTest, WritesOnlyTheStoredFormAndKeepsTheFilesOtherLines) {
    WriteSettings(OtherLines + "[Administrator]\nDefault Password=" +
                  MakeAdminPasswordHash("Old-Admin-Pass1", 1000).toUtf8() + "\n");
    // Password is the text that should have been hashed, without its line end. In the CR LF case a
    // carriage return left on the line would give the hash of another password, and the match
    // below would fail.
    const struct {
        const char *Case;
        QByteArray Input;
        std::string Password;
    } cases[] = {
        {"exactly nine characters", "Admin-P9x\nAdmin-P9x\n", "Admin-P9x"},
        {"lines ending in CR LF", "Install-Admin1\r\nInstall-Admin1\r\n", "Install-Admin1"},
        {"UTF-8 text", "P\xc3\xa4sswort-\xc3\xbc\xc3\xb1\nP\xc3\xa4sswort-\xc3\xbc\xc3\xb1\n",
         "P\xc3\xa4sswort-\xc3\xbc\xc3\xb1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        const ProgramResult result = Set(c.Input);
        ASSERT_TRUE(result.Finished && result.ExitCode == 0) << result.Describe();
        EXPECT_TRUE(result.Errors.contains("The default administrator password is set in"))
            << result.Describe();
        const QByteArray after = SettingsBytes();
        EXPECT_TRUE(after.startsWith(OtherLines)) << after.toStdString();
        EXPECT_EQ(after.count("Default Password="), 1) << after.toStdString();
        // The plain password may appear neither in the file nor, as checked further down, in what
        // the command prints on either stream.
        EXPECT_FALSE(after.contains(QByteArray::fromStdString(c.Password))) << after.toStdString();
        const QString value = DefaultValue();
        EXPECT_TRUE(value.startsWith(AdminPasswordMarker)) << value.toStdString();
        // Checks the hash by the password itself; the text of the stored value is not compared
        // with a fixed string.
        EXPECT_TRUE(MatchesAdminPasswordValue(c.Password, value));
        EXPECT_FALSE(result.Output.contains(QByteArray::fromStdString(c.Password)));
        EXPECT_FALSE(result.Errors.contains(QByteArray::fromStdString(c.Password)));
    }
    // A password stored on the machine outranks the default: the command says so.
    {
        // WriteAdminPassword runs in the test process, which does not have the fixture's
        // variables, so the registry folder is set here to the one the child will read. The block
        // ends the guard's life before the command starts.
        const EnvGuard registry("PULTRA_REGISTRY_DIR");
        registry.Set(environment.value(QStringLiteral("PULTRA_REGISTRY_DIR")).toUtf8());
        ASSERT_TRUE(WriteAdminPassword("Machine-Admin1", 1000));
    }
    // The stored machine password does not stop the change: the default is still written with exit
    // code 0, and the notice comes on top.
    const ProgramResult result = Set("Install-Admin3\nInstall-Admin3\n");
    ASSERT_TRUE(result.Finished && result.ExitCode == 0) << result.Describe();
    EXPECT_TRUE(result.Errors.contains("An administrator password is stored on this machine"))
        << result.Describe();
}

// Each file keeps the line ends it had, the lines the administrator wrote among them; a file made from
// nothing has LF, as Debian's files in /etc. The console's Change Administrator Password writes through
// the same step.
TEST_F(AdminPasswordCommandTest, KeepsTheLineEndsOfTheFileAndMakesANewOneWithLF) {
    // The LF file already has the key, so its value is replaced. The CR LF file ends at the
    // section header, so the key has to be added, and the new line must take the CR LF of the
    // lines above it.
    const struct {
        const char *Case;
        QByteArray Before; // empty: no file
        const char *LineEnd;
    } cases[] = {
        {"a file with LF", OtherLines + "[Administrator]\nDefault Password=old\n", "\n"},
        {"a file with CR LF", QByteArray(OtherLines).replace("\n", "\r\n") + "[Administrator]\r\n", "\r\n"},
        {"a new file", {}, "\n"},
    };
    // Counts line ends instead of comparing whole files, as the hash is not known beforehand. With
    // CR LF every \n must belong to a \r\n pair, with LF none may, and no \r may stand alone. The
    // text ahead of [Administrator] must be unchanged; for a new file that prefix is empty and the
    // check passes.
    const auto expectLineEnds = [](const QByteArray &after, const QByteArray &before, const QByteArray &end) {
        const qsizetype ends = after.count('\n');
        // At least two lines, the section and its key, or the counts below would prove little.
        EXPECT_GT(ends, 1) << after.toStdString();
        EXPECT_EQ(after.count("\r\n"), end == "\r\n" ? ends : 0) << after.toStdString();
        EXPECT_EQ(after.count('\r'), after.count("\r\n")) << after.toStdString();
        EXPECT_TRUE(after.startsWith(before.left(before.indexOf("[Administrator]")))) << after.toStdString();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // The file is built anew for each case, and again before the console's write, so that both
        // writers start from the same bytes and neither can profit from the other's result.
        QFile::remove(Settings());
        if (!c.Before.isEmpty())
            WriteSettings(c.Before);
        const ProgramResult result = Set("Install-Admin1\nInstall-Admin1\n");
        ASSERT_TRUE(result.Finished && result.ExitCode == 0) << result.Describe();
        EXPECT_TRUE(MatchesAdminPasswordValue("Install-Admin1", DefaultValue()));
        expectLineEnds(SettingsBytes(), c.Before, c.LineEnd);

        SCOPED_TRACE("the console's change");
        QFile::remove(Settings());
        if (!c.Before.isEmpty())
            WriteSettings(c.Before);
        // Called directly in the test process, with the same file as the command, so the same
        // helpers can judge its result.
        ASSERT_TRUE(WriteAdminPasswordStore({false, Settings()}, "Console-Admin1", 1000));
        EXPECT_TRUE(MatchesAdminPasswordValue("Console-Admin1", DefaultValue()));
        expectLineEnds(SettingsBytes(), c.Before, c.LineEnd);
    }
}

// Neither the Data folder nor the file exists beforehand, so the command creates both. A umask of
// 077 would turn a file made with 0644 into 0600, which operators could not read; the command
// therefore has to set the permissions itself.
TEST_F(AdminPasswordCommandTest, MakesTheFileReadableByEveryOperatorWhateverTheUmask) {
    const ProgramResult result = Set("Install-Admin1\nInstall-Admin1\n", [] { umask(077); });
    ASSERT_TRUE(result.Finished && result.ExitCode == 0) << result.Describe();
    const QFileInfo settings(Settings());
    ASSERT_TRUE(settings.isFile());
    EXPECT_TRUE(settings.permissions().testFlag(QFileDevice::ReadOther));
    // Readable by all must not become writable by all, which would let any user replace the
    // default password.
    EXPECT_FALSE(settings.permissions().testFlag(QFileDevice::WriteOther));
    EXPECT_TRUE(MatchesAdminPasswordValue("Install-Admin1", DefaultValue()));
}

// The two typed lines are a password that other tests see accepted, so the refusal can come from
// the folder alone.
TEST_F(AdminPasswordCommandTest, RefusesAFolderThatDoesNotExist) {
    const QString missing = dir.path() + QStringLiteral("/missing");
    const ProgramResult result =
        RunProgram(Command, {QStringLiteral("--program-folder"), missing}, environment,
                   "Install-Admin1\n"
                   "Install-Admin1\n");
    EXPECT_TRUE(result.Finished) << result.Describe();
    EXPECT_EQ(result.ExitCode, 2) << result.Describe();
    EXPECT_TRUE(result.Errors.contains("no such folder")) << result.Describe();
    // A mistyped path must not leave a new folder behind.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Run by an operator, who may not write the site's files, it says so before it asks for anything: as
// root the command runs as the user "nobody", in folders as the package leaves them (0755), from a copy
// that user can reach wherever the build tree lies.
TEST_F(AdminPasswordCommandTest, AnOperatorIsToldThatItCannotWriteBeforeAnyPasswordIsRead) {
    // The site folder exists here, so what is refused is writing into it, not creating it.
    ASSERT_TRUE(QDir().mkpath(Site()));
    WriteSettings(OtherLines);
    // Permission bits do not hold root back, so as root the child has to become another user.
    // Otherwise the test takes the write permission from its own user and runs the command as
    // itself.
    const bool root = geteuid() == 0;
    // A copy, because CommandForAnotherUser adds its library path, which the fixture's environment
    // should not carry.
    QProcessEnvironment operatorEnvironment = environment;
    const QString command =
        root ? CommandForAnotherUser(dir.path() + QStringLiteral("/bin"), operatorEnvironment) : Command;
    ASSERT_FALSE(command.isEmpty());
    const QFileDevice::Permissions shared =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The temporary folder itself is in the list because QTemporaryDir makes it private to its
    // owner, and the other user could not pass through it.
    const QStringList folders = {dir.path(), dir.path() + QStringLiteral("/etc"), Site(), Folder(),
                                 Folder() + QStringLiteral("/Data")};
    for (const QString &folder : folders)
        ASSERT_TRUE(QFile::setPermissions(folder, root ? shared : shared & ~QFileDevice::WriteOwner));
    // A read-only folder prevents new files but not writing to one that exists, so the file needs
    // its own write bit removed.
    if (!root) {
        ASSERT_TRUE(QFile::setPermissions(Settings(), QFileDevice::ReadOwner | QFileDevice::ReadOther));
    }
    // The group goes first: once the user id is given up, the process may no longer change its
    // group. A failed switch ends the child with 99, which the check for exit code 1 below
    // reports, so the command cannot run as root unnoticed.
    const std::function<void()> operatorUser = [root] {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
    };
    // File is the path the message has to name: the site's file without arguments, the older
    // program folder's with the option.
    const struct {
        const char *Case;
        QStringList Arguments;
        QString File;
    } cases[] = {
        {"the site folder", {}, SiteSettings()},
        {"an older program folder's file", {QStringLiteral("--program-folder"), Folder()}, Settings()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // No password on the input: asked for one, it would say that none was typed twice.
        const ProgramResult result =
            RunProgram(command, c.Arguments, operatorEnvironment, {}, 60000, operatorUser);
        ASSERT_TRUE(result.Finished) << result.Describe();
        EXPECT_EQ(result.ExitCode, 1) << result.Describe();
        EXPECT_TRUE(result.Errors.contains("cannot write " + c.File.toUtf8())) << result.Describe();
        EXPECT_TRUE(result.Errors.contains("sudo")) << result.Describe();
        // With empty input this message would show that the command had gone on to read a password
        // before it checked whether it could write.
        EXPECT_FALSE(result.Errors.contains("not typed twice")) << result.Describe();
    }
    EXPECT_FALSE(QFileInfo::exists(SiteSettings()));
    EXPECT_EQ(SettingsBytes(), OtherLines);
    // Gives the owner the write permission back; without it the temporary folder could not be
    // emptied and removed.
    for (const QString &folder : folders)
        QFile::setPermissions(folder, shared);
}

// On a terminal the password is not echoed: run under a pseudo-terminal (script) whose echo is on,
// typing each line once its prompt shows.
TEST_F(AdminPasswordCommandTest, TypedOnATerminalThePasswordIsNotEchoed) {
    QProcess terminal;
    EndWithStarter(terminal);
    terminal.setProcessEnvironment(environment);
    // One stream for both outputs, so that everything the terminal shows, prompts and any echo,
    // ends up in `seen`.
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    // The command goes to script as one string that a shell reads; the quotes keep paths with
    // spaces together.
    const QString command = QStringLiteral("'%1' --program-folder '%2'").arg(Command, Folder());
    // --return passes on the command's exit code, which is checked at the end. With echo always
    // on, the password stays off the screen just because the command switches echo off. The
    // typescript itself goes to /dev/null.
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("--quiet"), QStringLiteral("--return"), QStringLiteral("--echo"),
                    QStringLiteral("always"), QStringLiteral("--command"), command,
                    QStringLiteral("/dev/null")});
    ASSERT_TRUE(terminal.waitForStarted(10000));
    QByteArray seen;
    // Collects output in short waits until the text appears, the program ends or a minute has
    // passed. `seen` is kept between the calls, so a text that arrived along with an earlier
    // prompt is still found, and the final check covers the whole session.
    const auto waitFor = [&](const QByteArray &text) {
        QElapsedTimer timer;
        timer.start();
        while (!seen.contains(text) && timer.elapsed() < 60000 && terminal.state() == QProcess::Running) {
            terminal.waitForReadyRead(50);
            seen += terminal.readAll();
        }
        return seen.contains(text);
    };
    ASSERT_TRUE(waitFor("New administrator password: ")) << seen.toStdString();
    // Sent after the prompt, because a line written before the command turns echo off could be
    // echoed by the terminal and fail the test for no fault of the command.
    terminal.write("Typed-Admin1\n");
    ASSERT_TRUE(waitFor("Confirm new administrator password: ")) << seen.toStdString();
    terminal.write("Typed-Admin1\n");
    ASSERT_TRUE(waitFor("The default administrator password is set in")) << seen.toStdString();
    ASSERT_TRUE(terminal.waitForFinished(60000));
    // Takes in what arrived after the last wait, so the check for the password also covers the end
    // of the output.
    seen += terminal.readAll();
    EXPECT_EQ(terminal.exitCode(), 0) << seen.toStdString();
    EXPECT_FALSE(seen.contains("Typed-Admin1")) << seen.toStdString();
    EXPECT_TRUE(MatchesAdminPasswordValue("Typed-Admin1", DefaultValue()));
}

// Without --program-folder the command writes to the site folder. The second half then changes an
// older program folder while the site's file exists, and expects a notice that this change does
// not take effect.
TEST_F(AdminPasswordCommandTest, WritesTheSiteFolderThatItMakesReadableForEveryOperator) {
    // Neither etc nor pultra below it exists yet, so the command has to make both levels.
    ASSERT_FALSE(QFileInfo::exists(Site()));
    // Under this umask new folders would come out as 0700 and shut operators out, unless the
    // command sets their permissions.
    const ProgramResult result =
        RunProgram(Command, {}, environment, "Install-Admin1\nInstall-Admin1\n", 60000, [] { umask(077); });
    ASSERT_TRUE(result.Finished && result.ExitCode == 0) << result.Describe();
    EXPECT_TRUE(result.Errors.contains(SiteSettings().toUtf8())) << result.Describe();
    EXPECT_TRUE(MatchesAdminPasswordValue("Install-Admin1", DefaultValueIn(SiteSettings())));
    // Both levels are checked: a closed parent would hide a readable site folder.
    for (const QString &path : {dir.path() + QStringLiteral("/etc"), Site()}) {
        const QFileInfo folder(path);
        EXPECT_TRUE(folder.permissions().testFlag(QFileDevice::ReadOther)) << path.toStdString();
        EXPECT_TRUE(folder.permissions().testFlag(QFileDevice::ExeOther)) << path.toStdString();
        EXPECT_FALSE(folder.permissions().testFlag(QFileDevice::WriteOther)) << path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(SiteSettings()).permissions().testFlag(QFileDevice::ReadOther));
    // The program folder is left as the package shipped it.
    EXPECT_FALSE(QFileInfo::exists(Settings()));

    // Written into an older program folder, the site's default is named as the one in force.
    const ProgramResult older = Set("Install-Admin2\nInstall-Admin2\n");
    // The write succeeds although another value outranks it, so the exit code is 0 and the message
    // carries the warning.
    ASSERT_TRUE(older.Finished && older.ExitCode == 0) << older.Describe();
    EXPECT_TRUE(MatchesAdminPasswordValue("Install-Admin2", DefaultValue()));
    EXPECT_TRUE(older.Errors.contains("stays in force")) << older.Describe();
}

// Each run gets a valid password on its input, so a command that went on after a bad argument, or
// after --help or --version, would create the site's file and fail the last check.
TEST_F(AdminPasswordCommandTest, WrongUseExitsWithTwoAndHelpWithZero) {
    const struct {
        QStringList Arguments;
        int ExitCode;
        const char *Message;
    } cases[] = {
        {{QStringLiteral("--bogus")}, 2, "Unknown option 'bogus'"},
        {{QStringLiteral("-x")}, 2, "Unknown option 'x'"},
        {{QStringLiteral("stray")}, 2, "unexpected argument: stray"},
        {{QStringLiteral("--program-folder")}, 2, "Missing value after '--program-folder'"},
        {{QStringLiteral("--help")}, 0, "--program-folder <folder>"},
        {{QStringLiteral("--version")}, 0, PULTRA_VERSION_TEXT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramResult result =
            RunProgram(Command, c.Arguments, environment, "Install-Admin1\nInstall-Admin1\n");
        EXPECT_TRUE(result.Finished) << result.Describe();
        EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Describe();
        // The message may come on either output stream, so both are searched together.
        EXPECT_TRUE((result.Output + result.Errors).contains(c.Message)) << result.Describe();
        EXPECT_FALSE(QFileInfo::exists(SiteSettings()));
    }
}

// The console hashes the UTF-8 of what is typed: so does the command, whatever the terminal's
// character set, and it refuses bytes that are no text in it and characters no line edit can type.
TEST_F(AdminPasswordCommandTest, HashesTheTypedTextAsUtf8AndRefusesWhatIsNoText) {
    // A terminal in a Latin-1 locale, made in the test's folder.
    const QString locales = dir.path() + QStringLiteral("/locales");
    QDir().mkpath(locales);
    // Compiles the locale into the test's folder, where LOCPATH lets the C library find it, so the
    // machine need not have a Latin-1 locale installed.
    const ProgramResult made =
        RunProgram(QStringLiteral("localedef"),
                   {QStringLiteral("-f"), QStringLiteral("ISO-8859-1"), QStringLiteral("-i"),
                    QStringLiteral("en_US"), locales + QStringLiteral("/en_US.ISO-8859-1")});
    ASSERT_TRUE(made.Finished && made.ExitCode == 0) << made.Describe();
    QProcessEnvironment latin1 = environment;
    latin1.insert(QStringLiteral("LOCPATH"), locales);
    latin1.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.ISO-8859-1"));
    // The C library keeps the list of LOCPATH it read to the end of the process, which the leak check of
    // a sanitizer build would report as the program's.
    latin1.insert(QStringLiteral("ASAN_OPTIONS"),
                  latin1.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    // In the C locale the GNU C library calls its character set ANSI_X3.4-1968, the name the
    // message further down is expected to show.
    QProcessEnvironment ascii = environment;
    ascii.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));

    // The same word in two encodings: the a with two dots is C3 A4 in UTF-8 and the single byte E4
    // in Latin-1.
    const std::string utf8 = "P\xc3\xa4sswort123";
    const ProgramResult typedInLatin1 = RunProgram(Command, {}, latin1, "P\xe4sswort123\nP\xe4sswort123\n");
    ASSERT_TRUE(typedInLatin1.Finished && typedInLatin1.ExitCode == 0) << typedInLatin1.Describe();
    // The two checks belong together: the stored hash must fit the UTF-8 form and not the raw
    // bytes typed, which proves that the command converted the text before hashing.
    EXPECT_TRUE(MatchesAdminPasswordValue(utf8, DefaultValueIn(SiteSettings())));
    EXPECT_FALSE(MatchesAdminPasswordValue("P\xe4sswort123", DefaultValueIn(SiteSettings())));

    const auto siteBytes = [this] {
        QFile file(SiteSettings());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The file as the accepted Latin-1 run left it; each refused case must leave exactly these
    // bytes.
    const QByteArray kept = siteBytes();
    // E4 opens a three-byte sequence in UTF-8, but a plain "s" follows, so the text is invalid; FF
    // never occurs in UTF-8. C2 85 is valid UTF-8 for U+0085, so that case passes the decoding and
    // is refused as a control character. The case with a bad confirmation shows that the second
    // line is checked like the first.
    const struct {
        const char *Case;
        QProcessEnvironment Environment;
        QByteArray Input;
        const char *Message;
    } refused[] = {
        {"Latin-1 bytes in a UTF-8 terminal", environment, "P\xe4sswort123\nP\xe4sswort123\n",
         "not valid text in the terminal's character set (UTF-8)"},
        {"UTF-8 in an ASCII terminal", ascii, "P\xc3\xa4sswort123\nP\xc3\xa4sswort123\n",
         "not valid text in the terminal's character set (ANSI_X3.4-1968)"},
        {"a confirmation that is no text", environment, "Install-Admin1\nInstall-Admin\xff\n",
         "not valid text"},
        {"a tab", environment, "Install\tAdmin1\nInstall\tAdmin1\n", "holds a control character"},
        {"an escape", environment, "Install-Admin1\x1b\nInstall-Admin1\x1b\n", "holds a control character"},
        {"a C1 control", environment, "Install-Admin1\xc2\x85\nInstall-Admin1\xc2\x85\n",
         "holds a control character"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.Case);
        const ProgramResult result = RunProgram(Command, {}, c.Environment, c.Input);
        EXPECT_TRUE(result.Finished) << result.Describe();
        EXPECT_EQ(result.ExitCode, 1) << result.Describe();
        EXPECT_TRUE(result.Errors.contains(c.Message)) << result.Describe();
        EXPECT_TRUE(result.Errors.contains("nothing was written")) << result.Describe();
        EXPECT_EQ(siteBytes(), kept);
    }
    // Plain ASCII passes in an ASCII terminal.
    const ProgramResult plain = RunProgram(Command, {}, ascii, "Install-Admin3\nInstall-Admin3\n");
    ASSERT_TRUE(plain.Finished && plain.ExitCode == 0) << plain.Describe();
    // A password not used earlier in this test, so the match cannot come from the value that was
    // there before.
    EXPECT_TRUE(MatchesAdminPasswordValue("Install-Admin3", DefaultValueIn(SiteSettings())));
}
