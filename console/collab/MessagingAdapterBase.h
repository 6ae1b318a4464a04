#pragma once
// What every messaging adaptor keeps alike: the window its messages are posted to, the queue of
// received messages and the lock over it. The queue and its lock live as long as the adaptor.
#include "console/collab/Messagingadapterinterface.h"
#include "platform/Sync.h"

#include <QDateTime>
#include <QString>

#include <atomic>

// One received instant message.
struct Message {
    QString Text;
    // The sender's messaging address.
    QString Sender;
    // Local time, taken when the event arrived.
    QDateTime Received;
    // The sender is the operator's own address (cloud service only).
    bool SentByOperator = false;
};

class TMessagingAdapterBase : public IMessagingAdapter {
public:
    explicit TMessagingAdapterBase(HWND targetWindow) : m_TargetWindow(targetWindow) {}
    ~TMessagingAdapterBase() override;

    HWND GetWindowHandle() override { return m_TargetWindow.load(); }
    void SetWindowHandle(HWND window) override { m_TargetWindow.store(window); }
    TMessageList *GetMessageList() override { return &m_MessageQueue; }
    TCriticalSection *GetMessageLock() override { return &m_QueueLock; }

protected:
    // Appends a message received now and, with a target window, posts WM_IM_MESSAGE_RECEIVED to it.
    // The caller holds the queue's lock.
    void QueueReceivedMessage(const QString &sender, const QString &text, bool sentByOperator);

    std::atomic<HWND> m_TargetWindow;
    TMessageList m_MessageQueue;
    mutable TCriticalSection m_QueueLock;
};
