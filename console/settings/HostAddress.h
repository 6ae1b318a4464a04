#pragma once
// The host-name look-up the login dialog and the server-address record use.
#include <QString>

#include <string>

// The resolver's first IPv4 address of the name in dotted form; empty when it cannot be resolved.
QString ResolveHostAddress(const std::string &hostName);
