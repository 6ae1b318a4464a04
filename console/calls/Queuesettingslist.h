#pragma once
// The options dialog's working copy of the queue settings: one entry per queue, in queue order,
// edited by the queue settings dialog and handed back to the queue mode at OK.
#include "console/settings/ShortCutText.h"
#include "platform/OwningList.h"

#include <QString>

class TQueueSettingsListEntry {
public:
    TQueueSettingsListEntry(const QString &queueName, TShortCut shortCut, bool callsInQueueAlarm,
                            bool waitingTimeAlarm, int callThreshold, int waitingTimeThreshold,
                            const QString &mediaFile)
        : QueueName(queueName), ShortCut(shortCut), CallsInQueueAlarm(callsInQueueAlarm),
          WaitingTimeAlarm(waitingTimeAlarm), CallThreshold(callThreshold),
          WaitingTimeThreshold(waitingTimeThreshold), MediaFile(mediaFile) {}

    QString QueueName;
    TShortCut ShortCut;
    bool CallsInQueueAlarm;
    bool WaitingTimeAlarm;
    int CallThreshold;
    int WaitingTimeThreshold; // seconds
    QString MediaFile;
};

// Never holds more than eight entries when filled by the options dialog.
class TQueueSettingsList : public TOwningList<TQueueSettingsListEntry> {};
