/*
 * Runs the window in which an operator watches two conference rooms, keeps their member lists and
 * invites people to them. The rooms hold the members; the list on each page is a copy that
 * RefreshRoomPage fills again after a room has changed. Changes come from the phone system's
 * member lists, from status updates, from the menu and buttons, and from busy lamps dropped on a
 * list. Rows and members are matched by number, since positions shift with sorting and deletion.
 * View style, sort mode and arrangement are single values shared by both pages. What needs the
 * main window or the engine, such as calls, invitations and list requests, goes out through the
 * host object.
 */
#include "console/collab/ConferenceRoomFormUnit.h"

#include "console/Localeutil.h"
#include "console/SharedLists.h"
#include "console/collab/ConferenceInfoUnit.h"
#include "console/collab/ConferenceMemberModel.h"
#include "console/collab/ConferenceRoomFrameUnit.h"
#include "console/collab/ConferenceUsersFormUnit.h"
#include "console/collab/Conferencing.h"
#include "console/people/BLF.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/FourStyleView.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/DragSource.h"
#include "engine/HHComp.h"
#include "engine/Korvo.h"
#include "engine/Lang.h"
#include "platform/Component.h"
#include "platform/StringList.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// HTML Help's topic and close-all commands.
constexpr unsigned HelpContextCommand = 15;
constexpr unsigned HelpCloseAllCommand = 18;
// The untranslated captions serve as the source text for each translation, so they are put back on
// the tabs before a new one starts.
const char *const RoomCaptions[TConferenceRoomForm::RoomCount] = {"Conference Room 1", "Conference Room 2"};
// Padding for both sides of a tab caption, added only after translation so that the lookup sees
// the bare text.
const QString Frame3 = QStringLiteral("   ");

// Splits text into its lines. ProcessMemberList turns commas into line breaks first, so
// "201,Ann,x" arrives as three lines and comes back as the fields "201", "Ann" and "x". A comma
// inside a name would therefore split it as well.
QStringList Fields(const QString &text) {
    TStringList list;
    list.SetText(text);
    QStringList fields;
    for (int i = 0; i < list.Count(); ++i)
        fields.append(list.Strings(i));
    return fields;
}

} // namespace

bool RequestConferenceMemberList(int room, const QString &roomName) {
    if (room < 0 || room >= TConferenceRoomForm::RoomCount || roomName.isEmpty() || !gp_Korvo)
        return false;
    // The room index travels in the tag, so a reply can be matched to its page: room 1 asks under
    // "ConfMemberList:1".
    return gp_Korvo->TFTPUserDefine("ConfMemberList:" + std::to_string(room), "nasystemw/conf_member_list",
                                    roomName.toStdString());
}

TConferenceRoomForm::TConferenceRoomForm(QWidget *owner, TConferenceRoomHost &host, TBLFManager *lamps)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_Host(host),
      m_Lamps(lamps),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("ConferenceRoomForm"), this)) {
    setWindowTitle(QStringLiteral("Conference Rooms"));
    ConfRoomLang = new TLanguage(m_Component, QStringLiteral("ConfRoomLang"));
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));

    PageControl = new QTabWidget(this);
    new TComponent(m_Component, QStringLiteral("PageControl"), PageControl);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    ConferenceRoomFrame1 = new TConferenceRoomFrame(TabSheet1, QStringLiteral("ConferenceRoomFrame1"));
    ConferenceRoomFrame2 = new TConferenceRoomFrame(TabSheet2, QStringLiteral("ConferenceRoomFrame2"));
    m_Frames = {ConferenceRoomFrame1, ConferenceRoomFrame2};
    int page = 0;
    for (QWidget *sheet : {TabSheet1, TabSheet2}) {
        auto *sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(4, 4, 4, 4);
        sheetLayout->addWidget(m_Frames[static_cast<std::size_t>(page)]);
        PageControl->addTab(sheet, QString::fromLatin1(RoomCaptions[page]));
        new TComponent(m_Component, page == 0 ? QStringLiteral("TabSheet1") : QStringLiteral("TabSheet2"),
                       sheet);
        ++page;
    }

    InviteButton = new QPushButton(QStringLiteral("&Invite Users"), this);
    new TComponent(m_Component, QStringLiteral("InviteButton"), InviteButton);
    AddUsersButton = new QPushButton(QStringLiteral("&Add Users..."), this);
    new TComponent(m_Component, QStringLiteral("AddUsersButton"), AddUsersButton);
    CloseButton = new QPushButton(QStringLiteral("C&lose"), this);
    new TComponent(m_Component, QStringLiteral("CloseButton"), CloseButton);
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    new TComponent(m_Component, QStringLiteral("HelpButton"), HelpButton);
    StayOnTopCheckBox = new QCheckBox(QStringLiteral("&Stay On Top"), this);
    new TComponent(m_Component, QStringLiteral("StayOnTopCheckBox"), StayOnTopCheckBox);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in one of the
    // edit fields would then press one of them.
    for (QPushButton *button : {InviteButton, AddUsersButton, CloseButton, HelpButton})
        button->setAutoDefault(false);

    // The members' pop-up menu.
    ConfPopupMenu = new QMenu(this);
    new TComponent(m_Component, QStringLiteral("ConfPopupMenu"), ConfPopupMenu);
    const auto item = [](QMenu *menu, const char *name, const char *caption) {
        QAction *action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    const auto sub = [](QMenu *menu, const char *name, const char *caption) {
        QMenu *child = menu->addMenu(QString::fromLatin1(caption));
        child->menuAction()->setObjectName(QString::fromLatin1(name));
        return child;
    };
    CallMenuItem = item(ConfPopupMenu, "CallMenuItem", "&Call");
    ConfPopupMenu->addSeparator();
    ViewMenuItem = sub(ConfPopupMenu, "ViewMenuItem", "&View");
    LargeIconsMenuItem = item(ViewMenuItem, "LargeIconsMenuItem", "Lar&ge Icons");
    SmallIconsMenuItem = item(ViewMenuItem, "SmallIconsMenuItem", "S&mall Icons");
    ListMenuItem = item(ViewMenuItem, "ListMenuItem", "&List");
    DetailsMenuItem = item(ViewMenuItem, "DetailsMenuItem", "&Details");
    ArrangeIconsMenuItem = sub(ConfPopupMenu, "ArrangeIconsMenuItem", "Arrange &Icons");
    ByNameMenuItem = item(ArrangeIconsMenuItem, "ByNameMenuItem", "by &Name");
    ByNumberMenuItem = item(ArrangeIconsMenuItem, "ByNumberMenuItem", "by Nu&mber");
    ByStatusMenuItem = item(ArrangeIconsMenuItem, "ByStatusMenuItem", "by &Status");
    ArrangeIconsMenuItem->addSeparator();
    HorizontallyMenuItem = item(ArrangeIconsMenuItem, "HorizontallyMenuItem", "&Horizontally");
    VerticallyMenuItem = item(ArrangeIconsMenuItem, "VerticallyMenuItem", "&Vertically");
    ConfPopupMenu->addSeparator();
    ChangeStatusMenuItem = sub(ConfPopupMenu, "ChangeStatusMenuItem", "Change &Status");
    const char *const statusNames[] = {"NotInvitedMenuItem", "InvitedMenuItem", "JoinedMenuItem",
                                       "DeclinedMenuItem", "UnavailableMenuItem"};
    const char *const statusCaptions[] = {"Not Invited", "Invited", "Joined", "Declined", "Unavailable"};
    // The tag is the status value itself: ChangeStatusMenuItemClick hands it to the room
    // unchanged, and the pop-up handler compares it with a member's status. The order of both
    // arrays must therefore follow the member status constants.
    for (int tag = 0; tag < 5; ++tag) {
        QAction *status = item(ChangeStatusMenuItem, statusNames[tag], statusCaptions[tag]);
        status->setData(tag);
        StatusMenuItems[static_cast<std::size_t>(tag)] = status;
    }
    RemoveMenuItem = item(ConfPopupMenu, "RemoveMenuItem", "&Remove");

    // Makes an exclusive group and numbers its actions from 0 in the order given. Those numbers
    // are what the click handlers receive, so Details, fourth in the view group, means view style
    // 3, and reordering a list changes the meaning of the stored values.
    const auto radio = [this](std::initializer_list<QAction *> actions) {
        auto *group = new QActionGroup(this);
        int tag = 0;
        for (QAction *action : actions) {
            action->setCheckable(true);
            action->setData(tag++);
            group->addAction(action);
        }
        return group;
    };
    m_ViewGroup = radio({LargeIconsMenuItem, SmallIconsMenuItem, ListMenuItem, DetailsMenuItem});
    m_SortGroup = radio({ByNameMenuItem, ByNumberMenuItem, ByStatusMenuItem});
    m_ArrangeGroup = radio({HorizontallyMenuItem, VerticallyMenuItem});
    m_StatusGroup = radio(
        {StatusMenuItems[0], StatusMenuItems[1], StatusMenuItems[2], StatusMenuItems[3], StatusMenuItems[4]});

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(StayOnTopCheckBox);
    buttons->addStretch();
    for (QPushButton *button : {InviteButton, AddUsersButton, CloseButton, HelpButton})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    resize(560, 420);

    TConferencing *settings = ConferencingSettings();
    for (int room = 0; room < RoomCount; ++room) {
        // The rooms have to exist before the signals are connected and UpdateLanguage runs,
        // because the translation handler uses each room without a null check.
        m_Rooms[static_cast<std::size_t>(room)] = std::make_unique<TConferenceRoom>(
            settings->GetRoomName(room), TranslateMessage(QString::fromLatin1(RoomCaptions[room])),
            QString());
        TConferenceRoomFrame *frame = Frame(room);
        frame->DescriptionEdit->setText(Room(room)->Description());
        TFourStyleView *view = frame->ConferenceMembersListView;
        // The comparison reads m_SortMode each time it runs, so changing the mode takes only a new
        // Sort and no new comparison function. Equal numbers or statuses fall back to the name,
        // and equal names to the number, which keeps the order steady. Numbers compare as text:
        // "1000" comes before "201".
        view->SetLessThan([this, frame](int a, int b) {
            const TConferenceMemberModel *model = frame->Model();
            const auto byName = [&] {
                const int names = QString::localeAwareCompare(model->Name(a), model->Name(b));
                return names != 0 ? names < 0 : model->Number(a) < model->Number(b);
            };
            switch (m_SortMode) {
            case 1:
                return model->Number(a) != model->Number(b) ? model->Number(a) < model->Number(b) : byName();
            case 2:
                return model->Status(a) != model->Status(b) ? model->Status(a) < model->Status(b) : byName();
            default:
                return byName();
            }
        });
        for (QAbstractItemView *list : {static_cast<QAbstractItemView *>(view->IconView()),
                                        static_cast<QAbstractItemView *>(view->DetailsView())}) {
            list->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &point) {
                // The menu's ticks and enabled items are brought up to date before it opens, as
                // nothing else keeps them current.
                ConfPopupMenuPopup();
                ConfPopupMenu->popup(list->viewport()->mapToGlobal(point));
            });
            // Qt delivers an item view's drag and drop events to its viewport, so eventFilter has
            // to watch that and not the view.
            list->viewport()->installEventFilter(this);
        }
    }

    // Connected only now because adding the first tab already emits currentChanged, at a time when
    // the rooms did not exist yet.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { PageControlChange(index); });
    connect(InviteButton, &QPushButton::clicked, this, [this] { InviteButtonClick(); });
    connect(AddUsersButton, &QPushButton::clicked, this, [this] { AddUsersButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    connect(StayOnTopCheckBox, &QCheckBox::clicked, this, [this] { StayOnTopCheckBoxClick(); });
    connect(CallMenuItem, &QAction::triggered, this, [this] { CallMenuItemClick(); });
    connect(RemoveMenuItem, &QAction::triggered, this, [this] { RemoveMenuItemClick(); });
    connect(HorizontallyMenuItem, &QAction::triggered, this, [this] { HorizontallyMenuItemClick(); });
    connect(VerticallyMenuItem, &QAction::triggered, this, [this] { VerticallyMenuItemClick(); });
    // A group's triggered signal comes from a user's choice and not from setChecked, so ticking
    // items in ConfPopupMenuPopup does not run these handlers.
    connect(m_ViewGroup, &QActionGroup::triggered, this,
            [this](QAction *action) { ViewStyleMenuItemClick(action->data().toInt()); });
    connect(m_SortGroup, &QActionGroup::triggered, this,
            [this](QAction *action) { SortMenuItemClick(action->data().toInt()); });
    connect(m_StatusGroup, &QActionGroup::triggered, this,
            [this](QAction *action) { ChangeStatusMenuItemClick(action->data().toInt()); });
    // Puts the plain captions back before each translation. Without this a second pass would start
    // from a caption that already carries padding and room name, and would append the name again.
    ConfRoomLang->OnBeforeTranslation = [this](QObject *) {
        for (int room = 0; room < RoomCount; ++room)
            PageControl->setTabText(room, QString::fromLatin1(RoomCaptions[room]));
    };
    ConfRoomLang->OnAfterTranslation = [this](QObject *) { ConfRoomLangAfterTranslation(); };
    // Both callbacks must be set by now: without a language file UpdateLanguage calls the first
    // one directly, and calling an empty function object would throw.
    UpdateLanguage();
    UpdateInviteButton();
}

// The callbacks capture this window and reach its rooms, which go with the members right after
// this body. Clearing them keeps a later translation from calling into a window that is half
// destroyed.
TConferenceRoomForm::~TConferenceRoomForm() {
    ConfRoomLang->OnBeforeTranslation = nullptr;
    ConfRoomLang->OnAfterTranslation = nullptr;
}

TConferenceRoom *TConferenceRoomForm::Room(int index) const {
    return index >= 0 && index < RoomCount ? m_Rooms[static_cast<std::size_t>(index)].get() : nullptr;
}

TConferenceRoomFrame *TConferenceRoomForm::Frame(int index) const {
    return index >= 0 && index < RoomCount ? m_Frames[static_cast<std::size_t>(index)] : nullptr;
}

int TConferenceRoomForm::ActiveIndex() const {
    return PageControl->currentIndex();
}

void TConferenceRoomForm::SelectRoom(int index) {
    if (!Room(index))
        return;
    // With the tab control's signals blocked, selecting a room from code does not run
    // PageControlChange and so sends no member-list request. It also stops a loop, since
    // PageControlChange itself calls this method.
    const QSignalBlocker blocker(PageControl);
    PageControl->setCurrentIndex(index);
    Frame(index)->DescriptionEdit->setFocus();
    UpdateInviteButton();
}

// Brings a room in line with a member list from the phone system, which names those now in the
// conference. Members marked Invited, Accepted or InConference are dropped first and come back
// only if the list names them; those with another status, such as NotInvited or Declined, stay. A
// length of 0 means an empty list, so just the dropping takes place; otherwise the whole text is
// read, whatever the length says.
void TConferenceRoomForm::ProcessMemberList(int index, const QString &text, int length) {
    TConferenceRoom *room = Room(index);
    if (!room)
        return;
    // Counts down because deleting a member shifts the ones after it; going up would skip the next
    // member after each deletion.
    for (int i = room->GetMemberCount() - 1; i >= 0; --i) {
        const int status = room->GetMember(i)->GetStatus();
        if (status == TConferenceMember::Invited || status == TConferenceMember::Accepted ||
            status == TConferenceMember::InConference)
            room->DeleteMember(i);
    }
    if (length != 0) {
        TStringList lines;
        lines.SetText(text);
        for (int l = 0; l < lines.Count(); ++l) {
            // Each line holds number, name and at least one more field, of which only the first
            // two are used. A line with fewer than three fields is passed over.
            const QStringList fields =
                Fields(QString(lines.Strings(l)).replace(QLatin1Char(','), QStringLiteral("\r\n")));
            if (fields.size() < 3)
                continue;
            const QString number = fields[0];
            const QString name = fields[1];
            // A member that was kept, for example one marked Declined who has joined after all,
            // just changes status and is not added twice. Otherwise a known user is added from the
            // user list, and an outside number under the name the host finds, or under the number
            // itself if that name is empty.
            if (room->FindMember(number) >= 0) {
                room->SetMemberStatus(number, TConferenceMember::InConference);
            } else if (const TUserListEntry *user =
                           gp_UserList ? gp_UserList->FindByExtension(number) : nullptr) {
                room->AddUserMember(user, TConferenceMember::InConference);
            } else {
                QString shown = m_Host.LookupDisplayName(name, number);
                if (shown.isEmpty())
                    shown = number;
                room->AddMember(shown, number, TConferenceMember::InConference);
            }
        }
    }
    RefreshRoomPage(index);
}

void TConferenceRoomForm::SetMemberStatus(int index, const QString &number, int status) {
    TConferenceRoom *room = Room(index);
    if (!room || number.isEmpty())
        return;
    // The page is filled again only if the room reports that the status was set.
    if (room->SetMemberStatus(number, status))
        RefreshRoomPage(index);
}

// Takes the room's name from the settings again and removes all its members. A room that was
// already empty gets the name but no page refresh.
void TConferenceRoomForm::ResetRoom(int index) {
    TConferenceRoom *room = Room(index);
    if (!room)
        return;
    room->SetName(ConferencingSettings()->GetRoomName(index));
    if (room->GetMemberCount() == 0)
        return;
    for (int i = room->GetMemberCount() - 1; i >= 0; --i)
        room->DeleteMember(i);
    RefreshRoomPage(index);
}

QString TConferenceRoomForm::GetRoomHost(int index) const {
    const TConferenceRoomFrame *frame = Frame(index);
    return frame ? frame->HostEdit->text() : QString();
}

void TConferenceRoomForm::UpdateLanguage() {
    ConfRoomLang->SetLanguageFile(g_LanguageFile);
    if (ConfRoomLang->Loaded()) {
        ConfRoomLang->Translate();
    } else {
        // Without a language file the page captions still carry the rooms' names.
        ConfRoomLang->OnBeforeTranslation(ConfRoomLang);
        // Run by hand here, since Translate, which otherwise goes with these two steps, is
        // skipped.
        ConfRoomLangAfterTranslation();
    }
    setWindowTitle(ConfRoomLang->TranslateUserMessage(QStringLiteral("Conference Rooms")));
    HHComp->SetHelpFile(g_HelpFile.toStdString());
}

void TConferenceRoomForm::SetSkinData(const TSkinData *skinData) {
    if (const TTemplateSettings *settings = gp_TemplateSettings)
        settings->ApplySkin(this, &SkinForm, skinData);
}

void TConferenceRoomForm::UpdateAppearance() {
    const TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return;
    for (QPushButton *button : {InviteButton, AddUsersButton, CloseButton, HelpButton})
        button->setFixedHeight(settings->GetButtonHeight());
    settings->ApplySkin(this, &SkinForm, &SkinData);
}

// Copies the room's members into its page. An index that names no room falls back to the active
// page. The Invite button is updated in either case and depends on the active room, even when the
// page refreshed is the other one.
void TConferenceRoomForm::RefreshRoomPage(int index) {
    if (!Room(index))
        index = ActiveIndex();
    if (TConferenceRoomFrame *frame = Frame(index)) {
        frame->ConferenceMembersListView->SetViewStyle(m_ViewStyle);
        frame->Refill(Room(index));
    }
    UpdateInviteButton();
}

// Inviting needs voicemail server support, at least one member not invited yet and a room name,
// because the name is sent with each invitation. InviteButtonClick does not check support or name
// itself, so this state must be renewed whenever members or the active page change.
void TConferenceRoomForm::UpdateInviteButton() {
    const TConferenceRoom *room = Room(ActiveIndex());
    InviteButton->setEnabled(m_Host.MailvexSupport() && room && room->GetNotInvitedCount() > 0 &&
                             !room->Name().isEmpty());
}

void TConferenceRoomForm::PageControlChange(int index) {
    SelectRoom(index);
    const TConferenceRoom *room = Room(index);
    if (!room)
        return;
    if (!room->Name().isEmpty())
        m_Host.RequestMemberList(index);
    else
        ApplyViewSettings(index);
}

void TConferenceRoomForm::InviteButtonClick() {
    const int index = ActiveIndex();
    TConferenceRoom *room = Room(index);
    if (!room)
        return;
    bool invited = false;
    for (int i = 0; i < room->GetMemberCount(); ++i) {
        TConferenceMember *member = room->GetMember(i);
        if (member->GetStatus() != TConferenceMember::NotInvited)
            continue;
        m_Host.InviteToConference(member->Number(), room->Name());
        // The status changes as soon as the request is handed to the host, which returns no
        // result. A second click therefore finds no one left to invite, and the refresh below
        // disables the button.
        member->SetStatus(TConferenceMember::Invited);
        invited = true;
    }
    if (invited)
        RefreshRoomPage(index);
}

void TConferenceRoomForm::AddUsersButtonClick() {
    const int index = ActiveIndex();
    TConferenceRoom *room = Room(index);
    if (!room)
        return;
    // The dialog works on the room object itself, so after it is accepted only the page has to
    // catch up.
    auto users = std::make_unique<TConferenceUsersForm>(this, m_Host.ChildSkinData(), room);
    if (ShowModalNoShortCut(users.get()) == QDialog::Accepted)
        RefreshRoomPage(index);
}

void TConferenceRoomForm::CloseHelp() {
    if (HHComp->getHelpIndex() == HelpContextCommand)
        HHComp->HHelp(nullptr, HHComp->HelpFile(), HelpCloseAllCommand, 0);
}

void TConferenceRoomForm::CloseButtonClick() {
    close();
}

// Escape ends in reject(), which in QDialog hides the window without a close event. Going through
// close() makes sure that help is closed and the main window repainted as with the Close button.
void TConferenceRoomForm::reject() {
    close();
}

void TConferenceRoomForm::closeEvent(QCloseEvent *event) {
    CloseHelp();
    event->accept();
    QDialog::closeEvent(event);
    // For a visible dialog QDialog::closeEvent calls reject(), which here only calls close()
    // again, and that does nothing while a close is under way. This call is what takes the window
    // off the screen.
    hide();
    m_Host.RepaintMainWindow();
}

void TConferenceRoomForm::showEvent(QShowEvent *event) {
    // Made once at start, so translated before each showing.
    UpdateLanguage();
    QDialog::showEvent(event);
}

void TConferenceRoomForm::HelpButtonClick() {
    HHComp->HelpContext(HelpContextNumber);
}

void TConferenceRoomForm::StayOnTopCheckBoxClick() {
    // Read before the flag changes, because afterwards the window is hidden and isVisible() would
    // be false. Showing it again also runs showEvent and with it a new translation.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTopCheckBox->isChecked());
    // Changing the flags hides a window.
    if (shown)
        show();
}

// Returns numbers and not row indexes, so that the result stays usable after the rows are filled
// again or sorted differently.
QStringList TConferenceRoomForm::SelectedNumbers() const {
    QStringList numbers;
    const TConferenceRoomFrame *frame = Frame(ActiveIndex());
    if (!frame)
        return numbers;
    for (int row : frame->ConferenceMembersListView->SelectedRows())
        numbers.append(frame->Model()->Number(row));
    return numbers;
}

// Sets the whole menu from the current state just before it opens. Calling needs a connected
// engine, a selected member and no current call. The arrangement items are enabled only for the
// two icon styles, 0 and 1.
void TConferenceRoomForm::ConfPopupMenuPopup() {
    const QStringList selected = SelectedNumbers();
    const TConferenceRoom *room = Room(ActiveIndex());
    CallMenuItem->setEnabled(m_Host.EngineConnected() && !selected.isEmpty() && !m_Host.HasCurrentCall());
    LargeIconsMenuItem->setChecked(m_ViewStyle == 0);
    SmallIconsMenuItem->setChecked(m_ViewStyle == 1);
    ListMenuItem->setChecked(m_ViewStyle == 2);
    DetailsMenuItem->setChecked(m_ViewStyle == 3);
    ByNameMenuItem->setChecked(m_SortMode == 0);
    ByNumberMenuItem->setChecked(m_SortMode == 1);
    ByStatusMenuItem->setChecked(m_SortMode == 2);
    HorizontallyMenuItem->setChecked(m_Arrangement == 0);
    VerticallyMenuItem->setChecked(m_Arrangement == 1);
    const bool icons = m_ViewStyle == 0 || m_ViewStyle == 1;
    HorizontallyMenuItem->setEnabled(icons);
    VerticallyMenuItem->setEnabled(icons);
    // With several rows selected, the status ticked is that of the first, which is also the one
    // ChangeStatusMenuItemClick changes. If the room no longer has that number, the submenu is
    // disabled and its ticks are left alone.
    const int member = room && !selected.isEmpty() ? room->FindMember(selected.first()) : -1;
    ChangeStatusMenuItem->menuAction()->setEnabled(member >= 0);
    if (member >= 0) {
        int status = room->GetMember(member)->GetStatus();
        // A member in the conference ticks the same item as one who has accepted.
        if (status == TConferenceMember::InConference)
            status = TConferenceMember::Accepted;
        for (QAction *action : StatusMenuItems)
            action->setChecked(action->data().toInt() == status);
    }
    RemoveMenuItem->setEnabled(!selected.isEmpty());
}

void TConferenceRoomForm::CallMenuItemClick() {
    const QStringList selected = SelectedNumbers();
    // Tested again because a call may start or the engine disconnect while the menu is open. Only
    // the first selected number is called.
    if (selected.isEmpty() || !m_Host.EngineConnected() || m_Host.HasCurrentCall())
        return;
    m_Host.MakeCall(selected.first());
}

void TConferenceRoomForm::RemoveMenuItemClick() {
    const int index = ActiveIndex();
    TConferenceRoom *room = Room(index);
    const QStringList selected = SelectedNumbers();
    if (!room || selected.isEmpty())
        return;
    // The rows are copies keyed by number: each selected member goes, then the rows follow the room.
    for (const QString &number : selected) {
        // Looked up anew for each number, since every deletion can shift the positions of the
        // remaining members.
        const int member = room->FindMember(number);
        if (member >= 0)
            room->DeleteMember(member);
    }
    RefreshRoomPage(index);
}

// Changes the first selected member only, but selects all the earlier rows again afterwards. They
// are found by number because the refresh rebuilds the rows, and when sorting by status the
// changed member may land elsewhere.
void TConferenceRoomForm::ChangeStatusMenuItemClick(int status) {
    const int index = ActiveIndex();
    TConferenceRoom *room = Room(index);
    const QStringList selected = SelectedNumbers();
    if (!room || selected.isEmpty() || status < 0 || status > TConferenceMember::Unavailable)
        return;
    if (room->SetMemberStatus(selected.first(), status)) {
        RefreshRoomPage(index);
        if (TConferenceRoomFrame *frame = Frame(index)) {
            const TConferenceMemberModel *model = frame->Model();
            for (int row = 0; row < model->rowCount(); ++row)
                if (selected.contains(model->Number(row)))
                    frame->ConferenceMembersListView->SelectRow(row, true);
        }
    }
}

// Applies the shared style, arrangement and sort order to one page. Large icons belong to style 0
// alone. Sorting comes before the new layout, so that the items are placed in their final order.
void TConferenceRoomForm::ApplyViewSettings(int index) {
    TConferenceRoomFrame *frame = Frame(index);
    if (!frame)
        return;
    TFourStyleView *view = frame->ConferenceMembersListView;
    view->SetViewStyle(m_ViewStyle);
    view->SetVerticalArrangement(m_Arrangement == 1);
    frame->Model()->SetLargeIcons(m_ViewStyle == 0);
    view->Sort();
    view->Relayout();
}

void TConferenceRoomForm::ViewStyleMenuItemClick(int style) {
    if (style < 0 || style > 3)
        return;
    m_ViewStyle = style;
    // Both pages are updated, not just the visible one, so the lists look alike when the operator
    // changes tabs.
    for (int room = 0; room < RoomCount; ++room)
        ApplyViewSettings(room);
}

void TConferenceRoomForm::SortRooms() {
    for (int room = 0; room < RoomCount; ++room)
        ApplyViewSettings(room);
}

void TConferenceRoomForm::SortMenuItemClick(int mode) {
    if (mode < 0 || mode > 2)
        return;
    m_SortMode = mode;
    SortRooms();
}

void TConferenceRoomForm::HorizontallyMenuItemClick() {
    m_Arrangement = 0;
    SortRooms();
}

void TConferenceRoomForm::VerticallyMenuItemClick() {
    m_Arrangement = 1;
    SortRooms();
}

// Builds the final tab captions from the translated ones. For a room named Sales, "Conference Room
// 1" becomes "Conference Room 1 / Sales" with three spaces on each side; without a name only the
// spaces are added. It relies on the tab holding a bare caption, which OnBeforeTranslation
// provides.
void TConferenceRoomForm::ConfRoomLangAfterTranslation() {
    for (int index = 0; index < RoomCount; ++index) {
        const TConferenceRoom *room = Room(index);
        TConferenceRoomFrame *frame = Frame(index);
        const QString base = PageControl->tabText(index);
        QString caption = base;
        if (!room->Name().isEmpty())
            caption += QStringLiteral(" / ") + room->Name();
        PageControl->setTabText(index, Frame3 + caption + Frame3);
        frame->TranslateTexts();
        // Pages with rows are filled again so that the rows are rebuilt after the change of
        // language.
        if (frame->RowCount() > 0)
            RefreshRoomPage(index);
        frame->DescriptionEdit->setText(room->Name().isEmpty()
                                            ? TranslateMessage(QString::fromLatin1(RoomCaptions[index]))
                                            : TranslateMessage(base));
    }
}

// Works out which lamps a drop would add; the drag test and the drop both use it, so they follow
// the same rules. The source must be one of the two inner views of the lamps' active list. Lamps
// already in the room, hunt groups and repeated numbers are left out: with 201 selected twice, 205
// already a member and 300 a hunt group, only one 201 remains.
std::vector<TConferenceRoomForm::TLamp> TConferenceRoomForm::DroppableLamps(QObject *source) const {
    std::vector<TLamp> lamps;
    TBLFManager *manager = m_Lamps;
    const TConferenceRoom *room = Room(ActiveIndex());
    if (!manager || !room || !source)
        return lamps;
    TFourStyleView *view = manager->GetActiveListView();
    if (!view || (source != view->IconView() && source != view->DetailsView()))
        return lamps;
    const TBLFGroupFrame *group = manager->GetBLFGroupFrame(manager->ActiveIndex());
    if (!group)
        return lamps;
    const THuntList *hunts = gp_HuntList;
    for (const TBLF *lamp : group->SelectedMembers()) {
        const QString number = lamp->Number();
        if (room->FindMember(number) >= 0)
            continue;
        // The lamp's number is also compared with hunt group names, so a lamp set up with a
        // group's name in place of its number is left out too.
        if (hunts && (hunts->FindByNumber(number) || hunts->FindByName(number)))
            continue;
        if (std::any_of(lamps.begin(), lamps.end(), [&](const TLamp &l) { return l.Number == number; }))
            continue;
        lamps.push_back({lamp->Name(), number});
    }
    return lamps;
}

bool TConferenceRoomForm::ConferenceMembersListViewDragOver(QObject *source) const {
    return !DroppableLamps(source).empty();
}

// Adds the dropped lamps to the active room as NotInvited, so nobody is contacted until the
// operator presses Invite. A lamp that matches a user by extension, or failing that by name, is
// added as that user; any other keeps the lamp's own name and number.
void TConferenceRoomForm::ConferenceMembersListViewDragDrop(QObject *source) {
    const int index = ActiveIndex();
    TConferenceRoom *room = Room(index);
    const std::vector<TLamp> lamps = DroppableLamps(source);
    if (!room || lamps.empty())
        return;
    for (const TLamp &lamp : lamps) {
        const TUserListEntry *user = nullptr;
        if (gp_UserList) {
            user = gp_UserList->FindByExtension(lamp.Number);
            if (!user)
                user = gp_UserList->FindByName(lamp.Number);
        }
        if (user)
            room->AddUserMember(user, TConferenceMember::NotInvited);
        else
            room->AddMember(lamp.Name, lamp.Number, TConferenceMember::NotInvited);
    }
    RefreshRoomPage(index);
}

// Handles drags over the member lists' viewports in place of the views, which is why these cases
// return true. Everything else goes on to QDialog.
bool TConferenceRoomForm::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // This cast serves both cases, because QDragEnterEvent derives from QDragMoveEvent.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (ConferenceMembersListViewDragOver(DragSource(drag->mimeData())))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        QObject *source = DragSource(drop->mimeData());
        // Checked again at the drop, since the room's members may have changed since the last move
        // event.
        if (ConferenceMembersListViewDragOver(source)) {
            ConferenceMembersListViewDragDrop(source);
            drop->acceptProposedAction();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}
