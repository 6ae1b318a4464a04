/*
 * Tracks which calls wait in a queue and since when. ParseQueueList applies a full reply by
 * marking the entries stale, letting AddCall clear the mark on calls still present, and deleting
 * the rest. Delete remembers departed calls so that AddCall can give a returning one its old
 * arrival time and place. The entries thus stay sorted by SeenOrder, and wait times come from a
 * clock that can be replaced.
 */
#include "console/calls/QueuedCall.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

TQueueClock &Clock() {
    static TQueueClock clock;
    return clock;
}

constexpr int QueueListMinFields = 4;

// Fields at every comma; a comma at the end of the line leaves no empty last field.
QStringList SplitQueueLine(const QString &line) {
    QStringList fields = line.split(QLatin1Char(','));
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

// Lines at CR, LF or CR LF.
QStringList SplitQueueReply(const QString &reply) {
    QString text = reply;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

} // namespace

void SetQueueClock(TQueueClock clock) {
    Clock() = std::move(clock);
}

QDateTime QueueClockNow() {
    const TQueueClock &clock = Clock();
    return clock ? clock() : QDateTime::currentDateTime();
}

TQueuedCall::TQueuedCall(const QString &callId, bool recall)
    : m_CallId(callId), m_ArrivalTime(QueueClockNow()), m_Recall(recall) {}

TQueuedCall::TQueuedCall(const QString &callId, bool recall, const QDateTime &arrivalTime)
    : m_CallId(callId), m_ArrivalTime(arrivalTime), m_Recall(recall) {}

int TQueuedCall::GetWaitTime() const {
    // The absolute value keeps a wait from going negative when the clock is set back: an arrival 5
    // s ahead of now reads as 5. The division cuts 1999 ms to 1.
    return static_cast<int>(std::llabs(m_ArrivalTime.msecsTo(QueueClockNow())) / 1000);
}

TQueuedCallList::TQueuedCallList(int kind) : m_Kind(kind) {}

TQueuedCallList::~TQueuedCallList() {
    ClearAll();
}

TQueuedCall *TQueuedCallList::GetCall(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_Calls[static_cast<std::size_t>(index)].get();
}

bool TQueuedCallList::Refuses(bool recall) const {
    return (m_Kind == QueueNoRecalls && recall) || (m_Kind == QueueRecallsOnly && !recall);
}

int TQueuedCallList::FindCall(const QString &callId) const {
    for (std::size_t i = 0; i < m_Calls.size(); ++i)
        if (m_Calls[i]->CallId() == callId)
            return static_cast<int>(i);
    return -1;
}

void TQueuedCallList::SetRecall(int index, bool recall) {
    if (TQueuedCall *call = GetCall(index)) {
        call->SetRecall(recall);
        call->SetStale(false);
    }
}

int TQueuedCallList::AddCall(const QString &callId, bool recall) {
    const int index = FindCall(callId);
    // A listed call is updated before Refuses is asked, so a changed flag does not remove it here.
    if (index >= 0) {
        SetRecall(index, recall);
        return index;
    }
    if (Refuses(recall))
        return -1;
    const auto departed = std::find_if(m_Departed.begin(), m_Departed.end(),
                                       [&](const TDeparted &call) { return call.CallId == callId; });
    if (departed == m_Departed.end()) {
        m_Calls.push_back(std::make_unique<TQueuedCall>(callId, recall));
        m_Calls.back()->SetSeenOrder(m_NextSeenOrder++);
        return Count() - 1;
    }
    auto call = std::make_unique<TQueuedCall>(callId, recall, departed->ArrivalTime);
    call->SetSeenOrder(departed->SeenOrder);
    m_Departed.erase(departed);
    // m_Calls is in SeenOrder, as new calls take the highest number and go to the end. With 3, 5
    // and 8 listed, a returning 4 goes in at index 1.
    const auto place = std::find_if(m_Calls.begin(), m_Calls.end(), [&](const auto &listed) {
        return listed->SeenOrder() > call->SeenOrder();
    });
    const auto at = place - m_Calls.begin();
    m_Calls.insert(place, std::move(call));
    return static_cast<int>(at);
}

int TQueuedCallList::RemoveCall(const QString &callId, bool recall) {
    if (Refuses(recall))
        return -1;
    return Delete(FindCall(callId));
}

int TQueuedCallList::Delete(int index) {
    if (index < 0 || index >= Count())
        return -1;
    const TQueuedCall &call = *m_Calls[static_cast<std::size_t>(index)];
    // Copied before the erase below, which destroys the entry that call refers to. The 65th
    // departure pushes out the oldest.
    m_Departed.push_back({call.CallId(), call.ArrivalTime(), call.SeenOrder()});
    if (m_Departed.size() > kDepartedKept)
        m_Departed.pop_front();
    m_Calls.erase(m_Calls.begin() + index);
    return index;
}

void TQueuedCallList::MarkAllStale() {
    for (const auto &call : m_Calls)
        call->SetStale(true);
}

void TQueuedCallList::DeleteStale() {
    // Backwards, because Delete moves the later entries down by one.
    for (int i = Count() - 1; i >= 0; --i)
        if (m_Calls[static_cast<std::size_t>(i)]->Stale())
            Delete(i);
}

// Unlike Delete, this forgets the departed calls too, so an ID that comes back gets a new arrival
// time.
void TQueuedCallList::ClearAll() {
    m_Calls.clear();
    m_Departed.clear();
}

int TQueuedCallList::GetRecallCount() const {
    switch (m_Kind) {
    case QueueNoRecalls:
        return 0;
    case QueueRecallsOnly:
        return Count();
    default: {
        int count = 0;
        for (const auto &call : m_Calls)
            if (call->Recall())
                ++count;
        return count;
    }
    }
}

TQueuedCall *TQueuedCallList::FindLongestWaiting() const {
    TQueuedCall *longest = nullptr;
    int longestWait = 0;
    for (const auto &call : m_Calls) {
        const int wait = call->GetWaitTime();
        // The strict comparison with a start of 0 skips calls under one second and keeps the
        // earlier entry of two equal waits.
        if (wait > longestWait) {
            longest = call.get();
            longestWait = wait;
        }
    }
    return longest;
}

int TQueuedCallList::GetLongestWaitTime() const {
    const TQueuedCall *longest = FindLongestWaiting();
    return longest != nullptr ? longest->GetWaitTime() : 0;
}

void TQueuedCallList::ParseQueueList(const QString &reply) {
    MarkAllStale();
    for (const QString &line : SplitQueueReply(reply)) {
        const QStringList fields = SplitQueueLine(line);
        // "a,17,b,1," has four fields once the empty last one is gone and lists call 17 as a
        // recall; "a,17,b," has three and is skipped.
        if (fields.size() < QueueListMinFields)
            continue;
        const bool recall = fields.at(3) == QLatin1String("1");
        // A listed call whose flag has changed to one the kind refuses is skipped here, stays
        // stale and is deleted below.
        if (Refuses(recall))
            continue;
        AddCall(fields.at(1), recall);
    }
    DeleteStale();
}

TCallQueue::TCallQueue(const QString &name, int kind)
    : m_Name(name), m_Kind(kind), m_List(std::make_unique<TQueuedCallList>(kind)) {}

TCallQueue::~TCallQueue() = default;
