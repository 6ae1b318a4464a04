#pragma once
// The server-address record the main window keeps from the phone system's product-addresses file,
// its local copy "Data/ServersConfig.xml", and the reader of the operator's login history.
#include "console/DateTimeText.h"
#include "console/settings/HostAddress.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

struct ServerAddresses_t {
    QString PrimaryAddress;
    QString FallbackAddress;
    QString PortalPrimaryResolved;
    QString PortalPrimaryName;
    QString PortalPrimaryPort;
    QString PortalPrimarySecurePort;
    QString PortalPrimaryMessagingPort;
    QString PortalPrimarySecureMessagingPort;
    QString PortalSecondaryResolved;
    QString PortalSecondaryName;
    QString PortalSecondaryPort;
    QString PortalSecondarySecurePort;
    QString PortalSecondaryMessagingPort;
    QString PortalSecondarySecureMessagingPort;
    bool FallbackKnown = false;
    bool PortalSecondaryConfigured = false;
    bool PortalPrimaryConfigured = false;
    bool Loaded = false;
    bool CloudAccountEnabled = false;
    QString CloudAccountsAddress;
    QString CloudDomain;
};

// The reply as the record and the file take it: 8-bit text up to its first zero byte, wrapped in
// "<Addresses>" and "</Addresses>", every carriage return, line feed and blank removed.
QString WrapServerAddresses(const std::uint8_t *data, int len);

using THostResolver = std::function<QString(const std::string &hostName)>;
// Fills the record from the wrapped text. The text is data: no document type is read and no entity
// of its own is expanded. A group without one of its values ends the reading there, keeping what
// was read; `trace` (when set) then gets the failure line.
void ParseServersConfig(const QString &text, ServerAddresses_t &record,
                        const std::function<void(const char *line)> &trace = {},
                        const THostResolver &resolve = ResolveHostAddress);

// "Data/ServersConfig.xml" under the per-user data folder.
QString ServersConfigPath();
// Writes the text as UTF-16 little-endian without byte-order mark, only when the file is missing.
void WriteServersConfig(const QString &text);
// The file's text; empty when it does not exist.
QString ReadServersConfig();

// The login-history reply: UTF-16 big-endian "<failed attempts>,<seconds since 1970 UTC>".
struct TLoginHistory {
    int FailedCount = 0;
    QString FailedCountText;
    QString LastLoginText;
};
// False (and `history` untouched) unless the reply holds two integers.
bool ReadLoginHistory(const std::uint8_t *data, int len, TLoginHistory &history);
