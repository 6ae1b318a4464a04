// pultra-admin-password: the installation's step that sets the default administrator password. It
// reads the new password twice, refuses what the console's change dialog refuses (and text no login
// dialog can type), and writes only the password's stored form into the site folder's
// "Installation.ini" (section "Administrator", key "Default Password"), or with --program-folder into
// that folder's "Data/Installation.ini" as older installations kept it. The default applies while no
// administrator password is stored machine-wide.
//   pultra-admin-password [--program-folder <folder>]
// Exit status: 0 written, 1 refused or not written, 2 wrong use.
#include "adminpassword/PasswordPrompt.h"
#include "console/settings/AdminPassword.h"
#include "platform/Folders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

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

// The typed line as the console would have it: its UTF-8 into `utf8` and its text into `text`; the
// refusal, or empty when it is text a login dialog can type.
QString DecodeTyped(const std::string &typed, std::string &utf8, QString &text) {
    std::string charset;
    std::optional<std::string> converted = TypedTextAsUtf8(typed, charset);
    if (converted) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(QByteArrayView(converted->data(), static_cast<qsizetype>(converted->size())));
        if (decoder.hasError()) {
            text.fill(QLatin1Char('\0'));
            text.clear();
            WipePassword(*converted);
            converted.reset();
        }
    }
    if (!converted)
        return QStringLiteral("pultra-admin-password: the password is not valid text in the terminal's "
                              "character set (%1); nothing was written. Type it in a terminal whose "
                              "locale matches its character set (for example LANG=C.UTF-8).")
            .arg(QString::fromLocal8Bit(charset.c_str()));
    utf8 = std::move(*converted);
    for (const QChar c : std::as_const(text))
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("pultra-admin-password: the password holds a control character (such "
                                  "as a tab), which no login dialog can type; nothing was written.");
    return {};
}

QString CannotWrite(const QString &settingsFile) {
    return QStringLiteral("pultra-admin-password: cannot write ") + settingsFile +
           QStringLiteral(" (the site's files are changed as root, for example with sudo).");
}

void Wipe(std::string &a, std::string &b, QString &c, QString &d) {
    WipePassword(a);
    WipePassword(b);
    c.fill(QLatin1Char('\0'));
    d.fill(QLatin1Char('\0'));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pultra-admin-password"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PULTRA_VERSION_TEXT));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sets the default administrator password of this Pultra installation. The password "
                       "is read twice from the terminal (or as two lines of standard input) and only its "
                       "salted hash is written into %1.")
            .arg(SiteInstallationSettingsFile()));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption folderOption(
        QStringLiteral("program-folder"),
        QStringLiteral("Writes Data/Installation.ini of this program folder instead, as older "
                       "installations kept it."),
        QStringLiteral("folder"));
    parser.addOption(folderOption);
    if (!parser.parse(QCoreApplication::arguments())) {
        Say(QStringLiteral("pultra-admin-password: ") + parser.errorText());
        Say(QStringLiteral("Try 'pultra-admin-password --help'."));
        return 2;
    }
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.isSet(versionOption))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty()) {
        Say(QStringLiteral("pultra-admin-password: unexpected argument: ") +
            parser.positionalArguments().first());
        return 2;
    }
    QString settingsFile = SiteInstallationSettingsFile();
    if (parser.isSet(folderOption)) {
        const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(parser.value(folderOption)));
        if (!QFileInfo(folder).isDir()) {
            Say(QStringLiteral("pultra-admin-password: no such folder: ") + folder);
            return 2;
        }
        settingsFile = InstallationSettingsFile(folder);
    }

    // Said before the password is asked for, so that no one types one that cannot be kept.
    if (!CanWriteAdminPasswordStore({false, settingsFile})) {
        Say(CannotWrite(settingsFile));
        return 1;
    }
    std::string typed;
    std::string typedAgain;
    const bool read = ReadBoth(typed, typedAgain);
    std::string password;
    std::string confirmation;
    QString text;
    QString confirmed;
    int status = 1;
    if (!read) {
        Say(QStringLiteral("pultra-admin-password: the password was not typed twice; nothing was written."));
    } else if (QString refusal = DecodeTyped(typed, password, text); !refusal.isEmpty()) {
        Say(refusal);
    } else if (refusal = DecodeTyped(typedAgain, confirmation, confirmed); !refusal.isEmpty()) {
        Say(refusal);
    } else if (refusal = NewAdminPasswordRefusal(text, confirmed); !refusal.isEmpty()) {
        Say(refusal);
    } else if (!WriteDefaultAdminPassword(settingsFile, password)) {
        Say(CannotWrite(settingsFile));
    } else {
        status = 0;
        Say(QStringLiteral("The default administrator password is set in ") + settingsFile +
            QLatin1Char('.'));
        // The default gives way to a password stored machine-wide (File > Change Administrator Password),
        // and one in an older program folder to the site's.
        if (ReadAdminPassword())
            Say(QStringLiteral("An administrator password is stored on this machine: it stays in force, and "
                               "the default applies only without it."));
        else if (const QString inForce = ReadDefaultAdminPassword();
                 settingsFile != SiteInstallationSettingsFile() && !inForce.isEmpty() &&
                 !MatchesAdminPasswordValue(password, inForce))
            Say(QStringLiteral("The default in ") + SiteInstallationSettingsFile() +
                QStringLiteral(" stays in force: it is read first."));
    }
    Wipe(typed, typedAgain, text, confirmed);
    Wipe(password, confirmation, text, confirmed);
    return status;
}
