#pragma once
// The login in use: filled by the login dialog on OK, kept by the main window, read by the profile
// store when it builds a profile from a login.
#include "platform/Secret.h"

#include <QString>

struct LoginInfo_t {
    QString ProfilePath;  // the profile folder, the profile name and ".pfs"
    QString UserName;     // as typed
    TSecret Password;     // as typed, UTF-8; never traced or shown, left out of a core file
    QString Address;      // host part of the typed address, resolved to dotted form
    QString PBXPassword;  // stays empty
    QString TypedAddress; // the address box's whole text, instance path included
    QString Port = QStringLiteral("80");
    QString InstancePath; // after the first "/" of the typed address
    QString SecurePort = QStringLiteral("443");
    QString BroadcastAddress = QStringLiteral("255.255.255.255");
    QString Type = QStringLiteral("Profile"); // "Template" or "Profile"
    bool CallWaiting = false;
    bool OffhookStation = false;
    bool ShowTemplates = false;
    bool SkipProductTour = false;
    bool LoginTrigger = false;     // the operator pressed OK (not the reconnect countdown)
    bool ReconnectPending = false; // set by the main window
    bool ReconnectNow = false;     // set by the main window
    bool ErrorInBox = false;       // set by the main window
    QString StatusText;
    bool UseSecureCommunication = false;
};
