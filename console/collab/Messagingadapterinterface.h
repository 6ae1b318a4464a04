#pragma once
// The interface through which the main window and the chat window use either messaging adaptor.
#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>

class TCriticalSection;
struct Message;

// Received messages in arrival order. Taken off the front under the adaptor's message lock; whoever
// takes one owns it.
using TMessageList = std::deque<std::unique_ptr<Message>>;

class IMessagingAdapter {
public:
    virtual ~IMessagingAdapter() = default;
    virtual void SendInstantMessage(const QString &userId, const QString &message) = 0;
    virtual QString GetJIDForUID(const QString &userId) = 0;
    virtual QString GetUIDForJID(const QString &address) = 0;
    // The window that receives the adaptor's posted messages; 0 for none.
    virtual HWND GetWindowHandle() = 0;
    virtual void SetWindowHandle(HWND window) = 0;
    // Both exist for the adaptor's whole life.
    virtual TMessageList *GetMessageList() = 0;
    virtual TCriticalSection *GetMessageLock() = 0;
    // 1 the portal, 2 the cloud service.
    virtual std::int32_t GetAdapterType() = 0;
    virtual void Logout() = 0;
};
