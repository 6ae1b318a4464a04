/*
 * Runs the real main window against a small phone system, and on request a portal, served by the
 * test itself. The constructor starts the phone system and writes a profile with its port, which
 * the registry names as the last one used; a LogIn method then creates the window and fills in its
 * login dialog. Afterwards tests read back what the window sent by decoding the packets the phone
 * system received. The phone system can be stopped and started again in between, on the same port.
 */
#include "tests/support/LoggedInMainWindow.h"

#include "console/mainform/PultraForm.h"
#include "console/settings/AdminPassword.h"
#include "console/settings/Login.h"
#include "console/settings/LoginRules.h"
#include "engine/CallControlPackets.h"
#include "platform/Registry.h"
#include "tests/support/EventPump.h"
#include "tests/support/PhoneSystemFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>

namespace {

constexpr int kLoginWaitMs = 20000;

std::string FreshPassword() {
    // Three random 32-bit numbers in base 36, each at most 7 characters long. The phone system,
    // the portal and the login dialog all get this one password.
    std::string password;
    for (int i = 0; i < 3; ++i)
        password += QString::number(QRandomGenerator::system()->generate(), 36).toStdString();
    return password;
}

} // namespace

LoggedInMainWindow::LoggedInMainWindow() : m_Password(FreshPassword()) {
    StartPhoneSystem();
    // Kept so that a later StartPhoneSystem asks for the same port and the profile written below
    // still fits.
    m_Port = m_Phone->Port();
    // The profile, named in the registry as the last one used.
    QDir().mkpath(QFileInfo(ProfilePath()).absolutePath());
    QFile profile(ProfilePath());
    if (profile.open(QIODevice::WriteOnly)) {
        // The plain and the secured port entries both get this one number.
        const QByteArray port = QByteArray::number(m_Port);
        profile.write("[Profile Header]\r\nUser Name=" + QByteArray::fromStdString(UserName()) +
                      "\r\nPBX Address=127.0.0.1\r\nPBX Port=" + port + "\r\nPBX Port Secured=" + port +
                      "\r\nBroadcast Address=255.255.255.255\r\nType=Profile\r\n");
    }
    TRegistry registry(TRegistryRoot::CurrentUser);
    registry.OpenKey(QStringLiteral("Software\\Ovarn\\Korvo\\Pultra"), true);
    registry.WriteString(QStringLiteral("Profile"), ProfilePath());
}

LoggedInMainWindow::~LoggedInMainWindow() {
    // The window's links end before the servers they talk to.
    FreeForm();
    // The portal goes first, as it was handed files of the phone system.
    m_Portal.reset();
    m_Phone.reset();
}

std::string LoggedInMainWindow::UserName() {
    return PhoneSystemFixtures::Operator;
}

QString LoggedInMainWindow::ProfilePath() const {
    return ProfilesFolder() + QStringLiteral("Desk.pfs");
}

void LoggedInMainWindow::StopPhoneSystem() {
    m_Phone.reset();
}

void LoggedInMainWindow::StartPhoneSystem() {
    // The old system must be gone before the new one is built, because both use the same port;
    // assigning over it would build the new one first.
    m_Phone.reset();
    m_Phone = std::make_unique<SmallPhoneSystem>(UserName(), m_Password, m_Port);
    // The portal was given the files of the previous phone system and needs those of the new one.
    if (m_Portal)
        m_Portal->Serve(m_Phone->Files());
}

void LoggedInMainWindow::EnableMessaging() {
    // A second call changes nothing, so the section is appended to the profile just once.
    if (m_Portal)
        return;
    m_Portal = std::make_unique<SmallPortal>(UserName(), m_Password);
    // While the phone system is stopped there is nothing to serve yet; StartPhoneSystem makes up
    // for it.
    if (m_Phone)
        m_Portal->Serve(m_Phone->Files());
    AppendToProfile("[Template Settings]\r\nEnabled Instant Messaging=1\r\n");
}

::testing::AssertionResult LoggedInMainWindow::LogIn() {
    return LogInWith({});
}

::testing::AssertionResult LoggedInMainWindow::LogInDemo() {
    return LogInWith({QStringLiteral("-demo")});
}

::testing::AssertionResult LoggedInMainWindow::LogInWith(const QStringList &arguments) {
    const QString password = QString::fromStdString(m_Password);
    MakeForm(arguments, [&](TLoginForm *dialog) { return TypePasswordAndLogIn(dialog, password); });
    // Checked before waiting, since a program that is ending would only use up the whole timeout.
    if (Form().TerminateRequested())
        return ::testing::AssertionFailure() << "the start-up login ended the program";
    if (!PumpEventsUntil(
            [this] { return Form().ConnectionStatusPanel->text() == QStringLiteral("Connected"); },
            kLoginWaitMs))
        return ::testing::AssertionFailure()
               << "the status bar shows \"" << Form().ConnectionStatusPanel->text().toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LoggedInMainWindow::LogInAsAdministrator() {
    const std::string password = "admin-" + m_Password;
    // Few iterations: the stored password's strength is not what these tests look at.
    if (!WriteAdminPassword(password, 1000))
        return ::testing::AssertionFailure() << "the administrator password was not stored";
    MakeForm({}, [&](TLoginForm *dialog) {
        // The dialog's user name is replaced by the administrator's. Success is judged by the
        // session's mode, not by a connection as in LogInWith.
        dialog->UserNameEdit->setText(AdminUserName);
        return TypePasswordAndLogIn(dialog, QString::fromStdString(password));
    });
    if (Form().TerminateRequested())
        return ::testing::AssertionFailure() << "the start-up login ended the program";
    if (!Form().Session().AdminMode())
        return ::testing::AssertionFailure() << "not in administrator mode";
    return ::testing::AssertionSuccess();
}

void LoggedInMainWindow::AppendToProfile(const QByteArray &sections) const {
    QFile profile(ProfilePath());
    if (profile.open(QIODevice::Append))
        profile.write(sections);
}

QStringList LoggedInMainWindow::ShortCodeTexts(int code) const {
    QStringList texts;
    for (const auto &[sent, text] : ShortCodes())
        if (sent == code)
            texts << text;
    return texts;
}

QStringList LoggedInMainWindow::ShortCodeRequests(const QString &prefix) const {
    QStringList requests;
    for (const auto &[code, text] : ShortCodes())
        if (text.startsWith(prefix))
            requests << QString::number(code) + QLatin1Char(' ') + text;
    return requests;
}

std::vector<std::pair<int, QString>> LoggedInMainWindow::ShortCodes() const {
    // A request: packet type 7, the sequence, two zero bytes, the command, the code at byte 7 and the
    // first text's byte length at byte 11, its UTF-16 big-endian characters from byte 12.
    std::vector<std::pair<int, QString>> codes;
    // Needs a running phone system: m_Phone is null after StopPhoneSystem.
    for (const std::vector<std::uint8_t> &p : m_Phone->CallControl().Packets()) {
        // The size check comes first because the length at byte 11 is read below even when no text
        // follows.
        if (p.size() < 12 || p[0] != 7 || p[4] != CMShortCode)
            continue;
        QString text;
        const std::size_t length = p[11];
        // Two bytes make one character: 0x00 0x41 is "A", and a length of 4 reads at i = 0 and 2.
        // An odd last byte is left out, and a packet that ends early gives the characters it has.
        for (std::size_t i = 0; i + 1 < length && 13 + i < p.size(); i += 2)
            text += QChar(static_cast<char16_t>(p[12 + i] << 8 | p[13 + i]));
        codes.emplace_back(p[7], text);
    }
    return codes;
}

bool LoggedInMainWindow::WaitForShortCodes(int code, int count, int timeoutMs) const {
    // Decodes all packets afresh on each check, so requests sent before the call count towards the
    // number too.
    return PumpEventsUntil([&] { return ShortCodeTexts(code).size() >= count; }, timeoutMs);
}
