// The main window's conference view and conference rooms against the in-process phone system and the
// fake conferencing service.
#include "console/mainform/conferences/ConferenceView.h"
#include "console/Browseutilunit.h"
#include "console/collab/ConferenceInfoUnit.h"
#include "console/collab/ConferenceList.h"
#include "console/collab/ConferenceRoomFormUnit.h"
#include "console/collab/DravoInterface.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/conferences/ConferenceRoomWindow.h"
#include "console/mainform/conferences/ConferenceViewRules.h"
#include "console/people/UserList.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeConferencingService.h"
#include "tests/support/FakeRecords.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the real main window against a fake phone system and a fake conferencing service, and looks
// for the outcome in the conference list, the room window and the log of requested files. Two
// plain tests check the rules without a window. The first fixture adds the service and its
// conference "Board"; the second leaves the service out and uses real calls. Requests and replies
// travel through the event loop, so tests clear the request log before a step and then wait for
// what the step adds.
constexpr int kWaitMs = 30000;

// The conference lists are served as big-endian UTF-16, whereas the service address is served as
// plain bytes.
std::vector<std::uint8_t> Utf16(const char *text) {
    return FakeRecords::Utf16BE(Q(text));
}

TEST(ConferenceViewRules, TheMonitorReasons) {
    using A = TConferenceMonitorAction;
    // Reasons 2 to 7 have an effect; 1 and 8, on either side, must have none. The second value is
    // the member status to set, and -1 where the action sets none: reason 4 gives Declined, reason
    // 6 gives -1.
    const std::vector<std::pair<int, TConferenceMonitorEffect>> cases = {
        {1, {}},
        {2, {A::ResetRoom, -1}},
        {3, {A::SetMemberStatus, TConferenceMember::Accepted}},
        {4, {A::SetMemberStatus, TConferenceMember::Declined}},
        {5, {A::SetMemberStatus, TConferenceMember::Unavailable}},
        {6, {A::RequestMemberList, -1}},
        {7, {A::SetMemberStatus, TConferenceMember::NotInvited}},
        {8, {}},
    };
    for (const auto &[reason, effect] : cases)
        EXPECT_EQ(ConferenceMonitorEffect(reason), effect) << reason;
}

TEST(ConferenceViewRules, TheServiceAddressEndsAtItsNulWithoutLineBreaks) {
    // The first 19 bytes are the address, 17 characters, and its line break. The NUL is added as a
    // string of its own because a literal would be cut short there. Of the 24 bytes in all, the 17
    // before the line break must remain.
    const std::string reply = std::string("https://10.0.0.5/\r\n", 19) + std::string(1, '\0') + "junk";
    EXPECT_EQ(EnhancedConferenceUrl(reinterpret_cast<const std::uint8_t *>(reply.data()),
                                    static_cast<int>(reply.size())),
              Q("https://10.0.0.5/"));
    // No reply at all, a null pointer with length 0, gives an empty address.
    EXPECT_EQ(EnhancedConferenceUrl(nullptr, 0), QString());
}

// Logs in with one service conference, "Board", and room 2 named "Sales". A fatal failure in SetUp
// keeps the test body from running, so the tests may use form without checking it.
class ConferenceViewTest : public ::testing::Test {
protected:
    // The certificate, the profile, the settings file and the served files have to be in place
    // before LogIn, because the window reads them while it starts. The waits after it make sure
    // that the service client exists and that the start's own requests are over before a test
    // clears the log.
    void SetUp() override {
        const QString certs = window.Path(Q("program/Certs/127.0.0.1"));
        ASSERT_TRUE(QDir().mkpath(certs));
        // The authority's certificate comes from the same object the service was built with, so
        // that the two match.
        ASSERT_TRUE(TestCertificates::WriteFile(certs + Q("/ca.crt"), certificates.CaPem()));
        window.AppendToProfile("[Conferencing]\r\nConference Room 2 Name=Sales\r\n");
        // Generous for a loaded machine: the service's calls are blocking.
        const QString services = GetUserDataPath(Q("/Data/Services.ini"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(services).absolutePath()));
        QFile file(services);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Conferencing]\r\nConnect Timeout=15000\r\nTimeout=30000\r\n");
        // Closing flushes the text to disk before the window reads it.
        file.close();
        window.Phone().Files().SetFile("nasystemw/enh_conf_url", service.BaseAddress() + "\r\n");
        // An entry in this list is what makes the window ask the service for its conferences; an
        // empty list asks nothing, as a later test checks.
        window.Phone().Files().SetFile("nasystemw/enh_conf_list", Utf16("1"));
        FakeConference board;
        board.ConferenceId = 7;
        board.ConferenceName = "Board";
        board.HostName = "Hal";
        board.nFreeChans = 2;
        service.SetConferences("ResultOk", {board});
        ASSERT_TRUE(window.LogIn());
        form = &window.Form();
        ASSERT_TRUE(ActivateMainWindow(*form, kWaitMs));
        // The client is made when the reply with the service's address arrives, which can be after
        // the login has finished.
        ASSERT_TRUE(
            PumpEventsUntil([&] { return form->Conferences()->DravoInterface() != nullptr; }, kWaitMs));
        // The start's member-list request of room 2 is in.
        ASSERT_TRUE(Requested("nasystemw/conf_member_list/Sales"));
    }

    QTreeWidget *View() const { return form->ConferenceListView; }
    // Gives the rows in display order as name/host. A conference without a host ends in the slash:
    // "Board/Hal", but "Sales/".
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < View()->topLevelItemCount(); ++i)
            rows.append(View()->topLevelItem(i)->text(0) + Q("/") + View()->topLevelItem(i)->text(1));
        return rows;
    }
    // Returns an empty string for no selection and also for more than one selected row.
    QString Selected() const {
        const auto rows = View()->selectedItems();
        return rows.size() == 1 ? rows.first()->text(0) : QString();
    }
    // Pumps events until the exact name is in the log. A name logged earlier satisfies it at once,
    // so clear the log before the step under test.
    bool Requested(const std::string &name) const {
        return PumpEventsUntil(
            [&] {
                const auto requests = window.Phone().Files().Requests();
                return std::find(requests.begin(), requests.end(), name) != requests.end();
            },
            kWaitMs);
    }
    // Clears the log first, so that a request found later was made by opening the view and not by
    // the start.
    void ShowConferences() {
        window.Phone().Files().ClearRequests();
        form->ConferenceViewButton->click();
    }

    // The order matters: the service is built from the certificates and so comes after them.
    // Destruction runs the other way round, so the window goes first, while the service it talks
    // to still exists.
    TestCertificates certificates;
    FakeConferencingService service{certificates};
    LoggedInMainWindow window;
    TPultraForm *form = nullptr;
};

TEST_F(ConferenceViewTest, TheConferenceViewAsksEveryFiveSecondsAndTheDirectoryViewStops) {
    ShowConferences();
    EXPECT_TRUE(form->ConferenceListPanel->isVisible());
    EXPECT_EQ(form->DirectorySources().DirectoryViewMode(), 0);
    EXPECT_TRUE(Requested("nasystemw/simple_conf_list"));
    EXPECT_TRUE(Requested("nasystemw/enh_conf_list"));
    EXPECT_TRUE(form->Conferences()->RefreshConfListViewTimer().isActive());
    EXPECT_EQ(form->Conferences()->RefreshConfListViewTimer().interval(), 5000);
    window.Phone().Files().ClearRequests();
    // Calls the timer's handler directly, so the test need not wait out the five seconds; the
    // interval is checked on its own above.
    form->Conferences()->RefreshConfListViewTimerTimer();
    EXPECT_TRUE(Requested("nasystemw/simple_conf_list"));
    EXPECT_TRUE(Requested("nasystemw/enh_conf_list"));

    form->DirectoryViewButton->click();
    EXPECT_EQ(form->DirectorySources().DirectoryViewMode(), 1);
    // A timer left running would go on requesting lists for a view that is no longer shown.
    EXPECT_FALSE(form->Conferences()->RefreshConfListViewTimer().isActive());
    EXPECT_FALSE(form->ConferenceListPanel->isVisible());
    EXPECT_FALSE(form->ConferenceViewButton->isChecked());
}

TEST_F(ConferenceViewTest, SimpleAndServiceConferencesAreListedAndTheFirstReplySelectsRowZero) {
    ShowConferences();
    ASSERT_TRUE(PumpEventsUntil([&] { return View()->topLevelItemCount() == 2; }, kWaitMs))
        << Rows().join(',').toStdString();
    // One list made from two sources: "Sales" from the phone system, "Board" with its host from
    // the service, in order of name.
    EXPECT_EQ(Rows(), (QStringList{Q("Board/Hal"), Q("Sales/")}));
    EXPECT_FALSE(Selected().isEmpty());
    EXPECT_EQ(View()->headerItem()->text(1), Q("Conference Host"));

    // The host header twice: ascending both times.
    for (int click = 0; click < 2; ++click) {
        // Emits the header's signal in place of a mouse click. The empty host of "Sales" sorts
        // before "Hal", so "Sales" comes first, and a second click must not turn the order round.
        emit View()->header()->sectionClicked(1);
        EXPECT_EQ(Rows(), (QStringList{Q("Sales/"), Q("Board/Hal")})) << click;
    }
    EXPECT_EQ(form->Conferences()->ConfListSortColumn(), 1);

    // The same address keeps its client; an empty service list asks the service nothing.
    TDravoInterface *client = form->Conferences()->DravoInterface();
    // This address has no line break, while the one served at the start ended in one. Both come
    // down to the same address, so the client must be kept.
    const std::string url = service.BaseAddress();
    form->Conferences()->KorvoTFTPEnhancedConfURL(reinterpret_cast<const std::uint8_t *>(url.data()),
                                                  static_cast<int>(url.size()));
    EXPECT_EQ(form->Conferences()->DravoInterface(), client);
    // A refresh at this point could fill the list again or add a call to the service, and spoil
    // both checks below.
    form->Conferences()->RefreshConfListViewTimer().stop();
    const std::size_t calls = service.Calls().size();
    form->Conferences()->KorvoEnhancedConfList(nullptr, 0);
    // An empty service list takes away the service's conferences and leaves those of the phone
    // system.
    EXPECT_EQ(Rows(), QStringList{Q("Sales/")});
    EXPECT_EQ(service.Calls().size(), calls);
}

// In the conference view the search box picks the first conference its text begins; a text that
// begins none picks the first row.
TEST_F(ConferenceViewTest, TheSearchTextPicksTheConferenceItBegins) {
    ShowConferences();
    ASSERT_TRUE(PumpEventsUntil([&] { return View()->topLevelItemCount() == 2; }, kWaitMs))
        << Rows().join(',').toStdString();
    form->Conferences()->RefreshConfListViewTimer().stop();
    // Matches without regard to case: "sal" begins "Sales". That is not the first row, so the hit
    // cannot be mistaken for the fallback tested next.
    form->SearchEditBox->setText(Q("sal"));
    EXPECT_EQ(Selected(), Q("Sales"));
    form->SearchEditBox->setText(Q("Nobody"));
    EXPECT_EQ(Selected(), View()->topLevelItem(0)->text(0));
    form->SearchEditBox->clear();
}

TEST_F(ConferenceViewTest, ARefreshKeepsTheSelectionByItsCaption) {
    window.Phone().Files().SetFile("nasystemw/simple_conf_list", Utf16("12\r\n5\r\n"));
    // Without service conferences the rows come from the simple list alone.
    window.Phone().Files().SetFile("nasystemw/enh_conf_list", std::vector<std::uint8_t>{});
    ShowConferences();
    ASSERT_TRUE(PumpEventsUntil([&] { return Rows().contains(Q("12/")) && Selected() == Q("12"); }, kWaitMs))
        << Rows().join(',').toStdString();
    // The selected "12" is missing from the new list. The selection must end on "123", which
    // begins with the old caption, and not on "5" or nowhere.
    window.Phone().Files().SetFile("nasystemw/simple_conf_list", Utf16("123\r\n5\r\n"));
    form->Conferences()->RefreshConfListViewTimerTimer();
    ASSERT_TRUE(PumpEventsUntil([&] { return Rows().contains(Q("123/")); }, kWaitMs));
    EXPECT_EQ(Selected(), Q("123"));
}

TEST_F(ConferenceViewTest, ReasonSixForRoomTwoAsksForItsMembers) {
    window.Phone().Files().ClearRequests();
    // "Other" is not a room of this profile and must be ignored. It goes first, so a request made
    // for it would come before the one that is awaited.
    form->Conferences()->TelephonyEngineMonitorConfChangedEvent(Q("Other"), 6, QString());
    form->Conferences()->TelephonyEngineMonitorConfChangedEvent(Q("Sales"), 6, QString());
    EXPECT_TRUE(Requested("nasystemw/conf_member_list/Sales"));
    const auto requests = window.Phone().Files().Requests();
    // Counts by the common beginning of the name, rfind(..., 0) == 0, so a member-list request for
    // any other room would raise the count above 1.
    EXPECT_EQ(std::count_if(
                  requests.begin(), requests.end(),
                  [](const std::string &name) { return name.rfind("nasystemw/conf_member_list", 0) == 0; }),
              1);
}

// Both rooms carry the name "Sales", so one test can go through room 2 and the other through room
// 1 and still reach the same conference.
class ConferenceRoomCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.AppendToProfile(
            "[Conferencing]\r\nConference Room 1 Name=Sales\r\nConference Room 2 Name=Sales\r\n");
        ASSERT_TRUE(window.LogIn());
        form = &window.Form();
        ASSERT_TRUE(ActivateMainWindow(*form, kWaitMs));
        // Finding extension 202 shows that the user list has arrived and been applied.
        ASSERT_TRUE(
            PumpEventsUntil([] { return gp_UserList && gp_UserList->FindByExtension(Q("202")); }, kWaitMs));
    }

    CallingMainWindow window;
    TPultraForm *form = nullptr;
};

TEST_F(ConferenceRoomCallTest, AddToConferenceRoomTwoTransfersTheCallAndAsksForTheMembers) {
    auto call = window.Call({12, 34, 20});
    ASSERT_TRUE(call.Ringing(Q("204")));
    // The call has to be answered before it can be transferred; the next check makes sure that it
    // is the current call, the one the menu acts on.
    ASSERT_TRUE(call.ConnectWithInfo());
    ASSERT_NE(form->Calls().GetCurrentCall(), nullptr);
    window.Phone().Files().ClearRequests();
    // The handler tells the room from the menu item passed as its sender, so passing the item
    // chooses room 2.
    form->Conferences()->AddToConfRoomMenuItemClick(form->AddToConfRoom2MenuItem);
    ASSERT_TRUE(window.WaitForRequests(CMTransfer, 1));
    const std::vector<CMRequestSummary> transfers = window.Requests(CMTransfer);
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].Code, 116);
    // The target of the transfer is the room's name from the profile, not its number.
    EXPECT_EQ(transfers[0].Text, Q("Sales"));
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            const auto requests = window.Phone().Files().Requests();
            return std::find(requests.begin(), requests.end(), "nasystemw/conf_member_list/Sales") !=
                   requests.end();
        },
        kWaitMs));
}

TEST_F(ConferenceRoomCallTest, ToolsConferenceRoomOneShowsItsMembers) {
    form->Conferences()->ConferenceRoomMenuItemClick(form->ConferenceRoom1MenuItem);
    ASSERT_NE(form->Conferences()->RoomWindow(), nullptr);
    // Taken after the null check above; the room window is made when a room is first opened.
    TConferenceRoomForm *rooms = &form->Conferences()->RoomWindow()->Form();
    EXPECT_TRUE(rooms->isVisible());
    // Rooms are numbered from 1 in the menu and from 0 here, so room 1 is index 0.
    EXPECT_EQ(rooms->ActiveIndex(), 0);
    const TConferenceRoom *room = rooms->Room(0);
    // The window opens before its members are known; they come with a later reply.
    ASSERT_TRUE(PumpEventsUntil([&] { return room->GetMemberCount() == 2; }, kWaitMs));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(room->GetMember(i)->GetStatusText(), Q("In Conference"));
    EXPECT_EQ(room->GetMember(0)->Name(), Q("Anna Berg"));
    EXPECT_EQ(rooms->PageControl->tabText(0), Q("   Conference Room 1 / Sales   "));
    rooms->CloseButton->click();
    // Close hides the form and does not free it, so the pointer is still good here.
    EXPECT_FALSE(rooms->isVisible());
}

} // namespace
