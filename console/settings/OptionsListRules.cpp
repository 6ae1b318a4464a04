#include "console/settings/OptionsListRules.h"

#include "console/Localeutil.h"
#include "console/calls/Queuesettingslist.h"
#include "platform/StringList.h"

TListButtonStates ListButtonStates(int selected, int count, bool canNew) {
    TListButtonStates states;
    const bool any = selected >= 0 && selected < count;
    states.New = canNew;
    states.Edit = any;
    states.Delete = any;
    states.MoveUp = any && selected > 0;
    states.MoveDown = any && selected < count - 1;
    return states;
}

int RowAfterDelete(int deleted, int countBefore) {
    if (countBefore <= 1)
        return -1;
    return deleted >= countBefore - 1 ? countBefore - 2 : deleted;
}

QStringList SelectableQueueNames(const QStringList &flaggedGroups, const QString &recallQueue,
                                 const QStringList &usedNames) {
    // The recall queue always comes last, after the sorted group names.
    TStringList names;
    names.SetCaseSensitive(true);
    for (const QString &name : flaggedGroups)
        names.Add(name);
    names.Sort();
    names.Add(recallQueue);
    for (const QString &used : usedNames) {
        const int index = names.IndexOf(used);
        if (index >= 0)
            names.Delete(index);
    }
    return names.ToQStringList();
}

QString QueueThresholdsText(const TQueueSettingsListEntry &entry) {
    QString text;
    if (entry.CallsInQueueAlarm)
        text = TranslateMessage(QStringLiteral("Calls In Queue:")) + QLatin1Char(' ') +
               QString::number(entry.CallThreshold);
    if (entry.WaitingTimeAlarm) {
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += TranslateMessage(QStringLiteral("Longest Waiting Time:")) + QLatin1Char(' ') +
                QString::number(entry.WaitingTimeThreshold) + QLatin1Char(' ') +
                TranslateMessage(QStringLiteral("seconds"));
    }
    return text;
}
