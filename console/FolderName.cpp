#include "console/FolderName.h"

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
