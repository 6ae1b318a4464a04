#pragma once
// The small phone system that the fake phone system program serves in its phone-system mode and the
// in-process tests serve too: the operator Extn201 and four users with their records and group
// memberships, hunt groups with their members, a directory, the operator's own record, the product addresses,
// the operator's login history, the system information and the busy lamps. A served file's content is changed
// here and nowhere else; its layout is the data-file writer's (engine/DataFileWriter.h), which the demo
// engine's files share.
#include "engine/DataFileWriter.h"
#include "tests/support/CMMessageBuilder.h"
#include "tests/support/FakeDataFiles.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FixtureUser {
    std::string UserName;
    std::string Extension;
    std::string FullName;
    std::string Email;
    // Its byte of the busy-lamp broadcast.
    std::uint8_t BusyLamp = 0;
    // Its identity on the portal, unlike the user name, so that a mix-up of the two shows.
    std::string MessagingId;
};

struct FixtureGroup {
    std::string Name;
    std::string Number;
    bool Queue = false;
    // Extension and "disabled", in the group's order.
    std::vector<std::pair<std::string, bool>> Members;
};

// Another user's record ("nasystemw/user_info3/", served under the user name and the extension),
// its login state (0 out, 1 in, 2 neither) and whether mobile twinning is offered.
struct FixtureUserInfo {
    DataFile::TUserInfo Info;
    int LoginState = 0;
    bool TwinningOffered = false;
};

struct FixtureSystemInfo {
    std::string Version;
    bool ConferenceSupport = false;
    bool VoicemailSupport = false;
    bool Mailvex = false;
    bool VoicemailRecord = false;
    int NumAccountCode = 0;
};

class PhoneSystemFixtures {
public:
    static constexpr const char *Operator = "Extn201";
    // The portal's domain: a user's messaging address is "<messaging id>@<domain>".
    static constexpr const char *MessagingDomain = "portal.hollex.test";

    // The operator first, then the four users, in the order of the user list and the broadcast.
    static const std::vector<FixtureUser> &Users();
    // The hunt groups of "nasystemw/hunt_list", with the members of "nasystemw/hunt_info/<group>";
    // "nasystemw/MemberOf/<extension>" of each user lists every group, in when an enabled member.
    static const std::vector<FixtureGroup> &Groups();
    // Extn202 to Extn205, in list order.
    static std::vector<FixtureUserInfo> OtherUsers();
    // Users() as the user-list files carry them.
    static std::vector<DataFile::TUser> ListUsers();
    // Every file served, by name; any other name is answered "NotFound".
    static std::map<std::string, std::vector<std::uint8_t>> Files();
    static void Serve(FakeDataFiles &files);
    // A big phone system: the user list with `users` more users after the fixtures' (user<n>,
    // extension 10000 + n), and a directory list of `entries` entries.
    static std::vector<std::uint8_t> BigUserList(int users);
    static std::vector<std::uint8_t> BigDirectoryList(int entries);

    static FixtureSystemInfo SystemInfo();
    // The short-code answer to a system-information request, the sequence number left to the sender.
    static CMMessageBuilder SystemInfoAnswer();
    static bool IsSystemInfoRequest(const std::vector<std::uint8_t> &packet);

    // One status byte per user, in list order.
    static std::vector<std::uint8_t> BusyLamps();

    // The messaging address of the user of that name (letter case ignored); empty for no such user.
    static std::string MessagingAddress(const std::string &userName);
    // The product-addresses file ("nasystemw/pultra_addresses") naming this phone system and the
    // portal's primary server on `host` (127.0.0.1, or a name for it) with its plain and secure port,
    // and, when a secondary port is not 0, the secondary server there too. The messaging ports are the
    // portal's usual ones, where nothing of ours listens.
    static std::string PortalAddresses(std::uint16_t port, std::uint16_t securePort,
                                       std::uint16_t secondaryPort = 0, std::uint16_t secondarySecurePort = 0,
                                       const QString &host = QStringLiteral("127.0.0.1"));
};
