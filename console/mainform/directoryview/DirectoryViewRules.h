#pragma once
// The directory view's pure decisions: the column fitting, the four pop-up menus' enabling, the
// messaging test of a user entry, the group panel's focus flag and Send Email's address.
#include <QString>
#include <QUrl>

#include <vector>

// Widths kept while they fit; otherwise every column gets an equal share of the view's width.
std::vector<int> FitListViewColumns(const std::vector<int> &widths, int viewWidth);

// What the messaging items test of a user entry.
struct TMessagingInputs {
    bool UserFound = false;
    // -1 while messaging is not built or not started, 0 connected.
    int IMState = -1;
    // 1 the portal, 2 the cloud service.
    int AdaptorType = 0;
    QString EntryUserName;
    QString OwnUserName;
    bool CloudAddressValid = false;
    bool MessagingFlag = false;
};
bool MessagingAllowed(const TMessagingInputs &in);

struct TDirectoryPopupInputs {
    bool Connected = false;
    int ViewMode = 1;
    bool SearchTextPresent = false;
    bool EntrySelected = false;
    int EntryType = 0;
    QString DisplayNumber;
    QString MobileNumber;
    QString EmailAddress;
    QString Extension;
    bool ShowUsersEnabled = false;
    bool ShowGroupsEnabled = false;
    bool ShowEntriesEnabled = false;
    // The server-address file configured the portal or the cloud account.
    bool InstantMessagingConfigured = false;
    bool Messaging = false; // MessagingAllowed for the selected entry
    int DirectoryPanel = 0;
    bool GroupPanelExists = false;
    bool MemberRowSelected = false;
};

struct TDirectoryPopupDecision {
    // DirectoryPopupMenu.
    bool DirectoryCall = false;
    bool DirectorySendMail = false;
    bool DirectorySendMessage = false;
    bool DirectoryProperties = false;
    bool ShowUsers = false;
    bool ShowGroups = false;
    bool ShowEntries = false;
    bool InstantMessageVisible = false;
    bool InstantMessage = false;
    // UserEntryPopupMenu.
    bool UserCall = false;
    bool UserSendMessage = false;
    bool UserProperties = false;
    bool UserInstantMessage = false;
    // GroupEntryPopupMenu.
    bool CallGroup = false;
    bool GroupProperties = false;
    bool CallGroupMember = false;
    // DirectoryEntryPopupMenu.
    bool DirEntryCall = false;
    bool DirEntryCallMobile = false;
    bool DirEntrySendMail = false;
    bool DirEntryProperties = false;
};
TDirectoryPopupDecision DecideDirectoryPopups(const TDirectoryPopupInputs &in);

// With exactly one result: the group's number starts with the search text (ignoring case) and its
// name does not.
bool GroupFocusNumber(int resultCount, const QString &search, const QString &number, const QString &name);

// The "mailto:" address of one e-mail address, percent-encoded; a bare "mailto:" for an empty one.
// False for an address with a control character or that is not one address (no recipients, headers
// or body can be added through it).
bool MailtoUrl(const QString &address, QUrl &url);
