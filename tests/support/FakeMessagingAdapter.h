#pragma once
// A messaging adaptor without a network, for windows that use one: addresses are
// "<identity>@fake.example", sent messages are recorded, and a test queues received ones as the
// adaptor's event thread would.
#include "console/collab/MessagingAdapterBase.h"

#include <QString>

#include <vector>

class FakeMessagingAdapter : public TMessagingAdapterBase {
public:
    struct TSent {
        QString UserId;
        QString Text;
    };

    // Type 1 answers as the portal, 2 as the cloud service.
    explicit FakeMessagingAdapter(HWND targetWindow = 0, std::int32_t type = 1);
    ~FakeMessagingAdapter() override;

    // Queued under the lock and announced to the target window, as the adaptors do.
    void Receive(const QString &sender, const QString &text, bool sentByOperator = false);
    std::size_t QueueSize();

    std::vector<TSent> Sent;

    void SendInstantMessage(const QString &userId, const QString &message) override;
    // Empty for an empty identity; the identity of an address of the fake domain (letter case kept).
    QString GetJIDForUID(const QString &userId) override;
    QString GetUIDForJID(const QString &address) override;
    std::int32_t GetAdapterType() override { return m_Type; }
    void Logout() override {}

private:
    std::int32_t m_Type;
};
