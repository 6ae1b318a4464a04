#pragma once
// The start-up's pure decisions: the command line, the display checks and the comma-field reader,
// apart from the window so that tests call them directly.
#include "console/FolderName.h"

#include <QString>
#include <QStringList>
#include <string>

// What the start-up reads of the screen.
struct TDisplayCaps {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    int Planes = 1;
};

struct TCommandLine {
    int TraceLevel = 0; // 1 after "-debug", 2 after "-trace"
    bool DemoMode = false;
    bool OnCall = false;
    // The last argument when it is no switch: the name of a profile.
    QString ProfileName;
};

// What the command line asks before any window exists: to run, to print the usage or the version
// (exit 0), or wrong use (the error and a hint on standard error, exit 2). The switches are
// "-demo", "-oncall", "-debug", "-trace" (also with two dashes), "-h"/"--help" and "--version", and
// a last argument that names a profile; the class library's own options pass.
struct TCommandLineCheck {
    enum TOutcome { Run, Usage, Version, WrongUse };
    TOutcome Outcome = Run;
    // The usage, the version line or the error, ended by a line break.
    QString Text;
    // What a line that runs asks for; "--" ends the switches, what follows it is a profile name.
    TCommandLine Line;
};
// `arguments` with the program's name first.
TCommandLineCheck CheckCommandLine(const QStringList &arguments);

// The arguments after the program's name, read as the check reads them; a line the check refuses
// asks for nothing.
TCommandLine ParseCommandLineArguments(const QStringList &arguments);

// The profile file a command-line name stands for: folder + name with the extension ".pfs"; empty
// for a name that is not a plain file name.
QString CommandLineProfileFile(const QString &profilesFolder, const QString &name);

// At least 800 x 600.
bool IsDisplaySizeSufficient(int width, int height);
// Bits per pixel times planes: 1, 4 and 8 fail; any other depth passes when 2^depth >= 65536.
bool IsColourDepthSufficient(int depth);
