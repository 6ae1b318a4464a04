/*
 * Stands in for a messaging adaptor by keeping traffic in memory: outgoing messages land in Sent,
 * incoming ones go through the base class's queue under m_QueueLock. Addresses are formed and
 * split with one fixed domain.
 */
#include "tests/support/FakeMessagingAdapter.h"

#include <mutex>

namespace {
const QString Domain = QStringLiteral("@fake.example");
}

FakeMessagingAdapter::FakeMessagingAdapter(HWND targetWindow, std::int32_t type)
    : TMessagingAdapterBase(targetWindow), m_Type(type) {}

FakeMessagingAdapter::~FakeMessagingAdapter() = default;

void FakeMessagingAdapter::Receive(const QString &sender, const QString &text, bool sentByOperator) {
    const std::lock_guard<TCriticalSection> lock(m_QueueLock);
    QueueReceivedMessage(sender, text, sentByOperator);
}

std::size_t FakeMessagingAdapter::QueueSize() {
    const std::lock_guard<TCriticalSection> lock(m_QueueLock);
    return m_MessageQueue.size();
}

void FakeMessagingAdapter::SendInstantMessage(const QString &userId, const QString &message) {
    Sent.push_back({userId, message});
}

QString FakeMessagingAdapter::GetJIDForUID(const QString &userId) {
    return userId.isEmpty() ? QString() : userId + Domain;
}

QString FakeMessagingAdapter::GetUIDForJID(const QString &address) {
    if (!address.endsWith(Domain, Qt::CaseInsensitive) || address.size() == Domain.size())
        return QString();
    return address.left(address.size() - Domain.size());
}
