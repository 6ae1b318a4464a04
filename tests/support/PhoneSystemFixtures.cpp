/*
 * Supplies one consistent set of phone system data for tests: users, hunt groups, data files,
 * system information, busy lamps and messaging addresses. Users and Groups are the source tables,
 * and the other methods derive their replies from them, so a change there shows in the user lists,
 * memberships, lamps and addresses together. Files encodes the whole set under the names the
 * console requests, and Serve hands it to the fake. BigUserList, BigDirectoryList and
 * PortalAddresses build replies for tests that need larger lists or a portal.
 */
#include "tests/support/PhoneSystemFixtures.h"

#include "engine/DataFileWriter.h"
#include "tests/support/FakeRecords.h"

namespace {

constexpr int kShortCodeGetSystemInfo = 99;

// The fixtures' phone system, on loopback as the fake.
DataFile::TServerAddresses Addresses() {
    DataFile::TServerAddresses addresses;
    addresses.PhoneSystem = QStringLiteral("127.0.0.1");
    return addresses;
}

DataFile::TPortalAddress Portal(const char *group, std::uint16_t port, std::uint16_t securePort,
                                const QString &host) {
    DataFile::TPortalAddress portal;
    portal.Group = QString::fromLatin1(group);
    portal.Host = host;
    portal.Port = port;
    portal.SecurePort = securePort;
    return portal;
}

std::vector<std::uint8_t> Latin1(const std::string &text) {
    // Each char becomes one byte unchanged; no character conversion takes place.
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Another user's record as the user-information reply gives it, with the login state (field 44) and
// whether mobile twinning is offered (field 74), which the plain record leaves out.
std::vector<std::uint8_t> OtherUserInfo(const DataFile::TUserInfo &info, int loginState,
                                        bool twinningOffered) {
    // Both fields are set before the line is joined and encoded, because the position of a value
    // in the comma line is its field number.
    DataFile::TFields fields = DataFile::UserInfoFields(info, true);
    fields[44] = QString::number(loginState);
    fields[74] = twinningOffered ? QStringLiteral("1") : QStringLiteral("0");
    return DataFile::Utf16BE(DataFile::CommaLine(fields));
}

DataFile::TUserInfo UserInfoOf(const FixtureUser &u) {
    // Only the identity is copied. Everything else keeps the defaults of TUserInfo, so OtherUsers
    // sets just what makes each user different.
    DataFile::TUserInfo info;
    info.UserName = QString::fromStdString(u.UserName);
    info.FullName = QString::fromStdString(u.FullName);
    info.Extension = QString::fromStdString(u.Extension);
    return info;
}

} // namespace

const std::vector<FixtureUser> &PhoneSystemFixtures::Users() {
    // Busy-lamp bits: 0 busy, 1 do not disturb, 3 logged out.
    static const std::vector<FixtureUser> users = {
        {Operator, "201", "Oper Ator", "operator@hollex.test", 0x00, "oper.ator"},
        {"Extn202", "202", "Anna Berg", "anna.berg@hollex.test", 0x01, "anna.berg"},
        {"Extn203", "203", "Carl Dahl", "carl.dahl@hollex.test", 0x02, "carl.dahl"},
        {"Extn204", "204", "Eva Frost", "eva.frost@hollex.test", 0x00, "eva.frost"},
        {"Extn205", "205", "Gus Holm", "gus.holm@hollex.test", 0x08, "gus.holm"},
    };
    return users;
}

const std::vector<FixtureGroup> &PhoneSystemFixtures::Groups() {
    // Members refer to users by extension, and the flag beside each one means disabled. Eva, 204,
    // is therefore listed in Main but does not count as belonging to it when Files works out her
    // memberships.
    static const std::vector<FixtureGroup> groups = {
        {"Main", "200", true, {{"202", false}, {"203", false}, {"204", true}}},
        {"Support", "110", false, {{"205", false}}},
    };
    return groups;
}

std::vector<FixtureUserInfo> PhoneSystemFixtures::OtherUsers() {
    // The operator at index 0 has no entry here; Files takes that record from FakeRecords.
    const std::vector<FixtureUser> &users = Users();
    std::vector<FixtureUserInfo> infos;
    // Anna: logged in, forwarding unconditionally to Carl with hunt-group calls, an absence text.
    DataFile::TUserInfo anna = UserInfoOf(users[1]);
    anna.ForwardUnconditional = true;
    anna.ForwardNumber = "203";
    anna.ForwardHuntgroupCalls = true;
    anna.NewMessages = 2;
    anna.AbsentMsgNumber = 1;
    anna.AbsentText = "Back at 3";
    infos.push_back({anna, 1, false});
    // Carl: do not disturb, outgoing calls barred.
    DataFile::TUserInfo carl = UserInfoOf(users[2]);
    carl.DoNotDisturb = true;
    carl.OutgoingCallsBarred = true;
    infos.push_back({carl, 1, false});
    // Eva: logged out, forwarding on busy and no answer to Anna, twinning offered and on.
    DataFile::TUserInfo eva = UserInfoOf(users[3]);
    eva.ForwardOnBusy = true;
    eva.ForwardOnNoAnswer = true;
    eva.ForwardBusyNumber = "202";
    eva.MobileTwinningNumber = "07700900204";
    eva.MobileTwinning = true;
    infos.push_back({eva, 0, true});
    // Gus: neither logged in nor out, follow me to the operator.
    DataFile::TUserInfo gus = UserInfoOf(users[4]);
    gus.FollowMeToNumber = "201";
    infos.push_back({gus, 2, false});
    return infos;
}

namespace {

const char *const kSurnames[] = {"Smith", "Berg", "Dahl", "Frost", "Holm", "Nilsson", "Ek", "Lind"};

QString BigName(int i) {
    // The last digit of i in base 8 picks the first surname and the next digit the second: 10
    // gives 2 and 1, so "Dahl Berg 10". The 64 pairs repeat, and the number at the end keeps the
    // names distinct. The 8s must match the length of kSurnames, and i must not be negative.
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(kSurnames[i % 8]), QLatin1String(kSurnames[(i / 8) % 8]))
        .arg(i);
}

} // namespace

std::vector<DataFile::TUser> PhoneSystemFixtures::ListUsers() {
    std::vector<DataFile::TUser> users;
    for (const FixtureUser &u : Users()) {
        DataFile::TUser user;
        user.UserName = QString::fromStdString(u.UserName);
        user.Extension = QString::fromStdString(u.Extension);
        user.FullName = QString::fromStdString(u.FullName);
        user.MessagingId = QString::fromStdString(u.MessagingId);
        user.Email = QString::fromStdString(u.Email);
        users.push_back(user);
    }
    return users;
}

std::vector<std::uint8_t> PhoneSystemFixtures::BigUserList(int count) {
    // The generated users follow the fixture users, so a count of 1000 gives 1005 entries and the
    // known users can still be found among them.
    std::vector<DataFile::TUser> users = ListUsers();
    // A negative count would turn into a huge size in the cast; limited to zero, it simply adds
    // nobody.
    users.reserve(users.size() + static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        DataFile::TUser user;
        user.UserName = QStringLiteral("user%1").arg(i);
        // Extensions start at 10000 to stay clear of the fixture users' 201 to 205.
        user.Extension = QString::number(10000 + i);
        user.FullName = BigName(i);
        user.MessagingId = QStringLiteral("im%1").arg(i);
        user.Email = QStringLiteral("user%1@example.com").arg(i);
        users.push_back(user);
    }
    return DataFile::UserList(users);
}

std::vector<std::uint8_t> PhoneSystemFixtures::BigDirectoryList(int count) {
    std::vector<DataFile::TDirectoryEntry> entries;
    entries.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        entries.push_back(
            {BigName(i + 100000), QStringLiteral("+44 (20) 7946-%1").arg(i, 5, 10, QLatin1Char('0'))});
    return DataFile::DirList(entries);
}

std::map<std::string, std::vector<std::uint8_t>> PhoneSystemFixtures::Files() {
    const std::vector<DataFile::TUser> users = ListUsers();
    DataFile::TUserInfo own = FakeRecords::OperatorUserInfo();
    // The name must equal the one in the file name below, whatever FakeRecords put there.
    own.UserName = QString::fromLatin1(Operator);

    std::map<std::string, std::vector<std::uint8_t>> files;
    files["nasystemw/user_list8"] = DataFile::UserList(users);
    files["nasystemw/user_list2"] = DataFile::UserList2(users);
    std::vector<DataFile::THuntGroup> hunt;
    for (const FixtureGroup &g : Groups())
        hunt.push_back(
            {QString::fromStdString(g.Name), QString::fromStdString(g.Number), g.Queue, 0, 1, 0, 0, 0});
    files["nasystemw/hunt_list"] = DataFile::HuntList(hunt);
    files["nasystemw/dir_list"] = DataFile::DirList({{"Reception", "100"}, {"Taxi", "01632960999"}});
    files["nasystemw/user_info3/" + std::string(Operator)] = DataFile::UserInfo(own, true);
    for (const auto &[user, login, twinning] : OtherUsers()) {
        // The same record is stored under the user name and under the extension, so a request by
        // either finds it. The operator's record is stored under the user name only.
        const std::vector<std::uint8_t> record = OtherUserInfo(user, login, twinning);
        files["nasystemw/user_info3/" + user.UserName.toStdString()] = record;
        files["nasystemw/user_info3/" + user.Extension.toStdString()] = record;
    }
    for (const FixtureUser &u : Users()) {
        if (u.UserName == Operator)
            continue;
        std::vector<DataFile::TMembership> groups;
        // Every group is listed for every user, with a flag for active membership. For 205 that is
        // Main false and Support true; for 204 both are false, since the entry in Main is
        // disabled.
        for (const FixtureGroup &g : Groups()) {
            bool in = false;
            for (const auto &[extension, disabled] : g.Members)
                in = in || (extension == u.Extension && !disabled);
            groups.push_back({QString::fromStdString(g.Name), QString::fromStdString(g.Number), in});
        }
        files["nasystemw/MemberOf/" + u.Extension] = DataFile::MemberOf(groups);
    }
    for (const FixtureGroup &g : Groups()) {
        std::vector<DataFile::THuntMember> members;
        for (const auto &[extension, disabled] : g.Members)
            members.push_back({QString::fromStdString(extension), disabled});
        // Unlike the memberships, which go by extension, a group's members are stored under the
        // group's name, and disabled members stay in the list with their flag.
        files["nasystemw/hunt_info/" + g.Name] = DataFile::HuntInfo(members);
    }
    files["nasystemw/pultra_addresses"] = DataFile::ServerAddresses(Addresses());
    files["nasystemw/login_history/" + std::string(Operator)] = DataFile::LoginHistory(2, 1765785600);
    // One simple conference, the demo profile's room 1, with two parties in it.
    files["nasystemw/simple_conf_list"] = DataFile::SimpleConfList({QStringLiteral("Sales")});
    files["nasystemw/conf_member_list/Sales"] =
        DataFile::ConfMemberList({{QStringLiteral("202"), QStringLiteral("Anna Berg")},
                                  {QStringLiteral("203"), QStringLiteral("Carl Dahl")}});
    return files;
}

void PhoneSystemFixtures::Serve(FakeDataFiles &files) {
    // Files builds a new map on each call and the loop keeps it alive, so the contents can be
    // moved out without affecting a later call.
    for (auto &[name, content] : Files())
        files.SetFile(name, std::move(content));
}

FixtureSystemInfo PhoneSystemFixtures::SystemInfo() {
    // SystemInfoAnswer is built from these values, so a test can compare what the console shows
    // with this structure.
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
    // A lamp carries no user name; its place in the result is the user's place in Users. The
    // fixtures give 0, 1, 2, 0 and 8.
    std::vector<std::uint8_t> lamps;
    for (const FixtureUser &u : Users())
        lamps.push_back(u.BusyLamp);
    return lamps;
}

std::string PhoneSystemFixtures::MessagingAddress(const std::string &userName) {
    // Case is ignored, so "EXTN202" finds Anna just as "Extn202" does. An unknown user gives an
    // empty string, not an address without a name.
    const QString name = QString::fromStdString(userName);
    for (const FixtureUser &u : Users())
        if (name.compare(QString::fromStdString(u.UserName), Qt::CaseInsensitive) == 0)
            return u.MessagingId + "@" + MessagingDomain;
    return {};
}

std::string PhoneSystemFixtures::PortalAddresses(std::uint16_t port, std::uint16_t securePort,
                                                 std::uint16_t secondaryPort,
                                                 std::uint16_t secondarySecurePort, const QString &host) {
    // The phone system's own address stays on loopback; the host given applies to the portals
    // only.
    DataFile::TServerAddresses addresses = Addresses();
    addresses.Portals.push_back(Portal("tirra", port, securePort, host));
    // One secondary port is enough to add the fallback portal, with the other left at 0. When both
    // are 0 the reply names only the first portal.
    if (secondaryPort != 0 || secondarySecurePort != 0)
        addresses.Portals.push_back(Portal("fallback_tirra", secondaryPort, secondarySecurePort, host));
    const DataFile::TBytes text = DataFile::ServerAddresses(addresses);
    // The encoded bytes are copied one for one into the string, so it holds the file's contents
    // and can be served as they are.
    return std::string(text.begin(), text.end());
}
