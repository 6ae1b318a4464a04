#pragma once
// The call-history frame: the operator's recent calls on four tabs, answered incoming ("In"),
// outgoing ("Out"), missed incoming ("Missed") and all of them ("All"). It keeps each list within its
// limit, stores the four lists in the profile folder ("InList", "OutList", "MissedList", "AllList",
// component streams of the list view with the call id in a seventh column), drops rows older than
// the retention period when it reads them, shows the missed-call count in the main window's message
// panel and calls a row's number back on a double-click. Which call goes into which list the main
// window decides. GUI thread only.
#include "console/calls/CallHistoryListModel.h"

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <array>

class QAction;
class QMenu;
class QTabWidget;
class QTreeView;
class TCall;
class TCallFrameHost;
class TComponent;
class TLanguage;

// What the history needs of the main window besides what every call frame does.
class TCallHistoryFrameHost {
public:
    virtual ~TCallHistoryFrameHost() = default;
    // The text of the status bar's message panel.
    virtual void ShowStatusMessage(const QString &text) = 0;
    // The folder of the profile in use; empty while there is none.
    virtual QString GetProfileDirPath() = 0;
};

class TCallHistory : public QWidget {
public:
    // Placed on the parent panel, which it fills; the frame's controls are owned by its component
    // under `owner`.
    TCallHistory(TComponent *owner, QWidget *parentPanel, TCallFrameHost &host,
                 TCallHistoryFrameHost &history);
    ~TCallHistory() override;
    TCallHistory(const TCallHistory &) = delete;
    TCallHistory &operator=(const TCallHistory &) = delete;

    // The lists in the order of their tabs and files.
    enum TList { InList = 0, OutList, MissedList, AllList, ListCount };

    QTabWidget *CallHistoryPgCtrl;
    QWidget *InTabSh;
    QWidget *OutTabSh;
    QWidget *MissedTabSh;
    QWidget *AllTabSh;
    QTreeView *InLstView;
    QTreeView *OutLstView;
    QTreeView *MissedLstView;
    QTreeView *AllLstView;
    // 0 answered incoming, 1 outgoing, 2 missed incoming.
    QList<QIcon> CallHistImgLst;
    QMenu *CallHistPopupMenu;
    QAction *ClearMenuItem;
    QAction *ClearAllMenuItem;
    TLanguage *CallHistLang;

    void SetRetentionDays(int days);
    void UpdateLanguage();
    // Adds the call's row unless the list has it already or the call has no number at all.
    void AddCallToList(QTreeView *listView, TCall *call);
    // Writes the call's current tag into its rows of In or Out and of All.
    void UpdateCallTag(TCall *call);
    // Deletes the first row of the list that keeps exactly this call id.
    void RemoveHistoryItem(const QString &callId, QTreeView *listView);
    bool IsCallListed(QTreeView *listView, TCall *call) const;
    void SaveHistory();
    void LoadHistory();
    void ShowMissedCallCount();

    // Handlers.
    void InLstViewDblClick();
    void OutListViewDblClick();
    void MissedListOnDblClick();
    void AllListOnDblClick();
    void ClearMenuItemClick();
    void ClearAllMenuItemClick();

    QTreeView *ListView(TList list) const { return m_Views[list]; }
    TCallHistoryListModel *Model(TList list) const { return m_Models[list]; }
    // Null for a view that is not one of the four lists.
    TCallHistoryListModel *ModelOf(const QTreeView *listView) const;
    // The file of a list, without folder.
    static QString FileName(TList list);

    // The text a row's "Date & Time" holds, in the user's short date and time format, and back;
    // an invalid time when the text does not read back.
    static QString FormatDateTime(const QDateTime &when);
    static QDateTime ReadDateTime(const QString &text);
    // Whole days between the two moments, either way round.
    static qint64 WholeDaysBetween(const QDateTime &from, const QDateTime &to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class TReadOutcome { Missing, Read, Damaged, Failed };
    void RefreshTabCaptions();
    void TrimLists();
    void Redial(QTreeView *listView);
    void SaveCallHistory(TList list, const QString &folder);
    TReadOutcome ReadCallHistory(TList list, const QString &folder, QString &error);
    void TakeBackDamagedFiles(const QString &folder);

    TCallFrameHost &m_Host;
    TCallHistoryFrameHost &m_History;
    int m_RetentionDays = 90;
    std::array<QTreeView *, ListCount> m_Views{};
    std::array<TCallHistoryListModel *, ListCount> m_Models{};
};
