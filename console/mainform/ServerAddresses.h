#pragma once
// The server-address record the main window keeps from the phone system's product-addresses file,
// and the host-name look-up the login dialog and that record use.
#include <QString>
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

// The resolver's first IPv4 address of the name in dotted form; empty when it cannot be resolved.
QString ResolveHostAddress(const std::string &hostName);
