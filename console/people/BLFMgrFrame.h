#pragma once
// The busy-lamp field: one tab per busy-lamp group, each a four-style view of the group's members,
// kept current from the phone system's events that the main window hands on; the operator's
// commands on members and groups; dropping the current or a waiting call on a member transfers it;
// the "BLF Groups" profile section.
#include "console/people/BLFPositionIndex.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QTabWidget;
class QTimer;
class TBLF;
class TBLFGroup;
class TBLFGroupModel;
class TBLFGroupSettingsList;
class TBLFGroupSettingsListEntry;
class TBLFManager;
class TCallFrameHost;
class TBLFMonitor;
class TCall;
class TFourStyleView;
class TLanguage;
class TOnHold;
class TSkinData;
class TStringList;
class THuntList;
class TUserList;
struct SpeedDialInfo_t;

// What the busy-lamp field uses of the main window besides the call frames' share, which it gets
// from the call presenter.
class TBLFManagerHost {
public:
    virtual ~TBLFManagerHost() = default;
    // The dragged-call slot: a waiting call is being dragged out of the wait list, and which.
    virtual bool DraggingWaitingCall() const = 0;
    virtual TCall *DraggedCall() const = 0;
    // The main window's drag helpers.
    // position in the view's viewport.
    virtual void DragAutoScroll(QWidget *view, const QPoint &position) = 0;
    // The drag has left the view: its auto-scroll follows the pointer.
    virtual void DragLeft(QWidget *view) = 0;
    virtual void SetDragCursor(bool multiple) = 0;
    virtual void RestoreDragCursor() = 0;
    virtual TOnHold *GetHeldCallsFrame() const = 0;
    virtual void ArrangeHeldCallsBLFPanel() = 0;
    virtual void UpdateCallHistoryPanel() = 0;
    // Every user's stored state into the lamps again.
    virtual void RefreshBLFStatus() = 0;
    // The "-oncall" switch.
    virtual bool OnCallSwitch() const = 0;
    virtual TSkinData &ChildSkinData() = 0;
};

// One group's tab: its view and rows; a header click sorts every group of its manager.
class TBLFGroupFrame : public QWidget {
    Q_OBJECT
public:
    TBLFGroupFrame(QWidget *parent, int viewStyle, TBLFGroup *group, TBLFManager &manager,
                   TCallFrameHost &calls, TBLFManagerHost &host);
    ~TBLFGroupFrame() override;

    TBLFGroup *Group() const { return m_Group; }
    TBLFGroupModel *Model() const { return m_Model; }
    TFourStyleView *BLFGroupListView;
    bool DoubleClickFlag() const { return m_DoubleClick; }
    void SetDoubleClickFlag(bool on) { m_DoubleClick = on; }

    // The member under a point of the view; null over empty space.
    TBLF *MemberAt(const QPoint &point) const;
    std::vector<TBLF *> SelectedMembers() const;

    // Handlers.
    void BLFGroupListViewColumnClick(int column);
    void BLFGroupListViewMouseDown(int row);
    // A drag of the selected lamps starting (false: refused) and over.
    bool BLFGroupListViewStartDrag();
    void BLFGroupListViewEndDrag();
    // Whether a drag over the point may drop; runs the auto-scroll when the call may go.
    bool BLFGroupListViewDragOver(QObject *source, const QPoint &point);
    void BLFGroupListViewDragDrop(QObject *source, const QPoint &point);
    QString BLFGroupListViewInfoTip(const TBLF &member) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The source and the current call allow a drop.
    bool CallMayGo(QObject *source) const;

    TBLFGroup *m_Group;
    TBLFManager &m_Manager;
    TCallFrameHost &m_Calls;
    TBLFManagerHost &m_Host;
    TBLFGroupModel *m_Model;
    bool m_DoubleClick = false;
    bool m_RefuseDrag = false;
};

class TBLFManager : public QWidget {
    Q_OBJECT
public:
    TBLFManager(QWidget *parent, TCallFrameHost &calls, TBLFManagerHost &host);
    ~TBLFManager() override;

    QTabWidget *BLFPageControl;
    QMenu *BLFPopupMenu;
    QAction *BLFCallMenuItem;
    QMenu *BLFViewStyleMenuItem;
    QAction *BLFLargeIconViewMenuItem;
    QAction *BLFSmallIconViewMenuItem;
    QAction *BLFListViewMenuItem;
    QAction *BLFDetailsViewMenuItem;
    QMenu *BLFArrangeIconsMenuItem;
    QAction *ByNameMenuItem;
    QAction *ByNumberMenuItem;
    QAction *ByStatusMenuItem;
    QAction *ByNewMessagesMenuItem;
    QAction *BLFHorizontalIconsMenuItem;
    QAction *BLFVerticalIconsMenuItem;
    QMenu *NewMenuItem;
    QAction *NewBLFGroupMenuItem;
    QAction *NewSpeedDialMenuItem;
    QAction *BLFPropertiesMenuItem;
    QAction *DeleteMenuItem;
    QTimer *ResizeTimer;
    TLanguage *BLFMgrLang;

    // The engine's queue monitoring of the members' numbers.
    TBLFMonitor &Monitor() { return *m_Monitor; }

    int GetBLFGroupCount() const { return static_cast<int>(m_Groups.size()); }
    TBLFGroup *GetBLFGroup(int index) const;
    TBLFGroupFrame *GetBLFGroupFrame(int index) const;
    // Takes the group over and adds its tab.
    void AddBLFGroup(TBLFGroup *group);
    void DeleteBLFGroup(int index);
    void DeleteAllBLFGroups();
    // All groups gone, view settings back to their start.
    void Reset();
    // The active tab's view; tab 0 becomes active when none is; null without tabs.
    TFourStyleView *GetActiveListView();
    int ActiveIndex() const;
    void RefreshActiveBLFListView();
    void RefreshBLFListView(int index, bool rearrange);
    // true when the row showed something else.
    bool RefreshBLFListItem(TBLFGroupFrame *frame, int row);

    void ApplyBLFBroadcast(const QString &number, const QString &name, bool busy, bool doNotDisturb,
                           bool forwardAll, bool loggedIn, bool messageWaiting);
    void ApplyBLFBroadcastChange(const QString &number, const QString &name, bool busy, bool doNotDisturb,
                                 bool loggedIn, bool messageWaiting);
    // The broadcast for the user at the position in the user list, from the user's status byte: only
    // that user's lamps change, and only changed lamps are marked for the next refresh. The full
    // apply takes the user's stored forward-all flag; the change apply leaves forward all alone.
    void ApplyBLFBroadcastAt(int position, std::uint8_t status);
    void ApplyBLFBroadcastChangeAt(int position, std::uint8_t status);
    void UpdateUserInfo(const QString &number1, const QString &number2, int newMessages,
                        const QString &forwardNumber, const QString &callDirection, const QString &otherParty,
                        bool forwardAll);
    void UpdateVoicemailStatus(const QString &number1, const QString &number2, int newMessages,
                               const QString &forwardNumber, const QString &callDirection,
                               const QString &otherParty);
    // Each line's group gets its message count; a bad count throws to the caller.
    void ProcessHuntList(const QString &text);
    // The same with the reply read already.
    void ProcessParsedHuntList(const THuntList &parsed);
    // The user list the positions refer to; null gives the program's.
    void SetUserList(const TUserList *users) { m_Users = users; }
    // The lamp index made apart: the members' names and numbers as values and the version of the
    // groups they were copied from; a plan made from them and from the user list is taken over while
    // the groups are still of that version and the list is the one the plan was made for.
    TBLFPositionIndex::TMemberKeys LampKeys() const { return TBLFPositionIndex::MemberKeys(m_Groups); }
    std::uint64_t GroupsVersion() const { return m_GroupsVersion; }
    void AdoptLampPlan(const TBLFPositionIndex::TPlan &plan, std::uint64_t groupsVersion);
    // Rows marked by the position forms and not yet refreshed.
    int MarkedRowCount() const;

    void ApplyGroupSettings(const TBLFGroupSettingsList *settings);
    void LoadSettings(const TStringList *lines);
    void SaveSettings(TStringList *lines) const;
    void SetSortType(int sortType);
    int SortType() const { return m_SortType; }
    int ViewStyle() const { return m_ViewStyle; }
    void SetBLFFont(const QFont &font);
    void ApplyLanguage();

    // Handlers.
    void BLFPopupMenuPopup();
    void SetViewStyle(int style);
    void BLFHorizontalIconsMenuItemClick();
    void BLFVerticalIconsMenuItemClick();
    void BLFCallMenuItemClick();
    void NewBLFGroupMenuItemClick();
    void NewSpeedDialMenuItemClick();
    void BLFPropertiesMenuItemClick();
    void BLFGroupListViewDblClick(int row);
    void DeleteMenuItemClick();
    void BLFPageControlChange(int index);
    void ResizeTimerTimer();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void AddGroupTab(TBLFGroup *group);
    void FillGroupListView(int index);
    void ArrangeIcons(TFourStyleView *view);
    // The frame's view and pictures take the manager's style.
    void ApplyViewStyle(TBLFGroupFrame *frame);
    void EditMember(TBLFGroupFrame *frame, TBLF *member);
    void EditGroup();
    void DeleteActiveGroup();
    // The dialogs, through the modal runner.
    bool RunGroupDialog(bool isNew, TBLFGroupSettingsListEntry *entry, int editedIndex);
    bool RunSpeedDialDialog(bool isNew, SpeedDialInfo_t *info);
    TBLFGroup *MakeGroup(const QString &name, const QStringList &names, const QStringList &numbers);
    TBLFGroupFrame *ActiveFrame();
    void ApplyAt(int position, std::uint8_t status, bool full);
    void Mark(int group, TBLF *member);
    void ClearMarks(int group);
    const TUserList *Users() const;
    void GroupsChanged() {
        m_Index.Invalidate();
        ++m_GroupsVersion;
    }

    TCallFrameHost &m_Calls;
    TBLFManagerHost &m_Host;
    std::unique_ptr<TBLFMonitor> m_Monitor;
    std::vector<TBLFGroup *> m_Groups;
    std::vector<TBLFGroupFrame *> m_Frames;
    std::vector<QWidget *> m_Tabs;
    // Per group, the lamps whose rows changed since the last refresh; each lamp once (its flag).
    std::vector<std::vector<TBLF *>> m_Marked;
    TBLFPositionIndex m_Index;
    std::uint64_t m_GroupsVersion = 0;
    const TUserList *m_Users = nullptr;
    std::uint8_t m_ViewStyle = 0;
    bool m_VerticalSort = false;
    int m_SortType = 0;
};
