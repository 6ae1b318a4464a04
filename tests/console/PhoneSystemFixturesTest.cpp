// The small phone system's files read by the console's own readers: what the fake phone system program
// serves is what the console can take in.
#include "tests/support/PhoneSystemFixtures.h"
#include "console/mainform/ReplyRules.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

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
    EXPECT_EQ(PhoneSystemFixtures::BusyLamps().size(), users.size());

    TUserList list;
    ASSERT_TRUE(list.ProcessUserList(FromUtf16BE(files.at("nasystemw/user_list8"))));
    ASSERT_EQ(list.Count(), 5);
    for (int i = 0; i < list.Count(); ++i) {
        const TUserListEntry *entry = list.GetEntry(i);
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
    hunt.ProcessHuntList(FromUtf16BE(huntBytes), static_cast<int>(huntBytes.size()));
    ASSERT_EQ(hunt.Count(), 2);
    EXPECT_EQ(hunt.GetEntry(0)->Name(), QStringLiteral("Main"));
    EXPECT_EQ(hunt.GetEntry(0)->Number(), QStringLiteral("200"));

    const QStringList own =
        FromUtf16BE(files.at("nasystemw/user_info3/" + std::string(PhoneSystemFixtures::Operator)))
            .split(QLatin1Char(','));
    ASSERT_GT(own.size(), 68);
    EXPECT_EQ(own[0].toStdString(), PhoneSystemFixtures::Operator);
    EXPECT_EQ(own[2], QStringLiteral("201"));

    const std::vector<std::uint8_t> &history =
        files.at("nasystemw/login_history/" + std::string(PhoneSystemFixtures::Operator));
    const QStringList values = FromUtf16BE(history).split(QLatin1Char(','));
    ASSERT_EQ(values.size(), 2);
    bool failed = false, time = false;
    values[0].toInt(&failed);
    values[1].toLongLong(&time);
    EXPECT_TRUE(failed && time);
}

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
        EXPECT_EQ(
            memberOf.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).join(QLatin1Char('|')).toStdString(),
            c.memberOf);
    }
    UserStatus_t eva;
    FillUserStatus(UserInfoFields(FromUtf16BE(files.at("nasystemw/user_info3/204"))), eva);
    EXPECT_TRUE(eva.Forwarding.MobileTwinningAvailable);
    EXPECT_TRUE(eva.Forwarding.MobileTwinning);
    EXPECT_EQ(FromUtf16BE(files.at("nasystemw/hunt_info/Main")), QStringLiteral("202\r\n203\r\n*204\r\n"));
    EXPECT_EQ(FromUtf16BE(files.at("nasystemw/hunt_info/Support")), QStringLiteral("205\r\n"));
}

} // namespace
