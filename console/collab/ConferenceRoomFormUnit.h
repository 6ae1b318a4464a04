#pragma once
// The "Conference Rooms" window: the operator's two conference rooms on two pages, each with its
// members and their invitation status. It applies the phone system's member lists and the engine's
// conference-monitor events, invites the members not invited yet, and takes members from dragged
// busy lamps and from the users dialog. One instance lives from just after the main window to just
// before it goes; it is shown and hidden, never freed in between.
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QMenu;
class QPushButton;
class QTabWidget;
class TBLFManager;
class TComponent;
class TConferenceRoom;
class TConferenceRoomFrame;
class THHComp;
class TLanguage;

// What the window uses of the main window and the engine.
class TConferenceRoomHost {
public:
    virtual ~TConferenceRoomHost() = default;
    virtual bool EngineConnected() const = 0;
    virtual bool HasCurrentCall() const = 0;
    virtual void MakeCall(const QString &number) = 0;
    virtual void InviteToConference(const QString &number, const QString &roomName) = 0;
    // The phone system reported the Mailvex voicemail server.
    virtual bool MailvexSupport() const = 0;
    virtual QString LookupDisplayName(const QString &name, const QString &number) const = 0;
    virtual void RequestMemberList(int room) = 0;
    virtual void RepaintMainWindow() = 0;
    virtual const TSkinData *ChildSkinData() const = 0;
};

// The member-list request of a room: tag "ConfMemberList:" + index, file "nasystemw/conf_member_list",
// the room's name as its argument (the data-file client refuses a name that is not a safe argument).
// False when it could not be queued or the room has no name.
bool RequestConferenceMemberList(int room, const QString &roomName);

class TConferenceRoomForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContextNumber = 23;
    static constexpr int RoomCount = 2;

    // Rooms named from the conferencing settings; the host must outlive the window. lamps: the busy
    // lamps whose active group's selection may be dropped on a member list; null without.
    TConferenceRoomForm(QWidget *owner, TConferenceRoomHost &host, TBLFManager *lamps = nullptr);
    ~TConferenceRoomForm() override;

    TSkinForm SkinForm;
    TSkinData SkinData;
    TLanguage *ConfRoomLang;
    THHComp *HHComp;
    QTabWidget *PageControl;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    TConferenceRoomFrame *ConferenceRoomFrame1;
    TConferenceRoomFrame *ConferenceRoomFrame2;
    QPushButton *InviteButton;
    QPushButton *AddUsersButton;
    QPushButton *CloseButton;
    QPushButton *HelpButton;
    QCheckBox *StayOnTopCheckBox;
    QMenu *ConfPopupMenu;
    QAction *CallMenuItem;
    QMenu *ViewMenuItem;
    QAction *LargeIconsMenuItem;
    QAction *SmallIconsMenuItem;
    QAction *ListMenuItem;
    QAction *DetailsMenuItem;
    QMenu *ArrangeIconsMenuItem;
    QAction *ByNameMenuItem;
    QAction *ByNumberMenuItem;
    QAction *ByStatusMenuItem;
    QAction *HorizontallyMenuItem;
    QAction *VerticallyMenuItem;
    QMenu *ChangeStatusMenuItem;
    std::array<QAction *, 5> StatusMenuItems{};
    QAction *RemoveMenuItem;

    // Null outside 0 and 1.
    TConferenceRoom *Room(int index) const;
    TConferenceRoomFrame *Frame(int index) const;
    int ActiveIndex() const;
    int SortMode() const { return m_SortMode; }
    int ViewStyle() const { return m_ViewStyle; }

    void SelectRoom(int index);
    void ProcessMemberList(int index, const QString &text, int length);
    void SetMemberStatus(int index, const QString &number, int status);
    void ResetRoom(int index);
    QString GetRoomHost(int index) const;
    void UpdateLanguage();
    void SetSkinData(const TSkinData *skinData);
    void UpdateAppearance();
    // The room's page again from its members (another index: the active page) and the Invite button.
    void RefreshRoomPage(int index);
    void UpdateInviteButton();

    // Handlers.
    void PageControlChange(int index);
    void InviteButtonClick();
    void AddUsersButtonClick();
    void CloseButtonClick();
    void HelpButtonClick();
    void StayOnTopCheckBoxClick();
    void ConfPopupMenuPopup();
    void CallMenuItemClick();
    void RemoveMenuItemClick();
    void ChangeStatusMenuItemClick(int status);
    void ViewStyleMenuItemClick(int style);
    void SortMenuItemClick(int mode);
    void HorizontallyMenuItemClick();
    void VerticallyMenuItemClick();
    void ConfRoomLangAfterTranslation();
    // Whether a drag from this source may drop on the active room, and the drop itself.
    bool ConferenceMembersListViewDragOver(QObject *source) const;
    void ConferenceMembersListViewDragDrop(QObject *source);

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct TLamp {
        QString Name;
        QString Number;
    };
    // The selected lamps of the busy lamps' active group that a drop on the room would add.
    std::vector<TLamp> DroppableLamps(QObject *source) const;
    // The numbers of the active page's selected rows, in the order shown.
    QStringList SelectedNumbers() const;
    void ApplyViewSettings(int index);
    void SortRooms();
    void CloseHelp();

    TConferenceRoomHost &m_Host;
    TBLFManager *const m_Lamps;
    TComponent *m_Component;
    std::array<std::unique_ptr<TConferenceRoom>, RoomCount> m_Rooms;
    std::array<TConferenceRoomFrame *, RoomCount> m_Frames{};
    QActionGroup *m_ViewGroup;
    QActionGroup *m_SortGroup;
    QActionGroup *m_ArrangeGroup;
    QActionGroup *m_StatusGroup;
    int m_SortMode = 0;
    int m_ViewStyle = 0;
    int m_Arrangement = 0;
};
