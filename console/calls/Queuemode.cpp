/*
 * Keeps the settings of the monitored queues and, beside them by position, a TCallQueue with the
 * calls waiting in each. Assign and Load build a temporary array and pass it to TakeQueues, which
 * closes gaps, renumbers the recall queue and creates the call queues. ProcessHuntCallList then
 * feeds replies in by queue name. CheckAlarm compares counts and waits with the thresholds and
 * stores the result, which IsAlarmed, GetAlarmedQueueNames and GetQueueStatusText read; without a
 * CheckAlarm call they do not follow the calls.
 */
#include "console/calls/Queuemode.h"

#include "console/Browseutilunit.h"
#include "console/Localeutil.h"
#include "console/calls/QueuedCall.h"
#include "console/calls/Queuesettingslist.h"
#include "console/settings/SectionValues.h"

#include <QFileInfo>

#include <cstdint>

TQueueMode *gp_QueueMode = nullptr;

namespace {

// Positions count from 0, keys from 1: position 0 with NameSuffix gives "Queue 1 Name". Load and
// Save both build their keys here, so a change affects profiles already written.
QString QueueKey(int position, const char *suffix) {
    return QStringLiteral("Queue %1 %2").arg(position + 1).arg(QLatin1String(suffix));
}

const char *const NameSuffix = "Name";
const char *const CallsInQueueAlarmSuffix = "Calls In Queue Alarm";
const char *const WaitingTimeAlarmSuffix = "Waiting Time Alarm";
const char *const CallThresholdSuffix = "Call Threshold";
const char *const WaitingTimeThresholdSuffix = "Waiting Time Threshold";
const char *const MediaFileSuffix = "Media File";
const QString NormalQueueColorKey = QStringLiteral("Normal Queue Color");
const QString AlarmQueueColorKey = QStringLiteral("Alarm Queue Color");
const QString RecallQueueIndexKey = QStringLiteral("Recall Queue Index");

QueueInfo_t DefaultEntry(const QString &mediaFile) {
    QueueInfo_t entry;
    entry.MediaFile = mediaFile;
    return entry;
}

// Unsigned, as the phone system's counters are: a negative threshold never trips.
bool AtLeast(int value, int threshold) {
    // As unsigned, -1 becomes 4294967295, which a count or wait never reaches. A threshold of 0 is
    // met even by an empty queue.
    return static_cast<uint32_t>(value) >= static_cast<uint32_t>(threshold);
}

} // namespace

TQueueMode::TQueueMode() : m_AlarmedNames(std::make_unique<TStringList>()) {
    SetDefaults();
}

TQueueMode::~TQueueMode() {
    ClearQueues();
}

void TQueueMode::SetDefaults() {
    m_RecallQueueIndex = -1;
    ClearQueues();
    ResetEntries();
    NormalQueueColor = DefaultNormalQueueColor;
    AlarmQueueColor = DefaultAlarmQueueColor;
}

void TQueueMode::ClearQueues() {
    for (std::unique_ptr<TCallQueue> &queue : m_CallQueues)
        queue.reset();
}

// Sets the count directly and leaves the call queues alone; SetDefaults, Assign and TakeQueues run
// ClearQueues first so that no queue outlives its settings.
void TQueueMode::ResetEntries() {
    m_Count = 0;
    m_Queues.fill(DefaultEntry(GetDefaultMediaFile()));
}

void TQueueMode::ResetEntry(int index) {
    if (!InRange(index))
        return;
    // The name goes through SetQueueName so that m_Count drops with it; overwriting the entry
    // alone would leave the count too high.
    SetQueueName(index, QString());
    m_Queues[static_cast<std::size_t>(index)] = DefaultEntry(GetDefaultMediaFile());
}

int TQueueMode::FindQueue(const QString &name) const {
    for (int i = 0; i < m_Count && i < MaxQueues; ++i)
        if (m_Queues[static_cast<std::size_t>(i)].QueueName == name)
            return i;
    return -1;
}

TCallQueue *TQueueMode::GetCallQueue(int index) const {
    return InRange(index) ? m_CallQueues[static_cast<std::size_t>(index)].get() : nullptr;
}

QString TQueueMode::GetQueueName(int index) const {
    return InRange(index) ? m_Queues[static_cast<std::size_t>(index)].QueueName : QString();
}

void TQueueMode::SetQueueName(int index, const QString &name) {
    if (!InRange(index))
        return;
    QString &stored = m_Queues[static_cast<std::size_t>(index)].QueueName;
    if (name == stored)
        return;
    // Only a change between empty and named moves the count: naming an empty entry adds one,
    // clearing a name takes one off, and renaming leaves it.
    if (name.isEmpty() && !stored.isEmpty() && m_Count > 0)
        --m_Count;
    else if (!name.isEmpty() && stored.isEmpty() && m_Count < MaxQueues)
        ++m_Count;
    stored = name;
}

int TQueueMode::GetCallsInQueue(int index) const {
    const TCallQueue *queue = GetCallQueue(index);
    return queue && queue->List() ? queue->List()->Count() : 0;
}

int TQueueMode::GetRecallCallCount(int index) const {
    const TCallQueue *queue = GetCallQueue(index);
    return queue && queue->List() ? queue->List()->GetRecallCount() : 0;
}

int TQueueMode::GetLongestWaitTime(int index) const {
    const TCallQueue *queue = GetCallQueue(index);
    return queue && queue->List() ? queue->List()->GetLongestWaitTime() : 0;
}

bool TQueueMode::GetCallsInQueueAlarm(int index) const {
    return InRange(index) ? m_Queues[static_cast<std::size_t>(index)].CallsInQueueAlarm : true;
}

void TQueueMode::SetCallsInQueueAlarm(int index, bool enabled) {
    if (InRange(index))
        m_Queues[static_cast<std::size_t>(index)].CallsInQueueAlarm = enabled;
}

bool TQueueMode::GetWaitingTimeAlarm(int index) const {
    return InRange(index) ? m_Queues[static_cast<std::size_t>(index)].WaitingTimeAlarm : true;
}

int TQueueMode::GetCallThreshold(int index) const {
    // The -1 for a position out of range is also a threshold that AtLeast never finds reached.
    return InRange(index) ? m_Queues[static_cast<std::size_t>(index)].CallThreshold : -1;
}

void TQueueMode::SetCallThreshold(int index, int calls) {
    if (InRange(index))
        m_Queues[static_cast<std::size_t>(index)].CallThreshold = calls;
}

int TQueueMode::GetWaitingTimeThreshold(int index) const {
    return InRange(index) ? m_Queues[static_cast<std::size_t>(index)].WaitingTimeThreshold : -1;
}

QString TQueueMode::GetMediaFile(int index) const {
    return InRange(index) ? m_Queues[static_cast<std::size_t>(index)].MediaFile : QString();
}

bool TQueueMode::IsCallCountAlarm(int index) const {
    return InRange(index) && GetCallsInQueueAlarm(index) &&
           AtLeast(GetCallsInQueue(index), GetCallThreshold(index));
}

bool TQueueMode::IsWaitingTimeAlarm(int index) const {
    return InRange(index) && GetWaitingTimeAlarm(index) &&
           AtLeast(GetLongestWaitTime(index), GetWaitingTimeThreshold(index));
}

// Reports only the step into alarm, so a caller can react once. With the wait alarm off and a call
// threshold of 5, counts of 4, 5, 6, 4, 5 return false, true, false, false, true. If one alarm
// ends while the other holds, nothing new is reported.
bool TQueueMode::CheckAlarm(int index) {
    if (!InRange(index))
        return false;
    const bool inAlarm = IsCallCountAlarm(index) || IsWaitingTimeAlarm(index);
    bool &alarmed = m_Queues[static_cast<std::size_t>(index)].Alarmed;
    const bool entered = inAlarm && !alarmed;
    alarmed = inAlarm;
    return entered;
}

bool TQueueMode::IsAlarmed(int index) const {
    return InRange(index) && m_Queues[static_cast<std::size_t>(index)].Alarmed;
}

TStringList *TQueueMode::GetAlarmedQueueNames() {
    // The one list is reused: this object owns it, and the next call overwrites what the caller
    // was given.
    m_AlarmedNames->Clear();
    for (int i = 0; i < m_Count && i < MaxQueues; ++i)
        if (IsAlarmed(i))
            m_AlarmedNames->Add(GetQueueName(i));
    return m_AlarmedNames.get();
}

QString TQueueMode::GetQueueStatusText(int index) const {
    if (!InRange(index))
        return QString();
    return TranslateMessage(IsAlarmed(index) ? QStringLiteral("Alarmed") : QStringLiteral("Normal"));
}

QString TQueueMode::GetDefaultMediaFile() {
    const QString path = GetUserDataPath(QStringLiteral("\\Sounds\\ding.wav"));
    return QFileInfo(path).isFile() ? path : QString();
}

int TQueueMode::GetQueueKind(int index) const {
    // Without a recall queue, each queue takes all calls. With index 2 as the recall queue,
    // position 2 takes only recalls and the others refuse new ones.
    if (m_RecallQueueIndex == -1)
        return QueueAllCalls;
    return index == m_RecallQueueIndex ? QueueRecallsOnly : QueueNoRecalls;
}

void TQueueMode::ProcessHuntCallList(const QString &name, const QString &text) {
    // An unknown name gives -1 and so a null queue, and the reply is ignored.
    const TCallQueue *queue = GetCallQueue(FindQueue(name));
    if (queue && queue->List())
        queue->List()->ParseQueueList(text);
}

void TQueueMode::TakeQueues(const std::array<QueueInfo_t, MaxQueues> &queues, int used, int recallIndex) {
    ClearQueues();
    ResetEntries();
    // If the recall entry has no name, this stays -1 and the queues take all calls. Otherwise it
    // follows the move: for the names A, empty, B and recallIndex 2, B lands at position 1 and
    // recall becomes 1.
    int recall = -1;
    int position = 0;
    for (int source = 0; source < used && source < MaxQueues; ++source) {
        const QueueInfo_t &from = queues[static_cast<std::size_t>(source)];
        if (from.QueueName.isEmpty())
            continue;
        if (source == recallIndex)
            recall = position;
        QueueInfo_t &to = m_Queues[static_cast<std::size_t>(position)];
        to = from;
        // The copied name is cleared so that SetQueueName sees an empty entry being named and
        // raises m_Count. With the name left in, it would return early, the count would stay 0 and
        // the loop below would make no queues.
        to.QueueName.clear();
        // An alarm from before the change is not carried over, so CheckAlarm reports it again if
        // it still holds.
        to.Alarmed = false;
        SetQueueName(position, from.QueueName);
        ++position;
    }
    // Kinds are fixed when the call queues are made, from the recall queue now in force.
    m_RecallQueueIndex = recall;
    for (int i = 0; i < m_Count; ++i)
        m_CallQueues[static_cast<std::size_t>(i)] =
            std::make_unique<TCallQueue>(GetQueueName(i), GetQueueKind(i));
}

void TQueueMode::Assign(const TQueueSettingsList *list, int recallIndex) {
    // Done before the null test, so a null list leaves no queues; the two colours are not touched.
    ClearQueues();
    ResetEntries();
    if (!list)
        return;
    std::array<QueueInfo_t, MaxQueues> queues;
    const int used = std::min(list->Count(), MaxQueues);
    for (int i = 0; i < used; ++i) {
        const TQueueSettingsListEntry *entry = list->GetItem(i);
        QueueInfo_t &queue = queues[static_cast<std::size_t>(i)];
        queue.QueueName = entry->QueueName;
        queue.CallsInQueueAlarm = entry->CallsInQueueAlarm;
        queue.WaitingTimeAlarm = entry->WaitingTimeAlarm;
        queue.CallThreshold = entry->CallThreshold;
        queue.WaitingTimeThreshold = entry->WaitingTimeThreshold;
        queue.MediaFile = entry->MediaFile;
    }
    TakeQueues(queues, used, recallIndex >= 0 && recallIndex < list->Count() ? recallIndex : -1);
}

void TQueueMode::Load(const TStringList *section) {
    // Comes before the null test, so that a null section leaves the defaults in force.
    SetDefaults();
    if (!section)
        return;
    const QString defaultMediaFile = GetDefaultMediaFile();
    std::array<QueueInfo_t, MaxQueues> queues;
    for (int i = 0; i < MaxQueues; ++i) {
        QueueInfo_t &queue = queues[static_cast<std::size_t>(i)];
        queue.QueueName = ReadStringValue(section, QueueKey(i, NameSuffix), QString());
        // An unnamed entry does not end the loop, since later ones may be named; TakeQueues closes
        // the gap.
        if (queue.QueueName.isEmpty())
            continue;
        queue.CallsInQueueAlarm = ReadBoolValue(section, QueueKey(i, CallsInQueueAlarmSuffix), true);
        queue.WaitingTimeAlarm = ReadBoolValue(section, QueueKey(i, WaitingTimeAlarmSuffix), true);
        queue.CallThreshold = ReadIntValue(section, QueueKey(i, CallThresholdSuffix), queue.CallThreshold);
        queue.WaitingTimeThreshold =
            ReadIntValue(section, QueueKey(i, WaitingTimeThresholdSuffix), queue.WaitingTimeThreshold);
        queue.MediaFile = ReadStringValue(section, QueueKey(i, MediaFileSuffix), defaultMediaFile);
    }
    NormalQueueColor = ReadIntValue(section, NormalQueueColorKey, DefaultNormalQueueColor);
    AlarmQueueColor = ReadIntValue(section, AlarmQueueColorKey, DefaultAlarmQueueColor);
    // The stored index counts from 0 and refers to positions in the profile, so it goes to
    // TakeQueues together with the array, gaps included.
    TakeQueues(queues, MaxQueues, ReadIntValue(section, RecallQueueIndexKey, -1));
}

void TQueueMode::Save(TStringList *section) const {
    if (!section)
        return;
    // Clearing first removes the keys of queues that no longer exist, which Load would otherwise
    // read back.
    section->Clear();
    for (int i = 0; i < m_Count && i < MaxQueues; ++i) {
        const QueueInfo_t &queue = m_Queues[static_cast<std::size_t>(i)];
        WriteStringValue(section, QueueKey(i, NameSuffix), queue.QueueName);
        WriteBoolValue(section, QueueKey(i, CallsInQueueAlarmSuffix), queue.CallsInQueueAlarm);
        WriteBoolValue(section, QueueKey(i, WaitingTimeAlarmSuffix), queue.WaitingTimeAlarm);
        WriteIntValue(section, QueueKey(i, CallThresholdSuffix), queue.CallThreshold);
        WriteIntValue(section, QueueKey(i, WaitingTimeThresholdSuffix), queue.WaitingTimeThreshold);
        WriteStringValue(section, QueueKey(i, MediaFileSuffix), queue.MediaFile);
    }
    WriteIntValue(section, NormalQueueColorKey, NormalQueueColor);
    WriteIntValue(section, AlarmQueueColorKey, AlarmQueueColor);
    WriteIntValue(section, RecallQueueIndexKey, m_RecallQueueIndex);
}
