#pragma once
// The server-address record the main window keeps from the phone system's product-addresses file,
// its local copy "Data/ServersConfig.xml", and the reader of the operator's login history.
#include "console/DateTimeText.h"
#include "console/settings/HostAddress.h"

#include <QObject>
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

// Fills the record from the wrapped text. The text is data: no document type is read and no entity
// of its own is expanded. A group without one of its values ends the reading there, keeping what
// was read; `trace` (when set) then gets the failure line. A portal named by a dotted address has it
// as its resolved address at once; one named by a host name has none until it is looked up (see
// TServerAddressReader).
void ParseServersConfig(const QString &text, ServerAddresses_t &record,
                        const std::function<void(const char *line)> &trace = {});

// The look-up the reader uses: ResolveHostAddress, or a test's.
using THostResolver = std::function<void(const QString &hostName, QObject *context, THostAnswer answer)>;

// Reads addresses files into one record. The portal names are looked up off the GUI thread: each
// address goes into the record when its answer comes, and a newer text drops the late answers to an
// older one.
class TServerAddressReader : public QObject {
public:
    explicit TServerAddressReader(ServerAddresses_t &record) : m_Record(record) {}
    void SetResolver(THostResolver resolve) { m_Resolve = std::move(resolve); }

    // ParseServersConfig into the record, then the look-ups of the configured portals that have no
    // address yet.
    void Read(const QString &text, const std::function<void(const char *line)> &trace = {});
    // Runs `then` once no look-up is pending: at once when none is, else when the last answer is in.
    // It replaces one still waiting; an empty one only drops that.
    void WhenResolved(std::function<void()> then);
    bool Resolving() const { return m_Pending > 0; }

private:
    void LookUp(QString ServerAddresses_t::*resolved, const QString &name, bool configured);
    void RunWaiting();

    ServerAddresses_t &m_Record;
    THostResolver m_Resolve = ResolveHostAddress;
    // Counts the texts read: an answer for an older one is dropped.
    int m_Generation = 0;
    int m_Pending = 0;
    std::function<void()> m_Waiting;
};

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
