/*
 * Runs console people code without a server: single members, groups that receive status
 * broadcasts, queue monitoring and saved group settings. The group tests start from three members,
 * send updates by number or name, and then read the state back through the pointers the group
 * returned. The monitoring tests put a recorder in place of the monitor's MonitorQueue callback,
 * so the order of start and stop requests can be compared exactly. One test sets the global
 * g_Language, and its fixture puts it back to null so that nothing carries over.
 */
#include "console/people/BLF.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/BLFMonitor.h"

#include "console/Localeutil.h"
#include "engine/Lang.h"
#include "platform/Component.h"
#include "platform/StringList.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives a logged-in member with nothing else set. The three false flags are busy, do not disturb
// and forward all, and the true one after them is logged in; since all four are bool, a swapped
// pair would still compile.
TBLF Member() {
    return TBLF(Q("Ann"), Q("201"), 0, false, false, false, true, QString());
}

TEST(BLF, PartiesFollowTheBusyState) {
    TBLF member = Member();
    // A party set while the member is not busy is dropped, so the same call is repeated after
    // SetBusy(true), where it sticks.
    member.SetInboundParty(Q("202"));
    EXPECT_TRUE(member.InboundParty().isEmpty());
    member.SetBusy(true);
    member.SetInboundParty(Q("202"));
    EXPECT_EQ(member.InboundParty(), Q("202"));
    // A member has one party at a time: storing "203" as outbound empties the inbound "202".
    member.SetOutboundParty(Q("203"));
    EXPECT_EQ(member.OutboundParty(), Q("203"));
    EXPECT_TRUE(member.InboundParty().isEmpty());
    member.SetBusy(false);
    EXPECT_TRUE(member.OutboundParty().isEmpty());
    member.SetBusy(true);
    member.SetInboundParty(Q("204"));
    // ClearParties empties the party and leaves the member busy, whereas SetBusy(false) above
    // emptied it as part of ending the busy state.
    member.ClearParties();
    EXPECT_TRUE(member.InboundParty().isEmpty());
    EXPECT_TRUE(member.Busy());
}

class BLFStatusText : public ConsoleTest {
protected:
    // The language belongs to an owner that is local to the test body, so the global pointer has
    // to be reset before a later test looks up a text.
    ~BLFStatusText() override { g_Language = nullptr; }
};

TEST_F(BLFStatusText, StatesInOrderAndTranslated) {
    struct Case {
        bool loggedIn, busy, dnd, forwardAll;
        const char *english;
        const char *translated;
    };
    // States are listed in a fixed order: logged out, busy, DND, forward all. "Idle" appears when
    // none of them applies, so a logged-out member with forwarding reads "Logged Out, Forward
    // All", without "Idle".
    const std::vector<Case> cases = {
        {true, false, false, false, "Idle", "Frei"},
        {false, false, false, true, "Logged Out, Forward All", "Abgemeldet, Umgeleitet"},
        {true, true, true, false, "Busy, DND", "Besetzt, Nicht stoeren"},
        {false, true, true, true, "Logged Out, Busy, DND, Forward All",
         "Abgemeldet, Besetzt, Nicht stoeren, Umgeleitet"},
    };
    const QString file = Path(QStringLiteral("de.ini"));
    // The keys are the English words of the single states. Each state is translated by itself and
    // then joined with a comma, so five entries cover all the combinations.
    WriteBytes(file, "[Messages]\nIdle=Frei\nLogged Out=Abgemeldet\nBusy=Besetzt\nDND=Nicht stoeren\n"
                     "Forward All=Umgeleitet\n");
    TComponent owner(nullptr, QStringLiteral("MainForm"));
    auto *language = new TLanguage(&owner, QStringLiteral("Language"));
    // The English pass has to come first, while g_Language is still null; once the language is set
    // it stays set until the fixture is destroyed.
    for (bool translate : {false, true}) {
        if (translate) {
            language->SetLanguageFile(file);
            g_Language = language;
        }
        for (const Case &c : cases) {
            // The constructor takes the login flag last, while Case lists it first, so the fields
            // are passed in a different order from the table.
            const TBLF member(Q("Ann"), Q("201"), 0, c.busy, c.dnd, c.forwardAll, c.loggedIn, QString());
            EXPECT_EQ(member.GetStatusText(), Q(translate ? c.translated : c.english)) << c.english;
        }
    }
}

class BLFGroupTest : public ::testing::Test {
protected:
    // The group owns the members it creates. The pointers kept here are borrowed and stay usable
    // until a test removes or deletes the member.
    BLFGroupTest() : group(Q("Front desk")) {
        numbered = group.AddMember(Q("Ann"), Q("201"));
        named = group.AddMember(Q("sales"), Q("300"));
        other = group.AddMember(Q("Bob"), Q("202"));
    }
    TBLFGroup group;
    TBLF *numbered;
    TBLF *named;
    TBLF *other;
};

TEST_F(BLFGroupTest, NewMembersStartLoggedInAndIdle) {
    EXPECT_EQ(group.GetMemberCount(), 3);
    EXPECT_EQ(group.GetMember(0), numbered);
    // With three members the valid indexes are 0 to 2. One past the end and a negative index both
    // give null.
    EXPECT_EQ(group.GetMember(3), nullptr);
    EXPECT_EQ(group.GetMember(-1), nullptr);
    EXPECT_TRUE(numbered->LoggedIn());
    EXPECT_FALSE(numbered->Busy());
    EXPECT_EQ(numbered->NewMessages(), 0);
    EXPECT_TRUE(numbered->ForwardNumber().isEmpty());
}

TEST_F(BLFGroupTest, BroadcastMatchesByNumberAndByName) {
    // One broadcast can reach several members: "201" finds Ann by number and "sales" finds the
    // second member by name, while Bob matches neither. The flags after the two texts are busy, do
    // not disturb, forward all, logged in and message waiting.
    group.ApplyBLFBroadcast(Q("201"), Q("sales"), true, true, true, false, false);
    for (TBLF *member : {numbered, named}) {
        EXPECT_TRUE(member->Busy());
        EXPECT_TRUE(member->DoNotDisturb());
        EXPECT_TRUE(member->ForwardAll());
        EXPECT_FALSE(member->LoggedIn());
    }
    EXPECT_FALSE(other->Busy());
    EXPECT_TRUE(other->LoggedIn());
    // Names and numbers compare exactly.
    group.ApplyBLFBroadcast(Q("2020"), Q("BOB"), true, false, false, true, false);
    // "2020" merely begins with Bob's number and "BOB" differs from his name in case, so a prefix
    // match or a match without case would make him busy here.
    EXPECT_FALSE(other->Busy());
}

TEST_F(BLFGroupTest, MessageWaitingCountRules) {
    struct Case {
        int before;
        bool waiting;
        int after;
    };
    // The broadcast says whether messages wait, not how many. A count already known is therefore
    // kept (3 stays 3), zero becomes 1 when messages wait, and "none waiting" sets any count back
    // to 0.
    const std::vector<Case> cases = {{3, true, 3}, {3, false, 0}, {0, true, 1}, {0, false, 0}, {1, true, 1}};
    // Both kinds of broadcast have to follow the same count rules, so the table runs once through
    // each.
    for (bool change : {false, true}) {
        for (const Case &c : cases) {
            // All rows share one member, so the count is set afresh before each broadcast;
            // otherwise the result of the previous row would be the starting value.
            numbered->SetNewMessages(c.before);
            if (change)
                group.ApplyBLFBroadcastChange(Q("201"), Q("ann"), false, false, true, c.waiting);
            else
                group.ApplyBLFBroadcast(Q("201"), Q("ann"), false, false, false, true, c.waiting);
            EXPECT_EQ(numbered->NewMessages(), c.after) << c.before << c.waiting << change;
        }
    }
}

TEST_F(BLFGroupTest, BroadcastThatClearsBusyEmptiesParties) {
    // The member must be busy before a party can be stored. Without this step "555" would be
    // dropped and the checks at the end would pass without proving anything.
    group.ApplyBLFBroadcast(Q("201"), Q(""), true, false, false, true, false);
    numbered->SetInboundParty(Q("555"));
    group.ApplyBLFBroadcast(Q("201"), Q(""), false, false, false, true, false);
    EXPECT_TRUE(numbered->InboundParty().isEmpty());
    EXPECT_TRUE(numbered->OutboundParty().isEmpty());
}

TEST_F(BLFGroupTest, LaterBroadcastsLeaveForwardAll) {
    group.ApplyBLFBroadcast(Q("201"), Q(""), false, false, true, true, false);
    // A change broadcast takes no forward-all flag, so the true set by the full broadcast has to
    // survive while busy, do not disturb and logged in are overwritten.
    group.ApplyBLFBroadcastChange(Q("201"), Q(""), true, true, false, false);
    EXPECT_TRUE(numbered->ForwardAll());
    EXPECT_TRUE(numbered->Busy());
    EXPECT_TRUE(numbered->DoNotDisturb());
    EXPECT_FALSE(numbered->LoggedIn());
}

TEST_F(BLFGroupTest, UserInfoSetsPartiesByDirection) {
    struct Case {
        const char *name;
        bool busy;
        const char *direction;
        const char *inbound;
        const char *outbound;
    };
    // The direction decides which party receives "777": "in" the inbound, "og" the outbound. It is
    // compared with case, so "IN" counts as neither and leaves both empty.
    const std::vector<Case> cases = {
        {"busy inbound", true, "in", "777", ""},
        {"busy outbound", true, "og", "", "777"},
        {"not busy inbound", false, "in", "", ""},
        {"busy, other direction", true, "IN", "", ""},
    };
    for (const Case &c : cases) {
        group.ApplyBLFBroadcastChange(Q("201"), Q(""), c.busy, false, true, false);
        // The old party sticks in the busy rows and is dropped in the idle one. The inbound and
        // "IN" rows therefore show that UpdateUserInfo clears an earlier outbound party as well as
        // setting a new one.
        numbered->SetOutboundParty(Q("old"));
        group.UpdateUserInfo(Q("ann"), Q("201"), 4, Q("300"), Q(c.direction), Q("777"), true);
        EXPECT_EQ(numbered->InboundParty(), Q(c.inbound)) << c.name;
        EXPECT_EQ(numbered->OutboundParty(), Q(c.outbound)) << c.name;
        // The message count, forward number and forward-all flag are taken over in all rows,
        // whatever the busy state or direction.
        EXPECT_EQ(numbered->NewMessages(), 4) << c.name;
        EXPECT_EQ(numbered->ForwardNumber(), Q("300")) << c.name;
        EXPECT_TRUE(numbered->ForwardAll()) << c.name;
    }
    // Either number matches; a member's name does not.
    group.UpdateUserInfo(Q("202"), Q("x"), 2, Q(""), Q(""), Q(""), false);
    // Here the member's number was passed as the first argument, while the rows above passed it as
    // the second.
    EXPECT_EQ(other->NewMessages(), 2);
    group.UpdateUserInfo(Q("sales"), Q("y"), 9, Q(""), Q(""), Q(""), false);
    // "sales" is this member's name. A broadcast would match it, but UpdateUserInfo compares
    // numbers only, so the 9 is not stored.
    EXPECT_EQ(named->NewMessages(), 0);
}

TEST_F(BLFGroupTest, VoicemailStatusEmptiesForwardAndPartiesButKeepsForwardAll) {
    group.ApplyBLFBroadcast(Q("300"), Q(""), true, false, true, true, false);
    // Stores a forward number and an inbound party for the next call to erase. "888" can be stored
    // because the broadcast before it made the member busy.
    group.UpdateUserInfo(Q("300"), Q(""), 1, Q("400"), Q("in"), Q("888"), true);
    // The empty texts replace the forward number and the party. There is no forward-all argument,
    // so that flag keeps its value even though the forward number is now empty.
    group.UpdateVoicemailStatus(Q("300"), Q("Sales queue"), 6, Q(""), Q(""), Q(""));
    EXPECT_EQ(named->NewMessages(), 6);
    EXPECT_TRUE(named->ForwardNumber().isEmpty());
    EXPECT_TRUE(named->InboundParty().isEmpty());
    EXPECT_TRUE(named->ForwardAll());
}

TEST_F(BLFGroupTest, EmptyTextsMatchNoMember) {
    // The other tests often leave the name or number of a broadcast empty. If empty texts were
    // compared like others, such a broadcast would also update a member whose own text is empty.
    TBLF *blank = group.AddMember(Q(""), Q(""));
    group.ApplyBLFBroadcast(Q(""), Q(""), true, false, false, true, false);
    group.UpdateUserInfo(Q(""), Q(""), 5, Q(""), Q(""), Q(""), false);
    EXPECT_FALSE(blank->Busy());
    EXPECT_EQ(blank->NewMessages(), 0);
}

TEST_F(BLFGroupTest, FindRemoveAndListMembers) {
    group.AddMember(Q("Ann"), Q("209"));
    // Two members are now called "Ann". The lookup returns the one added first, and it is
    // case-sensitive.
    EXPECT_EQ(group.FindMember(Q("Ann")), numbered);
    EXPECT_EQ(group.FindMember(Q("ann")), nullptr);

    TStringList names;
    TStringList numbers;
    // This entry must be gone from the result: GetMembers empties the list before filling it in
    // member order, duplicates included.
    names.Add(Q("stale"));
    group.GetMembers(&names, &numbers);
    EXPECT_EQ(names.CommaText(), Q("Ann,sales,Bob,Ann"));
    EXPECT_EQ(numbers.CommaText(), Q("201,300,202,209"));
    // A null names list is accepted when just the numbers are wanted.
    group.GetMembers(nullptr, &numbers);

    // Ownership passes to the caller, so the member can still be read after it has left the group.
    // The first "Ann" goes, and the next lookup finds the one with "209".
    std::unique_ptr<TBLF> removed = group.RemoveMember(Q("Ann"));
    EXPECT_EQ(removed.get(), numbered);
    EXPECT_EQ(group.GetMemberCount(), 3);
    EXPECT_EQ(group.FindMember(Q("Ann"))->Number(), Q("209"));
    EXPECT_EQ(group.RemoveMember(Q("Nobody")), nullptr);
    // A removed member is no longer updated.
    group.ApplyBLFBroadcast(Q("201"), Q(""), true, false, false, true, false);
    EXPECT_FALSE(removed->Busy());

    // The pointers named and other are dangling after this call, so the checks below ask the group
    // alone.
    group.DeleteAllMembers();
    EXPECT_EQ(group.GetMemberCount(), 0);
    EXPECT_FALSE(group.HasNumber(Q("300")));
}

TEST_F(BLFGroupTest, RenamedMemberIsFoundByItsNewNumberAndName) {
    group.SetMemberNameNumber(numbered, Q("Anne"), Q("211"));
    EXPECT_EQ(numbered->Name(), Q("Anne"));
    // Both old texts are sent together, so the member would turn busy if either of them still
    // matched.
    group.ApplyBLFBroadcast(Q("201"), Q("Ann"), true, false, false, true, false);
    EXPECT_FALSE(numbered->Busy());
    group.ApplyBLFBroadcast(Q("211"), Q(""), true, false, false, true, false);
    EXPECT_TRUE(numbered->Busy());
    // Busy was switched on through the new number and is switched off through the new name, so
    // each broadcast has a visible effect of its own.
    group.ApplyBLFBroadcast(Q(""), Q("Anne"), false, false, false, true, false);
    EXPECT_FALSE(numbered->Busy());
}

class BLFMonitoring : public ::testing::Test {
protected:
    BLFMonitoring() {
        // Records a start as "+" and a stop as "-" before the number, which lets one vector show
        // both the kind and the order of requests.
        monitor.MonitorQueue = [this](const QString &number, bool on) {
            requests.push_back((on ? Q("+") : Q("-")) + number);
            return true;
        };
    }
    // The groups in these tests are local to the test body, so they are destroyed before the
    // monitor and before the vector its callback writes to.
    TBLFMonitor monitor;
    std::vector<QString> requests;
};

TEST_F(BLFMonitoring, EveryAddMonitorsAndTheLastRemovalStops) {
    TBLFGroup first(Q("One"), &monitor);
    TBLFGroup second(Q("Two"), &monitor);
    first.AddMember(Q("Ann"), Q("201"));
    second.AddMember(Q("Ann again"), Q("201"));
    first.AddMember(Q("Bob"), Q("202"));
    // Monitoring is requested on every add, even for a number that another group already holds,
    // hence "+201" twice.
    EXPECT_EQ(requests, (std::vector<QString>{Q("+201"), Q("+201"), Q("+202")}));

    requests.clear();
    // The second group still holds "201", so nothing is stopped yet. The stop follows when the
    // last member with that number is removed.
    first.RemoveMember(Q("Ann"));
    EXPECT_TRUE(requests.empty());
    second.RemoveMember(Q("Ann again"));
    EXPECT_EQ(requests, std::vector<QString>{Q("-201")});
}

TEST_F(BLFMonitoring, DeleteAllAndDestructionStopEachNumberOnce) {
    auto first = std::make_unique<TBLFGroup>(Q("One"), &monitor);
    TBLFGroup second(Q("Two"), &monitor);
    first->AddMember(Q("Ann"), Q("201"));
    first->AddMember(Q("Ann's desk"), Q("201"));
    first->AddMember(Q("Bob"), Q("202"));
    second.AddMember(Q("Bob"), Q("202"));
    requests.clear();
    // "201" belongs to two members of this group but is released once. "202" is not released,
    // because the second group still has it.
    first->DeleteAllMembers();
    EXPECT_EQ(requests, std::vector<QString>{Q("-201")});

    requests.clear();
    first->AddMember(Q("Cid"), Q("203"));
    // Destroying the group releases its remaining number and also takes the group off the
    // monitor's list, which leaves one.
    first.reset();
    EXPECT_EQ(requests, (std::vector<QString>{Q("+203"), Q("-203")}));
    EXPECT_EQ(monitor.GroupCount(), 1);
}

TEST_F(BLFMonitoring, NewNumberMonitoredOldOneReleased) {
    TBLFGroup group(Q("One"), &monitor);
    TBLF *member = group.AddMember(Q("Ann"), Q("201"));
    requests.clear();
    group.SetMemberNameNumber(member, Q("Ann"), Q("211"));
    // The new number is requested before the old one is released.
    EXPECT_EQ(requests, (std::vector<QString>{Q("+211"), Q("-201")}));
    requests.clear();
    // Just the name changes here, so the monitor is not asked for anything.
    group.SetMemberNameNumber(member, Q("Anne"), Q("211"));
    EXPECT_TRUE(requests.empty());
}

TEST(BLFMonitorLife, GroupOutlivingItsMonitorGoesOnUnmonitored) {
    auto monitor = std::make_unique<TBLFMonitor>();
    int requests = 0;
    monitor->MonitorQueue = [&requests](const QString &, bool) { return ++requests > 0; };
    TBLFGroup group(Q("One"), monitor.get());
    group.AddMember(Q("Ann"), Q("201"));
    // The monitor goes first, so the group must stop using the pointer it was given. The add and
    // delete below would otherwise reach a destroyed object; the count stays at the one request
    // made before.
    monitor.reset();
    group.AddMember(Q("Bob"), Q("202"));
    group.DeleteAllMembers();
    EXPECT_EQ(requests, 1);
    // Without a monitor nothing is asked for.
    TBLFGroup plain(Q("Two"));
    plain.AddMember(Q("Cid"), Q("203"));
    EXPECT_EQ(plain.GetMemberCount(), 1);
}

TEST(BLFGroupSettings, EntryMembersAndText) {
    auto *names = new TStringList;
    auto *numbers = new TStringList;
    for (const char *name : {"Ann", "Bob", "Cid"})
        names->Add(Q(name));
    // Two numbers for three names: the member count follows the names, and the third member has a
    // name but an empty number.
    numbers->Add(Q("201"));
    numbers->Add(Q("202"));
    TBLFGroupSettingsListEntry entry(Q("Front"), names, numbers);
    EXPECT_EQ(entry.GroupName(), Q("Front"));
    EXPECT_EQ(entry.GetMemberCount(), 3);
    EXPECT_EQ(entry.GetMemberName(2), Q("Cid"));
    EXPECT_EQ(entry.GetMemberName(5), QString());
    EXPECT_EQ(entry.GetMemberName(-1), QString());
    EXPECT_EQ(entry.GetMemberNumber(1), Q("202"));
    EXPECT_EQ(entry.GetMemberNumber(2), QString());
    EXPECT_EQ(entry.GetMemberNamesText(), Q("Ann, Bob, Cid"));

    // Null lists are replaced by empty ones, so code reading MemberNames or MemberNumbers from
    // such an entry still gets a list.
    TBLFGroupSettingsListEntry empty(Q(""), nullptr, nullptr);
    ASSERT_NE(empty.MemberNames(), nullptr);
    ASSERT_NE(empty.MemberNumbers(), nullptr);
    EXPECT_EQ(empty.GetMemberCount(), 0);
    EXPECT_EQ(empty.GetMemberNamesText(), QString());
}

TEST(BLFGroupSettings, ListOwnsItsEntries) {
    TBLFGroupSettingsList list;
    EXPECT_EQ(list.AddEntry(new TBLFGroupSettingsListEntry(Q("A"), nullptr, nullptr)), 0);
    EXPECT_EQ(list.AddEntry(new TBLFGroupSettingsListEntry(Q("B"), nullptr, nullptr)), 1);
    EXPECT_EQ(list.AddEntry(new TBLFGroupSettingsListEntry(Q("C"), nullptr, nullptr)), 2);
    // With three entries, 3 is one past the end. Deleting at an index out of range does nothing.
    list.DeleteEntry(3);
    list.DeleteEntry(-1);
    EXPECT_EQ(list.Count(), 3);
    list.DeleteEntry(1);
    // Stops the test if the count is wrong, because the next line dereferences the entry. Deleting
    // index 1 moves "C" from 2 to 1.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetEntry(1)->GroupName(), Q("C"));
    EXPECT_EQ(list.GetEntry(2), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // This entry is still in the list when the test ends, which leaves freeing it to the list's
    // destructor.
    list.AddEntry(new TBLFGroupSettingsListEntry(Q("D"), nullptr, nullptr));
}

} // namespace
