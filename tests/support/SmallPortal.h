#pragma once
// The portal beside the small phone system: a FakeMessagingServer in portal mode on 127.0.0.1 that
// takes the login of the phone system's user with the same password (the console logs in to the
// portal with the user name as the user list writes it and the password of its phone-system login),
// gives the fixtures' messaging domain, reports presence back, and is named as the portal's primary
// server by the product-addresses file it serves. It speaks plainly only: its secure port is the
// same one, where a TLS handshake fails. The fake phone system program's phone-system mode runs one.
#include "tests/support/FakeDataFiles.h"
#include "tests/support/FakeMessagingServer.h"

#include <QString>

#include <cstdint>
#include <string>

class SmallPortal {
public:
    // Listens at once; throws std::runtime_error when it cannot.
    SmallPortal(const std::string &userName, const std::string &password);
    SmallPortal(const SmallPortal &) = delete;
    SmallPortal &operator=(const SmallPortal &) = delete;

    FakeMessagingServer &Server() { return m_Server; }
    std::uint16_t Port() const { return m_Server.Port(); }

    // The product-addresses file naming this portal (by 127.0.0.1, or by a name for it), and serving it
    // in place of the fixtures' own.
    std::string Addresses(const QString &host = QStringLiteral("127.0.0.1")) const;
    void Serve(FakeDataFiles &files, const QString &host = QStringLiteral("127.0.0.1")) const;

    // A fixture user's name (letter case ignored) as its messaging address; a text holding "@" as it
    // stands; empty for anything else.
    static std::string SenderAddress(const std::string &sender);
    // A message event from the sender to the operator on the current connection; false when the
    // sender is unknown or no client is connected.
    bool SendMessage(const std::string &sender, const std::string &text);

private:
    static FakeMessagingOptions Options(const std::string &userName, const std::string &password);

    FakeMessagingServer m_Server;
};
