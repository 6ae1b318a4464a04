/*
 * Works out the program's base folders and builds paths from them. Each call reads the environment
 * and the disk again, with nothing cached, so a changed variable or a newly added site file takes
 * effect at the next call.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Stops at one character so that the root stays "/"; "/a/b//" becomes "/a/b".
QString WithoutTrailingDelimiter(const QString &path) {
    QString result = QDir::fromNativeSeparators(path);
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

} // namespace

QString DocumentsFolder() {
    if (qEnvironmentVariableIsSet("PULTRA_DOCUMENTS_DIR"))
        return WithoutTrailingDelimiter(qEnvironmentVariable("PULTRA_DOCUMENTS_DIR"));
    return WithoutTrailingDelimiter(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString ProgramFolder() {
    if (!qEnvironmentVariableIsEmpty("PULTRA_PROGRAM_DIR"))
        return WithoutTrailingDelimiter(qEnvironmentVariable("PULTRA_PROGRAM_DIR"));
    if (QCoreApplication::instance())
        return WithoutTrailingDelimiter(QCoreApplication::applicationDirPath());
    // Before the application object exists, the kernel still knows where the program lies.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() ? QString() : WithoutTrailingDelimiter(QFileInfo(exe).absolutePath());
}

QString SiteFolder() {
    if (!qEnvironmentVariableIsEmpty("PULTRA_SITE_DIR"))
        return WithoutTrailingDelimiter(qEnvironmentVariable("PULTRA_SITE_DIR"));
    // Without the variable, the folder is the one compiled in through PULTRA_SITE_FOLDER.
    return WithoutTrailingDelimiter(QStringLiteral(PULTRA_SITE_FOLDER));
}

QString SiteOrProgramPath(const QString &relative) {
    const QString site = SiteFolder() + QLatin1Char('/') + relative;
    // The program path is returned without a check, so the result may name something that does not
    // exist.
    return QFileInfo::exists(site) ? site : ProgramFolder() + QLatin1Char('/') + relative;
}

QString CertificateFolder(const QString &host) {
    // The choice is made for the host's folder as a whole, so files of one host are not mixed from
    // both places.
    return SiteOrProgramPath(QStringLiteral("Certs/") + host) + QLatin1Char('/');
}

QString IncludeTrailingPathDelimiter(const QString &path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

bool ForceDirectories(const QString &path) {
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    // The folder's presence decides, not mkpath's result; a plain file of that name gives false.
    return QFileInfo(path).isDir();
}
