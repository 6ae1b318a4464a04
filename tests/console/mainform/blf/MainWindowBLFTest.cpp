// The busy-lamp field of the logged-in main window: the profile's group after login, the lamps the
// broadcast lights, a call from a lamp, a call dropped on one (through the lamps' drag events in
// every style), the lamp keys, and the group dialog leaving the search list that Call acts on alone.
#include "console/calls/CallInfo.h"
#include "console/calls/CallListView.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/directoryview/DirectoryView.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/people/BLF.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFGroupForm.h"
#include "console/people/BLFGroupModel.h"
#include "console/people/Directory.h"
#include "console/people/FourStyleView.h"
#include "console/people/UserList.h"
#include "console/settings/Login.h"
#include "console/settings/LoginRules.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/Call.h"
#include "engine/CallControlPackets.h"
#include "engine/TelephonyEngine.h"
#include "platform/StringList.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/DragDelivery.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeDirectorySource.h"
#include "tests/support/MainWindowSandbox.h"
#include "tests/support/PhoneSystemFixtures.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 5000;

// The first text of each request with that command the console sent.
QStringList RequestTexts(const CallingMainWindow &window, int command) {
    QStringList texts;
    for (const std::vector<std::uint8_t> &p : window.Phone().CallControl().Packets()) {
        if (p.size() < 12 || p[0] != 7 || p[4] != command)
            continue;
        QString text;
        for (std::size_t i = 0; i + 1 < p[11] && 13 + i < p.size(); i += 2)
            text += QChar(static_cast<char16_t>(p[12 + i] << 8 | p[13 + i]));
        texts << text;
    }
    return texts;
}

class MainWindowBLF : public ::testing::Test {
protected:
    void SetUp() override {
        QFile profile(window.ProfilePath());
        ASSERT_TRUE(profile.open(QIODevice::Append));
        profile.write("[BLF Groups]\r\nGroup List=Desk\r\nDesk Group Members=Extn202,Extn203\r\n"
                      "Desk Group Numbers=202,203\r\n");
        profile.close();
        ASSERT_TRUE(window.LogIn());
        form = &window.Form();
        manager = form->BLFManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(ActivateMainWindow(*form, kWaitMs));
        ASSERT_TRUE(PumpEventsUntil([] { return gp_UserList && gp_UserList->Count() == 5; }, kWaitMs));
    }

    // The broadcast as its handler hands it on: each user's byte at the user's position.
    void Broadcast(const std::vector<std::uint8_t> &bytes, bool first) {
        for (int i = 0; i < static_cast<int>(bytes.size()); ++i) {
            if (first)
                manager->ApplyBLFBroadcastAt(i, bytes[static_cast<size_t>(i)]);
            else
                manager->ApplyBLFBroadcastChangeAt(i, bytes[static_cast<size_t>(i)]);
        }
        manager->RefreshActiveBLFListView();
    }

    int Row(const char *number) {
        TBLFGroupFrame *frame = manager->GetBLFGroupFrame(0);
        for (int i = 0; i < frame->Model()->rowCount(); ++i)
            if (frame->Model()->MemberAt(i)->Number() == Q(number))
                return i;
        return -1;
    }
    int Picture(const char *number) {
        return manager->GetBLFGroupFrame(0)->Model()->Texts(Row(number)).Picture;
    }

    CallingMainWindow window;
    TPultraForm *form = nullptr;
    TBLFManager *manager = nullptr;
};

// The view-style items in the order the table runs them: Details first (a drag over it killed the
// console), then the icon styles and the list (which took no drop), and each again after another.
struct TStyleStep {
    const char *Name;
    QAction *TBLFManager::*Item;
    int Style;
};
const TStyleStep StyleSteps[] = {
    {"Details", &TBLFManager::BLFDetailsViewMenuItem, 3},
    {"Large Icons", &TBLFManager::BLFLargeIconViewMenuItem, 0},
    {"Small Icons", &TBLFManager::BLFSmallIconViewMenuItem, 1},
    {"List", &TBLFManager::BLFListViewMenuItem, 2},
    {"Details", &TBLFManager::BLFDetailsViewMenuItem, 3},
    {"Large Icons", &TBLFManager::BLFLargeIconViewMenuItem, 0},
};

TEST_F(MainWindowBLF, TheProfilesGroupShowsLampsTheBroadcastLightsAndALampDials) {
    ASSERT_EQ(manager->GetBLFGroupCount(), 1);
    EXPECT_EQ(manager->BLFPageControl->tabText(0), Q("   Desk   "));
    ASSERT_EQ(manager->GetBLFGroupFrame(0)->Model()->rowCount(), 2);
    EXPECT_TRUE(form->BLFPanel->isVisibleTo(form));
    Broadcast(PhoneSystemFixtures::BusyLamps(), true);
    EXPECT_EQ(Picture("202"), 1);
    EXPECT_EQ(Picture("203"), 2);
    std::vector<std::uint8_t> cleared = PhoneSystemFixtures::BusyLamps();
    cleared[1] = 0;
    ASSERT_TRUE(window.Phone().Files().SendBroadcast(cleared));
    Broadcast(cleared, false);
    EXPECT_EQ(Picture("202"), 0);
    EXPECT_EQ(Picture("203"), 2);

    const int setups = window.RequestCount(CMSetup);
    manager->GetActiveListView()->SelectRow(Row("202"));
    manager->BLFGroupListViewDblClick(Row("202"));
    ASSERT_TRUE(window.WaitForRequests(CMSetup, setups + 1));
    ASSERT_TRUE(
        PumpEventsUntil([&] { return RequestTexts(window, CMInformation).contains(Q("202")); }, kWaitMs));

    form->Profile().SaveSettingsObjects();
    const TStringList *section = form->Profile().ProfileSections().List(TProfileSections::BLFGroups);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->Values(Q("Desk Group Numbers")), Q("202,203"));
}

TEST_F(MainWindowBLF, ACallDroppedOnALampIsTransferredUnlessItsCallerIsZero) {
    TBLFGroupFrame *frame = manager->GetBLFGroupFrame(0);
    const QPoint at203 = frame->BLFGroupListView->RowPoint(Row("203"));
    QObject *callInfo = form->Calls().GetCallInfoListView();

    auto zero = window.Call({21, 1, 1});
    ASSERT_TRUE(zero.Ringing(Q("0")));
    ASSERT_TRUE(zero.ConnectWithInfo());
    ASSERT_TRUE(PumpEventsUntil([&] { return form->Calls().GetCurrentCall() != nullptr; }, kWaitMs));
    frame->BLFGroupListViewDragDrop(callInfo, at203);
    ASSERT_TRUE(window.Barrier());
    EXPECT_EQ(window.RequestCount(CMTransfer), 0);
    ASSERT_TRUE(zero.Release());

    auto call = window.Call({21, 2, 1});
    ASSERT_TRUE(call.Ringing(Q("0123")));
    ASSERT_TRUE(call.ConnectWithInfo());
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            const TCall *current = form->Calls().GetCurrentCall();
            return current && current->CallingNumber() == Q("0123") &&
                   current->ConnectionState() == CSConnected;
        },
        kWaitMs));
    // From anything but the call information nothing goes.
    frame->BLFGroupListViewDragDrop(frame, at203);
    frame->BLFGroupListViewDragDrop(callInfo, at203);
    ASSERT_TRUE(window.WaitForRequests(CMTransfer, 1));
    ASSERT_TRUE(window.Barrier());
    EXPECT_EQ(RequestTexts(window, CMTransfer), QStringList{Q("203")});
    EXPECT_TRUE(MainWindowSandbox::TraceText().contains(Q("Call tranferred after DnD")));
    EXPECT_FALSE(MainWindowSandbox::TraceText().contains(Q("Call transfer after DnD failed")));

    // A number the call cannot carry is refused, and the trace says so instead of claiming success.
    manager->GetBLFGroup(0)->AddMember(Q("Long"), QString(TCall::kMaxFirstTextUnits + 1, QLatin1Char('7')));
    frame->Model()->Fill();
    int longRow = -1;
    for (int i = 0; i < frame->Model()->rowCount(); ++i)
        if (frame->Model()->MemberAt(i)->Name() == Q("Long"))
            longRow = i;
    ASSERT_GE(longRow, 0);
    frame->BLFGroupListViewDragDrop(callInfo, frame->BLFGroupListView->RowPoint(longRow));
    ASSERT_TRUE(window.Barrier());
    EXPECT_EQ(window.RequestCount(CMTransfer), 1);
    EXPECT_TRUE(MainWindowSandbox::TraceText().contains(Q("Call transfer after DnD failed")));
}

// A ringing call dragged out of its information list onto lamp 203 as Qt delivers the drag to the
// lamps, in every style the menu sets: the lamp takes it and the call goes to 203.
TEST_F(MainWindowBLF, ARingingCallDraggedOntoALampIsTransferredInEveryStyle) {
    form->show();
    auto call = window.Call({22, 1, 1});
    ASSERT_TRUE(call.Ringing(Q("0123")));
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            const TCall *current = form->Calls().GetCurrentCall();
            return current && current->ConnectionState() == CSIncoming;
        },
        kWaitMs));
    TCallListView *info = form->Calls().AsideCallInfoFrame()->CallInfoListView;
    int transfers = 0;
    for (const TStyleStep &step : StyleSteps) {
        SCOPED_TRACE(step.Name);
        (manager->*step.Item)->trigger();
        TFourStyleView *view = manager->GetActiveListView();
        ASSERT_EQ(view->ViewStyle(), step.Style);
        ASSERT_TRUE(PumpEventsUntil([&] { return view->ActiveView()->isVisible(); }, kWaitMs));
        TDragDelivery drag(info->DragData(form->Calls().GetCurrentCall()));
        EXPECT_TRUE(drag.MoveTo(view, view->RowPoint(Row("203"))));
        EXPECT_EQ(drag.Release(), view->ActiveView()->viewport());
        ASSERT_TRUE(window.WaitForRequests(CMTransfer, ++transfers));
    }
    ASSERT_TRUE(window.Barrier());
    EXPECT_EQ(RequestTexts(window, CMTransfer), QStringList(transfers, Q("203")));

    // Another program's drag is taken nowhere.
    auto *foreign = new QMimeData;
    foreign->setData(TCallListView::CallMimeType, form->Calls().GetCurrentCall()->Id().toUtf8());
    TDragDelivery other(foreign);
    TFourStyleView *view = manager->GetActiveListView();
    other.MoveTo(view, view->RowPoint(Row("203")));
    EXPECT_EQ(other.Release(), nullptr);
    ASSERT_TRUE(window.Barrier());
    EXPECT_EQ(window.RequestCount(CMTransfer), transfers);
}

// Every lamp's place holds its picture and its name in each style the menu switches to, whatever
// style came before (Details then Large Icons lost the names).
TEST_F(MainWindowBLF, EveryLampShowsItsNameInEveryStyle) {
    form->show();
    for (const TStyleStep &step : StyleSteps) {
        SCOPED_TRACE(step.Name);
        (manager->*step.Item)->trigger();
        TFourStyleView *view = manager->GetActiveListView();
        ASSERT_EQ(view->ViewStyle(), step.Style);
        QAbstractItemView *shown = view->ActiveView();
        ASSERT_TRUE(PumpEventsUntil([&] { return shown->isVisible(); }, kWaitMs));
        const QAbstractItemModel *rows = shown->model();
        ASSERT_EQ(rows->rowCount(), 2);
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            // What the lamp needs with the pictures of this style, against the place it is given.
            const QSize needed = shown->sizeHintForIndex(index);
            const QRect place = shown->visualRect(index);
            EXPECT_GE(place.height(), needed.height()) << index.data().toString().toStdString();
            EXPECT_FALSE(index.data().toString().isEmpty());
        }
    }
}

// The style the lamps show stays through the automatic login after a lost link: the one stored in
// the profile, and the one the operator has chosen since.
TEST_F(MainWindowBLF, TheStyleHoldsThroughTheAutomaticLoginAfterALostLink) {
    SessionSeams().CountdownTickMs = 10;
    for (const TStyleStep &step : {StyleSteps[0], StyleSteps[2]}) {
        SCOPED_TRACE(step.Name);
        // The lamp commands act while the window is the active one, as after the login dialog.
        ASSERT_TRUE(ActivateMainWindow(*form, kWaitMs));
        (manager->*step.Item)->trigger();
        ASSERT_EQ(manager->ViewStyle(), step.Style);
        if (step.Style == 3)
            form->Profile().SaveProfile();
        bool loggedIn = false;
        MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
            window.StartPhoneSystem();
            loggedIn = PumpEventsUntil([&] { return form->ConnectionStatusPanel->text() == Q("Connected"); },
                                       4 * kWaitMs);
            if (!loggedIn)
                d->CancelButton->click();
        });
        window.StopPhoneSystem();
        ASSERT_TRUE(PumpEventsUntil([&] { return loggedIn || form->TerminateRequested(); }, 6 * kWaitMs));
        ASSERT_TRUE(loggedIn);
        ASSERT_TRUE(PumpEventsUntil([&] { return manager->GetBLFGroupCount() == 1; }, kWaitMs));
        EXPECT_EQ(manager->ViewStyle(), step.Style);
        EXPECT_EQ(manager->GetActiveListView()->ViewStyle(), step.Style);
    }
    SessionSeams() = TSessionSeams();
}

// The busy-lamp group dialog, closed with OK or Cancel, leaves the search list showing what it
// showed with the entry the operator selected, and Call dials that entry.
TEST_F(MainWindowBLF, AfterTheGroupDialogCallDialsTheSelectedEntry) {
    FakeDirectorySource source;
    ASSERT_TRUE(source.Register(gp_Directory));
    for (int i = 0; i < 14; ++i) {
        const QByteArray extension = QByteArray::number(200 + i);
        source.Add(
            FakeEntry(UserEntryType, ("Extension " + extension).constData(), extension.constData(), ""));
    }
    // Entries the search does not find, sorting before the ones it does.
    source.Add(FakeEntry(DirectoryEntryType, "Anna", "", "0555"));
    source.Add(FakeEntry(DirectoryEntryType, "Bob", "", "0556"));
    form->SearchEditBox->setText(Q("Extension 20"));
    QTreeView *list = form->SearchItemsListView;
    ASSERT_EQ(form->SearchItemsModel->rowCount(), 10);
    int row = -1;
    for (int i = 0; i < form->SearchItemsModel->rowCount(); ++i)
        if (form->DirectoryView().SearchItemEntry(i)->GetDisplayName() == Q("Extension 205"))
            row = i;
    ASSERT_GE(row, 0);
    list->setCurrentIndex(form->SearchItemsModel->index(row, 0));
    ASSERT_EQ(form->DirectoryView().GetSelectedEntryNumber(), Q("205"));

    int setups = window.RequestCount(CMSetup);
    for (const int result : {2, 1}) {
        SCOPED_TRACE(result);
        SetModalRunner([&](QDialog *dialog) {
            auto *group = dynamic_cast<TBLFGroupForm *>(dialog);
            EXPECT_NE(group, nullptr);
            if (!group || result != 1)
                return 2;
            group->GroupNameEdit->setText(Q("Front"));
            group->OKButtonClick();
            return 1;
        });
        manager->NewBLFGroupMenuItem->trigger();
        SetModalRunner(nullptr);
        EXPECT_EQ(form->SearchItemsModel->rowCount(), 10);
        EXPECT_EQ(form->DirectoryView().SearchItemEntry(row)->GetDisplayName(), Q("Extension 205"));
        EXPECT_EQ(form->DirectoryView().GetSelectedEntryNumber(), Q("205"));
    }
    ASSERT_EQ(manager->GetBLFGroupCount(), 2);

    form->DirectoryView().DirectoryCallMenuItemClick();
    ASSERT_TRUE(window.WaitForRequests(CMSetup, ++setups));
    ASSERT_TRUE(
        PumpEventsUntil([&] { return RequestTexts(window, CMInformation).contains(Q("205")); }, kWaitMs));
    EXPECT_FALSE(RequestTexts(window, CMInformation).contains(Q("204")));
    form->SearchEditBox->clear();
}

} // namespace

// The profile's key map reaches the lamp pop-up's items as it reaches the menu bar's, and a key
// runs its item: Ctrl+Alt+D shows the details, Ctrl+Alt+G the large icons again, Ctrl+Alt+C calls
// the selected member whatever the pop-up showed when it was last open.
TEST_F(MainWindowBLF, TheLampKeysAreTheItemsKeysAndSwitchTheView) {
    const struct {
        QAction *Item;
        const char *Key;
    } items[] = {
        {manager->BLFCallMenuItem, "Ctrl+Alt+C"},
        {manager->BLFLargeIconViewMenuItem, "Ctrl+Alt+G"},
        {manager->BLFSmallIconViewMenuItem, "Ctrl+Alt+S"},
        {manager->BLFListViewMenuItem, "Ctrl+Alt+I"},
        {manager->BLFDetailsViewMenuItem, "Ctrl+Alt+D"},
        {manager->ByNameMenuItem, "Ctrl+Alt+N"},
        {manager->ByNumberMenuItem, "Ctrl+Alt+M"},
        {manager->ByStatusMenuItem, "Ctrl+Alt+U"},
        {manager->BLFHorizontalIconsMenuItem, "Ctrl+Alt+H"},
        {manager->BLFVerticalIconsMenuItem, "Ctrl+Alt+V"},
        {manager->NewBLFGroupMenuItem, "Ctrl+Alt+R"},
        {manager->NewSpeedDialMenuItem, "Ctrl+Alt+B"},
        {manager->BLFPropertiesMenuItem, "Ctrl+Alt+P"},
    };
    for (const auto &item : items)
        EXPECT_EQ(item.Item->shortcut(), QKeySequence(Q(item.Key))) << item.Item->objectName().toStdString();

    form->show();
    form->SearchEditBox->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return form->focusWidget() == form->SearchEditBox; }, kWaitMs));
    const auto press = [&](Qt::Key key) {
        PressKey(form->focusWidget(), key, Qt::ControlModifier | Qt::AltModifier);
    };
    ASSERT_NE(manager->ViewStyle(), 3);
    press(Qt::Key_D);
    EXPECT_EQ(manager->ViewStyle(), 3);
    EXPECT_EQ(manager->GetActiveListView()->ViewStyle(), 3);
    press(Qt::Key_G);
    EXPECT_EQ(manager->ViewStyle(), 0);
    // The key went to the lamps, not into the search box.
    EXPECT_TRUE(form->SearchEditBox->text().isEmpty());

    // The pop-up opened with no member selected left Call off; with one selected its key calls.
    TFourStyleView *view = manager->GetActiveListView();
    view->ClearSelection();
    manager->BLFPopupMenuPopup();
    ASSERT_FALSE(manager->BLFCallMenuItem->isEnabled());
    view->SelectRow(Row("202"));
    const int setups = window.RequestCount(CMSetup);
    press(Qt::Key_C);
    ASSERT_TRUE(window.WaitForRequests(CMSetup, setups + 1));
    ASSERT_TRUE(
        PumpEventsUntil([&] { return RequestTexts(window, CMInformation).contains(Q("202")); }, kWaitMs));
}
