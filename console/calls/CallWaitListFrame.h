#pragma once
// The calls-waiting frame: one row per call ringing at the operator's extension, queued for the
// operator, dialling out, connected or held by the operator, and at most one row for the operator's
// conference. Every row holds one reference on its call. GUI thread only.
#include "console/calls/CallListView.h"
#include "platform/Sync.h"

#include <QString>
#include <QWidget>

class QFont;
class QFrame;
class TCall;
class TCallFrameHost;
class TCallList;
class TComponent;

struct TWaitListEntry {
    TCall *call = nullptr;
    // The order of arrival; rows of equal text keep it.
    int sortKey = 0;
};

class TCallWaitList : public QWidget {
public:
    enum Column { ToColumn = 0, FromColumn = 1, NotesColumn = 2 };
    // Row images.
    enum Image { HeldImage = 1, ConnectedImage = 2, AlertingImage = 3, OutgoingImage = 4 };

    // The call list is the main window's and outlives the frame; it may be null.
    TCallWaitList(TComponent *owner, QWidget *parentPanel, TCallFrameHost &host, const TCallList *callList);
    ~TCallWaitList() override;
    TCallWaitList(const TCallWaitList &) = delete;
    TCallWaitList &operator=(const TCallWaitList &) = delete;

    QFrame *BackgroundPanel;
    QFrame *BorderPanel;
    QFrame *ListViewPanel;
    TCallListView *CallsWaitListView;

    void UDisplay(TCall *call);
    void AddOrUpdateCall(TCall *call);
    void AddConferenceCall(TCall *call);
    bool RemoveCallById(const QString &id);
    bool RemoveWaitCall(int index);
    void Clear();
    int FindCall(const QString &id) const;
    TCall *GetCall(int index) const;
    TWaitListEntry *GetEntry(int index) const;
    int GetCount() const;
    TCall *GetSelectedCall() const;
    TCall *GetSingleCall() const;
    int FindConferenceEntry() const;
    int FindOutgoingCall() const;
    int ClearItemStates();
    void UpdateLanguage();
    void SetListFont(const QFont &font);
    void FrameResize();

    // List events.
    void CallsListViewClick();
    void CallsListViewDblClick();
    void CallsWaitListViewSelectItem();
    void CallsWaitListViewColumnClick(int column);
    int CallsListViewCompare(const QTreeWidgetItem *item1, const QTreeWidgetItem *item2) const;
    void CallsListViewMouseDown(Qt::MouseButton button, const QPoint &pos);
    // The call offered to the drop targets (also stored in the dragged-call slot); null for none.
    TCall *CallsWaitListViewStartDrag();
    void CallsWaitListViewEndDrag();

    // The image index a row shows; -1 out of range.
    int GetImageIndex(int index) const;
    int SortColumn() const { return m_SortColumn; }
    bool DragArmed() const { return m_DragArmed; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    using TItem = TCallRows<TWaitListEntry>::TItem;
    void SetImage(TItem *item, int image);
    void ShowScriptOfSelected();

    TCallFrameHost &m_Host;
    const TCallList *m_CallList;
    TCallRows<TWaitListEntry> m_Rows{nullptr};
    int m_SortColumn = 1;
    TLightweightSemaphore m_Lock{1, 1};
    bool m_DragArmed = true;
    int m_NextSortKey = 0;
};
