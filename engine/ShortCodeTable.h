#pragma once
// The one table of the engine's short-code requests that share a shape: a switch with a code for
// "on" and one for "off", or a single code that carries a value as its first text, for the own
// extension or, behind "@POST=" extension ";", for another user. The odd rows stand here and nowhere
// else: internal forwarding has its two codes the other way round (on is the higher code), off-hook
// station and busy-on-held send one code with "Y" or an empty text, and the do-not-disturb exception
// list is read with a command of its own.
#include "engine/CallControlPackets.h"

#include <QString>

#include <optional>

enum class TCodeOp {
    // Switches of the own extension (and, some of them, of another user).
    ForwardUnconditional,
    ForwardOnBusy,
    ForwardOnNoAnswer,
    DoNotDisturb,
    CallWaiting,
    Voicemail,
    OffHookStation,
    VoicemailRingback,
    ForwardHuntgroupCalls,
    BusyOnHeld,
    EnbIntFwdUncond,
    EnbIntFwdBusyNoAns,
    EnbMobileTwinning,
    BarOutgoingCall,
    // Numbers of the own extension (and of another user).
    ForwardNumber,
    ForwardBusyNumber,
    FollowMeToNumber,
    MobileTwinningNo,
    // Other operations with one code or one pair.
    MonitorItem,
    HuntGroupEnable,
    HuntGroupDisable,
    HuntGroupInService,
    HuntGroupNightService,
    GetDNDExceptionList,
    DNDExceptionAdd,
    DNDExceptionRemove,
    UnPark,
    CallIntrude,
    CallListen,
    PulseRelay,
    Reclaim,
    Conference,
    RingBackWhenFree,
    DisplayMessage,
    DialPaging,
    SetAbsentText,
    DialDirect,
    Count
};

// What the first text of a row carries.
enum class TFirstText {
    Empty,     // nothing
    YesWhenOn, // "Y" when set, empty when cleared (single-code switches)
    Value,     // the operation's value
};

// What a value may hold before it is sent.
enum class TValueKind {
    None,      // the row takes no value
    Number,    // dial characters only
    Extension, // digits only
    Text,      // free text, cut by the request to its field
    Target,    // a number or a group's name, never a posting prefix or a second value
};

struct TShortCodeRow {
    TCodeOp op;
    const char *name;
    CMCommand command;
    int on;  // the code when set, or the row's only code
    int off; // the code when cleared; equal to `on` for a single-code row
    TFirstText text;
    TValueKind value;
    // There is a form for another user. A switch for another user carries no value of its own: the
    // user named in front is what it switches.
    bool forOthers;
};

struct TCodeRequest {
    CMCommand command = CMShortCode;
    int shortCode = 0;
    QString text1;

    bool operator==(const TCodeRequest &) const = default;
};

inline constexpr char kPostPrefix[] = "@POST=";
inline constexpr char kConferenceMonitorSuffix[] = ";CONF";

const TShortCodeRow &ShortCodeRow(TCodeOp op);
// The code a switch sends for on or off; a single-code row sends its code either way.
int ShortCodeFor(TCodeOp op, bool on);
// Whether a value of that kind may be sent.
bool ValueAllowed(TValueKind kind, const QString &value);

// The request for the own extension; none when the value is refused or a number would not fit.
std::optional<TCodeRequest> OwnRequest(TCodeOp op, bool on, const QString &value = {});
// The request for another user, first text "@POST=" extension ";" and the value; none when the
// extension or the value is refused or the text would not fit.
std::optional<TCodeRequest> RequestFor(TCodeOp op, bool on, const QString &extension,
                                       const QString &value = {});
