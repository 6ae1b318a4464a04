/*
 * Drives the conference room window and its users dialog through their widgets, menu actions and
 * handlers, and compares the rooms with what the pages show. The fixture points the global user
 * and hunt lists at its own objects, names the first room and then builds the form over a fake
 * host that records invitations, calls, member list requests and repaints. Tests put members
 * straight into a room, bring the page up to date, act on the form and read back the room and the
 * row model. A callback set beforehand answers modal dialogs, and dragged lamps come from a
 * busy-lamp window built on demand.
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
#include "console/people/BLFGroupModel.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/BLFMonitor.h"
#include "console/people/FourStyleView.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/Lang.h"
#include "platform/Component.h"
#include "platform/StringList.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/DragDelivery.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeBLFManagerHost.h"
#include "tests/support/FakeConferenceRoomHost.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ConferenceRoomFormTest : public ConsoleTest {
protected:
    // The room name is stored before the form is built because the form takes it while being
    // constructed. Extn204 has no display name and therefore appears as "Extn204" in a room.
    // "Support" with number 400 is a hunt group, which a room does not take.
    void SetUp() override {
        ConferencingSettings()->Reset();
        ConferencingSettings()->SetRoomName(0, Q("Sales"));
        gp_UserList = &users;
        gp_HuntList = &hunts;
        users.AddUser(Q("Extn202"), Q("202"), Q("Anna Berg"), QString(), QString(), QString(), false);
        users.AddUser(Q("Extn203"), Q("203"), Q("Carl Dahl"), QString(), QString(), QString(), false);
        users.AddUser(Q("Extn204"), Q("204"), QString(), QString(), QString(), QString(), false);
        hunts.AddEntry(Q("Support"), Q("400"), 0, 0, 0, 0, 0, false);
        form = std::make_unique<TConferenceRoomForm>(nullptr, host);
    }
    // The form goes before the lamps because it was handed a raw pointer to them. The modal runner
    // is dropped because the tests' lambdas capture locals by reference that are gone once the
    // test body ends. The global list pointers are cleared while the fixture's lists still exist,
    // so the next test starts without stale ones.
    void TearDown() override {
        form.reset();
        lamps.reset();
        SetModalRunner(nullptr);
        gp_UserList = nullptr;
        gp_HuntList = nullptr;
        ConferencingSettings()->Reset();
        g_Language = nullptr;
    }

    // Dereferences the form's room pointer unchecked, so the index has to be 0 or 1.
    TConferenceRoom &Room(int index = 0) { return *form->Room(index); }
    // "name/number/status" per member, in member order.
    QStringList Members(int index = 0) {
        // Reads the room itself, not the page, so it is right even before a refresh. The status is
        // the raw number: "Anna Berg/202/5" is a member in conference, while 0 is not invited and
        // 1 is invited.
        QStringList members;
        for (int i = 0; i < Room(index).GetMemberCount(); ++i) {
            const TConferenceMember *m = Room(index).GetMember(i);
            members.append(m->Name() + Q("/") + m->Number() + Q("/") + QString::number(m->GetStatus()));
        }
        return members;
    }
    // The page's rows as the list shows them, in member order.
    QStringList Rows(int index = 0) {
        // Column 2 is the status as text, so the member "Carl Dahl/203/1" appears here as "Carl
        // Dahl/203/Invited".
        QStringList rows;
        const TConferenceMemberModel *model = form->Frame(index)->Model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(model->Name(row) + Q("/") + model->Number(row) + Q("/") +
                        model->data(model->index(row, 2), Qt::DisplayRole).toString());
        return rows;
    }
    TFourStyleView *LampView() { return lamps->GetActiveListView(); }
    // Gives the form a lamp window with three entries whose names and numbers pair up by position:
    // a listed user (202), a hunt group (400) and Eve (555), who is in neither list. The form is
    // rebuilt here, so pointers to the earlier form's frames and views are dead afterwards; tests
    // call this first.
    void MakeLamps() {
        lamps = std::make_unique<TBLFManager>(nullptr, lampHost, lampHost);
        // This stub answers queue monitoring with success. It has to be in place before the group
        // settings are applied, as one of the lamps is a hunt group.
        lamps->Monitor().MonitorQueue = [](const QString &, bool) { return true; };
        TBLFGroupSettingsList settings;
        settings.AddEntry(new TBLFGroupSettingsListEntry(Q("Desk"), List({"Extn202", "Support", "Eve"}),
                                                         List({"202", "400", "555"})));
        lamps->ApplyGroupSettings(&settings);
        // The window takes the lamps when it is made.
        form.reset();
        // The old form was released beforehand because this assignment alone would construct the
        // new window while the old one still exists.
        form = std::make_unique<TConferenceRoomForm>(nullptr, host, lamps.get());
    }

    // Members are destroyed in reverse order, so the form and then the lamps would go before the
    // hosts and lists they refer to. Keep the two pointers last.
    TUserList users;
    THuntList hunts;
    FakeConferenceRoomHost host;
    FakeBLFManagerHost lampHost;
    std::unique_ptr<TBLFManager> lamps;
    std::unique_ptr<TConferenceRoomForm> form;
};

TEST_F(ConferenceRoomFormTest, OpensWithBothRoomsNamedFromTheSettings) {
    EXPECT_EQ(form->windowTitle(), Q("Conference Rooms"));
    EXPECT_EQ(Room(0).Name(), Q("Sales"));
    EXPECT_EQ(Room(1).Name(), QString());
    // A tab shows the page caption, then " / " and the room name if there is one, with three
    // spaces on both sides. The second room has no name, so its tab ends at the caption. The
    // description field holds the caption without name or padding.
    EXPECT_EQ(form->PageControl->tabText(0), Q("   Conference Room 1 / Sales   "));
    EXPECT_EQ(form->PageControl->tabText(1), Q("   Conference Room 2   "));
    EXPECT_EQ(form->Frame(0)->DescriptionEdit->text(), Q("Conference Room 1"));
    EXPECT_EQ(form->Frame(1)->DescriptionEdit->text(), Q("Conference Room 2"));
    EXPECT_EQ(form->Frame(0)->ConferenceMembersListView->DetailsView()->columnWidth(0), 156);
    // Looks the widgets up by object name, so renaming one makes findChild return null and the
    // message tells which.
    for (const char *name :
         {"PageControl", "InviteButton", "AddUsersButton", "CloseButton", "HelpButton", "StayOnTopCheckBox"})
        EXPECT_NE(form->findChild<QWidget *>(Q(name)), nullptr) << name;
    // An empty room has nobody to invite, so the button starts disabled.
    EXPECT_FALSE(form->InviteButton->isEnabled());
}

TEST_F(ConferenceRoomFormTest, MemberListReplies) {
    // A reply line counts when it has three comma-separated fields. The name in it gives way to
    // the one in the user list, and the third field does not set the status, since "1", "x" and
    // "0" alike end in status 5.
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, int>> before; // number, status
        const char *reply;
        QStringList after;
    };
    // In the first case "202,Anna,1" has three fields and becomes "Anna Berg/202/5", while
    // "203,Carl" has two and is passed over. In the third case the empty reply lists nobody, so
    // 203 with status 1 is dropped, but 202, which declined with status 3, is kept.
    const std::vector<Case> cases = {
        {"three fields make a member, two are skipped",
         {},
         "202,Anna,1\r\n203,Carl\r\n",
         {Q("Anna Berg/202/5")}},
        {"a listed uninvited member joins", {{"203", 0}}, "203,Carl,x\r\n", {Q("Carl Dahl/203/5")}},
        {"declined stays, invited goes", {{"202", 3}, {"203", 1}}, "", {Q("Anna Berg/202/3")}},
        {"an unknown number is named by its number", {}, "777,Guest,0\n", {Q("777/777/5")}},
    };
    for (const Case &c : cases) {
        // Empties the room between cases. Deleting index 0 until none is left works because the
        // remaining members move down.
        while (Room().GetMemberCount() > 0)
            Room().DeleteMember(0);
        for (const auto &[number, status] : c.before)
            Room().AddUserMember(users.FindByExtension(Q(number)), status);
        const QString reply = Q(c.reply);
        // The last argument is the length in bytes, not characters: QString holds 16-bit units,
        // hence the doubling. The 12 characters of "777,Guest,0\n" are passed as 24.
        form->ProcessMemberList(0, reply, static_cast<int>(reply.size()) * 2);
        EXPECT_EQ(Members(), c.after) << c.name;
        EXPECT_EQ(Rows().size(), c.after.size()) << c.name;
    }
    // Index 2 lies past the last room, and the reply must not end up in the second room instead.
    // The ten characters again count as 20 bytes.
    form->ProcessMemberList(2, Q("202,Anna,1"), 20);
    EXPECT_EQ(Room(1).GetMemberCount(), 0);
}

TEST_F(ConferenceRoomFormTest, TheRowsShowTheStatusAndTheMonitorChangesIt) {
    Room().AddUserMember(users.FindByExtension(Q("202")), 0);
    // No RefreshRoomPage comes before the check: SetMemberStatus on its own has to leave the row
    // showing the new status.
    form->SetMemberStatus(0, Q("202"), TConferenceMember::Accepted);
    EXPECT_EQ(Rows(), QStringList{Q("Anna Berg/202/Accepted")});
    // A number that belongs to no member changes nothing; it neither adds a row nor touches 202.
    form->SetMemberStatus(0, Q("999"), TConferenceMember::Declined);
    EXPECT_EQ(Rows(), QStringList{Q("Anna Berg/202/Accepted")});
    ConferencingSettings()->SetRoomName(0, Q("North"));
    // ResetRoom takes the name from the settings again and empties the page, so the new name has
    // to be stored before the call.
    form->ResetRoom(0);
    EXPECT_EQ(Room().Name(), Q("North"));
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(ConferenceRoomFormTest, InviteInvitesTheUninvitedOnly) {
    for (const auto &[number, status] :
         std::vector<std::pair<const char *, int>>{{"202", 0}, {"203", 3}, {"204", 0}})
        Room().AddUserMember(users.FindByExtension(Q(number)), status);
    // The members went straight into the room, past the form, so this refresh brings the rows and
    // the button in line with them.
    form->RefreshRoomPage(0);
    // Asserted rather than expected because click() does nothing on a disabled button, and the
    // checks below would then fail for a misleading reason.
    ASSERT_TRUE(form->InviteButton->isEnabled());
    form->InviteButton->click();
    // The host records an invitation as number@room name. Only the two members with status 0 are
    // invited and move to 1; 203 has declined and keeps its 3. With no status 0 left, the button
    // switches off.
    EXPECT_EQ(host.Invitations, (QStringList{Q("202@Sales"), Q("204@Sales")}));
    EXPECT_EQ(Members(), (QStringList{Q("Anna Berg/202/1"), Q("Carl Dahl/203/3"), Q("Extn204/204/1")}));
    EXPECT_FALSE(form->InviteButton->isEnabled());

    // Guest is uninvited, so there is somebody to invite again, yet with Mailvex false the button
    // stays disabled.
    host.Mailvex = false;
    Room().AddMember(Q("Guest"), Q("777"), 0);
    form->RefreshRoomPage(0);
    EXPECT_FALSE(form->InviteButton->isEnabled());
}

TEST_F(ConferenceRoomFormTest, DroppedLampsBecomeUninvitedMembers) {
    MakeLamps();
    QAbstractItemView *source = LampView()->ActiveView();
    // Finds a lamp's row by its number, so the test does not rest on the order within the group.
    // The result is -1 when no lamp has the number.
    const auto row = [this](const char *number) {
        for (int r = 0; r < lamps->GetBLFGroupFrame(0)->Model()->rowCount(); ++r)
            if (lamps->GetBLFGroupFrame(0)->Model()->MemberAt(r)->Number() == Q(number))
                return r;
        return -1;
    };
    LampView()->SelectRow(row("400"));
    // A hunt group is refused while dragging. The drop handler is then called directly, without
    // that check in front of it, so it has to turn the hunt group away itself.
    EXPECT_FALSE(form->ConferenceMembersListViewDragOver(source));
    form->ConferenceMembersListViewDragDrop(source);
    EXPECT_TRUE(Members().isEmpty());

    // Status 5 makes an overwritten member visible, because a dropped lamp would come in with 0.
    Room().AddUserMember(users.FindByExtension(Q("202")), 5);
    LampView()->SelectRow(row("202"));
    LampView()->SelectRow(row("555"), true);
    // One usable lamp in the selection is enough: 202 is a member already, but 555 is new.
    EXPECT_TRUE(form->ConferenceMembersListViewDragOver(source));
    // The room's own member list is not accepted as a source.
    EXPECT_FALSE(
        form->ConferenceMembersListViewDragOver(form->Frame(0)->ConferenceMembersListView->ActiveView()));
    form->ConferenceMembersListViewDragDrop(source);
    // 202 is neither doubled nor set back to 0. 555 is not in the user list, so its name "Eve"
    // comes from the lamp.
    EXPECT_EQ(Members(), (QStringList{Q("Anna Berg/202/5"), Q("Eve/555/0")}));
    EXPECT_EQ(Rows().size(), 2);
}

// Lamps dragged out of the busy-lamp field onto the room's member list as Qt delivers the drag, in
// every style of the list and after each change: Large Icons, the room's first style, took none.
TEST_F(ConferenceRoomFormTest, LampsDraggedOntoTheMemberListJoinTheRoomInEveryStyle) {
    MakeLamps();
    const TBLFGroupModel *model = lamps->GetBLFGroupFrame(0)->Model();
    // The loop waits for the list's view to become visible, which a child widget cannot be while
    // its window is hidden.
    form->show();
    TFourStyleView *members = form->Frame(0)->ConferenceMembersListView;
    // The steps build on one another: the room is not emptied in between, so Wanted holds the
    // members gathered so far. The last step returns to style 0 to show that the first style still
    // answers after the others were used.
    const struct {
        int Style;
        const char *Number;
        QStringList Wanted;
    } steps[] = {
        {0, "202", {Q("Anna Berg/202/0")}},
        {1, "555", {Q("Anna Berg/202/0"), Q("Eve/555/0")}},
        {2, "202", {Q("Anna Berg/202/0"), Q("Eve/555/0")}}, // a member already
        {3, "400", {Q("Anna Berg/202/0"), Q("Eve/555/0")}}, // a hunt group
        {0, "555", {Q("Anna Berg/202/0"), Q("Eve/555/0")}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Style);
        form->ViewStyleMenuItemClick(step.Style);
        ASSERT_EQ(members->ViewStyle(), step.Style);
        // Fetched after the style change, since the active view may be another widget then. Its
        // visibility is awaited because showing it can take a few turns of the event loop.
        QAbstractItemView *list = members->ActiveView();
        ASSERT_TRUE(PumpEventsUntil([&] { return list->isVisible(); }, 5000));
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->MemberAt(r)->Number() == Q(step.Number))
                LampView()->SelectRow(r);
        // The lamp has to be selected before this, as the drag data is made from the selection.
        TDragDelivery drag(LampView()->DragData(LampView()->ActiveView()));
        // Worked out before the release, while the room still has its old members. In the second
        // step 2 wanted against 1 present gives true; in the third 2 against 2 gives false, so the
        // move is refused and no widget takes the drop.
        const bool adds = step.Wanted.size() > Members().size();
        EXPECT_EQ(drag.MoveTo(list->viewport(), list->viewport()->rect().center()), adds);
        EXPECT_EQ(drag.Release(), adds ? list->viewport() : nullptr);
        EXPECT_EQ(Members(), step.Wanted);
        EXPECT_EQ(Rows().size(), step.Wanted.size());
    }
    // A drag that names another source (the member list itself) adds nothing.
    Room().RemoveMember(*Room().GetMember(1));
    // Eve has just left the room while her lamp is still the selected one, so 555 could be added
    // again. The refusal therefore comes from the drag's source, not from a lamp that is a member
    // already.
    TDragDelivery own(members->DragData(members->ActiveView()));
    EXPECT_FALSE(own.MoveTo(members->ActiveView()->viewport(), QPoint(5, 5)));
    EXPECT_EQ(Members().size(), 1);
}

TEST_F(ConferenceRoomFormTest, RemoveTakesTheMemberAndItsRowTogether) {
    Room().AddUserMember(users.FindByExtension(Q("202")), 0);
    Room().AddUserMember(users.FindByExtension(Q("203")), 1);
    form->RefreshRoomPage(0);
    TFourStyleView *view = form->Frame(0)->ConferenceMembersListView;
    view->SelectRow(0);
    // The popup handler sets the enabled and checked states from the selected row. It has to run
    // before an item is triggered, because a disabled QAction ignores trigger().
    form->ConfPopupMenuPopup();
    EXPECT_TRUE(form->RemoveMenuItem->isEnabled());
    EXPECT_TRUE(form->ChangeStatusMenuItem->menuAction()->isEnabled());
    EXPECT_TRUE(form->StatusMenuItems[0]->isChecked());
    form->RemoveMenuItem->trigger();
    EXPECT_EQ(Members(), QStringList{Q("Carl Dahl/203/1")});
    EXPECT_EQ(Rows(), QStringList{Q("Carl Dahl/203/Invited")});
    // The selection does not pass on to the remaining row, so with nothing selected Remove is
    // disabled.
    form->ConfPopupMenuPopup();
    EXPECT_FALSE(form->RemoveMenuItem->isEnabled());
}

TEST_F(ConferenceRoomFormTest, ThePopupCallsAndChangesTheStatus) {
    Room().AddUserMember(users.FindByExtension(Q("203")), 5);
    form->RefreshRoomPage(0);
    form->Frame(0)->ConferenceMembersListView->SelectRow(0);
    form->ConfPopupMenuPopup();
    // The index of a status item is not the status number: status 5 checks item 2.
    EXPECT_TRUE(form->StatusMenuItems[2]->isChecked()) << "in conference checks Joined";
    EXPECT_TRUE(form->CallMenuItem->isEnabled());
    form->CallMenuItem->trigger();
    EXPECT_EQ(host.Calls, QStringList{Q("203")});
    form->StatusMenuItems[4]->trigger();
    EXPECT_EQ(Rows(), QStringList{Q("Carl Dahl/203/Unavailable")});
    // With a call in progress the Call item goes off the next time the popup is prepared, though a
    // member is there to be called.
    host.CurrentCall = true;
    form->ConfPopupMenuPopup();
    EXPECT_FALSE(form->CallMenuItem->isEnabled());
    // The view style applies to both rooms: the item is triggered on the first page and checked on
    // the second. In style 3, the details list, the Horizontally item is disabled.
    form->DetailsMenuItem->trigger();
    EXPECT_EQ(form->Frame(1)->ConferenceMembersListView->ViewStyle(), 3);
    form->ConfPopupMenuPopup();
    EXPECT_FALSE(form->HorizontallyMenuItem->isEnabled());
}

TEST_F(ConferenceRoomFormTest, TheSortItemsOrderTheRows) {
    Room().AddMember(Q("Zed"), Q("100"), 3);
    Room().AddMember(Q("Amy"), Q("300"), 1);
    Room().AddMember(Q("Bob"), Q("200"), 1);
    form->RefreshRoomPage(0);
    TFourStyleView *view = form->Frame(0)->ConferenceMembersListView;
    // ShownRows gives model rows in display order, while the model itself keeps the member order,
    // so the names are looked up row by row.
    const auto shown = [&] {
        QStringList names;
        for (int row : view->ShownRows())
            names.append(form->Frame(0)->Model()->Name(row));
        return names;
    };
    // Sorting is by name until an item is chosen. By number the order is 100, 200, 300, thus Zed,
    // Bob, Amy. By status Amy and Bob share 1 and come before Zed with 3; the tie falls back to
    // the name, as the order just before had Bob first.
    EXPECT_EQ(shown(), (QStringList{Q("Amy"), Q("Bob"), Q("Zed")}));
    form->ByNumberMenuItem->trigger();
    EXPECT_EQ(shown(), (QStringList{Q("Zed"), Q("Bob"), Q("Amy")}));
    form->ByStatusMenuItem->trigger();
    EXPECT_EQ(shown(), (QStringList{Q("Amy"), Q("Bob"), Q("Zed")}));
    EXPECT_EQ(form->SortMode(), 2);
}

TEST_F(ConferenceRoomFormTest, APageChangeAsksForTheNamedRoomsMembers) {
    ConferencingSettings()->SetRoomName(1, Q("North"));
    form->ResetRoom(1);
    // QTabWidget signals a change only when the index differs, so the test goes from page 0 to 1
    // and back. The named second room causes one request; the first room has lost its name by
    // then, so the return adds none.
    form->PageControl->setCurrentIndex(1);
    EXPECT_EQ(host.MemberListRequests, std::vector<int>{1});
    ConferencingSettings()->SetRoomName(0, QString());
    form->ResetRoom(0);
    form->PageControl->setCurrentIndex(0);
    EXPECT_EQ(host.MemberListRequests, std::vector<int>{1});
}

TEST_F(ConferenceRoomFormTest, TheUsersDialogEditsTheRoom) {
    Room().AddUserMember(users.FindByExtension(Q("203")), 1);
    form->RefreshRoomPage(0);
    const auto rows = [](QTreeWidget *list) {
        QStringList numbers;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            numbers.append(list->topLevelItem(i)->text(1));
        return numbers;
    };
    // Declared outside the runner because they are filled while the dialog is up and checked after
    // it has closed.
    QStringList left, right;
    // The runner takes the place of the dialog's own event loop: the click on AddUsersButton calls
    // it, and its return value is the dialog's result. An unexpected dialog gets 2 and leaves the
    // lists empty, which fails the checks below.
    SetModalRunner([&](QDialog *dialog) {
        auto *users = qobject_cast<TConferenceUsersForm *>(dialog);
        if (!users)
            return 2;
        left = rows(users->UnselectedUsersListView);
        right = rows(users->SelectedUsersListView);
        users->SelectedUsersListView->topLevelItem(0)->setSelected(true);
        users->RemoveButton->click();
        // Clears what is selected on the left, so that Add works on the match of the search.
        users->UnselectedUsersListView->clearSelection();
        users->SearchUsersEditBox->setText(Q("204"));
        users->AddButton->click();
        users->CancelButton->click();
        return users->result();
    });
    form->AddUsersButton->click();
    EXPECT_EQ(left, (QStringList{Q("202"), Q("204")})) << "sorted by name";
    EXPECT_EQ(right, QStringList{Q("203")});
    EXPECT_EQ(Members(), QStringList{Q("Carl Dahl/203/1")}) << "Cancel keeps the room";

    // Makes the same edits but ends with OK. 203 leaves the room and 204 enters it with status 0,
    // as a newly added user has not been invited.
    SetModalRunner([&](QDialog *dialog) {
        auto *users = qobject_cast<TConferenceUsersForm *>(dialog);
        if (!users)
            return 2;
        users->SelectedUsersListView->topLevelItem(0)->setSelected(true);
        users->RemoveButton->click();
        users->SearchUsersEditBox->setText(Q("204"));
        users->AddButton->click();
        right = rows(users->SelectedUsersListView);
        users->OKButton->click();
        return users->result();
    });
    form->AddUsersButton->click();
    EXPECT_EQ(right, QStringList{Q("204")});
    EXPECT_EQ(Members(), QStringList{Q("Extn204/204/0")});
    EXPECT_EQ(Rows(), QStringList{Q("Extn204/204/Not Invited")});
}

// Every change of the search selects the first matching row, also one pasted with Ctrl+V (Ctrl held
// while the search runs), so that Add takes that user.
TEST_F(ConferenceRoomFormTest, TheUsersSearchSelectsTheMatchTypedOrPasted) {
    // In the last case "20" also fits 202 and 203. Once the pasted "4" makes it "204", the
    // selection has to move on and hold nothing else.
    const struct {
        const char *Name;
        const char *Typed;
        const char *Pasted;
    } cases[] = {
        {"typed", "204", nullptr}, {"pasted", nullptr, "204"}, {"typed, then the rest pasted", "20", "4"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList selected, added;
        bool addOn = false;
        SetModalRunner([&](QDialog *dialog) {
            auto *users = qobject_cast<TConferenceUsersForm *>(dialog);
            if (!users)
                return 2;
            users->SearchUsersEditBox->setFocus();
            if (c.Typed)
                TypeKeys(users->SearchUsersEditBox, Q(c.Typed));
            if (c.Pasted) {
                // The clipboard is filled before the key press, which reads it.
                QGuiApplication::clipboard()->setText(Q(c.Pasted));
                PressKey(users->SearchUsersEditBox, Qt::Key_V, Qt::ControlModifier);
            }
            // Selection and button state are read before Add is clicked, because Add moves the
            // user to the other list. The room is empty and the dialog ends with Cancel, so what
            // is on the right came from this case alone.
            for (const QTreeWidgetItem *row : users->UnselectedUsersListView->selectedItems())
                selected.append(row->text(1));
            addOn = users->AddButton->isEnabled();
            users->AddButton->click();
            for (int i = 0; i < users->SelectedUsersListView->topLevelItemCount(); ++i)
                added.append(users->SelectedUsersListView->topLevelItem(i)->text(1));
            users->CancelButton->click();
            return users->result();
        });
        form->AddUsersButton->click();
        EXPECT_EQ(selected, QStringList{Q("204")});
        EXPECT_TRUE(addOn);
        EXPECT_EQ(added, QStringList{Q("204")});
    }
    // The clipboard is shared by the whole process, so it is not left filled for later tests.
    QGuiApplication::clipboard()->clear();
}

TEST_F(ConferenceRoomFormTest, CaptionsAfterTranslation) {
    g_LanguageFile = Path(Q("deu.ini"));
    // Two kinds of entries are tested: [Translations] is keyed by the component's path, [Messages]
    // by the English text. Room 2 has only a message, so its description is translated while its
    // tab keeps the English caption. Room 1 has only a caption entry, and its description follows
    // that.
    WriteBytes(g_LanguageFile, "[Translations]\nConferenceRoomForm.TabSheet1.Caption=Konferenzraum 1\n"
                               "ConferenceRoomForm.CloseButton.Caption=&Schliessen\n"
                               "[Messages]\nStatus=Zustand\nConference H&ost:=&Gastgeber:\n"
                               "Conference Room 2=Konferenzraum 2\n");
    auto *component = new TComponent(TComponent::Application(), Q("GlobalLang"));
    auto *global = new TLanguage(component, Q("Lang"));
    global->SetLanguageFile(g_LanguageFile);
    g_Language = global;
    Room().AddMember(Q("Guest"), Q("777"), 0);
    form->RefreshRoomPage(0);
    form->UpdateLanguage();
    // The second call shows that translating again is harmless: the tab text must not gain a
    // second " / Sales" or more padding.
    form->UpdateLanguage();
    EXPECT_EQ(form->PageControl->tabText(0), Q("   Konferenzraum 1 / Sales   "));
    EXPECT_EQ(form->PageControl->tabText(1), Q("   Conference Room 2   "));
    EXPECT_EQ(form->CloseButton->text(), Q("&Schliessen"));
    // The window title has no entry in the language file and stays as it was.
    EXPECT_EQ(form->windowTitle(), Q("Conference Rooms"));
    EXPECT_EQ(form->Frame(0)->DescriptionEdit->text(), Q("Konferenzraum 1"));
    EXPECT_EQ(form->Frame(1)->DescriptionEdit->text(), Q("Konferenzraum 2"));
    EXPECT_EQ(form->Frame(0)->HostLabel->text(), Q("&Gastgeber:"));
    EXPECT_EQ(form->Frame(0)->Model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              Q("Zustand"));
    EXPECT_EQ(Rows().size(), 1);
    delete component;
}

TEST_F(ConferenceRoomFormTest, CloseHidesAndRepaintsTheMainWindow) {
    form->show();
    ASSERT_TRUE(form->isVisible());
    // Close hides the window without destroying it, so the form and its check box can still be
    // used below.
    form->CloseButton->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(host.Repaints, 1);
    form->StayOnTopCheckBox->click();
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
}

} // namespace
