#pragma once
// Call drag and drop in the main window: the current call dragged out of its information frame, a
// waiting call out of the wait list; a drop on a directory entry or on a number row of its details
// transfers the call, the connected current call released over a free park slot's button is parked
// there, a held call dropped on the empty current-call frame is taken back. While a call is dragged
// over a list, the list scrolls at its top and bottom edge. The controller also serves the other
// areas that take dropped calls as their TCallDrag.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/dragdrop/CallDrag.h"

#include <QAbstractItemView>
#include <QModelIndex>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <vector>

class QPoint;
class QPushButton;
class QTreeWidgetItem;
class TCall;
class TCallListView;
class TCallPresenter;
class TDirectoryEntry;
class TDirectorySources;
class TParkSlotPanel;

// What the drag reads of the search view: the search list calls are dropped on, its selection and
// the detail panel shown, the entry of a row a call is dropped on and that row's drawing, and what
// the detail panels show.
class TDropSearchView {
public:
    virtual ~TDropSearchView() = default;
    virtual QAbstractItemView *SearchItemsList() const = 0;
    virtual TDirectoryEntry *GetSelectedEntry() const = 0;
    virtual int DirectoryPanel() const = 0;
    virtual TDirectoryEntry *SearchItemEntry(int row) const = 0;
    virtual void RepaintSearchItem(int row) = 0;
    // The row the list draws as the drop target; -1 for none.
    virtual void SetDropHighlightRow(int row) = 0;
    virtual int GroupMemberIndex(const QModelIndex &row) const = 0;
    virtual QString GroupMemberNumber(int index) const = 0;
    virtual bool IsMobileNumberItem(const QModelIndex &row) const = 0;
    virtual QString EntryPanelMobileNumber() const = 0;
};

// What the drag needs of the window and of the other areas.
// The drag needs only what every area sees of the window.
class TDragDropHost : public virtual TAreaHost {};

// The main-window controls the call drag and drop uses, each under its name in the widget tree.
struct TDragDropControls {
    PULTRA_AREA_CONTROLS(TDragDropControls, SearchResultsListView, ParkSlotButton)
};

class TDragDropController : public QObject, public TCallDrag {
public:
    // Puts the program's drag cursor in place of the screen's (the constructor's cursor step).
    // sources: the directory setting "Directory View Mode".
    TDragDropController(TDragDropHost &host, const TDragDropControls &ui, const TDirectorySources &sources,
                        TCallPresenter &calls, TParkSlotPanel &parkSlots);
    // The screen's cursors go back to how it found them.
    ~TDragDropController() override;
    TDragDropController(const TDragDropController &) = delete;
    TDragDropController &operator=(const TDragDropController &) = delete;

    // Binds the call-information lists of both frames; once the call frames exist.
    void BindCallInfoViews();
    // The search view, made after the drag; its search list takes drops from then on.
    void SetSearchView(TDropSearchView &searchView);

    // The current call's information list.
    void CallInfoListViewMouseDown(TCallListView *sender, Qt::MouseButton button, const QPoint &pos);
    void CallInfoListViewMouseUp(TCallListView *sender);
    // The call the drag carries; null: no drag.
    TCall *CallInfoListViewStartDrag(TCallListView *sender);
    // target: what took the drop, null for nothing.
    void CallInfoListViewEndDrag(TCallListView *sender, QObject *target);
    bool CallInfoListViewDragOver(QObject *source) const;
    void CallInfoListViewDragDrop(QObject *source);

    // A drag entering and leaving a park-slot button.
    void ParkSlotButtonMouseEnter(QPushButton *sender);
    void ParkSlotButtonMouseExit(QPushButton *sender);
    // The drag over that button parks the call there when it ends: the button takes it.
    bool ParksOn(const QPushButton *button) const;

    // The directory's search list and detail list; pos in the list's viewport. True: the drop is taken.
    bool SearchItemsListViewDragOver(QObject *source, const QPoint &pos, TDragState state);
    void SearchItemsListViewDragDrop(QObject *source, const QPoint &pos);
    bool SearchResultsListViewDragOver(QObject *source, const QPoint &pos, TDragState state);
    void SearchResultsListViewDragDrop(QObject *source, const QPoint &pos);

    void StartAutoScroll(QAbstractItemView *list, bool down);
    void StopAutoScroll();
    // One line of the list that auto-scrolls.
    void AutoScrollTimerTimer();
    const QTimer &AutoScrollTimer() const { return m_AutoScrollTimer; }

    // What other areas use of the drag.
    TCall *DraggedCall() const override { return m_DraggedCall; }
    // Takes a reference on the new call, releases the old one's; null also ends any auto-scroll.
    void SetDraggedCall(TCall *call);
    void DragAutoScroll(QAbstractItemView *list, int y, TDragState state) override;
    void SetDragCursor(int kind) override;
    void RestoreDragCursor() override;

    // The drag's state, for the search list's drawing and for tests.
    bool DragInProgress() const { return m_DragInProgress; }
    int DragParkSlot() const { return m_DragParkSlot; }
    bool DragOverSearchList() const { return m_DragOverSearchList; }
    int DropHighlightRow() const { return m_DropHighlightRow; }
    QAbstractItemView *AutoScrollList() const { return m_AutoScrollList.data(); }
    bool AutoScrollDown() const { return m_AutoScrollDown; }
    const QPixmap &SavedNoDropCursor() const { return m_SavedNoDropCursor; }
    const QPixmap &StandardDragCursor() const { return m_StandardDragCursor; }
    const QPixmap &ProgramDragCursor() const { return m_ProgramDragCursor; }

private:
    // The search list told which row it draws as the drop target.
    void ShowDropHighlight();
    void BindCallInfoView(TCallListView *list);
    bool IsParkSlotButton(const QObject *target) const;
    // The drag's source and the current call let the directory lists take it.
    bool SearchListTakes(QObject *source) const;
    TCall *CurrentCall() const;
    // A drop transfers the dragged call while the wait list shows, the current call otherwise.
    bool TransfersDraggedCall() const;

    TDragDropHost &m_Host;
    TDropSearchView *m_SearchView = nullptr;
    const TDragDropControls m_Ui;
    const TDirectorySources &m_Sources;
    TCallPresenter &m_Calls;
    TParkSlotPanel &m_ParkSlots;
    QTimer m_AutoScrollTimer;
    bool m_DragInProgress = false;
    TCall *m_DraggedCall = nullptr;
    int m_DragParkSlot = -1;
    bool m_DragOverSearchList = false;
    int m_DropHighlightRow = -1;
    QPointer<QAbstractItemView> m_AutoScrollList;
    bool m_AutoScrollDown = false;
    QPixmap m_SavedNoDropCursor;
    QPixmap m_StandardDragCursor;
    QPixmap m_ProgramDragCursor;
    // The event filters the controller put on the window's controls.
    std::vector<QPointer<QObject>> m_Filters;
};
