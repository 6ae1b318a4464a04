/*
 * Checks the user list: parsing of text replies into entries, lookups, status bits and presence. A
 * reply is merged into the list, so a known user is updated at the same place and address, and a
 * new one is appended; the result tells whether anything changed. Lookups give the first match or
 * null. Entries are added and read on one thread while another sets presence by messaging
 * identity, which is the one cross-thread use tested here.
 */
#include "console/people/UserList.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct UserLineCase {
    const char *name;
    QString line;
    QString userName, extension, fullName, imUserId, email, cloudAddress;
    bool messagingEnabled;
};

TEST(UserListReply, ReadsTheNineFieldsOfALine) {
    const QString long70(70, QLatin1Char('u'));
    const QString long130(130, QLatin1Char('e'));
    // A line holds user name, extension, full name, two fields that are not checked here, the
    // messaging flag, messaging identity, e-mail and cloud address. Quotes protect a comma, the
    // flag counts only as 1 after trimming, and fields missing at the end stay empty.
    const std::vector<UserLineCase> cases = {
        {"all fields", Q("jsmith,201,John Smith,x,y,1,js@im,john@example.com,john@cloud"), Q("jsmith"),
         Q("201"), Q("John Smith"), Q("js@im"), Q("john@example.com"), Q("john@cloud"), true},
        {"flag trimmed", Q("a,202,,,, 1 ,a@im,,"), Q("a"), Q("202"), Q(""), Q("a@im"), Q(""), Q(""), true},
        {"flag other than 1", Q("b,203,,,,0,b@im,,"), Q("b"), Q("203"), Q(""), Q("b@im"), Q(""), Q(""),
         false},
        {"quoted full name", Q("c,204,\"Smith, Carol\",,,1,c@im,c@mail,"), Q("c"), Q("204"),
         Q("Smith, Carol"), Q("c@im"), Q("c@mail"), Q(""), true},
        {"short line", Q("d,205,Dee"), Q("d"), Q("205"), Q("Dee"), Q(""), Q(""), Q(""), false},
        {"long user name cut at 63", long70 + Q(",206,,,,1,u@im,,"), QString(63, QLatin1Char('u')), Q("206"),
         Q(""), Q("u@im"), Q(""), Q(""), true},
        {"long e-mail cut at 119", Q("e,207,,,,1,e@im,") + long130 + Q(",e@cloud"), Q("e"), Q("207"), Q(""),
         Q("e@im"), QString(119, QLatin1Char('e')), Q("e@cloud"), true},
        {"extra fields skipped", Q("f,208,,,,1,f@im,,,more,fields"), Q("f"), Q("208"), Q(""), Q("f@im"),
         Q(""), Q(""), true},
    };
    for (const UserLineCase &c : cases) {
        TUserList list;
        // The list is fresh for each case, so true means that the line added its user.
        EXPECT_TRUE(list.ProcessUserList(c.line + Q("\r\n"))) << c.name;
        ASSERT_EQ(list.Count(), 1) << c.name;
        const TUserListEntry *entry = list.GetEntry(0);
        EXPECT_EQ(entry->UserName(), c.userName) << c.name;
        EXPECT_EQ(entry->Extension(), c.extension) << c.name;
        EXPECT_EQ(entry->FullName(), c.fullName) << c.name;
        EXPECT_EQ(entry->IMUserId(), c.imUserId) << c.name;
        EXPECT_EQ(entry->Email(), c.email) << c.name;
        EXPECT_EQ(entry->CloudAddress(), c.cloudAddress) << c.name;
        EXPECT_EQ(entry->MessagingEnabled(), c.messagingEnabled) << c.name;
        EXPECT_FALSE(entry->ForwardAll()) << c.name;
        EXPECT_EQ(entry->Status(), 0) << c.name;
        EXPECT_EQ(entry->Presence(), TUserPresence{}) << c.name;
    }
}

TEST(UserListReply, LaterRepliesUpdateInPlaceAndAppend) {
    TUserList list;
    ASSERT_TRUE(list.ProcessUserList(Q("ann,201,Ann,,,1,ann@im,,\nbob,202,Bob,,,1,bob@im,,\n")));
    // Kept to prove that a later reply changes this same entry instead of replacing it, so
    // pointers to it remain valid.
    TUserListEntry *bob = list.GetEntry(1);
    bob->SetStatus(UserStatusBusy);

    // Same reply again: nothing changes.
    EXPECT_FALSE(list.ProcessUserList(Q("ann,201,Ann,,,1,ann@im,,\nbob,202,Bob,,,1,bob@im,,\n")));

    // Bob, matched by identity whatever its case, gets new fields and keeps his place and status.
    EXPECT_TRUE(list.ProcessUserList(Q("robert,212,Robert,,,0,BOB@IM,r@mail,r@cloud\ncid,203,Cid,,,1,cid@im,,"
                                       "\nann,201,Ann,,,1,ann@im,,\n")));
    // Ann and Bob are matched and Cid is appended at 2, although the reply lists Bob first and Ann
    // last.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetEntry(1), bob);
    EXPECT_EQ(bob->UserName(), Q("robert"));
    EXPECT_EQ(bob->Extension(), Q("212"));
    EXPECT_EQ(bob->FullName(), Q("Robert"));
    EXPECT_EQ(bob->Email(), Q("r@mail"));
    EXPECT_EQ(bob->CloudAddress(), Q("r@cloud"));
    EXPECT_EQ(bob->IMUserId(), Q("bob@im"));
    // The messaging flag is not among the updated fields.
    EXPECT_TRUE(bob->MessagingEnabled());
    EXPECT_EQ(bob->Status(), UserStatusBusy);
    EXPECT_EQ(list.GetEntry(2)->UserName(), Q("cid"));
}

TEST(UserListReply, UsersWithoutIdentityStayApart) {
    TUserList list;
    ASSERT_TRUE(list.ProcessUserList(Q("ann,201,Ann,,,0,,,\nbob,202,Bob,,,0,,,\n")));
    ASSERT_EQ(list.Count(), 2);
    // Without an identity the match falls back on the user name, ignoring case, so BOB updates
    // bob. Empty identities are not taken as equal, or Bob's line would have changed Ann's entry.
    EXPECT_TRUE(list.ProcessUserList(Q("BOB,222,Bob B,,,0,,,\nann,201,Ann,,,0,,,\n")));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetEntry(1)->UserName(), Q("BOB"));
    EXPECT_EQ(list.GetEntry(1)->Extension(), Q("222"));
}

TEST(UserListReply, LineBreaksEmptyLinesAndNul) {
    TUserList list;
    // Empty lines are skipped, whatever the mix of line breaks. The NUL ends the reply, so cid
    // after it is not read and two users remain.
    list.ProcessUserList(Q("\r\n\r\nann,201,,,,1,a,,\r\r\n\nbob,202,,,,1,b,,") + QChar(u'\0') +
                         Q("\ncid,203,,,,1,c,,"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetEntry(1)->UserName(), Q("bob"));
}

class UserListLookup : public ::testing::Test {
protected:
    UserListLookup() {
        // Alice's and Bob's extensions differ only by a leading zero, and Bob has no messaging
        // identity or cloud address, which makes him the result of empty lookups.
        list.AddUser(Q("Alice"), Q("0201"), Q(""), Q("alice@im"), Q("alice@mail"), Q("Alice@Cloud"), true);
        list.AddUser(Q("bob"), Q("201"), Q("Robert Jones"), Q(""), Q(""), Q(""), false);
        list.AddUser(Q("carol"), Q("A12"), Q("Carol"), Q("CAROL@IM"), Q(""), Q("carol@cloud"), true);
    }
    TUserList list;
};

TEST_F(UserListLookup, ExactAndCaseInsensitiveLookups) {
    struct Case {
        const char *name;
        TUserListEntry *found;
        int expected;
    };
    // The lookups run while the table is built, and an expected -1 stands for null. Extensions
    // need an exact match with case, and an empty one finds nobody; the other lookups ignore case.
    const std::vector<Case> cases = {
        {"extension exact", list.FindByExtension(Q("201")), 1},
        {"extension no leading zero match", list.FindByExtension(Q("20")), -1},
        {"extension case counts", list.FindByExtension(Q("a12")), -1},
        {"extension empty", list.FindByExtension(Q("")), -1},
        {"name ignoring case", list.FindByName(Q("ALICE")), 0},
        {"name no partial match", list.FindByName(Q("ali")), -1},
        {"display name from full name", list.FindByDisplayName(Q("robert jones")), 1},
        {"display name falls back to user name", list.FindByDisplayName(Q("alice")), 0},
        {"display name is not the user name when a full name is set", list.FindByDisplayName(Q("bob")), -1},
        {"messaging identity ignoring case", list.FindByIMUserId(Q("carol@im")), 2},
        {"messaging identity empty finds the first empty one", list.FindByIMUserId(Q("")), 1},
        {"messaging identity unknown", list.FindByIMUserId(Q("dave@im")), -1},
        {"cloud address ignoring case", list.FindByCloudAddress(Q("alice@cloud")), 0},
        {"cloud address empty finds the first empty one", list.FindByCloudAddress(Q("")), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.found, c.expected < 0 ? nullptr : list.GetEntry(c.expected)) << c.name;
}

TEST_F(UserListLookup, FirstMatchWinsAndOutOfRangeIsNull) {
    // AddUser accepts duplicates and returns the new index, here 3. The older entry keeps winning
    // the lookups.
    EXPECT_EQ(list.AddUser(Q("ALICE"), Q("0201"), Q(""), Q("ALICE@IM"), Q(""), Q(""), false), 3);
    EXPECT_EQ(list.FindByName(Q("alice")), list.GetEntry(0));
    EXPECT_EQ(list.FindByExtension(Q("0201")), list.GetEntry(0));
    EXPECT_EQ(list.FindByIMUserId(Q("alice@im")), list.GetEntry(0));
    EXPECT_EQ(list.GetEntry(-1), nullptr);
    EXPECT_EQ(list.GetEntry(4), nullptr);
    // Clear also takes back the ready flag, so it is set first.
    list.SetReady(true);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Ready());
    EXPECT_EQ(list.FindByIMUserId(Q("alice@im")), nullptr);
}

TEST(UserListEntry, DisplayNameAndStatus) {
    TUserListEntry plain(Q("jdoe"), Q("201"), Q(""), Q(""), Q(""), Q(""), false);
    EXPECT_EQ(plain.GetDisplayName(), Q("jdoe"));
    TUserListEntry named(Q("jdoe"), Q("201"), Q("Jane Doe"), Q(""), Q(""), Q(""), false);
    EXPECT_EQ(named.GetDisplayName(), Q("Jane Doe"));

    struct Case {
        std::uint8_t before, broadcast, after;
    };
    // The result is (before & 0x01) | (broadcast & 0x3E): busy is kept from before and never taken
    // from the broadcast. For 0x1F and 0x01 that is 0x01 | 0x00 = 0x01, so the other old bits are
    // lost.
    const std::vector<Case> cases = {
        {0x00, 0xFF, 0x3E}, // busy stays clear, bits 6 and 7 dropped
        {0x01, 0x00, 0x01}, // busy stays set
        {0x01, 0x3E, 0x3F}, {0xC0, 0x12, 0x12}, {0x1F, 0x01, 0x01},
    };
    for (const Case &c : cases) {
        named.SetStatus(c.before);
        named.SetStatusKeepBusy(c.broadcast);
        EXPECT_EQ(named.Status(), c.after) << int(c.before) << " " << int(c.broadcast);
    }
    named.SetStatus(UserStatusBusy | UserStatusMessageWaiting);
    EXPECT_TRUE(named.IsBusy());
}

TEST(UserListPresence, WrittenFromAnotherThreadByIdentity) {
    TUserList list;
    for (int i = 0; i < 200; ++i)
        list.AddUser(QStringLiteral("user%1").arg(i), QString::number(200 + i), QString(),
                     QStringLiteral("user%1@im").arg(i), QString(), QString(), true);
    EXPECT_EQ(list.GetIMUserIds().size(), 200);

    std::atomic<bool> done{false};
    // The upper-case identity shows that the match ignores case. GetIMUserIds is called anew in
    // each round, so users added meanwhile can be reached too.
    std::thread writer([&list, &done] {
        for (int round = 0; round < 50; ++round)
            for (const QString &id : list.GetIMUserIds())
                list.SetPresenceByIMUserId(id.toUpper(), round % 4, 1, true);
        done = true;
    });
    // The GUI thread reads meanwhile, and keeps adding users as a later reply would.
    int extra = 0;
    // This thread alone adds users, so it can walk by index; the presence it reads may be changing
    // at that moment. The cap of 100 keeps the list from growing for as long as the writer runs.
    while (!done) {
        for (int i = 0; i < list.Count(); ++i)
            (void)list.GetEntry(i)->Presence();
        if (extra < 100) {
            list.AddUser(QStringLiteral("late%1").arg(extra), QString(), QString(),
                         QStringLiteral("late%1@im").arg(extra), QString(), QString(), true);
            ++extra;
        }
    }
    // The last round is 49, so the final mode is 49 % 4 = 1. Joining first makes sure that no
    // write is still under way.
    writer.join();
    EXPECT_EQ(list.GetEntry(0)->Presence(), (TUserPresence{49 % 4, 1, true}));
    // An empty identity is refused here, although FindByIMUserId finds the first user without one.
    EXPECT_FALSE(list.SetPresenceByIMUserId(Q(""), 1, 1, true));
    EXPECT_FALSE(list.SetPresenceByIMUserId(Q("nobody@im"), 1, 1, true));
    ASSERT_TRUE(list.SetPresenceByIMUserId(Q("user7@im"), 2, 0, false));
    EXPECT_EQ(list.GetEntry(7)->PresenceMode(), 2);
    EXPECT_EQ(list.GetEntry(7)->PresenceType(), 0);
    EXPECT_FALSE(list.GetEntry(7)->PresenceFlag());
}

} // namespace
