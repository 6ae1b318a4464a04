#pragma once
// The details of one phone-system user in the search-results view: the values of the user's last
// user-information and "MemberOf" replies, and the rows built, rebuilt and refreshed from them.
// The panel keeps the entry's serial and the user name, never the entry or the user: both die at
// the next user-list reply or session change, so each use finds them again. GUI thread only.
#include "console/people/Directory.h"
#include "console/people/PropertyListModel.h"

#include <QString>
#include <QStringList>

#include <functional>

class TUserList;
class TUserListEntry;

// The name row's image for a user; the main window sets the function, and without it (or without a
// user) the image is 3.
using TPresenceImageFunction = std::function<int(const TUserListEntry *user)>;
void SetPresenceImageFunction(TPresenceImageFunction function);
int GetPresenceImageIndex(const TUserListEntry *user);

class TUserProperties {
public:
    using TRowRef = TPropertyListModel::TRowRef;

    TUserProperties(const QString &userName, TPropertyListModel *listView, TDirectory *directory,
                    TUserList *users, TEntrySerial entry);

    void ProcessUserInfoReply(const QStringList &fields);
    void ProcessMemberOfReply(const QString &reply);
    void ShowLoading();
    void UpdateListView();
    void RefreshListView();
    void RefreshGroupStatusListItems();

    QString GetAbsentText() const;
    int GetNewMessageCount() const;
    int GetLoginStatus() const;

    const QString &UserName() const { return m_UserName; }
    const QString &DisplayName() const { return m_DisplayName; }
    const QString &Extension() const { return m_Extension; }
    TEntrySerial EntrySerial() const { return m_Entry; }
    const QStringList &MembershipLines() const { return m_MemberOf; }
    int MembershipRowCount() const { return m_MembershipCount; }
    bool AwaitingData = false;

private:
    struct RowValue {
        QString Value;
        int Image = -1;
    };
    TUserListEntry *FindUser() const;
    void CopyUserStatus();
    QString EmailAddress() const;
    QString ForwardingText(bool on, const QString &number) const;
    RowValue LoginValue() const;
    RowValue TwinningRefreshValue() const;
    void MembershipRow(int line, QString &caption, QString &value, int &image) const;
    void Refresh(const TRowRef &row, const RowValue &value);
    void BuildRows();
    void RefreshRows();

    TEntrySerial m_Entry;
    QString m_UserName;
    QString m_DisplayName;
    QString m_Extension;
    bool m_Busy = false;
    bool m_DoNotDisturb = false;
    QString m_LoginStatus;
    QString m_NewMessages;
    int m_AbsentIndex = -1;
    QString m_AbsentText;
    bool m_AbsentOn = false;
    bool m_ForwardUnconditional = false;
    bool m_ForwardNoAnswer = false;
    bool m_ForwardBusy = false;
    bool m_FollowMe = false;
    bool m_ForwardHuntGroupCalls = false;
    QString m_ForwardUnconditionalNumber;
    QString m_ForwardBusyNoAnswerNumber;
    QString m_FollowMeNumber;
    bool m_TwinningOn = false;
    QString m_TwinningNumber;
    bool m_OutgoingCallsBarred = false;

    TPropertyListModel *m_ListView;
    TDirectory *m_Directory;
    TUserList *m_Users;

    TRowRef m_NameRow, m_NumberRow, m_EmailRow, m_BusyRow, m_DoNotDisturbRow, m_LoginRow, m_AbsentRow,
        m_VoicemailRow, m_ForwardUnconditionalRow, m_ForwardNoAnswerRow, m_ForwardBusyRow, m_FollowMeRow,
        m_ForwardHuntGroupRow, m_GroupStatusRow;
    int m_MembershipCount = 0;
    QStringList m_MemberOf;
    TRowRef m_TwinningRow, m_BarOutgoingRow;
};
