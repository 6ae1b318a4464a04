/*
 * Checks how conference lists are filled and cleared, what is sent when a call is moved into a
 * conference, and how room members and room names are kept. Room names sit in one program-wide
 * settings object and decide the host of a simple conference, so a test sets them before it adds
 * entries and the fixture resets them around each test. The call tests add a connected call on a
 * loopback engine: an action runs through Sent, which picks its packet out of what the fake phone
 * system received, and TransferOf turns that packet into a short code and a text.
 */
#include "console/collab/ConferenceList.h"
#include "console/collab/ConferenceInfoUnit.h"
#include "console/collab/Conferencing.h"
#include "console/people/UserList.h"
#include "platform/TextEncoding.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/EngineLoopback.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallScript.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The room names are program-wide: every test starts and ends without them.
class ConferenceListTest : public ConsoleTest {
protected:
    ConferenceListTest() { ConferencingSettings()->Reset(); }
    ~ConferenceListTest() override {
        ConferencingSettings()->Reset();
        // A test may have pointed this at a language object of its own, which no longer exists
        // once the test body has ended.
        g_Language = nullptr;
    }
};

struct Row {
    QString id;
    QString host;
};

std::vector<Row> Rows(const TConferenceList &list) {
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        rows.push_back({list.GetEntry(i)->Id(), list.GetEntry(i)->Host()});
    return rows;
}

// The reply travels as big-endian UTF-16 without a byte order mark, and its length is given in
// bytes: "c1" is 00 63 00 31, so 4.
void AddReply(TConferenceList &list, const QString &text) {
    const QByteArray bytes = EncodeText(text, TTextEncoding::UTF16BENoBOM);
    list.AddSimpleConferences(reinterpret_cast<const uint8_t *>(bytes.constData()),
                              static_cast<int>(bytes.size()));
}

TEST_F(ConferenceListTest, SimpleConferenceReplies) {
    // Only the text before a line's first comma becomes the id, so "c1,a,b" gives "c1". The host
    // is that of the first room whose name equals the id exactly. An unnamed room therefore
    // matches an empty id: with "Sales" and an empty second name, the reply "," gets "host two",
    // and with both names empty it gets "host one".
    struct Case {
        const char *name;
        QString room1, room2;
        QString reply;
        std::vector<std::pair<const char *, const char *>> expected;
    };
    const std::vector<Case> cases = {
        {"empty reply", {}, {}, QString(), {}},
        {"three fields and one", {}, {}, Q("c1,a,b\r\nc2"), {{"c1", ""}, {"c2", ""}}},
        {"an empty line adds nothing, nor does the last break",
         {},
         {},
         Q("c1\n\nc2\r\n"),
         {{"c1", ""}, {"c2", ""}}},
        {"line breaks of every kind",
         {},
         {},
         Q("c1\rc2\nc3\r\nc4"),
         {{"c1", ""}, {"c2", ""}, {"c3", ""}, {"c4", ""}}},
        {"a leading comma gives an empty id",
         Q("Sales"),
         Q("Support"),
         Q(",x,y\r\nc2"),
         {{"", ""}, {"c2", ""}}},
        {"an empty id takes the host of the room without a name", Q("Sales"), {}, Q(","), {{"", "host two"}}},
        {"the text ends at the first NUL",
         {},
         {},
         Q("c1\nc2") + QChar(0) + Q("\nc3"),
         {{"c1", ""}, {"c2", ""}}},
        {"ids equal to room names exactly",
         Q("Sales"),
         Q("Support"),
         Q("Sales,1\nsales\nSupport\nSUPPORT"),
         {{"Sales", "host one"}, {"sales", ""}, {"Support", "host two"}, {"SUPPORT", ""}}},
        {"both names empty: an empty id takes room 1's host",
         {},
         {},
         Q(",\nc1"),
         {{"", "host one"}, {"c1", ""}}},
        {"non-ASCII ids", {}, {}, Q("Konferenz \u00e4\u4e2d"), {{"Konferenz \u00e4\u4e2d", ""}}},
    };
    const auto roomHost = [](int room) { return room == 0 ? Q("host one") : Q("host two"); };
    for (const Case &c : cases) {
        // Set for every case, even to empty text, because the names of the case before would
        // otherwise still be in force.
        ConferencingSettings()->SetRoomName(0, c.room1);
        ConferencingSettings()->SetRoomName(1, c.room2);
        TConferenceList list(roomHost);
        AddReply(list, c.reply);
        const std::vector<Row> rows = Rows(list);
        // Has to stop the test on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(rows.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].id, Q(c.expected[i].first)) << c.name << " row " << i;
            EXPECT_EQ(rows[i].host, Q(c.expected[i].second)) << c.name << " row " << i;
            EXPECT_EQ(list.GetEntry(static_cast<int>(i))->Kind(), TConfListEntry::SimpleKind);
        }
    }
}

TEST_F(ConferenceListTest, WithoutARoomWindowHostsAreEmpty) {
    ConferencingSettings()->SetRoomName(0, Q("Sales"));
    TConferenceList list;
    EXPECT_EQ(list.AddSimpleConference(Q("Sales")), 0);
    // Added directly, an empty id creates no entry, unlike a reply line that starts with a comma.
    // The 0 returned here is also the index of the entry already present, so only the count shows
    // that nothing was added.
    EXPECT_EQ(list.AddSimpleConference(QString()), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.GetEntry(0)->Host().isEmpty());
    EXPECT_EQ(list.AddSimpleConference(Q("c2")), 1);
}

TEST_F(ConferenceListTest, ClearingOneKindKeepsTheOthersInOrder) {
    TConferenceList list;
    list.AddSimpleConference(Q("s1"));
    // Both kinds share one sequence of indexes, so the first power conference gets 1 after "s1".
    EXPECT_EQ(list.AddPowerConference(1, Q("p1"), 10, Q("h"), Q("d"), 0, 0, 0, 0), 1);
    list.AddSimpleConference(Q("s2"));
    list.AddPowerConference(2, Q("p2"), 20, Q("h"), Q("d"), 0, 0, 0, 0);
    list.AddSimpleConference(Q("s3"));

    // The entries alternate between the kinds, so removal has to work from both ends and the
    // middle: s1, p1, s2, p2, s3 becomes p1, p2.
    list.ClearSimpleConferences();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetEntry(0)->Id(), Q("p1"));
    EXPECT_EQ(list.GetEntry(1)->Id(), Q("p2"));
    list.AddSimpleConference(Q("s4"));
    list.ClearPowerConferences();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetEntry(0)->Id(), Q("s4"));
    // An index outside the list gives null on either side, not an error.
    EXPECT_EQ(list.GetEntry(1), nullptr);
    EXPECT_EQ(list.GetEntry(-1), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ConferenceListTest, PowerConferenceFieldsAndCanAddCall) {
    // The numbers are all different, so two swapped arguments would show. The GUID doesn't fit in
    // 32 bits and would come back changed if it were narrowed on the way.
    TPowerConfListEntry entry(-7, Q("Board"), -9000000000LL, Q("Ann"), Q("Monthly"), 3, 4, 120, 9);
    EXPECT_EQ(entry.Kind(), TConfListEntry::PowerKind);
    EXPECT_EQ(entry.Id(), Q("Board"));
    EXPECT_EQ(entry.Host(), Q("Ann"));
    EXPECT_EQ(entry.ConferenceId(), -7);
    EXPECT_EQ(entry.ConfGuid(), -9000000000LL);
    EXPECT_EQ(entry.Description(), Q("Monthly"));
    EXPECT_EQ(entry.FreeChannels(), 3);
    EXPECT_EQ(entry.PendingChannels(), 4);
    EXPECT_EQ(entry.Duration(), 120);
    EXPECT_EQ(entry.DelegateCount(), 9);

    struct Case {
        int free, pending;
        bool can;
    };
    // One free or one pending channel is enough. The case with -1 for both rules out a mere test
    // for non-zero.
    for (const Case &c : std::vector<Case>{{0, 0, false}, {0, 1, true}, {1, 0, true}, {-1, -1, false}}) {
        const TPowerConfListEntry e(1, Q("c"), 1, Q("h"), Q("d"), c.free, c.pending, 0, 0);
        EXPECT_EQ(e.CanAddCall(), c.can) << c.free << "/" << c.pending;
    }
    EXPECT_TRUE(TSimpleConfListEntry(Q("c"), QString()).CanAddCall());
}

// ---- Moving a call into a conference, against the fake phone system ----

using Bytes = std::vector<std::uint8_t>;

// The transfer's short code and the conference text that travels with it: big-endian for a simple
// conference, little-endian in the enhanced conference's 16-character field.
std::optional<std::pair<int, QString>> TransferOf(const Bytes &packet) {
    // Byte 4 holds the message type, byte 6 has to be 100, byte 7 is the short code and byte 11
    // the length of the text in bytes, which starts at byte 12. Anything shorter or different is
    // not a transfer.
    if (packet.size() < 12 || packet[4] != CMTransfer || packet[6] != 100)
        return std::nullopt;
    const int shortCode = packet[7];
    QString text;
    const std::size_t length = packet[11];
    // A character is read only if both its bytes lie within the stated length and within the
    // packet, so a wrong length can't lead past the end.
    for (std::size_t i = 12; i + 1 < 12 + length && i + 1 < packet.size(); i += 2) {
        // With code 114 the digit "4" arrives as 34 00, otherwise as 00 34.
        const char16_t unit = shortCode == 114 ? static_cast<char16_t>(packet[i] | (packet[i + 1] << 8))
                                               : static_cast<char16_t>((packet[i] << 8) | packet[i + 1]);
        // A text shorter than its field ends at the first zero character.
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return std::make_pair(shortCode, text);
}

class ConferenceListCalls : public ConferenceListTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.Open());
        FakeCallScript script(rig.cc, *rig.engine, {12, 34, 5});
        ASSERT_TRUE(script.IncomingSetup());
        ASSERT_TRUE(script.Connect());
        call = rig.engine->Find(script.Id());
        ASSERT_NE(call, nullptr);
        // Drops the packets of the call's own setup, so that they aren't taken for something a
        // test sent.
        rig.cc.ClearRecords();
    }

    // What one action sent: the transfer it carried, or nothing. A recording request follows it as a
    // marker, so that everything the action queued has arrived once the marker has.
    std::optional<std::pair<int, QString>> Sent(const std::function<void()> &action) {
        // Waiting for one packet isn't enough, because the first to arrive may be the action's
        // own. The wait goes on until the last packet has the recording request's code 82; that
        // one is removed, and what is left came from the action. This is how a test can tell that
        // nothing was sent without waiting for a timeout.
        rig.cc.ClearRecords();
        action();
        EXPECT_TRUE(call->Record());
        EXPECT_TRUE(rig.cc.WaitForPackets(1, 5000));
        EXPECT_TRUE(PumpEventsUntil([&] {
            const auto packets = rig.cc.Packets();
            return !packets.empty() && packets.back().size() > 7 && packets.back()[7] == 82;
        }));
        auto packets = rig.cc.Packets();
        packets.pop_back();
        if (packets.empty())
            return std::nullopt;
        EXPECT_EQ(packets.size(), 1u);
        return TransferOf(packets[0]);
    }

    EngineLoopback rig;
    TCall *call = nullptr;
};

TEST_F(ConferenceListCalls, AddCallTexts) {
    const TSimpleConfListEntry simple(Q("Sales"), QString());
    EXPECT_EQ(Sent([&] { simple.AddCall(call); }), std::make_pair(116, Q("Sales")));

    struct Case {
        const char *name;
        int64_t guid, channel;
        std::optional<QString> conference;
    };
    // Numbers go out as decimal text of at most 16 characters, sign included: -999999999999999 has
    // 15 digits and a sign and just fits. A longer GUID or channel stops the whole transfer
    // instead of being cut, which would name another conference. The channel -9999999999999999 has
    // 16 digits and a sign, so 17 characters.
    const std::vector<Case> cases = {
        {"positive", 4242, 7, Q("4242")},
        {"negative with its sign", -1234567, -1, Q("-1234567")},
        {"zero", 0, 0, Q("0")},
        {"16 characters", -999999999999999LL, 1, Q("-999999999999999")},
        {"a GUID of 17 characters", 12345678901234567LL, 1, std::nullopt},
        {"a channel of 17 characters", 5, -9999999999999999LL, std::nullopt},
        {"the largest GUID", INT64_MAX, 1, std::nullopt},
    };
    for (const Case &c : cases) {
        const TPowerConfListEntry entry(1, Q("c"), c.guid, Q("h"), Q("d"), 1, 0, 0, 0);
        const auto sent = Sent([&] { entry.AddCall(call, c.channel); });
        if (c.conference)
            EXPECT_EQ(sent, std::make_pair(114, *c.conference)) << c.name;
        else
            EXPECT_EQ(sent, std::nullopt) << c.name;
    }
}

TEST_F(ConferenceListCalls, NothingForANullCallOrAnEmptyId) {
    const TSimpleConfListEntry empty{QString(), QString()};
    const TSimpleConfListEntry named(Q("Sales"), QString());
    const TPowerConfListEntry power(1, Q("c"), 5, Q("h"), Q("d"), 1, 0, 0, 0);
    EXPECT_EQ(Sent([&] { empty.AddCall(call); }), std::nullopt);
    // Only the action gets the null call; Sent still uses the fixture's call for its marker.
    EXPECT_EQ(Sent([&] { named.AddCall(nullptr); }), std::nullopt);
    EXPECT_EQ(Sent([&] { power.AddCall(nullptr, 1); }), std::nullopt);
}

// ---- Conference rooms and their members ----

TEST_F(ConferenceListTest, MemberStatusTexts) {
    const QString file = Path(QStringLiteral("de.ini"));
    // The file has texts for "In Conference" and "Unknown" too, although the table expects these
    // two in English even with a language set: they show that the statuses 5, 6 and -1 are not
    // looked up.
    WriteBytes(file,
               "[Messages]\nNot Invited=Nicht eingeladen\nInvited=Eingeladen\nAccepted=Angenommen\n"
               "Declined=Abgelehnt\nUnavailable=Nicht erreichbar\nIn Conference=Dabei\nUnknown=Unbekannt\n");
    // The owner deletes the language object when the test ends.
    TComponent owner(nullptr, QStringLiteral("MainForm"));
    auto *language = new TLanguage(&owner, QStringLiteral("Language"));
    language->SetLanguageFile(file);
    struct Case {
        int status;
        const char *english;
        const char *translated;
    };
    const std::vector<Case> cases = {
        {0, "Not Invited", "Nicht eingeladen"},
        {1, "Invited", "Eingeladen"},
        {2, "Accepted", "Angenommen"},
        {3, "Declined", "Abgelehnt"},
        {4, "Unavailable", "Nicht erreichbar"},
        {5, "In Conference", "In Conference"},
        {6, "Unknown", "Unknown"},
        {-1, "Unknown", "Unknown"},
    };
    for (bool translate : {false, true}) {
        g_Language = translate ? language : nullptr;
        for (const Case &c : cases)
            EXPECT_EQ(TConferenceMember(Q("Ann"), Q("201"), c.status).GetStatusText(),
                      Q(translate ? c.translated : c.english))
                << c.status;
    }
}

TEST_F(ConferenceListTest, RoomMembers) {
    TConferenceRoom room(Q("Sales"), Q("Conference Room 1"), QString());
    // A member made from a user takes the full name, or the user name if that is empty: "Ann
    // Smith" but "bob".
    const TUserListEntry full(Q("ann"), Q("201"), Q("Ann Smith"), {}, {}, {}, false);
    const TUserListEntry bare(Q("bob"), Q("202"), QString(), {}, {}, {}, false);
    EXPECT_EQ(room.AddUserMember(&full, 0), 0);
    EXPECT_EQ(room.AddUserMember(&bare, 1), 1);
    EXPECT_EQ(room.AddUserMember(nullptr, 1), -1);
    EXPECT_EQ(room.AddMember(Q("Carol"), Q("0301"), 0), 2);
    // A second member with number 201 is accepted; numbers needn't be unique in a room.
    EXPECT_EQ(room.AddMember(Q("Dave"), Q("201"), 2), 3);

    EXPECT_EQ(room.GetMemberCount(), 4);
    // Counts the members with status 0, here Ann and Carol.
    EXPECT_EQ(room.GetNotInvitedCount(), 2);
    EXPECT_EQ(room.GetMember(0)->Name(), Q("Ann Smith"));
    EXPECT_EQ(room.GetMember(0)->Number(), Q("201"));
    EXPECT_TRUE(room.GetMember(0)->FromUserList());
    EXPECT_EQ(room.GetMember(1)->Name(), Q("bob"));
    EXPECT_FALSE(room.GetMember(2)->FromUserList());
    EXPECT_EQ(room.GetMember(4), nullptr);
    EXPECT_EQ(room.GetMember(-1), nullptr);

    EXPECT_EQ(room.FindMember(Q("0301")), 2);
    // Numbers are compared as text, so the leading zero matters.
    EXPECT_EQ(room.FindMember(Q("301")), -1);
    EXPECT_TRUE(room.SetMemberStatus(Q("0301"), 5));
    EXPECT_EQ(room.GetMember(2)->GetStatus(), 5);
    EXPECT_FALSE(room.SetMemberStatus(Q("999"), 5));
    EXPECT_EQ(room.GetNotInvitedCount(), 1);

    // Two members share 201: the first goes, the second stays.
    const TConferenceMember probe(Q("anyone"), Q("201"), 0);
    EXPECT_EQ(room.RemoveMember(probe), 0);
    ASSERT_EQ(room.GetMemberCount(), 3);
    EXPECT_EQ(room.GetMember(2)->Name(), Q("Dave"));
    EXPECT_EQ(room.RemoveMember(probe), 2);
    EXPECT_EQ(room.RemoveMember(probe), -1);
    EXPECT_EQ(room.GetMemberCount(), 2);

    // Indexes outside the list are ignored.
    room.DeleteMember(5);
    room.DeleteMember(-1);
    EXPECT_EQ(room.GetMemberCount(), 2);
    room.DeleteMember(0);
    EXPECT_EQ(room.GetMember(0)->Name(), Q("Carol"));
    room.Members().Clear();
    EXPECT_EQ(room.GetMemberCount(), 0);
}

// ---- Room names ----

TEST_F(ConferenceListTest, RoomNames) {
    TConferencing *settings = ConferencingSettings();
    EXPECT_EQ(settings, ConferencingSettings());
    settings->SetRoomName(0, Q("Sales"));
    // With the same name on both rooms the search returns the lower index.
    settings->SetRoomName(1, Q("Sales"));
    EXPECT_EQ(settings->FindRoom(Q("Sales")), 0);
    EXPECT_EQ(settings->FindRoom(Q("sales")), -1);
    // Writing to a room that doesn't exist changes nothing, and reading one gives empty text.
    settings->SetRoomName(-1, Q("x"));
    settings->SetRoomName(2, Q("x"));
    settings->SetRoomName(1, Q("Support"));
    EXPECT_EQ(settings->GetRoomName(0), Q("Sales"));
    EXPECT_EQ(settings->GetRoomName(1), Q("Support"));
    EXPECT_TRUE(settings->GetRoomName(2).isEmpty());
    EXPECT_TRUE(settings->GetRoomName(-1).isEmpty());
    EXPECT_EQ(settings->FindRoom(Q("Support")), 1);
    settings->Reset();
    EXPECT_TRUE(settings->GetRoomName(0).isEmpty());
    // After the reset both names are empty, and empty text finds room 0. The empty ids in the
    // replies above get their host by the same rule.
    EXPECT_EQ(settings->FindRoom(QString()), 0);
}

TEST_F(ConferenceListTest, SectionSavedAndReadBack) {
    TConferencing saved;
    // The name contains an equals sign, so reading has to split the line at the first one and keep
    // the rest, blanks included.
    saved.SetRoomName(0, Q("Sales = 1"));
    saved.SetRoomName(1, Q("Support"));
    TStringList section;
    // Saving replaces what the section held: this line is gone afterwards and exactly two are
    // left.
    section.Add(Q("Stale=1"));
    saved.Save(&section);
    ASSERT_EQ(section.Count(), 2);
    EXPECT_EQ(section[0], Q("Conference Room 1 Name=Sales = 1"));
    EXPECT_EQ(section[1], Q("Conference Room 2 Name=Support"));

    TConferencing read;
    read.SetRoomName(1, Q("old"));
    read.Load(&section);
    EXPECT_EQ(read.GetRoomName(0), Q("Sales = 1"));
    EXPECT_EQ(read.GetRoomName(1), Q("Support"));

    // A missing key reads as empty text, whatever was there before.
    TStringList partial;
    // Keys are found regardless of case.
    partial.Add(Q("conference room 2 name=Back"));
    read.Load(&partial);
    EXPECT_TRUE(read.GetRoomName(0).isEmpty());
    EXPECT_EQ(read.GetRoomName(1), Q("Back"));
    // A null section reads like an empty one, so "Back" is cleared as well.
    read.Load(nullptr);
    EXPECT_TRUE(read.GetRoomName(1).isEmpty());
}

} // namespace
