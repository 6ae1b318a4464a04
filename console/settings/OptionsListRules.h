#pragma once
// The decisions of the options dialog's list pages: which buttons apply, which row is selected
// after a delete, which queue names can still be chosen.
#include <QString>
#include <QStringList>

class TQueueSettingsListEntry;

constexpr int MaxQueueEntries = 8;
constexpr int MaxParkSlotEntries = 16;

// One page's buttons; each popup item follows its button.
struct TListButtonStates {
    bool New = false;
    bool Edit = false;
    bool Delete = false;
    bool MoveUp = false;
    bool MoveDown = false;
    bool operator==(const TListButtonStates &) const = default;
};

// selected: the row, -1 for none; canNew: the page's own rule for New.
TListButtonStates ListButtonStates(int selected, int count, bool canNew);

// The row to select once row `deleted` of `countBefore` rows is gone: the same position, the new
// last row when the last was deleted, -1 when the list becomes empty.
int RowAfterDelete(int deleted, int countBefore);

// The flagged hunt groups (in list order) sorted, then the recall queue, less the names in use
// (exact match).
QStringList SelectableQueueNames(const QStringList &flaggedGroups, const QString &recallQueue,
                                 const QStringList &usedNames);

// "Calls In Queue: 3; Longest Waiting Time: 90 seconds", each part only while its alarm is on.
QString QueueThresholdsText(const TQueueSettingsListEntry &entry);
