/*
 * Joins three fakes into one phone system that runs on the fixtures. The constructor loads the
 * files and hooks the handlers: link changes and file requests become log lines, and a
 * system-information request gets its answer. A request for the user list also triggers the
 * busy-lamp broadcast, at most once for each connection number.
 */
#include "tests/support/SmallPhoneSystem.h"

#include "tests/support/PhoneSystemFixtures.h"

namespace {

// Keeps the names alone, so that OnServed can tell a fixture file from an unknown one without
// holding the contents.
std::set<std::string> Names(const std::map<std::string, std::vector<std::uint8_t>> &files) {
    std::set<std::string> names;
    for (const auto &file : files)
        names.insert(file.first);
    return names;
}

} // namespace

// The log and the names are initialised before m_Phone, because the handlers set below read them.
// Those handlers capture this, so the object must stay where it was built.
SmallPhoneSystem::SmallPhoneSystem(const std::string &userName, const std::string &password,
                                   std::uint16_t port, EventLog log)
    : m_Log(std::move(log)), m_Served(Names(PhoneSystemFixtures::Files())),
      m_Phone(Options(userName, password, port)) {
    PhoneSystemFixtures::Serve(m_Files);
    m_Phone.SetLinkHandler([this](bool open) { Log(open ? "LINK OPEN" : "LINK CLOSED"); });
    m_CallControl.SetPacketHandler([this](const std::vector<std::uint8_t> &packet) { OnPacket(packet); });
    m_Files.SetServedHandler([this](const std::string &name) { OnServed(name); });
}

SmallPhoneSystem::~SmallPhoneSystem() = default;

FakePhoneSystemOptions SmallPhoneSystem::Options(const std::string &userName, const std::string &password,
                                                 std::uint16_t port) {
    FakePhoneSystemOptions options;
    options.BindAddress = "127.0.0.1";
    options.Port = port;
    options.UserName = userName;
    options.Password = password;
    // Only a Digest answer to the challenge opens the link.
    options.Script = FakeUpgradeScript::DigestChallenge;
    return options;
}

void SmallPhoneSystem::ClearRecords() {
    m_Phone.ClearRecords();
    m_CallControl.ClearRecords();
    m_Files.ClearRequests();
}

// The added users come after the fixtures' own, so the broadcast's bytes still match the first
// entries of the longer list.
void SmallPhoneSystem::ServeBigLists(int users, int entries) {
    m_Files.SetFile("nasystemw/user_list8", PhoneSystemFixtures::BigUserList(users));
    m_Files.SetFile("nasystemw/dir_list", PhoneSystemFixtures::BigDirectoryList(entries));
}

// Other packets get no answer from here.
void SmallPhoneSystem::OnPacket(const std::vector<std::uint8_t> &packet) {
    if (PhoneSystemFixtures::IsSystemInfoRequest(packet))
        m_CallControl.SendMessage(PhoneSystemFixtures::SystemInfoAnswer());
}

void SmallPhoneSystem::Log(const std::string &line) const {
    if (m_Log)
        m_Log(line);
}

void SmallPhoneSystem::OnServed(const std::string &name) {
    // Judged by the fixture names gathered at construction.
    Log((m_Served.count(name) != 0 ? "SERVED " : "NOT FOUND ") + name);
    if (name != "nasystemw/user_list8")
        return;
    // The broadcast follows the order of the user list the console now holds; once a connection.
    const int connection = m_Phone.Connections();
    // The exchange stores the current number and returns the previous one in a single step. On
    // connection 1 the first request swaps out 0 and the lamps are sent; a second request finds 1
    // and stops; connection 2 sends them again.
    if (m_BroadcastConnection.exchange(connection) == connection)
        return;
    m_Files.SendBroadcast(PhoneSystemFixtures::BusyLamps());
}
