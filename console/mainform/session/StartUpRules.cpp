/*
 * Turns the raw facts of a start, the argument list and the screen's size and depth, into plain
 * decisions without opening a window or ending the process. CheckCommandLine parses the line and
 * settles on one outcome; ParseCommandLineArguments goes through the same check and keeps only the
 * settings, so the two cannot read a line differently. A profile name accepted there becomes a
 * path in CommandLineProfileFile. No state is kept between calls.
 */
#include "console/mainform/session/StartUpRules.h"

#include "console/Utilities.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

// The class library's options (the windowing system's, the style's), which it takes from the command
// line itself: with a value, and without.
const char *const LibraryValueOptions[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry",
                                           "qwindowicon",
                                           "qwindowtitle",
                                           "display",
                                           "geometry",
                                           "title",
                                           "icon",
                                           "name",
                                           "style",
                                           "stylesheet",
                                           "session",
                                           "qmljsdebugger"};
const char *const LibraryFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

} // namespace

// The returns before the last leave Line at its defaults, so settings are filled in only when the
// outcome is Run. A bad option is reported even beside a help switch, but help and version win
// over a misplaced name: "-h a b" prints the usage.
TCommandLineCheck CheckCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    // Without this mode Qt would read "-demo" as the bundled letters d, e, m and o; with it one
    // dash and two mean the same.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Hollex Pultra, the operator console of the Hollex phone system.\n"
                       "A second start hands over to the console already running for this user."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Prints this usage and ends."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Prints the version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(
        {QStringLiteral("demo"), QStringLiteral("Demo mode: the demo phone system of this machine.")});
    parser.addOption({QStringLiteral("oncall"), QStringLiteral("The busy lamps' on-call mode.")});
    parser.addOption(
        {QStringLiteral("debug"),
         QStringLiteral("Writes the full trace, what the console and its library do step by step, "
                        "into the trace log (Documents/Ovarn/Korvo/Pultra/Logs). Without it the "
                        "log holds only the library's start, the link's own lines (the connection "
                        "made, refused or ended) and the errors the console always logs, such as "
                        "a PultraConfig.xml that gives no address.")});
    parser.addOption({QStringLiteral("trace"), QStringLiteral("The same, at the fuller trace level.")});
    parser.addPositionalArgument(QStringLiteral("profile"),
                                 QStringLiteral("The profile to log in with (a file of the profiles folder, "
                                                "named without \".pfs\"); last on the line."),
                                 QStringLiteral("[profile]"));
    // Registered so that parsing does not fail on them, and with a value name so that the next
    // argument is taken as the value: in "-style fusion night" only "night" is left as positional.
    for (const char *name : LibraryValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : LibraryFlags) {
        QCommandLineOption option(QString::fromLatin1(name), QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    const QString program = QStringLiteral("pultra");
    const QString hint = QStringLiteral("Try '%1 --help'.\n").arg(program);
    // parse() only reports failure, whereas process() would print the message and end the program
    // itself.
    if (!parser.parse(arguments))
        return {TCommandLineCheck::WrongUse,
                program + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n') + hint,
                {}};
    if (parser.isSet(help)) {
        QString usage = parser.helpText();
        // Before the application object the parser knows no program name; the command is "pultra",
        // and its switches are written with one dash.
        const qsizetype lineEnd = usage.indexOf(QLatin1Char('\n'));
        usage.replace(0, lineEnd, QStringLiteral("Usage: %1 [options] [profile]").arg(program));
        // The dash taken away comes back as a space after the name, so each entry keeps its width
        // and the descriptions stay aligned.
        for (const char *name : {"demo", "oncall", "debug", "trace"})
            usage.replace(QStringLiteral("  --%1 ").arg(QLatin1String(name)),
                          QStringLiteral("  -%1  ").arg(QLatin1String(name)));
        return {TCommandLineCheck::Usage, usage, {}};
    }
    if (parser.isSet(version))
        return {TCommandLineCheck::Version,
                QStringLiteral("Pultra %1\n").arg(QStringLiteral(PULTRA_VERSION_TEXT)),
                {}};
    // Because the name must equal the last argument, "night -demo" is refused and "-demo night"
    // can pass. With two names the first is the one reported.
    const QStringList positional = parser.positionalArguments();
    // One profile name, last on the line and a plain file name; anything else is no profile.
    for (const QString &argument : positional)
        if (positional.size() > 1 || argument != arguments.last() || !IsPlainFolderName(argument))
            return {TCommandLineCheck::WrongUse,
                    program + QStringLiteral(": unexpected argument: ") + argument + QLatin1Char('\n') + hint,
                    {}};
    TCommandLineCheck run;
    // Scanned in order: the last of "-debug" and "-trace" holds.
    for (const QString &name : parser.optionNames()) {
        // Names come in the order typed, repeats included: "-debug -trace" ends at level 2,
        // "-trace -debug" at 1. Library options match no branch and change nothing.
        if (name == QLatin1String("demo"))
            run.Line.DemoMode = true;
        else if (name == QLatin1String("oncall"))
            run.Line.OnCall = true;
        else if (name == QLatin1String("debug"))
            run.Line.TraceLevel = 1;
        else if (name == QLatin1String("trace"))
            run.Line.TraceLevel = 2;
    }
    if (!positional.isEmpty())
        run.Line.ProfileName = positional.first();
    return run;
}

// The parser skips the first element as the program's name, so one is put in front; without it the
// first real argument would be lost.
TCommandLine ParseCommandLineArguments(const QStringList &arguments) {
    // The window reads the line as the check does; a line the check refuses asks for nothing.
    return CheckCommandLine(QStringList{QStringLiteral("pultra")} + arguments).Line;
}

QString CommandLineProfileFile(const QString &profilesFolder, const QString &name) {
    if (!IsPlainFolderName(name))
        return {};
    // QDir::filePath returns an absolute name as it is, dropping the folder, so the name test has
    // to come first. Nothing here looks whether the file exists.
    return QDir(profilesFolder).filePath(ChangeFileExt(name, QStringLiteral(".pfs")));
}

// Both sides must reach their minimum: 800 x 600 passes, 1920 x 599 does not.
bool IsDisplaySizeSufficient(int width, int height) {
    return width > 799 && height > 599;
}

bool IsColourDepthSufficient(int depth) {
    switch (depth) {
    case 1:
    case 4:
    case 8:
        return false;
    case 16:
    case 24:
    case 32:
        return true;
    default:
        // Unlisted depths follow the same limit: 15 gives 32768 colours and fails, 30 passes, and
        // zero or a negative depth fails.
        return depth >= 16;
    }
}
