#pragma once
// The conference view's pure decisions: what an engine conference-monitor event does to a room, and
// the web-service address the phone system's reply names.
#include <QString>

#include <cstdint>

enum class TConferenceMonitorAction { None, ResetRoom, SetMemberStatus, RequestMemberList };

struct TConferenceMonitorEffect {
    TConferenceMonitorAction Action = TConferenceMonitorAction::None;
    // The member's new status for SetMemberStatus.
    int Status = -1;
    bool operator==(const TConferenceMonitorEffect &) const = default;
};

// Reasons 2 to 7; any other reason does nothing.
TConferenceMonitorEffect ConferenceMonitorEffect(int reason);

// The enhanced-conference address reply: 8-bit text up to its first NUL, every CR LF removed.
QString EnhancedConferenceUrl(const std::uint8_t *data, int len);
