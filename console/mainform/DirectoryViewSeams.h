#pragma once
// The directory view's parts that the call drops read, until the directory view and its detail
// panels exist: the main window's functions in Neighbours.cpp call these when they are set (tests set
// them) and trace that the view is not there otherwise.
#include <QModelIndex>
#include <QString>

#include <functional>

class QTreeWidgetItem;
class TDirectoryEntry;

struct TDirectoryViewSeams {
    // The entry a row of the search list shows; null for none.
    std::function<TDirectoryEntry *(int row)> SearchItemEntry;
    // Draws that row of the search list again.
    std::function<void(int row)> RepaintSearchItem;
    // What the directory panel shows: 0 the search list, 1 a user, 2 a hunt group, 3 an entry.
    std::function<int()> DirectoryPanel;
    // The entry selected in the directory view; null for none.
    std::function<TDirectoryEntry *()> SelectedEntry;
    // The group panel's member index of a detail row; -1 without a group panel or for another row.
    std::function<int(const QModelIndex &row)> GroupMemberIndex;
    // The group panel's member number without a leading "*".
    std::function<QString(int index)> GroupMemberNumber;
    // Whether the detail row is the entry panel's Mobile Number row; false without an entry panel.
    std::function<bool(const QModelIndex &row)> IsMobileNumberItem;
    // The mobile number of the entry the entry panel shows.
    std::function<QString()> EntryPanelMobileNumber;
};
TDirectoryViewSeams &DirectoryViewSeams();
