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

bool IsPlainFolderName(const QString &name) {
    // A leading ":" would make the name a Qt resource path.
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char(':')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0) || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return false;
    }
    return true;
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
