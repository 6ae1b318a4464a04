/*
 * Moves the login part of a profile between a TProfileHeader and one ini section. Reading collects
 * the section's lines and picks each field by key name, decoding the two passwords and filling in
 * defaults. Writing builds a fresh list of lines, encodes the passwords and puts the list in place
 * of the whole section. Both directions share the key constants, so they must stay in step. The
 * type text steers the rest: it decides what WriteHeader blanks, how much IsSame compares and what
 * IsTemplateProfile answers.
 */
#include "console/settings/ProfileHeader.h"

#include "console/Utilities.h"
#include "console/settings/SectionValues.h"
#include "console/settings/StoredPassword.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <exception>

// The extern declarations in the header give these const objects external linkage. The type texts
// are compared with regard to case, so "template" in a file does not make a template.
const QString ProfileHeaderSection = QStringLiteral("Profile Header");
const QString ProfileTypeTemplate = QStringLiteral("Template");
const QString ProfileTypeProfile = QStringLiteral("Profile");

namespace {

// The readers match these names without regard to case. Changing one makes existing files fall
// back to the default for that field.
const QString KeyUserName = QStringLiteral("User Name");
const QString KeyUserPassword = QStringLiteral("User Password");
const QString KeyPBXAddress = QStringLiteral("PBX Address");
const QString KeyPBXPort = QStringLiteral("PBX Port");
const QString KeyPBXPortSecured = QStringLiteral("PBX Port Secured");
const QString KeyPBXPassword = QStringLiteral("PBX Password");
const QString KeyBroadcastAddress = QStringLiteral("Broadcast Address");
const QString KeyType = QStringLiteral("Type");
const QString KeyCallWaiting = QStringLiteral("Call Waiting");
const QString KeyOffhookStation = QStringLiteral("Offhook Station");
const QString KeySkipProductTour = QStringLiteral("Skip Product Tour");
const QString KeyUseSecureCommunication = QStringLiteral("Use Secure Communication");

const QString DefaultBroadcastAddress = QStringLiteral("255.255.255.255");
const QString DefaultPort = QStringLiteral("80");
const QString DefaultSecurePort = QStringLiteral("443");

// An empty port line reads as the default too.
QString ReadPort(const TStringList &lines, const QString &key, const QString &def) {
    // ReadStringValue gives def only for an absent line, so "PBX Port=" comes back empty and needs
    // the second step to become "80".
    const QString value = ReadStringValue(&lines, key, def);
    return value.isEmpty() ? def : value;
}

} // namespace

// The two port members stay empty here. A header written straight after construction therefore
// stores empty ports, which ReadHeader turns into "80" and "443".
TProfileHeader::TProfileHeader(const QString &userName, const QString &userPassword,
                               const QString &pbxAddress, const QString &pbxPassword,
                               const QString &broadcastAddress, bool callWaiting, bool offhookStation,
                               bool skipProductTour)
    : m_UserName(userName), m_UserPassword(userPassword), m_PBXAddress(pbxAddress),
      m_PBXPassword(pbxPassword), m_BroadcastAddress(broadcastAddress), m_Type(ProfileTypeProfile),
      m_CallWaiting(callWaiting), m_OffhookStation(offhookStation), m_SkipProductTour(skipProductTour) {}

TProfileHeader::TProfileHeader()
    : TProfileHeader(QString(), QString(), QString(), QString(), DefaultBroadcastAddress, false, false,
                     false) {}

bool TProfileHeader::LoadFromFile(const QString &fileName) {
    try {
        // Given "team.bak" this opens "team.pfs". If opening throws, no field has changed yet; an
        // exception inside ReadHeader leaves the fields already read with their new values.
        const TMemIniFile ini(ChangeFileExt(fileName, QStringLiteral(".pfs")));
        return ReadHeader(ini);
    } catch (const std::exception &) {
        return false;
    }
}

// Every field is overwritten, so no value of an earlier load survives when the section lacks its
// key.
bool TProfileHeader::ReadHeader(const TMemIniFile &ini) {
    TStringList lines;
    ini.ReadSectionValues(ProfileHeaderSection, lines);
    m_UserName = ReadStringValue(&lines, KeyUserName, QString());
    m_UserPassword = DecodeStoredPassword(ReadStringValue(&lines, KeyUserPassword, QString()));
    m_PBXAddress = ReadStringValue(&lines, KeyPBXAddress, QString());
    m_PBXPort = ReadPort(lines, KeyPBXPort, DefaultPort);
    m_PBXPortSecured = ReadPort(lines, KeyPBXPortSecured, DefaultSecurePort);
    m_PBXPassword = DecodeStoredPassword(ReadStringValue(&lines, KeyPBXPassword, QString()));
    // Unlike an empty port, an empty broadcast line stays empty.
    m_BroadcastAddress = ReadStringValue(&lines, KeyBroadcastAddress, DefaultBroadcastAddress);
    m_Type = ReadStringValue(&lines, KeyType, ProfileTypeProfile);
    m_CallWaiting = ReadBoolValue(&lines, KeyCallWaiting, false);
    m_OffhookStation = ReadBoolValue(&lines, KeyOffhookStation, false);
    m_SkipProductTour = ReadBoolValue(&lines, KeySkipProductTour, false);
    m_UseSecureCommunication = ReadBoolValue(&lines, KeyUseSecureCommunication, false);
    return true;
}

bool TProfileHeader::WriteHeader(TMemIniFile &ini) const {
    const bool isTemplate = IsTemplate();
    TStringList lines;
    // Only the written text is blanked for a template; the header in memory keeps its user name
    // and password. The PBX password is written for either type.
    WriteStringValue(&lines, KeyUserName, isTemplate ? QString() : m_UserName);
    WriteStringValue(&lines, KeyUserPassword, isTemplate ? QString() : EncodeStoredPassword(m_UserPassword));
    WriteStringValue(&lines, KeyPBXAddress, m_PBXAddress);
    WriteStringValue(&lines, KeyPBXPort, m_PBXPort);
    WriteStringValue(&lines, KeyPBXPortSecured, m_PBXPortSecured);
    WriteStringValue(&lines, KeyPBXPassword, EncodeStoredPassword(m_PBXPassword));
    WriteStringValue(&lines, KeyBroadcastAddress, m_BroadcastAddress);
    WriteStringValue(&lines, KeyType, m_Type);
    WriteBoolValue(&lines, KeyCallWaiting, m_CallWaiting);
    WriteBoolValue(&lines, KeyOffhookStation, m_OffhookStation);
    WriteBoolValue(&lines, KeySkipProductTour, m_SkipProductTour);
    WriteBoolValue(&lines, KeyUseSecureCommunication, m_UseSecureCommunication);
    // Erasing first drops keys the section held that are not in the list; writing alone would
    // leave them behind.
    ini.EraseSection(ProfileHeaderSection);
    for (int i = 0; i < lines.Count(); ++i)
        ini.WriteString(ProfileHeaderSection, lines.Names(i), lines.ValueFromIndex(i));
    return true;
}

bool TProfileHeader::IsSame(const TProfileHeader &other, bool ignoreCredentials) const {
    if (m_PBXAddress != other.m_PBXAddress || m_BroadcastAddress != other.m_BroadcastAddress ||
        m_CallWaiting != other.m_CallWaiting || m_OffhookStation != other.m_OffhookStation ||
        m_SkipProductTour != other.m_SkipProductTour)
        return false;
    // Only this header's type counts, so a.IsSame(b) and b.IsSame(a) can differ when just one of
    // them is a template.
    if (IsTemplate() || ignoreCredentials)
        return true;
    return m_UserName == other.m_UserName && m_UserPassword == other.m_UserPassword;
}

bool IsTemplateProfile(const QString &fileName) {
    if (!QFileInfo(fileName).isFile())
        return false;
    // A missing ".pfs" file loads as type "Profile" and so answers false.
    TProfileHeader header;
    return header.LoadFromFile(fileName) && header.Type() == ProfileTypeTemplate;
}
