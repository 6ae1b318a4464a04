// The small phone system's files read by the console's own readers: what the fake phone system program
// serves is what the console can take in.
#include "tests/support/PhoneSystemFixtures.h"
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

} // namespace
