#pragma once
// A messaging adaptor without a network, for windows that use one: addresses are
// "<identity>@fake.example", sent messages are recorded, and a test queues received ones as the
// adaptor's event thread would.
#include "console/collab/Messagingadapterinterface.h"
#include "platform/Sync.h"

#include <QString>

#include <vector>

class FakeMessagingAdapter : public IMessagingAdapter {
public:
    struct TSent {
        QString UserId;
        QString Text;
    };

    explicit FakeMessagingAdapter(HWND targetWindow = 0, std::int32_t type = 1)
        : m_TargetWindow(targetWindow), m_Type(type) {}
    ~FakeMessagingAdapter() override;

    // Queued under the lock and announced to the target window, as the adaptors do.
    void Receive(const QString &sender, const QString &text, bool sentByOperator = false);
    std::size_t QueueSize();

    std::vector<TSent> Sent;

    void SendInstantMessage(const QString &userId, const QString &message) override;
    // Empty for an empty identity; the identity of an address of the fake domain (letter case kept).
    QString GetJIDForUID(const QString &userId) override;
    QString GetUIDForJID(const QString &address) override;
    HWND GetWindowHandle() override { return m_TargetWindow; }
    void SetWindowHandle(HWND window) override { m_TargetWindow = window; }
    TMessageList *GetMessageList() override { return &m_Queue; }
    TCriticalSection *GetMessageLock() override { return &m_Lock; }
    std::int32_t GetAdapterType() override { return m_Type; }
    void Logout() override {}

private:
    HWND m_TargetWindow;
    std::int32_t m_Type;
    TMessageList m_Queue;
    TCriticalSection m_Lock;
};
