#include "tests/support/PhoneSystemFixtures.h"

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
    std::string userList8;
    std::string userList2;
    for (const FixtureUser &u : Users()) {
        // User name, extension, full name, two unused fields, messaging flag, messaging id, e-mail,
        // cloud address.
        userList8 += u.UserName + "," + u.Extension + "," + u.FullName + ",,,0," + u.UserName + "," +
                     u.Email + ",\r\n";
        userList2 += u.UserName + "," + u.Extension + "," + u.FullName + "\r\n";
    }
    FakeRecords::Fields own = FakeRecords::OperatorUserInfo3();
    own[0] = QString::fromLatin1(Operator);

    std::map<std::string, std::vector<std::uint8_t>> files;
    files["nasystemw/user_list8"] = Utf16BE(userList8);
    // Read by the login dialog as 8-bit text up to its first zero byte.
    files["nasystemw/user_list2"] = Latin1(userList2);
    // Name, number, queue flag, value 4, service state, value 6, value 7, new messages.
    files["nasystemw/hunt_list"] = Utf16BE("Main,200,1,0,1,0,0,0\r\n"
                                           "Support,110,0,0,1,0,0,0\r\n");
    files["nasystemw/dir_list"] = Utf16BE("Reception,100\r\n"
                                          "Taxi,01632960999\r\n");
    files["nasystemw/user_info3/" + std::string(Operator)] = FakeRecords::Utf16BE(FakeRecords::Line(own));
    // XML elements without a root, 8-bit.
    files["nasystemw/pultra_addresses"] = Latin1("<hollex><ipaddr>127.0.0.1</ipaddr></hollex>");
    // Failed attempts since the last login, and that login's time in Unix seconds.
    files["nasystemw/login_history/" + std::string(Operator)] = Utf16BE("2,1765785600");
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
