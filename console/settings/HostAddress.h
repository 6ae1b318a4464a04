#pragma once
// The host-name look-up the login dialog and the server-address record use.
#include <QString>

#include <functional>

class QObject;

using THostAnswer = std::function<void(const QString &address)>;
// Looks the name up off the GUI thread: a name server that does not answer never holds the window.
// `answer` runs later in the thread of `context` with the resolver's first IPv4 address of the name in
// dotted form, empty when it cannot be resolved; once `context` is gone it does not run. A dotted
// address is its own answer: it is not looked up.
void ResolveHostAddress(const QString &hostName, QObject *context, THostAnswer answer);
