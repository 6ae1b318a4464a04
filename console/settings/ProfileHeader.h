#pragma once
// The login part of a profile: section "Profile Header" of a ".pfs" file. Passwords are held plain in
// memory and written only in their stored form (console/settings/StoredPassword.h).
#include <QString>

class TMemIniFile;

extern const QString ProfileHeaderSection; // "Profile Header"
extern const QString ProfileTypeTemplate;  // "Template"
extern const QString ProfileTypeProfile;   // "Profile"

class TProfileHeader {
public:
    TProfileHeader(const QString &userName, const QString &userPassword, const QString &pbxAddress,
                   const QString &pbxPassword, const QString &broadcastAddress, bool callWaiting,
                   bool offhookStation, bool skipProductTour);
    // Empty texts, "255.255.255.255" and false flags: what every caller starts from.
    TProfileHeader();

    // Reads the header of the file with its extension replaced by ".pfs"; a missing file gives all
    // defaults. False when the file exists but cannot be read.
    bool LoadFromFile(const QString &fileName);
    // Both always succeed on an open file.
    bool ReadHeader(const TMemIniFile &ini);
    // User name and password are written empty in a template.
    bool WriteHeader(TMemIniFile &ini) const;

    // Compares address, broadcast address and the three login flags; user name and password too,
    // unless this header is a template or ignoreCredentials is set. Ports, PBX password, type and
    // secure communication are not compared. Passwords compare by their plain values.
    bool IsSame(const TProfileHeader &other, bool ignoreCredentials) const;

    QString UserName() const { return m_UserName; }
    void SetUserName(const QString &s) { m_UserName = s; }
    QString UserPassword() const { return m_UserPassword; }
    void SetUserPassword(const QString &s) { m_UserPassword = s; }
    QString PBXAddress() const { return m_PBXAddress; }
    void SetPBXAddress(const QString &s) { m_PBXAddress = s; }
    QString PBXPort() const { return m_PBXPort; }
    void SetPBXPort(const QString &s) { m_PBXPort = s; }
    QString PBXPortSecured() const { return m_PBXPortSecured; }
    void SetPBXPortSecured(const QString &s) { m_PBXPortSecured = s; }
    QString PBXPassword() const { return m_PBXPassword; }
    void SetPBXPassword(const QString &s) { m_PBXPassword = s; }
    QString BroadcastAddress() const { return m_BroadcastAddress; }
    void SetBroadcastAddress(const QString &s) { m_BroadcastAddress = s; }
    QString Type() const { return m_Type; }
    void SetType(const QString &type) { m_Type = type; }
    bool IsTemplate() const { return m_Type == ProfileTypeTemplate; }
    bool CallWaiting() const { return m_CallWaiting; }
    void SetCallWaiting(bool b) { m_CallWaiting = b; }
    bool OffhookStation() const { return m_OffhookStation; }
    void SetOffhookStation(bool b) { m_OffhookStation = b; }
    bool SkipProductTour() const { return m_SkipProductTour; }
    void SetSkipProductTour(bool b) { m_SkipProductTour = b; }
    bool UseSecureCommunication() const { return m_UseSecureCommunication; }
    void SetUseSecureCommunication(bool b) { m_UseSecureCommunication = b; }

private:
    QString m_UserName;
    QString m_UserPassword;
    QString m_PBXAddress;
    QString m_PBXPort;
    QString m_PBXPortSecured;
    QString m_PBXPassword;
    QString m_BroadcastAddress;
    QString m_Type;
    bool m_CallWaiting = false;
    bool m_OffhookStation = false;
    bool m_SkipProductTour = false;
    bool m_UseSecureCommunication = false;
};

// True when the file exists and its header's type is exactly "Template".
bool IsTemplateProfile(const QString &fileName);
