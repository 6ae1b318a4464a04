/*
 * Keeps one pointer for each control of the main window, so code can reach a control through its
 * typed member or look it up by id in a table. Members and table entries start as null, so
 * BuildControls has to run before anything dereferences them. A lookup by id yields a plain
 * QObject, while a member keeps the concrete Qt class. SetMenuShortCut stands outside the struct
 * and works on whichever action it is given.
 */
#pragma once
// The main window's named controls: menus, tool buttons, bands, status bar and pop-up menus,
// each a Qt object whose objectName is the control's name and which the form's translator finds.
// Built apart from the window's behaviour; the window connects the handlers.
#include "console/mainform/ControlIds.h"

#include <QString>
#include <array>

// Forward declarations are enough here because the struct stores and passes only pointers, which
// keeps the widget headers out of files that include this one. A source file that calls a method
// on a control, or converts its pointer to QObject, must include that class's own header, since an
// incomplete type allows neither.
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QObject;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QWidget;
class TComponent;
class TPropertyListModel;
class TSearchListModel;
class TSegmentedProgressBar;

// A plain holder of raw pointers: it declares no destructor, so destroying it deletes no control,
// and copying it gives a second set of pointers to the same controls. A pointer here is not
// cleared when its control is deleted, so the struct must not be used to reach controls after the
// form has destroyed them. Control indexes its table without a range check, so an id must convert
// to a value from 0 to ControlIdCount - 1; ControlIdCount itself is already past the end.
struct TPultraFormControls {
    // Builds every control on the form and registers it with the form's component.
    void BuildControls(QMainWindow *form, TComponent *owner);
    // The control of an id; null before BuildControls.
    QObject *Control(TControlId id) const { return ControlTable[static_cast<std::size_t>(id)]; }
    // The controls that have an id, in the order of the ids.
    std::array<QObject *, ControlIdCount> ControlTable{};

    // Main menu.
    QMenuBar *MainMenuBar = nullptr;
    QMenu *FileMenu = nullptr;
    QAction *FileLogin = nullptr;
    QAction *FileSaveProfile = nullptr;
    QAction *FileSaveProfileAs = nullptr;
    // A Qt menu separator is itself a QAction, so keeping its pointer lets it be shown or hidden
    // like the item it precedes.
    QAction *FileMenuSeparator3 = nullptr;     // before the password item, shown in administrator mode
    QAction *ChangePasswordMenuItem = nullptr; // shown in administrator mode
    QAction *FileExit = nullptr;

    QMenu *ViewMenu = nullptr;
    QAction *NormalViewMenuItem = nullptr;
    QAction *CompactViewMenuItem = nullptr;
    QAction *ViewToolBar = nullptr;
    QAction *ViewBLF = nullptr;
    QAction *ViewHeldCalls = nullptr;
    QAction *ViewParkSlots = nullptr;
    QAction *ViewHistory = nullptr;
    QAction *ViewNoviceMode = nullptr;
    QAction *KeyModeMenuItem = nullptr;
    QAction *QueueModeMenuItem = nullptr;
    QAction *DirectoryViewMenuItem = nullptr;
    QAction *ConferenceViewMenuItem = nullptr;
    // A submenu rather than an action, so entries can be added beneath it. Its own line in the
    // parent menu is reached through QMenu::menuAction().
    QMenu *ViewLanguage = nullptr;
    QAction *ViewPreferences = nullptr;

    QMenu *ActionsMenu = nullptr;
    QAction *MakeCallMenuItem = nullptr;
    QAction *AnswerCallMenuItem = nullptr;
    QAction *HangupMenuItem = nullptr;
    QAction *HoldCallMenuItem = nullptr;
    QAction *HoldAutoAnswerMenuItem = nullptr;
    QAction *HoldAgainstMenuItem = nullptr;
    QAction *AlternateCallsMenuItem = nullptr;
    QAction *TransferCallMenuItem = nullptr;
    QAction *TransferCompleteMenuItem = nullptr;
    QAction *ReattemptTransferMenuItem = nullptr;
    QAction *VMTransferMenuItem = nullptr;
    QAction *ConferenceCallMenuItem = nullptr;
    QAction *AddToConfMenuItem = nullptr;
    QAction *AddToConfRoom1MenuItem = nullptr;
    QAction *AddToConfRoom2MenuItem = nullptr;
    QAction *IntrudeMenuItem = nullptr;
    QAction *PageMenuItem = nullptr;
    QAction *ReclaimCallMenuItem = nullptr;
    QAction *RecordCallMenuItem = nullptr;
    QAction *AnnotateCallMenuItem = nullptr;
    QAction *SendMessageMenuItem = nullptr;
    QAction *CallVoiceMailMenuItem = nullptr;
    // These four are QMenu objects despite the MenuItem ending, so they open submenus and do not
    // emit QAction::triggered themselves. Enable or hide their line in the parent menu through
    // menuAction(), and handle a choice on the actions inside.
    QMenu *ParkMenuItem = nullptr;
    QMenu *UnparkMenuItem = nullptr;
    QMenu *PickupQueueMenuItem = nullptr;
    QMenu *PickupLineMenuItem = nullptr;

    QMenu *DirectoryMenu = nullptr;
    QAction *DirectorySearchMenuItem = nullptr;
    QAction *DirectoryCallMenuItem = nullptr;
    QAction *DirectoryProperties = nullptr;
    QAction *ItemDetailsMenuItem = nullptr;
    QAction *DirectorySendMailMenuItem = nullptr;
    QAction *DirectorySendMessageMenuItem = nullptr;
    QAction *SendInstantMessage = nullptr;
    QAction *DirectoryExport = nullptr;

    QMenu *ToolsMenu = nullptr;
    QAction *DialPadMenuItem = nullptr;
    // Another QMenu with an item's name; the two room actions that follow are separate objects
    // with their own state.
    QMenu *ConferenceRoomsMenuItem = nullptr;
    QAction *ConferenceRoom1MenuItem = nullptr;
    QAction *ConferenceRoom2MenuItem = nullptr;
    QMenu *ToolsDoorRelease = nullptr;
    QAction *ToolsDoorRelease1 = nullptr;
    QAction *ToolsDoorRelease2 = nullptr;
    QAction *ToolsSendMail = nullptr;
    QMenu *ToolsOptions = nullptr;
    QAction *IncomingCallsOptionsMenuItem = nullptr;
    QAction *QueueModeOptionsMenuItem = nullptr;
    QAction *ParkSlotsOptionsMenuItem = nullptr;
    QAction *BLFGroupsOptionsMenuItem = nullptr;
    QAction *DirectoriesOptionsMenuItem = nullptr;
    QAction *DoorEntryOptionsMenuItem = nullptr;
    QAction *ConferencingOptionsMenuItem = nullptr;
    QAction *InstantMessagingMenuItem = nullptr;
    QAction *AppearanceOptionsMenuItem = nullptr;
    QAction *KeyboardMappingOptionsMenuItem = nullptr;
    QAction *KeyboardActionsOptionsMenuItem = nullptr;
    QAction *PultraOptionsMenuItem = nullptr;

    QMenu *HelpMenu = nullptr;
    QAction *HelpContents = nullptr;
    QAction *HelpIndex = nullptr;
    QAction *HelpAbout = nullptr;

    // Tool bar.
    QToolBar *MainToolBar = nullptr;
    // Tool buttons are objects distinct from the menu actions with similar names, such as
    // MakeCallButton and MakeCallMenuItem. Nothing in this struct ties their enabled or checked
    // state together, so code that changes one must consider the other.
    QToolButton *OpenProfileButton = nullptr;
    QToolButton *SaveProfileButton = nullptr;
    QToolButton *MakeCallButton = nullptr;
    QToolButton *AnswerCallButton = nullptr;
    QToolButton *HangupButton = nullptr;
    QToolButton *HoldCallButton = nullptr;
    QToolButton *TransferButton = nullptr;
    QToolButton *TransferCompleteButton = nullptr;
    QToolButton *ReattemptTransferButton = nullptr;
    QToolButton *ConferenceButton = nullptr;
    QToolButton *PageButton = nullptr;
    QToolButton *RecordCallButton = nullptr;
    QToolButton *DialPadButton = nullptr;
    QToolButton *ConferenceRoom1Button = nullptr;
    QToolButton *ConferenceRoom2Button = nullptr;
    QToolButton *DirectoryViewButton = nullptr;
    QToolButton *ConferenceViewButton = nullptr;
    QToolButton *CompactViewButton = nullptr;
    QToolButton *OptionsToolButton = nullptr;
    QFrame *ToolBarDivider4 = nullptr;
    QLabel *lblLastLogin = nullptr;
    QLabel *lblFailedAttempt = nullptr;
    QLabel *lblLoginDetails = nullptr;

    // Bands, top to bottom.
    QWidget *BorderPanel = nullptr;
    QFrame *CallDetailsPanel = nullptr;
    QFrame *AsidePanel = nullptr;
    // A QFrame, as are Splitter1, Splitter2 and HeldCallsBLFSplitter, so QSplitter calls such as
    // setSizes() are not available on it.
    QFrame *CallDetailsSplitter = nullptr;
    QFrame *BsidePanel = nullptr;
    QFrame *DirectoryViewPanel = nullptr;
    QLineEdit *SearchEditBox = nullptr;
    QToolButton *DirectoryCallButton = nullptr;
    QToolButton *PropertiesButton = nullptr;
    QToolButton *ShowUsersButton = nullptr;
    QToolButton *ShowGroupsButton = nullptr;
    QToolButton *ShowDirectoryEntriesButton = nullptr;
    QFrame *SearchItemsPanel = nullptr;
    // A QTreeView shows rows held by a separate model, so row changes go through SearchItemsModel
    // and not the view. Qt views do not take ownership of the model set on them, so the model must
    // live as long as the view uses it.
    QTreeView *SearchItemsListView = nullptr;
    TSearchListModel *SearchItemsModel = nullptr;
    QFrame *SearchResultsPanel = nullptr;
    // Follows the same view and model split, but with a different model class, so code for one
    // list's model cannot be handed the other's.
    QTreeView *SearchResultsListView = nullptr;
    TPropertyListModel *SearchResultsModel = nullptr;
    QFrame *ConferenceListPanel = nullptr;
    // A QTreeWidget carries its own item model, which is why no model pointer accompanies it,
    // unlike the two search lists.
    QTreeWidget *ConferenceListView = nullptr;
    QFrame *ScriptFilePanel = nullptr;
    QPlainTextEdit *ScriptMemo = nullptr;
    QPushButton *CloseScriptPanelButton = nullptr;
    QFrame *Splitter1 = nullptr;
    QFrame *SystemModePanel = nullptr;
    QFrame *LeftQueueModePanel = nullptr;
    QFrame *RightQueueModePanel = nullptr;
    QFrame *LeftKeyModePanel = nullptr;
    QFrame *RightKeyModePanel = nullptr;
    // This array and the next two each have eight entries, with valid indexes 0 to 7. Code that
    // walks them with one index depends on their sizes staying equal, so change all three
    // together. The braces make every entry null at first.
    std::array<QPushButton *, 8> QueueButton{};
    std::array<TSegmentedProgressBar *, 8> QueueStatusBar{};
    std::array<QLabel *, 8> LongestWaitTime{};
    QFrame *Splitter2 = nullptr;
    QFrame *HeldCallsBLFPanel = nullptr;
    QFrame *HeldCallsPanel = nullptr;
    QFrame *HeldCallsBLFSplitter = nullptr;
    QFrame *BLFPanel = nullptr;
    QFrame *ParkSlotButtonPanel = nullptr;
    // Sixteen entries, indexed from 0, so the last is ParkSlotButton[15]; operator[] does not
    // check, and index 16 is undefined behaviour.
    std::array<QPushButton *, 16> ParkSlotButton{};

    // Status bar and its panels, left to right.
    QStatusBar *StatusBar = nullptr;
    // The panels are ordinary labels, so each text is set on its own label.
    // QStatusBar::showMessage() is a separate mechanism whose temporary text can cover widgets in
    // the bar.
    QLabel *ConnectionStatusPanel = nullptr;
    QLabel *IMPresenceStatusPanel = nullptr;
    QLabel *ProfileStatusPanel = nullptr;
    // A standing notice, shown only while there is one.
    QLabel *NoticePanel = nullptr;
    QLabel *MessagePanel = nullptr;
    QLabel *VMStatusPanel = nullptr;

    // Pop-up menus.
    QMenu *DirectoryPopupMenu = nullptr;
    // Pop-up actions have their own pointers even where a tool button offers a similar choice, as
    // with ShowUsersButton, so a checked state set on one is not carried to the other by this
    // struct.
    QAction *ShowUsersMenuItem = nullptr;
    QAction *ShowGroupsMenuItem = nullptr;
    QAction *ShowDirectoryEntriesMenuItem = nullptr;
    QAction *DirectoryPropertiesMenuItem = nullptr;
    QMenu *UserEntryPopupMenu = nullptr;
    QAction *UserCallMenuItem = nullptr;
    QAction *UserNewSearchMenuItem = nullptr;
    // Each entry pop-up has its own properties and new-search actions, so a handler or short cut
    // meant for users, groups and directory entries alike has to be attached to all three.
    QAction *UserPropertiesMenuItem = nullptr;
    QAction *UserSendMessageMenuItem = nullptr;
    QAction *UserSendInstantMessage = nullptr;
    QMenu *GroupEntryPopupMenu = nullptr;
    QAction *CallGroupMenuItem = nullptr;
    QAction *CallGroupMemberMenuItem = nullptr;
    QAction *GroupNewSearchMenuItem = nullptr;
    QAction *GroupPropertiesMenuItem = nullptr;
    QMenu *DirectoryEntryPopupMenu = nullptr;
    QAction *DirEntryCallMenuItem = nullptr;
    QAction *DirEntryCallMobileMenuItem = nullptr;
    QAction *DirEntryNewSearchMenuItem = nullptr;
    QAction *DirEntryPropertiesMenuItem = nullptr;
    QAction *DirEntrySendMailMenuItem = nullptr;
    QMenu *TrayIconPopupMenu = nullptr;
    QAction *TrayIconCancelMenuItem = nullptr;
    QAction *TrayIconExitMenuItem = nullptr;
    QMenu *IMStatusChangePopupMenu = nullptr;
    QAction *AvailableMenuItem = nullptr;
    QAction *AwayMenuItem = nullptr;
    QAction *BusyMenuItem = nullptr;
    QAction *OfflineMenuItem = nullptr;
};

// A menu item's short cut: shown in the menu, fired only by the main window's short-cut routing
// (never by Qt's own short-cut handling as well).
void SetMenuShortCut(QAction *item, unsigned short shortCut);
