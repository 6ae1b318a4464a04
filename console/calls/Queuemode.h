#pragma once
// Queue mode (profile section "Queue Mode"): up to eight watched queues of the phone system, each
// with its alarm settings, its alarm state and its call queue, plus the recall queue, which takes
// every recall the engine reports, and the two colours of the queue panel. GUI thread only.
#include "platform/StringList.h"

#include <QString>

#include <array>
#include <memory>

class TCallQueue;
class TQueueSettingsList;

struct QueueInfo_t {
    QString QueueName;
    bool CallsInQueueAlarm = true;
    bool WaitingTimeAlarm = true;
    int CallThreshold = 3;         // calls
    int WaitingTimeThreshold = 90; // seconds
    QString MediaFile;             // the alarm sound
    bool Alarmed = false;
};

class TQueueMode {
public:
    static constexpr int MaxQueues = 8;
    static constexpr int DefaultNormalQueueColor = 0x8000; // class-library colour 0x00BBGGRR: green
    static constexpr int DefaultAlarmQueueColor = 0xFF;    // red

    TQueueMode();
    ~TQueueMode();
    TQueueMode(const TQueueMode &) = delete;
    TQueueMode &operator=(const TQueueMode &) = delete;

    // No recall queue, no call queues, count 0, every entry and both colours at their defaults.
    void SetDefaults();
    void ClearQueues();
    // Count 0 and every entry default.
    void ResetEntries();
    // One entry default (its name cleared by the count rule of SetQueueName); out of range nothing.
    void ResetEntry(int index);

    int Count() const { return m_Count; }
    int RecallQueueIndex() const { return m_RecallQueueIndex; }

    // Positions 0..7 are in range whatever the count. Out of range: null, empty text, 0, true for
    // the alarm flags, -1 for the thresholds, false; setters ignore it.
    // The first position below count with exactly that name; -1 when none.
    int FindQueue(const QString &name) const;
    TCallQueue *GetCallQueue(int index) const;
    QString GetQueueName(int index) const;
    // Naming an empty position counts one queue more (at most 8), clearing a name one fewer.
    void SetQueueName(int index, const QString &name);
    int GetCallsInQueue(int index) const;
    int GetRecallCallCount(int index) const;
    int GetLongestWaitTime(int index) const;
    bool GetCallsInQueueAlarm(int index) const;
    void SetCallsInQueueAlarm(int index, bool enabled);
    bool GetWaitingTimeAlarm(int index) const;
    int GetCallThreshold(int index) const;
    void SetCallThreshold(int index, int calls);
    int GetWaitingTimeThreshold(int index) const;
    QString GetMediaFile(int index) const;

    // The alarm conditions as they hold now (unsigned comparisons, so a negative threshold never
    // trips); false out of range.
    bool IsCallCountAlarm(int index) const;
    bool IsWaitingTimeAlarm(int index) const;
    // True only when the queue has just entered alarm; the alarmed flag then follows the condition.
    bool CheckAlarm(int index);
    bool IsAlarmed(int index) const;
    // The owned list, refilled with the names of the alarmed queues below count, in position order.
    TStringList *GetAlarmedQueueNames();
    // "Alarmed" or "Normal", translated; empty out of range.
    QString GetQueueStatusText(int index) const;
    // "Sounds/ding.wav" in the per-user data folder when it exists, else empty.
    static QString GetDefaultMediaFile();
    // 0 without a recall queue, 2 for the recall queue, 1 for the others.
    int GetQueueKind(int index) const;

    // A "nasystemw/hunt_call_list" reply for the named queue replaces its waiting calls; an unknown
    // name is ignored.
    void ProcessHuntCallList(const QString &name, const QString &text);

    // Replaces every queue by the list's entries (entries without a name are left out, the recall
    // index following its entry); the recall index counts when it names an entry. A null list leaves
    // the queues empty and the recall index as it was.
    void Assign(const TQueueSettingsList *list, int recallIndex);
    // Named queues are packed, in key order, into positions 0 to count-1; "Recall Queue Index"
    // moves with its queue, -1 when it names no queue.
    void Load(const TStringList *section);
    // Clears the section, then six keys for each queue below count and the three closing keys.
    void Save(TStringList *section) const;

    // Written directly by the options dialog.
    int NormalQueueColor = DefaultNormalQueueColor;
    int AlarmQueueColor = DefaultAlarmQueueColor;

private:
    static bool InRange(int index) { return index >= 0 && index < MaxQueues; }
    // Takes the named queues of `queues` in order into positions 0.., the recall queue with them,
    // and makes their call queues.
    void TakeQueues(const std::array<QueueInfo_t, MaxQueues> &queues, int used, int recallIndex);

    int m_Count = 0;
    int m_RecallQueueIndex = -1;
    std::array<QueueInfo_t, MaxQueues> m_Queues;
    std::unique_ptr<TStringList> m_AlarmedNames;
    std::array<std::unique_ptr<TCallQueue>, MaxQueues> m_CallQueues;
};

// The main window's instance; null before it is made and after it is gone.
extern TQueueMode *gp_QueueMode;
