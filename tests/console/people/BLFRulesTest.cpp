/*
 * Checks the rules the lamp window is built on without opening a window: the texts and picture of
 * a row, the sort comparison, the info tip, the settings section and the names allowed in it.
 * These are plain functions tried on values made in each test. The last part tests the index that
 * leads from a position in the user list to the lamps showing that user; its fixture holds one
 * user list and two groups, and the tests ask through the Lamps helper.
 */
#include "console/people/BLFRules.h"
#include "console/people/BLF.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFPositionIndex.h"
#include "console/people/UserList.h"
#include "platform/StringList.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Name and number are fixed and there is no forward number, so the cases differ only in message
// count and state flags.
TBLF Lamp(int messages, bool busy, bool dnd, bool forward, bool loggedIn = true) {
    return TBLF(Q("Ann"), Q("201"), messages, busy, dnd, forward, loggedIn, QString());
}

// The picture number is a sum of flags: busy 1, do not disturb 2, forward all 4 and waiting
// messages 8. With all four set this gives 1 + 2 + 4 + 8 = 15. The count appears in the caption
// only when it is not zero.
TEST(BLFRulesRows, CaptionAndPictureFollowTheState) {
    const struct {
        TBLF member;
        const char *caption;
        int picture;
    } cases[] = {
        {Lamp(0, false, false, false), "Ann", 0},
        {Lamp(0, true, false, false), "Ann", 1},
        {Lamp(0, false, true, false), "Ann", 2},
        {Lamp(0, false, false, true), "Ann", 4},
        {Lamp(2, false, false, false), "Ann (2)", 8},
        {Lamp(2, true, true, true), "Ann (2)", 15},
        // Logged out takes no part in the picture.
        {Lamp(0, false, false, false, false), "Ann", 0},
    };
    for (const auto &c : cases) {
        const TBLFRowTexts row = BLFRowTexts(c.member);
        EXPECT_EQ(row.Caption, Q(c.caption));
        EXPECT_EQ(row.Picture, c.picture) << c.caption;
        EXPECT_EQ(row.NewMessages, QString::number(c.member.NewMessages()));
    }
    EXPECT_EQ(BLFTabCaption(Q("Desk")), Q("   Desk   "));
}

TEST(BLFRulesRows, CompareByEachSortType) {
    TBLFRowTexts a, b;
    a.Caption = Q("Ann");
    b.Caption = Q("Bob");
    a.Number = Q("9");
    b.Number = Q("10");
    a.NewMessages = Q("9");
    b.NewMessages = Q("10");
    a.Picture = 3;
    b.Picture = 1;
    EXPECT_LT(BLFCompare(BLFSortByName, a, b), 0);
    // Numbers and counts compare as texts: "10" before "9".
    EXPECT_GT(BLFCompare(BLFSortByNumber, a, b), 0);
    EXPECT_GT(BLFCompare(BLFSortByNewMessages, a, b), 0);
    // By status the result is the difference of the picture numbers, 3 - 1 = 2, so callers must
    // look at the sign and not compare with 1.
    EXPECT_EQ(BLFCompare(BLFSortByStatus, a, b), 2);
    // A row without sub items goes behind one that has them when sorting by such a column.
    // Swapping the arguments swaps the sign, which a sort needs to give a consistent order.
    a.HasSubItems = false;
    EXPECT_EQ(BLFCompare(BLFSortByNumber, a, b), 1);
    EXPECT_EQ(BLFCompare(BLFSortByNumber, b, a), -1);
    // Columns outside 1 to 3 fall back to sorting by name, even a negative one.
    for (int column : {0, 4, -1})
        EXPECT_EQ(BLFSortTypeForColumn(column), BLFSortByName);
    for (int column : {1, 2, 3})
        EXPECT_EQ(BLFSortTypeForColumn(column), column);
}

// The tip grows in steps: the base text for everyone, status and forward number once the user is
// known, and the other party only with OnCall set as well.
TEST(BLFRulesRows, TipAddsStatePartyAndForwardOnlyForAUser) {
    TBLF member(Q("Ann"), Q("201"), 3, true, false, true, true, Q("555"));
    member.SetInboundParty(Q("0123"));
    TBLFTipContext context;
    // An empty display name means the number is unknown, and the tip then leaves out the name
    // line, as it does for 777 below.
    context.DisplayName = [](const QString &number) { return number == Q("0123") ? Q("Carl") : QString(); };
    const QString base = Q("Name: Ann\nNumber: 201\nNew Messages: 3");
    EXPECT_EQ(BLFInfoTip(member, context), base);
    context.KnownUser = true;
    EXPECT_EQ(BLFInfoTip(member, context), base + Q("\nStatus: Busy, Forward All\nForward Number: 555"));
    context.OnCall = true;
    EXPECT_EQ(
        BLFInfoTip(member, context),
        base +
            Q("\nStatus: Busy, Forward All\nCalling Name: Carl\nCalling Number: 0123\nForward Number: 555"));
    // An inbound party was set earlier, yet only the outbound one is shown now, with Called in
    // place of Calling.
    member.SetOutboundParty(Q("777"));
    EXPECT_EQ(BLFInfoTip(member, context),
              base + Q("\nStatus: Busy, Forward All\nCalled Number: 777\nForward Number: 555"));
}

TEST(BLFRulesSection, GroupsReadBackWithBlanksCommasAndQuotes) {
    TBLFSection section;
    section.VerticalSort = true;
    section.ViewStyle = 3;
    section.SortType = 2;
    section.Groups.push_back({Q("Front Desk"), {Q("Ann, Sales"), Q("Bob \"B\" Day")}, {Q("201"), Q("202")}});
    section.Groups.push_back({Q("Night"), {}, {}});
    TStringList lines;
    lines.Add(Q("Stale=1"));
    WriteBLFSection(&lines, section);
    EXPECT_EQ(lines.Strings(0), Q("Vertical Sort=1"));
    EXPECT_EQ(lines.Strings(1), Q("View Style=3"));
    EXPECT_EQ(lines.Strings(2), Q("Sort Type=2"));
    // Entries with blanks, commas or quotes are put in quotes, and inner quotes are doubled.
    // Without that, the comma in "Ann, Sales" would read back as two members and shift the names
    // against their numbers.
    EXPECT_EQ(lines.Strings(3), Q("Group List=\"Front Desk\",Night"));
    EXPECT_EQ(lines.Strings(4), Q("Front Desk Group Members=\"Ann, Sales\",\"Bob \"\"B\"\" Day\""));
    EXPECT_EQ(lines.IndexOfName(Q("Stale")), -1);
    const TBLFSection back = ReadBLFSection(&lines);
    EXPECT_TRUE(back.VerticalSort);
    EXPECT_EQ(back.ViewStyle, 3);
    EXPECT_EQ(back.SortType, 2);
    ASSERT_EQ(back.Groups.size(), 2u);
    EXPECT_EQ(back.Groups[0].Name, Q("Front Desk"));
    EXPECT_EQ(back.Groups[0].MemberNames, section.Groups[0].MemberNames);
    EXPECT_EQ(back.Groups[0].MemberNumbers, section.Groups[0].MemberNumbers);
    // A group without members still reads back, because its name stands in the group list.
    EXPECT_TRUE(back.Groups[1].MemberNames.isEmpty());
    // A null list is allowed and gives the defaults: no vertical sort, style 0 and no groups.
    const TBLFSection empty = ReadBLFSection(nullptr);
    EXPECT_FALSE(empty.VerticalSort);
    EXPECT_EQ(empty.ViewStyle, 0);
    EXPECT_TRUE(empty.Groups.empty());
}

// Names are compared without regard to case or outer blanks, so both "desk" and "Desk " clash with
// Desk. A semicolon or an opening bracket is refused only as the first character after leading
// blanks; inside a name, as in Sa;les, a semicolon does no harm.
TEST(BLFRulesSection, GroupNamesThatWouldNotReadBackAreRefused) {
    const QStringList others = {Q("Desk")};
    const struct {
        const char *name;
        bool accepted;
    } cases[] = {
        {"Sales", true},   {"  Sales", true},   {"", false},       {"   ", false},
        {"a=b", false},    {"a\nb", false},     {"desk", false},   {"Desk ", false},
        {";Sales", false}, {"  ;Sales", false}, {"[Sales", false}, {"Sa;les", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BLFGroupNameAcceptable(Q(c.name), others), c.accepted) << c.name;
    // A lone low surrogate is not a valid character and cannot be encoded as UTF-8, so the name
    // would not survive being saved.
    EXPECT_FALSE(BLFGroupNameAcceptable(Q("Sales") + QChar(0xDC00), others));
    // The form says why; nothing while the name is empty or fine.
    EXPECT_FALSE(BLFGroupNameRefusal(Q(";Sales"), others).isEmpty());
    EXPECT_EQ(BLFGroupNameRefusal(Q("desk"), others), Q("Another group has this name."));
    EXPECT_TRUE(BLFGroupNameRefusal(Q(""), others).isEmpty());
    EXPECT_TRUE(BLFGroupNameRefusal(Q("Sales"), others).isEmpty());
}

// The index against the groups' own rule: by extension or by user name, every group.
class BLFRulesPositionIndex : public ::testing::Test {
protected:
    // The members cover both ways to match. The desk member sales has number 999 and is found by
    // user name only, while Front in the night group is found by extension 201 only.
    void SetUp() override {
        users.AddUser(Q("anna"), Q("202"), Q("Anna Berg"), QString(), QString(), QString(), false);
        users.AddUser(Q("sales"), Q("201"), QString(), QString(), QString(), QString(), false);
        desk.AddMember(Q("Anna"), Q("202"));
        desk.AddMember(Q("sales"), Q("999"));
        night.AddMember(Q("Front"), Q("201"));
        night.AddMember(Q("Anna again"), Q("202"));
        // The order here fixes the order of the results: lamps of Desk come before those of Night.
        groups = {&desk, &night};
    }

    // Users and groups are passed in at each call, which lets the index notice a changed user list
    // without being told.
    std::vector<TBLF *> Lamps(int position) {
        std::vector<TBLF *> out;
        for (const auto &lamp : index.LampsAt(position, &users, groups))
            out.push_back(lamp.Member);
        return out;
    }

    TUserList users;
    TBLFGroup desk{Q("Desk")};
    TBLFGroup night{Q("Night")};
    std::vector<TBLFGroup *> groups;
    TBLFPositionIndex index;
};

TEST_F(BLFRulesPositionIndex, AUserFindsItsLampsInEveryGroup) {
    EXPECT_EQ(Lamps(0), (std::vector<TBLF *>{desk.GetMember(0), night.GetMember(1)}));
    // By extension in one group, by user name in the other.
    EXPECT_EQ(Lamps(1), (std::vector<TBLF *>{desk.GetMember(1), night.GetMember(0)}));
    // Position 2 is just behind the last user. Positions outside the list, negative ones included,
    // give no lamps and no error.
    EXPECT_TRUE(Lamps(2).empty());
    EXPECT_TRUE(Lamps(-1).empty());
}

TEST_F(BLFRulesPositionIndex, AnEditedMemberAndANewUserListAreFollowed) {
    ASSERT_EQ(Lamps(0).size(), 2u);
    // A changed member has to be announced with Invalidate. Anna's desk lamp moves from 202 to
    // 205, so only her lamp in Night still belongs to position 0.
    desk.SetMemberNameNumber(desk.GetMember(0), Q("Anna"), Q("205"));
    index.Invalidate();
    EXPECT_EQ(Lamps(0), (std::vector<TBLF *>{night.GetMember(1)}));
    // A new list with other users at the same places: no invalidation needed.
    users.Clear();
    // Bob now stands at position 0 with 205 and finds the lamp edited above; Carl at position 1
    // with 201 finds Front.
    users.AddUser(Q("bob"), Q("205"), QString(), QString(), QString(), QString(), false);
    users.AddUser(Q("carl"), Q("201"), QString(), QString(), QString(), QString(), false);
    EXPECT_EQ(Lamps(0), (std::vector<TBLF *>{desk.GetMember(0)}));
    EXPECT_EQ(Lamps(1), (std::vector<TBLF *>{night.GetMember(0)}));
    // A later reply that moves a listed user to another extension in place is followed too.
    ASSERT_TRUE(users.ProcessUserList(Q("bob,201,,,,0,,,\ncarl,205,,,,0,,,\n")));
    // The reply swapped the two extensions while the number of users and their places stayed the
    // same, so the index cannot rely on the list's length to notice a change. The results swap
    // accordingly.
    EXPECT_EQ(Lamps(0), (std::vector<TBLF *>{night.GetMember(0)}));
    EXPECT_EQ(Lamps(1), (std::vector<TBLF *>{desk.GetMember(0)}));
}

} // namespace
