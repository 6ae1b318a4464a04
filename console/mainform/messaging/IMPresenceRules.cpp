/*
 * Turns presence modes and types into image indexes, and menu choices back into modes and types.
 * Both image functions check the connection state first, then add the shared PresenceOffset to
 * their own base, 17 or 21. The four menu requests map back to images 21 to 24 in order.
 */
#include "console/mainform/messaging/IMPresenceRules.h"

namespace {

// The rules shared by both panels, as offsets from the panel's "available" image: 0 available,
// 1 away, 2 busy, 3 offline or any other presence.
int PresenceOffset(int mode, int type) {
    // The order of tests decides: mode 1 with type 1 gives 1, because the mode is tested before
    // the type.
    if (mode == 2)
        return 2;
    if ((mode == 0 || mode == 3) && type == 0)
        return 0;
    if (mode == 1)
        return 1;
    if (type == 1)
        return 3;
    if (mode == 3)
        return 1;
    return 3;
}

} // namespace

int PresenceImageIndex(int imState, int adaptorType, int mode, int type) {
    if (imState != 0)
        return 3;
    if (adaptorType == 2)
        return 20;
    return 17 + PresenceOffset(mode, type);
}

int OwnPresenceImageIndex(int imState, int mode, int type) {
    if (imState != 0)
        return 24;
    return 21 + PresenceOffset(mode, type);
}

QString OwnPresenceHintKey(int image) {
    switch (image) {
    case 21:
        return QStringLiteral("Available");
    case 22:
        return QStringLiteral("Away");
    case 23:
        return QStringLiteral("Do Not Disturb");
    case 24:
        return QStringLiteral("Offline");
    default:
        return {};
    }
}

TPresenceRequest PresenceRequestOf(TPresenceItem item) {
    switch (item) {
    case TPresenceItem::Available:
        return {0, 0, 0};
    case TPresenceItem::Away:
        return {1, 0, 0};
    case TPresenceItem::Busy:
        return {2, 0, 0};
    case TPresenceItem::Offline:
        // Type 1 is needed here, since mode 3 with type 0 counts as available.
        return {3, 1, 0};
    }
    return {};
}
