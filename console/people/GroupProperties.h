#pragma once
// The details of one hunt group in the search-results view: name, number, service state, members with
// their availability and the group's new voicemail messages, from the hunt-list and hunt-information
// replies. Every member line gets a row; a number that is no user's shows bare with picture 7, so the
// member rows always follow the member lines one to one. GUI thread only.
#include "console/people/PropertyListModel.h"

#include <QString>
#include <QStringList>

class TUserList;

class TGroupProperties {
public:
    using TRowRef = TPropertyListModel::TRowRef;

    TGroupProperties(const QString &groupName, TPropertyListModel *listView, bool focusNumber,
                     TUserList *users);

    int GetServiceState() const;
    int GetNewMessages() const;
    int GetMemberCount() const { return static_cast<int>(m_MemberLines.size()); }
    QString GetMemberNumber(int index) const;
    bool IsMemberDisabled(int index) const;

    void ProcessHuntListReply(const QString &reply);
    void ProcessHuntInfoReply(const QString &reply);
    // False for a number that is no user's; the row values are set all the same.
    bool GetMemberRowValues(int index, QString &text, bool &available, int &picture, QString &number) const;

    void ShowLoading();
    void UpdateListView();
    void RefreshListView();
    int GetMemberIndex(const QModelIndex &row) const;

    const QString &GroupName() const { return m_GroupName; }
    const QString &GroupNumber() const { return m_GroupNumber; }
    bool Loaded() const { return m_Loaded; }
    bool Pending = false;

private:
    void StateValue(QString &text, int &picture) const;
    void InsertMemberRows(int first, const char *step);

    QString m_GroupName;
    QString m_GroupNumber;
    QString m_ServiceState;
    QString m_NewMessages;
    TPropertyListModel *m_ListView;
    TUserList *m_Users;
    TRowRef m_NameRow, m_NumberRow, m_StatusRow, m_VoicemailRow, m_MembersRow;
    int m_ShownMemberCount = 0;
    QStringList m_MemberLines;
    bool m_Loaded = false;
    bool m_FocusNumber;
};
