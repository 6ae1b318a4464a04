// The decisions of the data replies: search matches, the upgrade gate, one user's broadcast step, the
// tag routes and the user-information fields.
#include "console/mainform/datafiles/ReplyRules.h"
#include "engine/BusyLampStatus.h"

#include <gtest/gtest.h>

namespace {

// A user-information reply of `count` fields, field i holding `values[i]` where given, else "x".
QString UserInfo(int count, const std::map<int, QString> &values = {}) {
    // Fields count from 0, and one without a value holds x, which UserInfoFlag reads as false, so
    // a test switches on only the flags it names.
    QStringList fields;
    for (int i = 0; i < count; ++i)
        fields << (values.count(i) ? values.at(i) : QStringLiteral("x"));
    return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

} // namespace

// Numbers are compared without their punctuation, so 555-01 (55501) is found in (555) 0199
// (5550199), while 556 is not. A name match ignores case and the blanks around the search text,
// and may start inside a word: ann is found in Joanne.
TEST(ReplyRules, NumbersAndNamesMatchAsTheSearchBoxExpects) {
    EXPECT_EQ(NormaliseNumber(QStringLiteral("+1 (55) 0-9")), QStringLiteral("15509"));
    const struct {
        const char *Search;
        const char *Candidate;
        bool Name;
        bool Matches;
    } cases[] = {
        {"555-01", "(555) 0199", false, true},  {"556", "(555) 0199", false, false},
        {" ann ", "Joanne Smith", true, true},  {"ANN", "joanne smith", true, true},
        {"anne s", "Joanne Smith", true, true}, {"bob", "Joanne Smith", true, false},
    };
    for (const auto &c : cases) {
        const QString search = QString::fromLatin1(c.Search);
        const QString candidate = QString::fromLatin1(c.Candidate);
        EXPECT_EQ(c.Name ? MatchesSearchName(search, candidate) : MatchesSearchNumber(search, candidate),
                  c.Matches)
            << c.Search << " / " << c.Candidate;
    }
}

// DecideBroadcast weighs the byte that came in against the status held for the user. An equal byte
// is ignored in the first row, but three rows with equal bytes still apply: one with the Stored
// bit, one busy with OnCall set, and one with the forward-all bit.
TEST(ReplyRules, BroadcastStepOfOneUser) {
    constexpr std::uint8_t Busy = UserStatusBusy, Fwd = UserStatusForwardAll, Msg = UserStatusMessageWaiting,
                           Stored = UserStatusStored, Dnd = UserStatusDoNotDisturb;
    const struct {
        const char *Name;
        // StoredStatus is what was held before and Byte what the broadcast brings. Without Cached
        // the byte replaces the status whole, so Busy | 0x80 stays as it is. With Cached, bit 0
        // survives from the stored status and bits 6 and 7 are dropped: stored Busy with byte 0xC0
        // | Dnd gives Busy | Dnd, and stored 0 with byte Busy | Dnd gives Dnd.
        std::uint8_t StoredStatus, Byte;
        bool First, Cached, OnCall;
        bool Apply;
        std::uint8_t Status;
        bool Full, Fetch, SetsForwardAll;
    } cases[] = {
        {"unchanged byte does nothing", Dnd, Dnd, false, false, false, false, 0, false, false, false},
        {"changed byte is stored whole", 0, Busy | 0x80, false, false, false, true, Busy | 0x80, false, false,
         false},
        {"stored bit 5 applies again", Stored, Stored, false, false, false, true, Stored, false, false,
         false},
        {"busy under -oncall applies and fetches", Busy, Busy, false, false, true, true, Busy, false, true,
         false},
        {"forward-all bit always fetches", Fwd, Fwd, false, false, false, true, Fwd, false, true, false},
        {"message waiting with bit 5 fetches", 0, Msg | Stored, false, false, false, true, Msg | Stored,
         false, true, false},
        {"message waiting alone fetches on the first", 0, Msg, true, false, false, true, Msg, true, true,
         true},
        {"message waiting alone later does not", 0, Msg, false, false, false, true, Msg, false, false, false},
        {"replayed keeps bit 0 and drops 6 and 7", Busy, 0xC0 | Dnd, false, true, false, true, Busy | Dnd,
         true, false, true},
        {"replayed clears a busy bit it lacks only from the byte", 0, Busy | Dnd, false, true, false, true,
         Dnd, true, false, true},
    };
    for (const auto &c : cases) {
        const TBroadcastStep step = DecideBroadcast(c.StoredStatus, c.Byte, c.First, c.Cached, c.OnCall);
        EXPECT_EQ(step.Apply, c.Apply) << c.Name;
        EXPECT_EQ(step.SetForwardAll, c.SetsForwardAll) << c.Name;
        // The other results are not compared for a step that is not applied, so the zero status in
        // the first row is only a filler. Apply and SetForwardAll are checked before this, since
        // they must hold for that row as well.
        if (!c.Apply)
            continue;
        EXPECT_EQ(step.Status, c.Status) << c.Name;
        EXPECT_EQ(step.FullApply, c.Full) << c.Name;
        EXPECT_EQ(step.FetchDetails, c.Fetch) << c.Name;
    }
}

// Kind ends at the first colon and Detail starts after the last one, so
// HuntInfo|GroupEntry:a:RefreshStatus loses its middle part. A tag without a colon is both Kind
// and Detail. The route can hang on either half: MemberOf|DirectoryForm is routed with GetStatus
// but not with Other.
TEST(ReplyRules, TagsSplitAndRouteByTheFirstMatch) {
    const struct {
        const char *Tag;
        const char *Kind;
        const char *Detail;
        TReplyRoute Route;
    } cases[] = {
        {"UserInfo3|UserEntry:GetStatus", "UserInfo3|UserEntry", "GetStatus", TReplyRoute::UserInfo},
        {"UserInfo2|DirectoryForm:GetStatus", "UserInfo2|DirectoryForm", "GetStatus", TReplyRoute::UserInfo},
        {"WhoIs|BLFBroadcast:RefreshDisplay", "WhoIs|BLFBroadcast", "RefreshDisplay", TReplyRoute::WhoIs},
        {"HuntCallList:Sales", "HuntCallList", "Sales", TReplyRoute::HuntCallList},
        {"HuntList|GroupEntry:GetStatus", "HuntList|GroupEntry", "GetStatus",
         TReplyRoute::HuntListGroupEntry},
        {"HuntList|GroupStatusForm:Main", "HuntList|GroupStatusForm", "Main",
         TReplyRoute::HuntListGroupStatusForm},
        {"HuntInfo|GroupEntry:a:RefreshStatus", "HuntInfo|GroupEntry", "RefreshStatus",
         TReplyRoute::HuntInfoGroupEntry},
        {"UserInfo3|GroupEntry:GetStatus", "UserInfo3|GroupEntry", "GetStatus",
         TReplyRoute::UserInfo3GroupEntry},
        {"MemberOf|UserEntry:RefreshGroupStatus", "MemberOf|UserEntry", "RefreshGroupStatus",
         TReplyRoute::MemberOfUserEntry},
        {"MemberOf|DirectoryForm:GetStatus", "MemberOf|DirectoryForm", "GetStatus",
         TReplyRoute::MemberOfDirectoryForm},
        {"MemberOf|DirectoryForm:Other", "MemberOf|DirectoryForm", "Other", TReplyRoute::None},
        {"ConfMemberList:1", "ConfMemberList", "1", TReplyRoute::ConfMemberList},
        {"UserInfo3|BLFBroadcast", "UserInfo3|BLFBroadcast", "UserInfo3|BLFBroadcast", TReplyRoute::None},
        {"HuntCallList", "HuntCallList", "HuntCallList", TReplyRoute::HuntCallList},
        {"Nothing:known", "Nothing", "known", TReplyRoute::None},
    };
    for (const auto &c : cases) {
        const TReplyTag tag = SplitReplyTag(c.Tag);
        EXPECT_EQ(tag.Kind, c.Kind) << c.Tag;
        EXPECT_EQ(tag.Detail, c.Detail) << c.Tag;
        EXPECT_EQ(RouteOfTag(c.Tag), c.Route) << c.Tag;
    }
    EXPECT_EQ(ConferenceRoomOfDetail("1"), 1);
    // A detail that is no number, empty text included, gives -1 and not 0.
    EXPECT_EQ(ConferenceRoomOfDetail("x"), -1);
    EXPECT_EQ(ConferenceRoomOfDetail(""), -1);
}

// One lone surrogate leaves the other fields apart, and itself in its field.
TEST(ReplyRules, UserInfoFieldsKeepALoneSurrogateInItsField) {
    const QString lone(QChar(0xDC00));
    // A line break inside the reply parts fields as a comma does, and the last line end is
    // dropped. The comma after 1 still opens a field, so the result has four fields and ends in an
    // empty one.
    EXPECT_EQ(
        UserInfoFields(QStringLiteral("anna") + lone + QStringLiteral(",202\r\n1,\n")),
        (QStringList{QStringLiteral("anna") + lone, QStringLiteral("202"), QStringLiteral("1"), QString()}));
}

// FillUserStatus gets the same record again and again here, so each call must set or clear what an
// earlier one left. Its result tells whether there were enough fields for the dialog: 20 and 27
// are too few, 30 and 44 are enough.
TEST(ReplyRules, DirectoryFormRecordFromTheUserInfoFields) {
    // 20 fields: too few for the lamp (the router's part) and for the dialog.
    UserStatus_t status;
    EXPECT_EQ(UserInfoFields(UserInfo(20)).size(), 20);
    EXPECT_FALSE(FillUserStatus(UserInfoFields(UserInfo(20)), status));
    EXPECT_EQ(status.LoginState, 2);

    // 27 fields: no dialog.
    EXPECT_FALSE(FillUserStatus(UserInfoFields(UserInfo(27)), status));

    // 44 fields: the login state field is missing.
    EXPECT_TRUE(FillUserStatus(UserInfoFields(UserInfo(44, {{5, "1"}, {6, "300"}, {9, "401"}})), status));
    // The login state is the field at index 44, and 44 fields end at index 43. LoginState then
    // reads 2, while the loop below puts 1 at index 44 and expects 1.
    EXPECT_EQ(status.LoginState, 2);
    EXPECT_TRUE(status.Forwarding.ForwardUnconditional);
    EXPECT_EQ(status.Forwarding.ForwardNumber, QStringLiteral("300"));
    EXPECT_TRUE(status.Forwarding.FollowMe);
    EXPECT_EQ(status.Forwarding.FollowMeNumber, QStringLiteral("401"));

    // 70 to 74 fields: each flag beyond the end reads false.
    for (int count = 70; count <= 75; ++count) {
        // Both flags start as true, so a call that skipped a missing field instead of clearing it
        // would fail.
        status.Forwarding.MobileTwinningAvailable = true;
        status.Forwarding.FwdIntCallsBusyNoAns = true;
        std::map<int, QString> values = {{44, "1"}, {67, "0700"}, {68, "1"}, {69, "1"}};
        for (int i : {70, 74})
            if (i < count)
                values[i] = QStringLiteral("1");
        EXPECT_TRUE(FillUserStatus(UserInfoFields(UserInfo(count, values)), status)) << count;
        EXPECT_EQ(status.LoginState, 1);
        EXPECT_TRUE(status.Forwarding.FwdIntCallsUncond);
        EXPECT_TRUE(status.Forwarding.MobileTwinning);
        EXPECT_EQ(status.Forwarding.MobileTwinningNumber, QStringLiteral("0700"));
        EXPECT_EQ(status.Forwarding.FwdIntCallsBusyNoAns, count > 70) << count;
        EXPECT_EQ(status.Forwarding.MobileTwinningAvailable, count > 74) << count;
    }

    // A shorter reply after a long one keeps nothing of the earlier user.
    EXPECT_TRUE(FillUserStatus(UserInfoFields(UserInfo(30)), status));
    // The record still holds the 75-field reply of the last round, where these flags were on and
    // the number was 0700; 30 fields end long before them.
    EXPECT_FALSE(status.Forwarding.MobileTwinningAvailable);
    EXPECT_TRUE(status.Forwarding.MobileTwinningNumber.isEmpty());
    EXPECT_FALSE(status.Forwarding.FwdIntCallsUncond);
}

TEST(ReplyRules, FlagsMembershipsAndProfileKeys) {
    for (const char *on : {"1", "-1", "true", "TRUE", "2"})
        EXPECT_TRUE(UserInfoFlag(QString::fromLatin1(on))) << on;
    // The filler x of UserInfo has to be off, or the replies built with it would switch flags on.
    for (const char *off : {"0", "", "yes", "false", "x"})
        EXPECT_FALSE(UserInfoFlag(QString::fromLatin1(off))) << off;

    const QStringList lines = {
        QStringLiteral("Main,200,a,b,c,d,e,f,1"),
        QStringLiteral("Support,110,a,b,c,d,e,f,0"),
        QStringLiteral("Short,120,a,b,c,d,e,f"),
        QStringLiteral("Bad,xx,a,b,c,d,e,f,1"),
    };
    const std::vector<TMembershipChange> changes = MembershipChanges(lines);
    // The group number is the second field and the switch the ninth. Short has only eight fields
    // and Bad has no number for its group, so both are left out, and the two good lines keep their
    // order.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Group, 200);
    EXPECT_TRUE(changes[0].Enable);
    EXPECT_EQ(changes[1].Group, 110);
    EXPECT_FALSE(changes[1].Enable);

    // In an INI file = ends the key, [ opens a section and ; starts a comment, so such keys would
    // not be read back as written.
    EXPECT_TRUE(IsPlainProfileKey(QStringLiteral("Extn201")));
    for (const char *bad : {"", "a=b", "[x", "y]", "a\nb", "a\tb", ";x", " x", "x ", "x\x7f"})
        EXPECT_FALSE(IsPlainProfileKey(QString::fromLatin1(bad))) << bad;
    // A lone surrogate would come back as another character; a pair is one.
    EXPECT_FALSE(IsPlainProfileKey(QStringLiteral("x") + QChar(0xD800)));
    // This character takes two units in a QString, a high and a low surrogate, so a check of
    // single units would turn it down.
    EXPECT_TRUE(IsPlainProfileKey(QStringLiteral("x\U0001F600")));
}
