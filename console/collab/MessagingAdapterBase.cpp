/*
 * Stamps a received message, puts it at the end of the queue and only then tells the window.
 */
#include "console/collab/MessagingAdapterBase.h"

#include "engine/WindowMessages.h"

TMessagingAdapterBase::~TMessagingAdapterBase() = default;

void TMessagingAdapterBase::QueueReceivedMessage(const QString &sender, const QString &text,
                                                 bool sentByOperator) {
    auto message = std::make_unique<Message>();
    message->Text = text;
    message->Sender = sender;
    message->Received = QDateTime::currentDateTime();
    message->SentByOperator = sentByOperator;
    m_MessageQueue.push_back(std::move(message));
    // Read once, so the test and the post use the same window.
    const HWND targetWindow = m_TargetWindow.load();
    if (targetWindow != 0)
        PostMessage(targetWindow, WM_IM_MESSAGE_RECEIVED, 0, 0);
}
