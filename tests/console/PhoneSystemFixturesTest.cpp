// The small phone system's files read by the console's own readers: what the fake phone system program
// serves is what the console can take in.
#include "tests/support/PhoneSystemFixtures.h"
#include "console/collab/OvarnKassoAdapter.h"
#include "console/collab/TirraAdaptor.h"
#include "console/mainform/datafiles/ReplyRules.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/settings/ServerAddresses.h"
#include "engine/WindowMessages.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/EventPump.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SmallPortal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Joins each pair of bytes with the high byte first: 0x00 0x41 becomes 0x0041, "A". An odd last
// byte is dropped. Writing the bound as i + 1 < size also keeps an empty input out of the loop,
// where size - 1 would wrap round to a huge unsigned value.
QString FromUtf16BE(const std::vector<std::uint8_t> &bytes) {
    QString text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])));
    return text;
}

TEST(PhoneSystemFixtures, UserListsHoldTheOperatorAndFourUsersInBroadcastOrder) {
    const std::map<std::string, std::vector<std::uint8_t>> files = PhoneSystemFixtures::Files();
    const std::vector<FixtureUser> &users = PhoneSystemFixtures::Users();
    ASSERT_EQ(users.size(), 5u);
    EXPECT_EQ(users[0].UserName, PhoneSystemFixtures::Operator);
    // One lamp for each user, so adding a user to the fixtures means adding a lamp too.
    EXPECT_EQ(PhoneSystemFixtures::BusyLamps().size(), users.size());

    TUserList list;
    ASSERT_TRUE(list.ProcessUserList(FromUtf16BE(files.at("nasystemw/user_list8"))));
    ASSERT_EQ(list.Count(), 5);
    for (int i = 0; i < list.Count(); ++i) {
        const TUserListEntry *entry = list.GetEntry(i);
        // Entry i is compared with user i, so the parsed list must keep the fixtures' order as
        // well as their values.
        EXPECT_EQ(entry->UserName().toStdString(), users[i].UserName);
        EXPECT_EQ(entry->Extension().toStdString(), users[i].Extension);
        EXPECT_EQ(entry->FullName().toStdString(), users[i].FullName);
        EXPECT_EQ(entry->Email().toStdString(), users[i].Email);
    }

    // Three fields a line, 8-bit.
    const std::vector<std::uint8_t> &list2 = files.at("nasystemw/user_list2");
    const QStringList lines = QString::fromLatin1(reinterpret_cast<const char *>(list2.data()),
                                                  static_cast<qsizetype>(list2.size()))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].toStdString(),
                  users[i].UserName + "," + users[i].Extension + "," + users[i].FullName);
}

TEST(PhoneSystemFixtures, HuntListAndOwnRecordAreReadable) {
    const std::map<std::string, std::vector<std::uint8_t>> files = PhoneSystemFixtures::Files();
    THuntList hunt;
    const std::vector<std::uint8_t> &huntBytes = files.at("nasystemw/hunt_list");
    // The second argument is the size in bytes, which is twice the number of characters in the
    // decoded text.
    hunt.ProcessHuntList(FromUtf16BE(huntBytes), static_cast<int>(huntBytes.size()));
    ASSERT_EQ(hunt.Count(), 2);
    EXPECT_EQ(hunt.GetEntry(0)->Name(), QStringLiteral("Main"));
    EXPECT_EQ(hunt.GetEntry(0)->Number(), QStringLiteral("200"));

    const QStringList own =
        FromUtf16BE(files.at("nasystemw/user_info3/" + std::string(PhoneSystemFixtures::Operator)))
            .split(QLatin1Char(','));
    // The record needs at least 69 fields; the check also guards the indexing below.
    ASSERT_GT(own.size(), 68);
    EXPECT_EQ(own[0].toStdString(), PhoneSystemFixtures::Operator);
    EXPECT_EQ(own[2], QStringLiteral("201"));

    const std::vector<std::uint8_t> &history =
        files.at("nasystemw/login_history/" + std::string(PhoneSystemFixtures::Operator));
    const QStringList values = FromUtf16BE(history).split(QLatin1Char(','));
    ASSERT_EQ(values.size(), 2);
    // Both flags receive the conversion's success, so "failed" being true means that the first
    // value was read as a number, not that something went wrong.
    bool failed = false, time = false;
    values[0].toInt(&failed);
    values[1].toLongLong(&time);
    EXPECT_TRUE(failed && time);
}

// Each row gives what a user's record must decode to and, in memberOf, the lines of the membership
// file joined with bars. The operator is not in the table because the test above reads that
// record.
TEST(PhoneSystemFixtures, OtherUsersRecordsMembershipsAndGroupMembers) {
    const std::map<std::string, std::vector<std::uint8_t>> files = PhoneSystemFixtures::Files();
    const struct {
        const char *user;
        const char *extension;
        int login;
        bool dnd, barred, unconditional;
        const char *forward;
        const char *memberOf;
    } cases[] = {
        {"Extn202", "202", 1, false, false, true, "203", "Main,200,,,,,,,1|Support,110,,,,,,,0"},
        {"Extn203", "203", 1, true, true, false, "", "Main,200,,,,,,,1|Support,110,,,,,,,0"},
        {"Extn204", "204", 0, false, false, false, "", "Main,200,,,,,,,0|Support,110,,,,,,,0"},
        {"Extn205", "205", 2, false, false, false, "", "Main,200,,,,,,,0|Support,110,,,,,,,1"},
    };
    for (const auto &c : cases) {
        const std::vector<std::uint8_t> &byName = files.at(std::string("nasystemw/user_info3/") + c.user);
        // The same record is served under the user name and under the extension, so both keys must
        // hold identical bytes.
        EXPECT_EQ(byName, files.at(std::string("nasystemw/user_info3/") + c.extension)) << c.user;
        const QStringList fields = UserInfoFields(FromUtf16BE(byName));
        EXPECT_EQ(fields.value(0).toStdString(), c.user);
        EXPECT_EQ(fields.value(2).toStdString(), c.extension);
        UserStatus_t status;
        ASSERT_TRUE(FillUserStatus(fields, status)) << c.user;
        EXPECT_EQ(status.LoginState, c.login) << c.user;
        EXPECT_EQ(status.DoNotDisturb, c.dnd) << c.user;
        EXPECT_EQ(status.OutgoingCallsBarred, c.barred) << c.user;
        EXPECT_EQ(status.Forwarding.ForwardUnconditional, c.unconditional) << c.user;
        EXPECT_EQ(status.Forwarding.ForwardNumber.toStdString(), c.forward) << c.user;
        const QString memberOf = FromUtf16BE(files.at(std::string("nasystemw/MemberOf/") + c.extension));
        // The file's CRLF lines are joined with "|" to compare them as one text:
        // "Main,200,,,,,,,1" and "Support,110,,,,,,,0" become a single string with one bar between
        // them. Empty parts are skipped, so a line end after the last line adds nothing.
        EXPECT_EQ(
            memberOf.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).join(QLatin1Char('|')).toStdString(),
            c.memberOf);
    }
    UserStatus_t eva;
    FillUserStatus(UserInfoFields(FromUtf16BE(files.at("nasystemw/user_info3/204"))), eva);
    EXPECT_TRUE(eva.Forwarding.MobileTwinningAvailable);
    EXPECT_TRUE(eva.Forwarding.MobileTwinning);
    // This has to agree with the table above. 202 and 203 are listed plainly and their Main lines
    // end in 1; 204 carries a star and its line ends in 0; 205 is absent and its line ends in 0
    // too.
    EXPECT_EQ(FromUtf16BE(files.at("nasystemw/hunt_info/Main")), QStringLiteral("202\r\n203\r\n*204\r\n"));
    EXPECT_EQ(FromUtf16BE(files.at("nasystemw/hunt_info/Support")), QStringLiteral("205\r\n"));
}

// Runs the raw file through the same wrapping and parsing as the console's own code, starting from
// a fresh record so that nothing carries over from an earlier parse.
ServerAddresses_t ParsedAddresses(const std::vector<std::uint8_t> &file) {
    ServerAddresses_t record;
    ParseServersConfig(WrapServerAddresses(file.data(), static_cast<int>(file.size())), record);
    return record;
}

// Copies the characters without a terminating zero, giving the generated text the same type as the
// entries of Files().
std::vector<std::uint8_t> Bytes(const std::string &text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The parser's result is not checked here; a caller that depends on the users should check the
// count, as the messaging id test does.
void LoadFixtureUsers(TUserList &list) {
    list.ProcessUserList(FromUtf16BE(PhoneSystemFixtures::Files().at("nasystemw/user_list8")));
}

TEST(PhoneSystemFixtures, PortalAddressesNameAConfiguredPrimaryAndAnOptionalSecondary) {
    // Without a portal the file names the phone system alone.
    const ServerAddresses_t plain =
        ParsedAddresses(PhoneSystemFixtures::Files().at("nasystemw/pultra_addresses"));
    EXPECT_TRUE(plain.Loaded);
    EXPECT_EQ(plain.PrimaryAddress, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(plain.PortalPrimaryConfigured);

    const struct {
        std::uint16_t secondary, secondarySecure;
        bool secondaryConfigured;
    } cases[] = {{0, 0, false}, {4003, 4004, true}};
    // Ports 0 and 0 must leave the secondary portal unconfigured, while 4003 and 4004 must
    // configure it. The primary's expected values are the same in both rows, so the secondary may
    // not disturb them.
    for (const auto &c : cases) {
        const ServerAddresses_t r = ParsedAddresses(
            Bytes(PhoneSystemFixtures::PortalAddresses(4001, 4002, c.secondary, c.secondarySecure)));
        EXPECT_EQ(r.PrimaryAddress, QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(r.FallbackKnown);
        EXPECT_TRUE(r.PortalPrimaryConfigured);
        EXPECT_EQ(r.PortalPrimaryResolved, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(r.PortalPrimaryPort, QStringLiteral("4001"));
        EXPECT_EQ(r.PortalPrimarySecurePort, QStringLiteral("4002"));
        EXPECT_EQ(r.PortalSecondaryConfigured, c.secondaryConfigured) << c.secondary;
        // The secondary's address and ports are compared only in the row that configures one.
        if (c.secondaryConfigured) {
            EXPECT_EQ(r.PortalSecondaryResolved, QStringLiteral("127.0.0.1"));
            EXPECT_EQ(r.PortalSecondaryPort, QStringLiteral("4003"));
            EXPECT_EQ(r.PortalSecondarySecurePort, QStringLiteral("4004"));
        }
    }
}

TEST(PhoneSystemFixtures, UsersHaveMessagingIdsOfTheirOwn) {
    TUserList list;
    LoadFixtureUsers(list);
    const std::vector<FixtureUser> &users = PhoneSystemFixtures::Users();
    ASSERT_EQ(list.Count(), static_cast<int>(users.size()));
    for (int i = 0; i < list.Count(); ++i) {
        const FixtureUser &u = users[static_cast<std::size_t>(i)];
        EXPECT_EQ(list.GetEntry(i)->IMUserId().toStdString(), u.MessagingId);
        // The id must differ from the user name; if they were equal, code that mixed the two up
        // would still pass.
        EXPECT_NE(u.MessagingId, u.UserName);
        EXPECT_EQ(PhoneSystemFixtures::MessagingAddress(u.UserName),
                  u.MessagingId + "@" + PhoneSystemFixtures::MessagingDomain);
    }
    // The user name is matched without regard to case, so "EXTN202" finds Extn202's address. A
    // name that belongs to no user gives an empty address.
    EXPECT_EQ(PhoneSystemFixtures::MessagingAddress("EXTN202"), "anna.berg@portal.hollex.test");
    EXPECT_EQ(PhoneSystemFixtures::MessagingAddress("Extn299"), "");
    // A sender that is already an address passes through unchanged, even from another domain; a
    // bare name that matches no user gives an empty text.
    EXPECT_EQ(SmallPortal::SenderAddress("someone@elsewhere.test"), "someone@elsewhere.test");
    EXPECT_EQ(SmallPortal::SenderAddress("nobody"), "");
}

using PortalWindow = MessageRecorder;

class SmallPortalTest : public ConsoleTest {};

} // namespace

// The console's portal adaptor on the fixtures' user list, logged in as the phone system's operator:
// the peers' addresses map to their ids and back, and the operator's presence comes back.
TEST_F(SmallPortalTest, OperatorLogsInAndPeersMapThroughThePortal) {
    // The portal comes first because its port is needed for the login. The adaptor is declared
    // last and is therefore destroyed before the window, the user list and the portal it works
    // with.
    SmallPortal portal(PhoneSystemFixtures::Operator, "portal-password");
    TUserList users;
    LoadFixtureUsers(users);
    PortalWindow window;
    TirraAdaptor adaptor(nullptr, window.Handle(), users);
    adaptor.LoginAndLoad(QStringLiteral("Extn201"), QStringLiteral("portal-password"),
                         QStringLiteral("127.0.0.1"), QString::number(portal.Port()), false);
    // The login's outcome arrives as a window message, and the adaptor's own id and address are
    // read only after it.
    ASSERT_TRUE(window.WaitFor(WM_IM_LOGGED_IN));
    EXPECT_EQ(adaptor.OwnUserId(), QStringLiteral("oper.ator"));
    EXPECT_EQ(adaptor.OwnAddress(), QStringLiteral("oper.ator@portal.hollex.test"));

    ASSERT_TRUE(portal.SendMessage("Extn202", "hello"));
    ASSERT_TRUE(window.WaitFor(WM_IM_MESSAGE_RECEIVED));
    QString sender;
    {
        // The message list is read under the adaptor's lock. The sender is copied out so that the
        // lookups below run once the lock has been released.
        const std::lock_guard<TCriticalSection> lock(*adaptor.GetMessageLock());
        ASSERT_EQ(adaptor.GetMessageList()->size(), 1u);
        EXPECT_EQ(adaptor.GetMessageList()->front()->Text, QStringLiteral("hello"));
        sender = adaptor.GetMessageList()->front()->Sender;
    }
    // Goes the whole way round: the sender's address gives an id, the id finds the user in the
    // list, and that user's id must give the same address again.
    const TUserListEntry *peer = users.FindByIMUserId(adaptor.GetUIDForJID(sender));
    ASSERT_NE(peer, nullptr) << sender.toStdString();
    EXPECT_EQ(peer->UserName(), QStringLiteral("Extn202"));
    EXPECT_EQ(adaptor.GetJIDForUID(peer->IMUserId()), sender);
    // Extn299 is not among the fixture users, so the portal has to refuse to send.
    EXPECT_FALSE(portal.SendMessage("Extn299", "nobody"));

    // Sets the operator's own presence to mode 1. The value is not read back until the change
    // message has come, since that shows it has been through the portal.
    adaptor.SetPresenceState(adaptor.OwnAddress(), QString(), 1, 0, 0);
    ASSERT_TRUE(window.WaitFor(WM_IM_PRESENCE_CHANGED));
    EXPECT_EQ(users.FindByName(QStringLiteral("Extn201"))->PresenceMode(), 1);
    QStringList ids = users.GetIMUserIds();
    QStringList texts(ids.size());
    // The call fills these lists by index, so each gets as many slots as there are ids. The mode
    // list has to be declared first because the type and flag lists take their size from it.
    std::vector<int> modes(static_cast<std::size_t>(ids.size())), types(modes.size());
    std::vector<bool> flags(modes.size());
    // One user is expected to have a presence: the operator, the only one to log in here. The
    // other four fixture users never do.
    ASSERT_EQ(adaptor.GetIMPresenceForAllUsers(ids, texts, modes, types, flags), 1);
    EXPECT_EQ(ids[0], QStringLiteral("oper.ator"));
    EXPECT_EQ(modes[0], 1);
    // Logs out while the portal, the window and the user list still exist.
    adaptor.LogoutBlocking();
}
