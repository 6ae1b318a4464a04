#include "console/mainform/session/StartUpRules.h"

#include "console/Utilities.h"

#include <QDir>

TCommandLine ParseCommandLineArguments(const QStringList &arguments) {
    TCommandLine result;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("-demo"))
            result.DemoMode = true;
        else if (argument == QLatin1String("-oncall"))
            result.OnCall = true;
        else if (argument == QLatin1String("-debug"))
            result.TraceLevel = 1;
        else if (argument == QLatin1String("-trace"))
            result.TraceLevel = 2;
        else if (i == arguments.size() - 1)
            result.ProfileName = argument;
    }
    return result;
}

QString CommandLineProfileFile(const QString &profilesFolder, const QString &name) {
    if (!IsPlainFolderName(name))
        return {};
    return QDir(profilesFolder).filePath(ChangeFileExt(name, QStringLiteral(".pfs")));
}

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
        return depth >= 16;
    }
}
