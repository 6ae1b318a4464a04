/*
 * Creates the main window's widgets in one pass and makes them reachable by member, by name and by
 * id. A local builder makes a widget, registers it by name under the component owner, puts it in a
 * menu, bar or layout and returns the pointer that a member keeps. Menus, bars and layouts append,
 * so the order of the calls is the order on screen. Hints are set through a lookup by name and so
 * need the registration first. The directory pop-up reuses actions of the Directory menu, and the
 * control table copies finished pointers, which is why it is filled last. A separate function puts
 * a shortcut on a menu item.
 */
#include "console/mainform/PultraFormControls.h"
#include "console/SharedLists.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/people/PropertyListModel.h"

#include "console/settings/ShortCutText.h"
#include "platform/Component.h"
#include "platform/SegmentedProgressBar.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Joins the steps a control needs: construct it with its Qt parent, register its name, place it.
// Qt's parent decides when the widget is deleted, while the component owner serves the lookup by
// name, so a control made here has a place in both trees. It holds no state besides the owner and
// can live on the stack of the one call that uses it.
class TBuilder {
public:
    explicit TBuilder(TComponent *owner) : m_Owner(owner) {}

    // The new TComponent is not kept here; the methods below reach it again with FindComponent
    // under the same name. The object comes back with its own type, so a call can wrap the
    // construction and still be assigned to a typed member.
    template <typename T> T *Register(T *object, const QString &name) {
        new TComponent(m_Owner, name, object);
        return object;
    }

    // The bar is the menu's parent because addMenu does not take ownership of a menu passed to it.
    // In the caption, as in the items' captions, & marks the letter that opens it with the
    // keyboard.
    QMenu *Menu(QMenuBar *bar, const char *name, const char *caption) {
        auto *menu = Register(new QMenu(QString::fromUtf8(caption), bar), QString::fromUtf8(name));
        bar->addMenu(menu);
        return menu;
    }
    // As with a top menu, the parent menu has to own the new one, since addMenu only inserts the
    // entry that opens it. A submenu can be created empty and filled afterwards, because that
    // entry belongs to the menu itself.
    QMenu *SubMenu(QMenu *parent, const char *name, const char *caption) {
        auto *menu = Register(new QMenu(QString::fromUtf8(caption), parent), QString::fromUtf8(name));
        parent->addMenu(menu);
        return menu;
    }
    // A pop-up menu: a menu placed nowhere, owned by the form.
    QMenu *Popup(QWidget *form, const char *name) {
        return Register(new QMenu(form), QString::fromUtf8(name));
    }
    // Appends the item, so the order of the calls is the order in the menu. A checkable item has
    // its tick toggled by Qt before its triggered signal goes out, so a handler already sees the
    // new state. A null hint leaves the component's hint text as it is.
    QAction *Item(QMenu *menu, const char *name, const char *caption, bool checkable = false,
                  const char *hint = nullptr) {
        auto *action = Register(new QAction(QString::fromUtf8(caption), menu), QString::fromUtf8(name));
        action->setCheckable(checkable);
        // The result of the lookup is used without a test for null, so Register must have run with
        // exactly this name.
        if (hint)
            m_Owner->FindComponent(QString::fromUtf8(name))
                ->SetText(TTextProperty::Hint, QString::fromUtf8(hint));
        menu->addAction(action);
        return action;
    }
    // A separator that code names (shown and hidden); others are the menu's own.
    QAction *Separator(QMenu *menu, const char *name) {
        // The menu's addSeparator would also give an action, but an unregistered one; making it by
        // hand lets it carry a component name.
        auto *separator = Register(new QAction(menu), QString::fromUtf8(name));
        separator->setSeparator(true);
        menu->addAction(separator);
        return separator;
    }
    // The bar wraps the button in an action of its own when it is added. To hide or show such a
    // button for good, change the visibility of that action: the bar's layout goes by the action,
    // not by the button's own show and hide.
    QToolButton *Tool(QToolBar *bar, const char *name, const char *caption, const char *hint) {
        auto *button = Register(new QToolButton(bar), QString::fromUtf8(name));
        button->setText(QString::fromUtf8(caption));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(button);
        // The hint goes to the component whole, including a bar sign between two texts, as in
        // "Login|Log in with a profile". Splitting it, or showing it as a tooltip, is not done
        // here.
        m_Owner->FindComponent(QString::fromUtf8(name))
            ->SetText(TTextProperty::Hint, QString::fromUtf8(hint));
        return button;
    }
    // The variant for a button in an ordinary box layout. No action is wrapped round it, so the
    // button's own show and hide work, and its button style stays Qt's default.
    QToolButton *Tool(QWidget *parent, QBoxLayout *layout, const char *name, const char *caption,
                      const char *hint) {
        auto *button = Register(new QToolButton(parent), QString::fromUtf8(name));
        button->setText(QString::fromUtf8(caption));
        layout->addWidget(button);
        m_Owner->FindComponent(QString::fromUtf8(name))
            ->SetText(TTextProperty::Hint, QString::fromUtf8(hint));
        return button;
    }
    // With a null layout the frame is still a child of the parent, but nothing gives it a place or
    // a size.
    QFrame *Panel(QWidget *parent, QBoxLayout *layout, const QString &name) {
        auto *panel = Register(new QFrame(parent), name);
        if (layout)
            layout->addWidget(panel);
        return panel;
    }
    QFrame *Panel(QWidget *parent, QBoxLayout *layout, const char *name) {
        return Panel(parent, layout, QString::fromUtf8(name));
    }
    // A splitter band: a thin frame the operator drags; the layout moves it.
    QFrame *Splitter(QWidget *parent, QBoxLayout *layout, const char *name, bool vertical) {
        QFrame *splitter = Panel(parent, layout, name);
        if (vertical)
            splitter->setFixedWidth(10);
        else
            splitter->setFixedHeight(10);
        return splitter;
    }
    // The number of columns follows from the header labels: two names give two columns. Without
    // root decoration no room is kept for expand arrows, so the tree looks like a flat list.
    QTreeWidget *ListView(QWidget *parent, QBoxLayout *layout, const char *name,
                          std::initializer_list<const char *> columns) {
        auto *view = Register(new QTreeWidget(parent), QString::fromUtf8(name));
        QStringList headers;
        for (const char *column : columns)
            headers << QString::fromUtf8(column);
        view->setHeaderLabels(headers);
        view->setRootIsDecorated(false);
        layout->addWidget(view);
        return view;
    }
    // The detail panels' rows: a view over its own property model.
    QTreeView *PropertyView(QWidget *parent, QBoxLayout *layout, const char *name) {
        auto *view = Register(new QTreeView(parent), QString::fromUtf8(name));
        // setModel does not take ownership, so the view is made the model's parent and the two end
        // together.
        auto *model = new TPropertyListModel(view);
        view->setModel(model);
        view->setRootIsDecorated(false);
        view->header()->setSectionsClickable(false);
        // The header has sections only once a model has given it columns; before setModel these
        // two calls would have no effect.
        view->header()->resizeSection(0, 175);
        view->header()->resizeSection(1, 175);
        // Lets the model move the selection: the row it announces becomes current and replaces the
        // earlier selection across all its columns. The selection model is fetched when the signal
        // arrives, not captured, because a view gets a new one with each setModel. With the view
        // as context the connection ends when the view does.
        QObject::connect(model, &TPropertyListModel::RowSelected, view, [view](const QModelIndex &row) {
            view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        });
        layout->addWidget(view);
        return view;
    }
    QLabel *Label(QWidget *parent, QBoxLayout *layout, const QString &name, const QString &caption) {
        auto *label = Register(new QLabel(caption, parent), name);
        // Qt's default guesses the format and would render text that looks like HTML as markup.
        // Plain text shows names and messages exactly as they were set.
        label->setTextFormat(Qt::PlainText);
        // A null layout is for labels placed by other means, such as the status bar's parts, which
        // are added there in a later step.
        if (layout)
            layout->addWidget(label);
        return label;
    }

private:
    // Not owned. It must be non-null for the hint lookups and outlive the builder.
    TComponent *m_Owner;
};

// Installs the layout on the widget as well as returning it, so a caller may drop the result and
// later code can still reach it through the widget. A widget takes one layout: a second call for
// the same widget would leave the first in place. Zero margins and spacing make the panels meet
// edge to edge, so the splitter bands are the only gaps between them.
QVBoxLayout *Column(QWidget *widget) {
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The same rules as for Column, with the children running from left to right. A caller that wants
// gaps sets the spacing on the result, as the queue rows do.
QHBoxLayout *Row(QWidget *widget) {
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// Meant to run once for a form: it overwrites the members and registers names without looking for
// earlier ones. Both pointers must be valid; the form becomes the Qt ancestor of the widgets, the
// owner holds their names. Nothing is shown here, and the members are usable as soon as their line
// has run, while the id table is complete only on return.
void TPultraFormControls::BuildControls(QMainWindow *form, TComponent *owner) {
    TBuilder b(owner);

    // Main menu.
    MainMenuBar = b.Register(new QMenuBar(form), QStringLiteral("MainMenuBar"));
    // The form takes ownership of the bar, and would delete a menu bar it already had.
    form->setMenuBar(MainMenuBar);

    FileMenu = b.Menu(MainMenuBar, "FileMenu", "&File");
    FileLogin = b.Item(FileMenu, "FileLogin", "&Login...");
    FileSaveProfile = b.Item(FileMenu, "FileSaveProfile", "&Save Profile");
    FileSaveProfileAs = b.Item(FileMenu, "FileSaveProfileAs", "Save &Profile As...");
    FileMenuSeparator3 = b.Separator(FileMenu, "FileMenuSeparator3");
    ChangePasswordMenuItem = b.Item(FileMenu, "ChangePasswordMenuItem", "Change Administrator Pass&word...");
    FileMenu->addSeparator();
    FileExit = b.Item(FileMenu, "FileExit", "E&xit");

    ViewMenu = b.Menu(MainMenuBar, "ViewMenu", "&View");
    // Normal and compact view, key and queue mode, and directory and conference view look like
    // pairs of alternatives, but no action group is made here. Qt therefore toggles an item alone,
    // and whoever handles the choice has to set the tick of its partner.
    NormalViewMenuItem = b.Item(ViewMenu, "NormalViewMenuItem", "&Normal View", true);
    CompactViewMenuItem = b.Item(ViewMenu, "CompactViewMenuItem", "&Compact View", true);
    ViewMenu->addSeparator();
    ViewToolBar = b.Item(ViewMenu, "ViewToolBar", "&Tool Bar", true);
    ViewBLF = b.Item(ViewMenu, "ViewBLF", "&Busy Lamp Fields", true);
    ViewHeldCalls = b.Item(ViewMenu, "ViewHeldCalls", "&Held Calls", true);
    ViewParkSlots = b.Item(ViewMenu, "ViewParkSlots", "&Park Slots", true);
    ViewHistory = b.Item(ViewMenu, "ViewHistory", "H&istory", true);
    ViewNoviceMode = b.Item(ViewMenu, "ViewNoviceMode", "No&vice Mode", true);
    ViewMenu->addSeparator();
    KeyModeMenuItem = b.Item(ViewMenu, "KeyModeMenuItem", "&Key Mode", true);
    QueueModeMenuItem = b.Item(ViewMenu, "QueueModeMenuItem", "&Queue Mode", true);
    ViewMenu->addSeparator();
    DirectoryViewMenuItem = b.Item(ViewMenu, "DirectoryViewMenuItem", "Director&y View", true);
    ConferenceViewMenuItem = b.Item(ViewMenu, "ConferenceViewMenuItem", "Con&ference View", true);
    ViewMenu->addSeparator();
    // Created empty: the languages are not listed here, so code that fills it must add its own
    // actions.
    ViewLanguage = b.SubMenu(ViewMenu, "ViewLanguage", "&Language");
    ViewPreferences = b.Item(ViewMenu, "ViewPreferences", "&Preferences...");

    ActionsMenu = b.Menu(MainMenuBar, "ActionsMenu", "&Actions");
    MakeCallMenuItem = b.Item(ActionsMenu, "MakeCallMenuItem", "&Make Call...");
    AnswerCallMenuItem = b.Item(ActionsMenu, "AnswerCallMenuItem", "&Answer Call");
    HangupMenuItem = b.Item(ActionsMenu, "HangupMenuItem", "&Hang Up");
    HoldCallMenuItem = b.Item(ActionsMenu, "HoldCallMenuItem", "H&old Call");
    HoldAutoAnswerMenuItem = b.Item(ActionsMenu, "HoldAutoAnswerMenuItem", "Hold and Auto-Answer &Next");
    HoldAgainstMenuItem = b.Item(ActionsMenu, "HoldAgainstMenuItem", "Hold A&gainst...");
    AlternateCallsMenuItem = b.Item(ActionsMenu, "AlternateCallsMenuItem", "A&lternate Calls");
    ActionsMenu->addSeparator();
    TransferCallMenuItem = b.Item(ActionsMenu, "TransferCallMenuItem", "&Transfer Call...");
    TransferCompleteMenuItem = b.Item(ActionsMenu, "TransferCompleteMenuItem", "Transfer &Complete");
    ReattemptTransferMenuItem = b.Item(ActionsMenu, "ReattemptTransferMenuItem", "&Reattempt Transfer");
    VMTransferMenuItem = b.Item(ActionsMenu, "VMTransferMenuItem", "Transfer to &Voice Mail...");
    ActionsMenu->addSeparator();
    ConferenceCallMenuItem = b.Item(ActionsMenu, "ConferenceCallMenuItem", "Con&ference with Held Calls");
    AddToConfMenuItem = b.Item(ActionsMenu, "AddToConfMenuItem", "Add to Conf&erence");
    AddToConfRoom1MenuItem = b.Item(ActionsMenu, "AddToConfRoom1MenuItem", "Add to Conference Room &1");
    AddToConfRoom2MenuItem = b.Item(ActionsMenu, "AddToConfRoom2MenuItem", "Add to Conference Room &2");
    ActionsMenu->addSeparator();
    IntrudeMenuItem = b.Item(ActionsMenu, "IntrudeMenuItem", "&Intrude...");
    PageMenuItem = b.Item(ActionsMenu, "PageMenuItem", "Pa&ge...");
    ReclaimCallMenuItem = b.Item(ActionsMenu, "ReclaimCallMenuItem", "Recla&im Call");
    RecordCallMenuItem = b.Item(ActionsMenu, "RecordCallMenuItem", "Recor&d Call", true);
    AnnotateCallMenuItem = b.Item(ActionsMenu, "AnnotateCallMenuItem", "Annota&te Call...");
    SendMessageMenuItem = b.Item(ActionsMenu, "SendMessageMenuItem", "&Send Message...");
    CallVoiceMailMenuItem = b.Item(ActionsMenu, "CallVoiceMailMenuItem", "Call &Voice Mail");
    ActionsMenu->addSeparator();
    // These four submenus start without items as well. Their entries for slots, queues and lines
    // have to be added before opening one shows anything.
    ParkMenuItem = b.SubMenu(ActionsMenu, "ParkMenuItem", "&Park");
    UnparkMenuItem = b.SubMenu(ActionsMenu, "UnparkMenuItem", "&Unpark");
    PickupQueueMenuItem = b.SubMenu(ActionsMenu, "PickupQueueMenuItem", "Pic&kup Queue ");
    PickupLineMenuItem = b.SubMenu(ActionsMenu, "PickupLineMenuItem", "Pic&kup Line");

    DirectoryMenu = b.Menu(MainMenuBar, "DirectoryMenu", "&Directory");
    DirectorySearchMenuItem = b.Item(DirectoryMenu, "DirectorySearchMenuItem", "New &Search");
    DirectoryCallMenuItem = b.Item(DirectoryMenu, "DirectoryCallMenuItem", "&Call");
    DirectoryProperties = b.Item(DirectoryMenu, "DirectoryProperties", "&Properties...");
    ItemDetailsMenuItem = b.Item(DirectoryMenu, "ItemDetailsMenuItem", "Search-item &Details");
    DirectorySendMailMenuItem = b.Item(DirectoryMenu, "DirectorySendMailMenuItem", "Send &Email...");
    DirectorySendMessageMenuItem = b.Item(DirectoryMenu, "DirectorySendMessageMenuItem", "Send &Message...");
    SendInstantMessage = b.Item(DirectoryMenu, "SendInstantMessage", "Send &Instant Message");
    DirectoryExport = b.Item(DirectoryMenu, "DirectoryExport", "E&xport...");

    ToolsMenu = b.Menu(MainMenuBar, "ToolsMenu", "&Tools");
    DialPadMenuItem = b.Item(ToolsMenu, "DialPadMenuItem", "&Dial Pad...");
    // Stored like an item although it is a menu. To disable or hide its line in the Tools menu,
    // use its menuAction; the menu object itself is the window that opens.
    ConferenceRoomsMenuItem = b.SubMenu(ToolsMenu, "ConferenceRoomsMenuItem", "&Conference Rooms");
    ConferenceRoom1MenuItem =
        b.Item(ConferenceRoomsMenuItem, "ConferenceRoom1MenuItem", "Conference Room &1...");
    ConferenceRoom2MenuItem =
        b.Item(ConferenceRoomsMenuItem, "ConferenceRoom2MenuItem", "Conference Room &2...");
    ToolsDoorRelease = b.SubMenu(ToolsMenu, "ToolsDoorRelease", "&Release Door");
    ToolsDoorRelease1 = b.Item(ToolsDoorRelease, "ToolsDoorRelease1", "Door &1");
    ToolsDoorRelease2 = b.Item(ToolsDoorRelease, "ToolsDoorRelease2", "Door &2");
    ToolsSendMail = b.Item(ToolsMenu, "ToolsSendMail", "Send &Email...");
    ToolsMenu->addSeparator();
    ToolsOptions = b.SubMenu(ToolsMenu, "ToolsOptions", "Preferences - C&onfigure");
    // In the order of the options dialog's pages: an item's index is its page.
    IncomingCallsOptionsMenuItem = b.Item(ToolsOptions, "IncomingCallsOptionsMenuItem", "&Incoming Calls...");
    // Counting from 0, Incoming Calls is page 0, Queue Mode page 1 and Instant Messaging, the
    // last, page 11. A separator counts as an action too, so inserting one, or a new item, before
    // the end would send the later items to the wrong page.
    QueueModeOptionsMenuItem = b.Item(ToolsOptions, "QueueModeOptionsMenuItem", "&Queue Mode...");
    ParkSlotsOptionsMenuItem = b.Item(ToolsOptions, "ParkSlotsOptionsMenuItem", "&Park Slots...");
    BLFGroupsOptionsMenuItem = b.Item(ToolsOptions, "BLFGroupsOptionsMenuItem", "&BLF Groups...");
    DoorEntryOptionsMenuItem = b.Item(ToolsOptions, "DoorEntryOptionsMenuItem", "Door &Entry...");
    DirectoriesOptionsMenuItem = b.Item(ToolsOptions, "DirectoriesOptionsMenuItem", "&Directories...");
    ConferencingOptionsMenuItem = b.Item(ToolsOptions, "ConferencingOptionsMenuItem", "&Conferencing...");
    KeyboardMappingOptionsMenuItem =
        b.Item(ToolsOptions, "KeyboardMappingOptionsMenuItem", "Keyboard &Mapping...");
    KeyboardActionsOptionsMenuItem =
        b.Item(ToolsOptions, "KeyboardActionsOptionsMenuItem", "Keyboard A&ctions...");
    AppearanceOptionsMenuItem = b.Item(ToolsOptions, "AppearanceOptionsMenuItem", "Appea&rance...");
    PultraOptionsMenuItem = b.Item(ToolsOptions, "PultraOptionsMenuItem", "&Pultra...");
    InstantMessagingMenuItem = b.Item(ToolsOptions, "InstantMessagingMenuItem", "Instant Messa&ging...");

    HelpMenu = b.Menu(MainMenuBar, "HelpMenu", "&Help");
    HelpContents = b.Item(HelpMenu, "HelpContents", "&Contents");
    HelpIndex = b.Item(HelpMenu, "HelpIndex", "&Index");
    HelpMenu->addSeparator();
    HelpAbout = b.Item(HelpMenu, "HelpAbout", "&About Pultra...");

    // Tool bar, with the login-history labels on its right.
    MainToolBar = b.Register(new QToolBar(form), QStringLiteral("MainToolBar"));
    // The operator can neither drag the bar nor dock it elsewhere, which keeps the labels laid
    // over its right end in a predictable place.
    MainToolBar->setMovable(false);
    MainToolBar->setFixedHeight(32);
    form->addToolBar(MainToolBar);
    // The buttons are independent of the menu items for the same commands: no button is given a
    // menu's action as its default action. Enabling, ticking and connecting must therefore be done
    // for both, for example for HoldCallButton and HoldCallMenuItem.
    OpenProfileButton = b.Tool(MainToolBar, "OpenProfileButton", "Login", "Login|Log in with a profile");
    SaveProfileButton =
        b.Tool(MainToolBar, "SaveProfileButton", "Save", "Save Profile|Save the profile in use");
    MainToolBar->addSeparator();
    MakeCallButton = b.Tool(MainToolBar, "MakeCallButton", "Call", "Make Call|Make a new call");
    AnswerCallButton =
        b.Tool(MainToolBar, "AnswerCallButton", "Answer", "Answer Call|Answer the selected call");
    HangupButton = b.Tool(MainToolBar, "HangupButton", "Hang Up", "Hang Up|Release the current call");
    HoldCallButton = b.Tool(MainToolBar, "HoldCallButton", "Hold", "Hold Call|Put the current call on hold");
    TransferButton =
        b.Tool(MainToolBar, "TransferButton", "Transfer", "Transfer Call|Transfer the current call");
    TransferCompleteButton =
        b.Tool(MainToolBar, "TransferCompleteButton", "Complete", "Transfer Complete|Complete the transfer");
    ReattemptTransferButton = b.Tool(MainToolBar, "ReattemptTransferButton", "Reattempt",
                                     "Reattempt Transfer|Try the transfer again");
    ConferenceButton =
        b.Tool(MainToolBar, "ConferenceButton", "Conference", "Conference|Conference with the held calls");
    PageButton = b.Tool(MainToolBar, "PageButton", "Page", "Page|Page an extension or group");
    RecordCallButton =
        b.Tool(MainToolBar, "RecordCallButton", "Record", "Record Call|Record the current call");
    // Qt flips the pressed state on a click by itself, before it is known whether recording
    // started. The state has to be set back in code if the command fails, and kept in step with
    // the tick of RecordCallMenuItem.
    RecordCallButton->setCheckable(true);
    DialPadButton = b.Tool(MainToolBar, "DialPadButton", "Dial Pad", "Dial Pad|Show the dial pad");
    MainToolBar->addSeparator();
    ConferenceRoom1Button =
        b.Tool(MainToolBar, "ConferenceRoom1Button", "Room 1", "Conference Room 1|Show conference room 1");
    ConferenceRoom2Button =
        b.Tool(MainToolBar, "ConferenceRoom2Button", "Room 2", "Conference Room 2|Show conference room 2");
    DirectoryViewButton =
        b.Tool(MainToolBar, "DirectoryViewButton", "Directory", "Directory View|Show the directory view");
    DirectoryViewButton->setCheckable(true);
    ConferenceViewButton = b.Tool(MainToolBar, "ConferenceViewButton", "Conferences",
                                  "Conference View|Show the conference view");
    ConferenceViewButton->setCheckable(true);
    CompactViewButton = b.Tool(MainToolBar, "CompactViewButton", "Compact",
                               "Compact View|Switch between normal and compact view");
    OptionsToolButton = b.Tool(MainToolBar, "OptionsToolButton", "Options", "Configure Pultra Options");
    // A frame with a name and a member, unlike the bar's own separators above, which are not kept.
    // Being a widget on the bar, it is wrapped in an action like the buttons.
    ToolBarDivider4 = b.Register(new QFrame(MainToolBar), QStringLiteral("ToolBarDivider4"));
    ToolBarDivider4->setFrameShape(QFrame::VLine);
    MainToolBar->addWidget(ToolBarDivider4);
    // Placed over the bar's right end by the status-bar area, not by the bar's layout.
    lblLastLogin = b.Label(MainToolBar, nullptr, QStringLiteral("lblLastLogin"), QString());
    lblFailedAttempt = b.Label(MainToolBar, nullptr, QStringLiteral("lblFailedAttempt"), QString());
    lblLoginDetails = b.Label(MainToolBar, nullptr, QStringLiteral("lblLoginDetails"), QString());

    // The bands, plainly top to bottom; sizes are the layout's business.
    BorderPanel = b.Register(new QWidget(form), QStringLiteral("BorderPanel"));
    form->setCentralWidget(BorderPanel);
    // The bands from top to bottom are call details, Splitter1, queue or key mode, Splitter2, held
    // calls with the lamp fields, and park slots. A new band has to be added at the point in the
    // code where it should appear.
    auto *bands = Column(BorderPanel);

    CallDetailsPanel = b.Panel(BorderPanel, bands, "CallDetailsPanel");
    auto *details = Row(CallDetailsPanel);
    AsidePanel = b.Panel(CallDetailsPanel, details, "AsidePanel");
    // The result is dropped on purpose: the panel has an empty layout, ready for what is added to
    // it later.
    Column(AsidePanel);
    CallDetailsSplitter = b.Splitter(CallDetailsPanel, details, "CallDetailsSplitter", true);
    BsidePanel = b.Panel(CallDetailsPanel, details, "BsidePanel");
    // Directory view, conference list and script share this column one above the other. The last
    // two are hidden below, and a hidden widget takes no room in a box layout, so the directory
    // view has the column to itself at first.
    auto *bside = Column(BsidePanel);

    DirectoryViewPanel = b.Panel(BsidePanel, bside, "DirectoryViewPanel");
    auto *directory = Column(DirectoryViewPanel);
    // A carrier for the row, without a component name or a member. It can be reached only as the
    // parent of the controls in it.
    auto *searchRow = new QWidget(DirectoryViewPanel);
    auto *searchLayout = Row(searchRow);
    directory->addWidget(searchRow);
    SearchEditBox = b.Register(new QLineEdit(searchRow), QStringLiteral("SearchEditBox"));
    // The limit holds for typed, pasted and set text alike: anything beyond 50 characters is cut
    // off, including a number that code puts into the box.
    SearchEditBox->setMaxLength(50);
    // Done by hand because the edit box does not go through Tool. As there, the registration just
    // above is what makes the unchecked lookup valid.
    owner->FindComponent(QStringLiteral("SearchEditBox"))
        ->SetText(TTextProperty::Hint, QStringLiteral("Enter search string or number to dial"));
    searchLayout->addWidget(SearchEditBox);
    DirectoryCallButton =
        b.Tool(searchRow, searchLayout, "DirectoryCallButton", "Call", "Call|Initiate a call");
    PropertiesButton =
        b.Tool(searchRow, searchLayout, "PropertiesButton", "Properties",
               "Directory Entry Properties|Display properties for the selected directory entry");
    ShowUsersButton = b.Tool(searchRow, searchLayout, "ShowUsersButton", "Users", "Show/Hide User Entries");
    ShowGroupsButton =
        b.Tool(searchRow, searchLayout, "ShowGroupsButton", "Groups", "Show/Hide Group Entries");
    ShowDirectoryEntriesButton = b.Tool(searchRow, searchLayout, "ShowDirectoryEntriesButton", "Directory",
                                        "Show/Hide Directory Entries");
    // Three separate toggles, not a choice of one: users, groups and directory entries can be on
    // in any combination. The pop-up menu has checkable items for the same three, with ticks of
    // their own that must be kept equal to these.
    for (QToolButton *toggle : {ShowUsersButton, ShowGroupsButton, ShowDirectoryEntriesButton})
        toggle->setCheckable(true);
    auto *lists = new QWidget(DirectoryViewPanel);
    auto *listsLayout = Row(lists);
    directory->addWidget(lists);
    SearchItemsPanel = b.Panel(lists, listsLayout, "SearchItemsPanel");
    SearchItemsListView = b.Register(new QTreeView(SearchItemsPanel), QStringLiteral("SearchItemsListView"));
    // The model gets a function instead of the list. gp_Directory is a global read at the moment
    // of the call, so the view can be built before the directory list exists, and the model sees a
    // new pointer after the list is replaced. The view owns the model.
    SearchItemsModel = new TSearchListModel([] { return gp_Directory; }, SearchItemsListView);
    SearchItemsListView->setModel(SearchItemsModel);
    SearchItemsListView->setRootIsDecorated(false);
    // Qt then measures one row and uses its height for the rest, which keeps a long list quick. It
    // holds only while the rows have equal heights; a taller one would be drawn cut off.
    SearchItemsListView->setUniformRowHeights(true);
    SearchItemsListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SearchItemsListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click on a heading makes the header emit its signal and nothing more, because the view's
    // own sorting is not switched on here. The property view turns clicks off instead.
    SearchItemsListView->header()->setSectionsClickable(true);
    // The widths need the header's sections, which exist from setModel on, so these calls have to
    // stay below it.
    SearchItemsListView->header()->resizeSection(0, 175);
    SearchItemsListView->header()->resizeSection(1, 175);
    Column(SearchItemsPanel)->addWidget(SearchItemsListView);
    SearchResultsPanel = b.Panel(lists, listsLayout, "SearchResultsPanel");
    SearchResultsListView =
        b.PropertyView(SearchResultsPanel, Column(SearchResultsPanel), "SearchResultsListView");
    // PropertyView has just installed a model of this type, so the cast succeeds. If a proxy model
    // were put in between there, it would give null here without any error.
    SearchResultsModel = qobject_cast<TPropertyListModel *>(SearchResultsListView->model());
    ConferenceListPanel = b.Panel(BsidePanel, bside, "ConferenceListPanel");
    ConferenceListView = b.ListView(ConferenceListPanel, Column(ConferenceListPanel), "ConferenceListView",
                                    {"Conference ID", "Conference Host"});
    // An explicit hide is needed: when the window is shown, Qt shows the children that were not
    // hidden explicitly.
    ConferenceListPanel->hide();

    ScriptFilePanel = b.Panel(BsidePanel, bside, "ScriptFilePanel");
    auto *script = Column(ScriptFilePanel);
    ScriptMemo = b.Register(new QPlainTextEdit(ScriptFilePanel), QStringLiteral("ScriptMemo"));
    ScriptMemo->setReadOnly(true);
    script->addWidget(ScriptMemo);
    // Parented to the script panel, so hiding the panel takes the button with it.
    CloseScriptPanelButton = b.Register(new QPushButton(QStringLiteral("&Close Script"), ScriptFilePanel),
                                        QStringLiteral("CloseScriptPanelButton"));
    script->addWidget(CloseScriptPanelButton);
    ScriptFilePanel->hide();

    Splitter1 = b.Splitter(BorderPanel, bands, "Splitter1", false);

    SystemModePanel = b.Panel(BorderPanel, bands, "SystemModePanel");
    auto *mode = Row(SystemModePanel);
    // The queue pair and the key pair stand in one row and none of the four is hidden here. Left
    // as it is, the row would show both modes side by side, so the mode in use has to be applied
    // before the window is shown.
    LeftQueueModePanel = b.Panel(SystemModePanel, mode, "LeftQueueModePanel");
    RightQueueModePanel = b.Panel(SystemModePanel, mode, "RightQueueModePanel");
    LeftKeyModePanel = b.Panel(SystemModePanel, mode, "LeftKeyModePanel");
    RightKeyModePanel = b.Panel(SystemModePanel, mode, "RightKeyModePanel");
    auto *leftQueues = Column(LeftQueueModePanel);
    auto *rightQueues = Column(RightQueueModePanel);
    Column(LeftKeyModePanel);
    Column(RightKeyModePanel);
    // Eight queues, four to a side: i from 0 to 3 goes left, from 4 to 7 right. The arrays count
    // from 0 and the component names from 1, so i = 5 is the second row on the right, held in
    // QueueButton[5] and named QueueButton6.
    for (int i = 0; i < 8; ++i) {
        QFrame *side = i < 4 ? LeftQueueModePanel : RightQueueModePanel;
        QVBoxLayout *sideLayout = i < 4 ? leftQueues : rightQueues;
        auto *row = new QWidget(side);
        auto *rowLayout = Row(row);
        // Button, bar and longest wait stay together: the bar takes what the row leaves.
        rowLayout->setSpacing(5);
        sideLayout->addWidget(row);
        // One number for the button, the bar and the wait label, so that the names of a row's
        // three controls end alike.
        const QString n = QString::number(i + 1);
        QueueButton[i] = b.Register(new QPushButton(row), QStringLiteral("QueueButton") + n);
        rowLayout->addWidget(QueueButton[i]);
        QueueStatusBar[i] = b.Register(new TSegmentedProgressBar(row), QStringLiteral("QueueStatusBar") + n);
        QueueStatusBar[i]->SetCaption(QStringLiteral("00  "));
        QueueStatusBar[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        rowLayout->addWidget(QueueStatusBar[i]);
        LongestWaitTime[i] = b.Label(row, rowLayout, QStringLiteral("LongestWaitTime") + n, QString());
    }

    Splitter2 = b.Splitter(BorderPanel, bands, "Splitter2", false);

    HeldCallsBLFPanel = b.Panel(BorderPanel, bands, "HeldCallsBLFPanel");
    auto *held = Row(HeldCallsBLFPanel);
    // Held calls on the left and the lamp fields on the right, with an upright splitter between
    // them. Both panels get an empty column for their content.
    HeldCallsPanel = b.Panel(HeldCallsBLFPanel, held, "HeldCallsPanel");
    Column(HeldCallsPanel);
    HeldCallsBLFSplitter = b.Splitter(HeldCallsBLFPanel, held, "HeldCallsBLFSplitter", true);
    BLFPanel = b.Panel(HeldCallsBLFPanel, held, "BLFPanel");
    Column(BLFPanel);

    ParkSlotButtonPanel = b.Panel(BorderPanel, bands, "ParkSlotButtonPanel");
    auto *slotRow = Row(ParkSlotButtonPanel);
    // The same shift between index and name as for the queues: i = 15 is ParkSlotButton[15], named
    // ParkSlotButton16. The buttons have no caption yet and share the row's width.
    for (int i = 0; i < 16; ++i) {
        ParkSlotButton[i] = b.Register(new QPushButton(ParkSlotButtonPanel),
                                       QStringLiteral("ParkSlotButton") + QString::number(i + 1));
        slotRow->addWidget(ParkSlotButton[i]);
    }

    // Status bar.
    StatusBar = b.Register(new QStatusBar(form), QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(20);
    form->setStatusBar(StatusBar);
    // The null layout leaves the label a bare child of the bar; the addPermanentWidget calls below
    // give it its place. Their order, not the order of creation, decides how the panels stand from
    // left to right.
    ConnectionStatusPanel =
        b.Label(StatusBar, nullptr, QStringLiteral("ConnectionStatusPanel"), QStringLiteral("Disconnected"));
    IMPresenceStatusPanel = b.Label(StatusBar, nullptr, QStringLiteral("IMPresenceStatusPanel"), QString());
    ProfileStatusPanel = b.Label(StatusBar, nullptr, QStringLiteral("ProfileStatusPanel"), QString());
    NoticePanel = b.Label(StatusBar, nullptr, QStringLiteral("NoticePanel"), QString());
    // Explicitly hidden, so showing the window does not bring up an empty notice; it has to be
    // shown when there is a text for it.
    NoticePanel->hide();
    MessagePanel = b.Label(StatusBar, nullptr, QStringLiteral("MessagePanel"), QString());
    MessagePanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VMStatusPanel =
        b.Label(StatusBar, nullptr, QStringLiteral("VMStatusPanel"), QStringLiteral("Voice Messages"));
    // Greyed from the start; the label keeps its caption, and being enabled or not is what can
    // tell of messages.
    VMStatusPanel->setEnabled(false);
    // Every panel is a permanent part: no passing message of the bar covers the connection state.
    StatusBar->addPermanentWidget(ConnectionStatusPanel);
    StatusBar->addPermanentWidget(IMPresenceStatusPanel);
    StatusBar->addPermanentWidget(ProfileStatusPanel);
    StatusBar->addPermanentWidget(NoticePanel);
    // The others have a stretch of 0, so this panel gets all the width they leave. With its text
    // aligned right, a message stands next to the voice message panel.
    StatusBar->addPermanentWidget(MessagePanel, 1);
    StatusBar->addPermanentWidget(VMStatusPanel);

    // Pop-up menus.
    DirectoryPopupMenu = b.Popup(form, "DirectoryPopupMenu");
    // The Directory menu's own items, shared: one action, one handler and one state.
    DirectoryPopupMenu->addAction(DirectoryCallMenuItem);
    // An action can be in several menus, and addAction leaves its ownership with the Directory
    // menu. Disabling it there greys it here too, so no second update is needed, and removing the
    // action from the program would empty both places.
    DirectoryPopupMenu->addAction(DirectorySendMailMenuItem);
    DirectoryPopupMenu->addAction(DirectorySendMessageMenuItem);
    DirectoryPopupMenu->addAction(SendInstantMessage);
    // Not the shared DirectoryProperties action but a new one, so its handler and its enabled
    // state have to be set separately.
    DirectoryPropertiesMenuItem = b.Item(DirectoryPopupMenu, "DirectoryPropertiesMenuItem", "&Properties...");
    DirectoryPopupMenu->addSeparator();
    ShowUsersMenuItem = b.Item(DirectoryPopupMenu, "ShowUsersMenuItem", "Show &User Entries", true);
    ShowGroupsMenuItem = b.Item(DirectoryPopupMenu, "ShowGroupsMenuItem", "Show &Group Entries", true);
    ShowDirectoryEntriesMenuItem =
        b.Item(DirectoryPopupMenu, "ShowDirectoryEntriesMenuItem", "Show &Directory Entries", true);

    // The menus for a user, a group and a directory entry have their own actions even where
    // captions repeat, as for New Search. A handler or a state given to one of them does not reach
    // the others.
    UserEntryPopupMenu = b.Popup(form, "UserEntryPopupMenu");
    UserCallMenuItem = b.Item(UserEntryPopupMenu, "UserCallMenuItem", "&Call");
    UserNewSearchMenuItem = b.Item(UserEntryPopupMenu, "UserNewSearchMenuItem", "New &Search");
    UserPropertiesMenuItem = b.Item(UserEntryPopupMenu, "UserPropertiesMenuItem", "&Properties...");
    UserSendMessageMenuItem = b.Item(UserEntryPopupMenu, "UserSendMessageMenuItem", "Send &Message...");
    UserSendInstantMessage = b.Item(UserEntryPopupMenu, "UserSendInstantMessage", "Send Instant Message...");

    GroupEntryPopupMenu = b.Popup(form, "GroupEntryPopupMenu");
    CallGroupMenuItem = b.Item(GroupEntryPopupMenu, "CallGroupMenuItem", "&Call Group");
    CallGroupMemberMenuItem = b.Item(GroupEntryPopupMenu, "CallGroupMemberMenuItem", "Call Group &Member");
    GroupNewSearchMenuItem = b.Item(GroupEntryPopupMenu, "GroupNewSearchMenuItem", "New &Search");
    GroupPropertiesMenuItem = b.Item(GroupEntryPopupMenu, "GroupPropertiesMenuItem", "&Properties...");

    DirectoryEntryPopupMenu = b.Popup(form, "DirectoryEntryPopupMenu");
    DirEntryCallMenuItem = b.Item(DirectoryEntryPopupMenu, "DirEntryCallMenuItem", "&Call");
    DirEntryCallMobileMenuItem =
        b.Item(DirectoryEntryPopupMenu, "DirEntryCallMobileMenuItem", "Call &Mobile Number");
    DirEntryNewSearchMenuItem = b.Item(DirectoryEntryPopupMenu, "DirEntryNewSearchMenuItem", "New &Search");
    DirEntryPropertiesMenuItem =
        b.Item(DirectoryEntryPopupMenu, "DirEntryPropertiesMenuItem", "&Properties...");
    DirEntrySendMailMenuItem = b.Item(DirectoryEntryPopupMenu, "DirEntrySendMailMenuItem", "Send &Email...");

    TrayIconPopupMenu = b.Popup(form, "TrayIconPopupMenu");
    TrayIconCancelMenuItem = b.Item(TrayIconPopupMenu, "TrayIconCancelMenuItem", "C&ancel");
    TrayIconExitMenuItem = b.Item(TrayIconPopupMenu, "TrayIconExitMenuItem", "E&xit");

    IMStatusChangePopupMenu = b.Popup(form, "IMStatusChangePopupMenu");
    // The four states are plain commands without a tick, so the menu by itself does not show which
    // one is in force.
    AvailableMenuItem = b.Item(IMStatusChangePopupMenu, "AvailableMenuItem", "Available");
    AwayMenuItem = b.Item(IMStatusChangePopupMenu, "AwayMenuItem", "Away");
    BusyMenuItem = b.Item(IMStatusChangePopupMenu, "BusyMenuItem", "Busy");
    OfflineMenuItem = b.Item(IMStatusChangePopupMenu, "OfflineMenuItem", "Offline");

    // Each id's control is the member of the same name.
#define PULTRA_CONTROL_ENTRY(name) ControlTable[static_cast<std::size_t>(TControlId::name)] = name;
    // Expands to one assignment for each id in the list, so an id without a member of that name
    // does not compile. The table holds copies of the pointers as they are now: a control created
    // below this line, or a member assigned anew later, would not be reflected in it.
    PULTRA_CONTROL_IDS(PULTRA_CONTROL_ENTRY)
#undef PULTRA_CONTROL_ENTRY
}

// Shows the key beside the item without letting Qt run the item from anywhere in the window. A
// null item is passed over silently, so callers can hand in the result of a search.
void SetMenuShortCut(QAction *item, unsigned short shortCut) {
    if (!item)
        return;
    // In this context Qt reacts to the key only when the widget that holds the action has the
    // focus, not window-wide as by default. That leaves the key to the form's own handling, which
    // looks for the enabled item that has it. It is set before the key, so the key is never
    // registered for the whole window.
    item->setShortcutContext(Qt::WidgetShortcut);
    item->setShortcut(ShortCutToKeySequence(shortCut));
}
