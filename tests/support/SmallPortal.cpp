/*
 * Sets up a fake messaging server as the fixtures' portal and links it to the fake phone system.
 * Serve puts the portal's port into the addresses file, which is how a client of the phone system
 * finds it. SendMessage turns a sender into a full address and passes a message event to the
 * server.
 */
#include "tests/support/SmallPortal.h"

#include "tests/support/PhoneSystemFixtures.h"

#include <QJsonObject>

SmallPortal::SmallPortal(const std::string &userName, const std::string &password)
    : m_Server(Options(userName, password)) {}

FakeMessagingOptions SmallPortal::Options(const std::string &userName, const std::string &password) {
    FakeMessagingOptions options;
    options.Mode = FakeMessagingMode::Portal;
    options.UserName = QString::fromStdString(userName);
    options.Password = password;
    options.Domain = QString::fromLatin1(PhoneSystemFixtures::MessagingDomain);
    options.EchoPresence = true;
    return options;
}

std::string SmallPortal::Addresses(const QString &host) const {
    // The two zeros leave the secondary server out of the file.
    return PhoneSystemFixtures::PortalAddresses(Port(), Port(), 0, 0, host);
}

void SmallPortal::Serve(FakeDataFiles &files, const QString &host) const {
    files.SetFile("nasystemw/pultra_addresses", Addresses(host));
}

std::string SmallPortal::SenderAddress(const std::string &sender) {
    if (sender.find('@') != std::string::npos)
        return sender;
    return PhoneSystemFixtures::MessagingAddress(sender);
}

bool SmallPortal::SendMessage(const std::string &sender, const std::string &text) {
    const std::string from = SenderAddress(sender);
    // An unknown name stops here, before any event reaches the server.
    if (from.empty())
        return false;
    return m_Server.Send(QJsonObject{{QStringLiteral("ev"), QStringLiteral("message")},
                                     {QStringLiteral("from"), QString::fromStdString(from)},
                                     {QStringLiteral("text"), QString::fromStdString(text)}});
}
