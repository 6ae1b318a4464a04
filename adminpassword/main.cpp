// pultra-admin-password: the installation's step that sets the default administrator password. It
// reads the new password twice, refuses what the console's change dialog refuses, and writes only the
// password's stored form into the program folder's "Data/Installation.ini" (section "Administrator",
// key "Default Password"). The default applies while no administrator password is stored machine-wide.
//   pultra-admin-password [--program-folder <folder>]
// Exit status: 0 written, 1 refused or not written, 2 wrong use.
#include "adminpassword/PasswordPrompt.h"
#include "console/settings/AdminPassword.h"
#include "platform/Folders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

void Say(const QString &text) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

// Both lines, or none when the input ended first.
bool ReadBoth(std::string &password, std::string &confirmation) {
    std::optional<std::string> first = ReadPassword("New administrator password: ");
    if (!first)
        return false;
    password = std::move(*first);
    std::optional<std::string> second = ReadPassword("Confirm new administrator password: ");
    if (!second)
        return false;
    confirmation = std::move(*second);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pultra-admin-password"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PULTRA_VERSION_TEXT));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets the default administrator password of this Pultra installation. The password is read "
        "twice from the terminal (or as two lines of standard input) and only its salted hash is written "
        "into Data/Installation.ini of the program folder."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption folderOption(
        QStringLiteral("program-folder"),
        QStringLiteral("The program folder to write into (default: the folder of this command)."),
        QStringLiteral("folder"));
    parser.addOption(folderOption);
    parser.process(application);
    if (!parser.positionalArguments().isEmpty()) {
        Say(QStringLiteral("pultra-admin-password: unexpected argument: ") +
            parser.positionalArguments().first());
        return 2;
    }
    const QString folder = parser.isSet(folderOption)
                               ? QDir::cleanPath(QDir::current().absoluteFilePath(parser.value(folderOption)))
                               : ProgramFolder();
    if (!QFileInfo(folder).isDir()) {
        Say(QStringLiteral("pultra-admin-password: no such folder: ") + folder);
        return 2;
    }

    std::string password;
    std::string confirmation;
    const bool read = ReadBoth(password, confirmation);
    QString typed = QString::fromUtf8(password.data(), static_cast<qsizetype>(password.size()));
    QString confirmed = QString::fromUtf8(confirmation.data(), static_cast<qsizetype>(confirmation.size()));
    WipePassword(confirmation);
    int status = 0;
    if (!read) {
        Say(QStringLiteral("pultra-admin-password: the password was not typed twice; nothing was written."));
        status = 1;
    } else if (const QString refusal = NewAdminPasswordRefusal(typed, confirmed); !refusal.isEmpty()) {
        Say(refusal);
        status = 1;
    } else if (!WriteDefaultAdminPassword(folder, password)) {
        Say(QStringLiteral("pultra-admin-password: cannot write ") + InstallationSettingsFile(folder));
        status = 1;
    } else {
        Say(QStringLiteral("The default administrator password is set in ") +
            InstallationSettingsFile(folder) + QLatin1Char('.'));
        // The default gives way to a password stored machine-wide (File > Change Administrator Password).
        if (ReadAdminPassword())
            Say(QStringLiteral("An administrator password is stored on this machine: it stays in force, and "
                               "the default applies only without it."));
    }
    typed.fill(QLatin1Char('\0'));
    confirmed.fill(QLatin1Char('\0'));
    WipePassword(password);
    return status;
}
