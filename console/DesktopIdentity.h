#pragma once
// How the desktop knows the console: the desktop entry it belongs to ("pultra.desktop", also the
// application id on Wayland) and its icon, the desktop theme's "pultra" with the shipped one as
// fallback.
#include <QIcon>

QIcon PultraIcon();
// Sets the application's desktop file name and window icon; once the application object exists.
void ApplyDesktopIdentity();
