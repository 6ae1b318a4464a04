/*
 * Two stateless decisions: a switch maps a monitor reason to an action and, where needed, a member
 * status, and a raw reply buffer becomes a one-line address string.
 */
#include "console/mainform/conferences/ConferenceViewRules.h"

#include "console/collab/ConferenceInfoUnit.h"

#include <cstring>

TConferenceMonitorEffect ConferenceMonitorEffect(int reason) {
    using A = TConferenceMonitorAction;
    switch (reason) {
    case 2:
        return {A::ResetRoom, -1};
    case 3:
        return {A::SetMemberStatus, TConferenceMember::Accepted};
    case 4:
        return {A::SetMemberStatus, TConferenceMember::Declined};
    case 5:
        return {A::SetMemberStatus, TConferenceMember::Unavailable};
    case 6:
        return {A::RequestMemberList, -1};
    case 7:
        return {A::SetMemberStatus, TConferenceMember::NotInvited};
    default:
        return {};
    }
}

QString EnhancedConferenceUrl(const std::uint8_t *data, int len) {
    if (!data || len <= 0)
        return {};
    const auto *bytes = reinterpret_cast<const char *>(data);
    // The search stops at len because the reply may have no NUL; the bytes of "ab", NUL, "cd" with
    // len 5 give size 2.
    const void *nul = std::memchr(bytes, 0, static_cast<std::size_t>(len));
    const int size = nul ? static_cast<int>(static_cast<const char *>(nul) - bytes) : len;
    return QString::fromUtf8(bytes, size).remove(QStringLiteral("\r\n"));
}
