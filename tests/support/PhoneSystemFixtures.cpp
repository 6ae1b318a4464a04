#include "tests/support/PhoneSystemFixtures.h"

#include "engine/DataFileWriter.h"
#include "tests/support/FakeRecords.h"

namespace {

constexpr int kShortCodeGetSystemInfo = 99;

std::vector<std::uint8_t> Latin1(const std::string &text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> Utf16BE(const std::string &text) {
    return FakeRecords::Utf16BE(QString::fromStdString(text));
}

} // namespace

const std::vector<FixtureUser> &PhoneSystemFixtures::Users() {
    // Busy-lamp bits: 0 busy, 1 do not disturb, 3 logged out.
    static const std::vector<FixtureUser> users = {
        {Operator, "201", "Oper Ator", "operator@hollex.test", 0x00},
        {"Extn202", "202", "Anna Berg", "anna.berg@hollex.test", 0x01},
        {"Extn203", "203", "Carl Dahl", "carl.dahl@hollex.test", 0x02},
        {"Extn204", "204", "Eva Frost", "eva.frost@hollex.test", 0x00},
        {"Extn205", "205", "Gus Holm", "gus.holm@hollex.test", 0x08},
    };
    return users;
}

std::map<std::string, std::vector<std::uint8_t>> PhoneSystemFixtures::Files() {
    std::vector<DataFile::TUser> users;
    for (const FixtureUser &u : Users()) {
        DataFile::TUser user;
        user.UserName = QString::fromStdString(u.UserName);
        user.Extension = QString::fromStdString(u.Extension);
        user.FullName = QString::fromStdString(u.FullName);
        user.MessagingId = user.UserName;
        user.Email = QString::fromStdString(u.Email);
        users.push_back(user);
    }
    DataFile::TUserInfo own = FakeRecords::OperatorUserInfo();
    own.UserName = QString::fromLatin1(Operator);

    std::map<std::string, std::vector<std::uint8_t>> files;
    files["nasystemw/user_list8"] = DataFile::UserList(users);
    files["nasystemw/user_list2"] = DataFile::UserList2(users);
    files["nasystemw/hunt_list"] =
        DataFile::HuntList({{"Main", "200", true, 0, 1, 0, 0, 0}, {"Support", "110", false, 0, 1, 0, 0, 0}});
    files["nasystemw/dir_list"] = DataFile::DirList({{"Reception", "100"}, {"Taxi", "01632960999"}});
    files["nasystemw/user_info3/" + std::string(Operator)] = DataFile::UserInfo(own, true);
    // XML elements without a root, 8-bit.
    files["nasystemw/pultra_addresses"] = Latin1("<hollex><ipaddr>127.0.0.1</ipaddr></hollex>");
    // Failed attempts since the last login, and that login's time in Unix seconds.
    files["nasystemw/login_history/" + std::string(Operator)] = Utf16BE("2,1765785600");
    // One simple conference, the demo profile's room 1, with two parties in it.
    files["nasystemw/simple_conf_list"] = Utf16BE("Sales\r\n");
    files["nasystemw/conf_member_list/Sales"] = Utf16BE("202,Anna Berg,1\r\n203,Carl Dahl,1\r\n");
    return files;
}

void PhoneSystemFixtures::Serve(FakeDataFiles &files) {
    for (auto &[name, content] : Files())
        files.SetFile(name, std::move(content));
}

FixtureSystemInfo PhoneSystemFixtures::SystemInfo() {
    FixtureSystemInfo info;
    info.Version = "10.0";
    info.ConferenceSupport = false;
    info.VoicemailSupport = true;
    info.Mailvex = false;
    info.VoicemailRecord = false;
    info.NumAccountCode = 2;
    return info;
}

CMMessageBuilder PhoneSystemFixtures::SystemInfoAnswer() {
    const FixtureSystemInfo info = SystemInfo();
    // As the demo engine answers: the version in the first block, the five values as 8-bit text in the
    // trailer.
    const std::string values =
        std::to_string(info.ConferenceSupport ? 1 : 0) + "," + std::to_string(info.VoicemailSupport ? 1 : 0) +
        "," + std::to_string(info.Mailvex ? 1 : 0) + "," + std::to_string(info.VoicemailRecord ? 1 : 0) +
        "," + std::to_string(info.NumAccountCode);
    CMMessageBuilder answer;
    answer.message.command = CMShortCode;
    answer.message.info1.value1 = kShortCodeGetSystemInfo;
    answer.message.info1.text = QString::fromStdString(info.Version);
    answer.withTrailer = true;
    answer.message.trailerValue = 1;
    answer.message.trailerText = Latin1(values);
    return answer;
}

bool PhoneSystemFixtures::IsSystemInfoRequest(const std::vector<std::uint8_t> &packet) {
    // Packet type, sequence, two bytes, command, one byte, then the first block: a value and the short code.
    return packet.size() > 7 && packet[0] == CMVeskoPktSeqCM && packet[4] == CMShortCode &&
           packet[7] == kShortCodeGetSystemInfo;
}

std::vector<std::uint8_t> PhoneSystemFixtures::BusyLamps() {
    std::vector<std::uint8_t> lamps;
    for (const FixtureUser &u : Users())
        lamps.push_back(u.BusyLamp);
    return lamps;
}
