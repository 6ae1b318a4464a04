#pragma once
// The held-calls frame: one row per call the operator has put on hold, with the time it has been
// held, and the commands answer, answer the longest held, conference and transfer. Every row holds
// one reference on its call. GUI thread only.
#include "console/calls/CallListView.h"
#include "platform/Sync.h"

#include <QString>
#include <QWidget>

class QAction;
class QFont;
class QFrame;
class QMenu;
class QToolButton;
class TCall;
class TCallFrameHost;
class TComponent;
class TLanguage;

struct THeldCallEntry {
    TCall *call = nullptr;
    int heldSeconds = 0;
};

class TOnHold : public QWidget {
public:
    enum Column { ToColumn = 0, FromColumn = 1, HeldColumn = 2, NotesColumn = 3 };

    // Placed on the parent panel; the frame's controls are owned by its component under `owner`.
    TOnHold(TComponent *owner, QWidget *parentPanel, TCallFrameHost &host);
    ~TOnHold() override;
    TOnHold(const TOnHold &) = delete;
    TOnHold &operator=(const TOnHold &) = delete;

    QToolButton *AnswerHeldCallButton;
    QToolButton *AnswerLongestHeldCallButton;
    QToolButton *ConferenceHeldCallsButton;
    QToolButton *TransferHeldCallButton;
    QFrame *BackgroundPanel;
    QFrame *BorderPanel;
    QFrame *ListViewPanel;
    TCallListView *HeldCallsListView;
    QMenu *OnHoldPopupMenu;
    QAction *AnswerHeldCallMenuItem;
    QAction *AnswerLongestMenuItem;
    QAction *ConferenceHeldCallsMenuItem;
    QAction *TransferHeldCallMenuItem;
    TLanguage *OnHoldLang;

    // Adds the call's row, or refreshes its texts keeping its held time; always true.
    bool AddHeldCall(TCall *call);
    bool RemoveHeldCall(const QString &id);
    bool DeleteHeldItem(int index);
    void Clear();
    int FindHeldCall(const QString &id) const;
    TCall *GetHeldCall(int index) const;
    THeldCallEntry *GetEntry(int index) const;
    TCall *GetSelectedHeldCall() const;
    int GetHeldCallCount() const;

    void UpdateHoldTimes();
    static QString FormatHoldTime(int seconds);
    void UpdateButtons();
    void UpdateLanguage();
    void SetListFont(const QFont &font);
    // The columns follow the list's width (also when only its scroll bar comes or goes).
    void FrameResize();

    // Commands (buttons, menu items, double-click).
    void AnswerHeldCallMenuItemClick();
    void AnswerLongestMenuItemClick();
    void ConferenceHeldCallsMenuItemClick();
    void TransferHeldCallMenuItemClick();

    // List events.
    void HeldCallsListViewSelectItem();
    void HeldCallsListViewDblClick();
    void HeldCallsListViewMouseDown(Qt::MouseButton button, const QPoint &pos);
    void HeldCallsListViewEndDrag();
    bool HeldCallsListViewDragOver(QObject *source) const;
    void HeldCallsListViewDragDrop(QObject *source);
    void ListViewColumnClick(int column);
    int ListViewCompare(const QTreeWidgetItem *item1, const QTreeWidgetItem *item2) const;

    int SortColumn() const { return m_SortColumn; }
    bool DoubleClicked() const { return m_DoubleClicked; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using TItem = TCallRows<THeldCallEntry>::TItem;

    TCallFrameHost &m_Host;
    TCallRows<THeldCallEntry> m_Rows{nullptr};
    bool m_DoubleClicked = false;
    int m_SortColumn = HeldColumn;
    TLightweightSemaphore m_Lock{1, 1};
};
