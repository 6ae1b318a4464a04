/*
 * Turns an operation and its value into the command, short code and first text of a request, or
 * into nothing when the input does not suit the operation. A constant table with one row per
 * operation decides which code stands for on and off, what the text holds and which values are
 * accepted. OwnRequest and RequestFor both read the row, check the value by its kind and fill in
 * the request; RequestFor also puts another extension in front of the value and takes only rows
 * marked for that. Nothing here changes after compilation, so calls may come in any order.
 */
#include "engine/ShortCodeTable.h"

#include "engine/DialStringCheck.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

using enum TCodeOp;
// Short names for the table's columns. Empty and NoValue belong to different enums, so putting one
// in the other's column does not compile.
constexpr TFirstText Empty = TFirstText::Empty;
constexpr TFirstText YesWhenOn = TFirstText::YesWhenOn;
constexpr TFirstText Value = TFirstText::Value;
constexpr TValueKind NoValue = TValueKind::None;
constexpr TValueKind Number = TValueKind::Number;
constexpr TValueKind Extension = TValueKind::Extension;
constexpr TValueKind Text = TValueKind::Text;
constexpr TValueKind Target = TValueKind::Target;
// Values of the last column: RequestFor refuses a row marked Own, while OwnRequest does not look
// at the mark.
constexpr bool Own = false;
constexpr bool ForOthers = true;

// clang-format off
constexpr std::array<TShortCodeRow, static_cast<std::size_t>(Count)> kRows{{
    // op                     name                     command          on   off  first text value      for
    {ForwardUnconditional,  "ForwardUnconditional",  CMShortCode,      0,   1, Empty,     NoValue,   ForOthers},
    {ForwardOnBusy,         "ForwardOnBusy",         CMShortCode,      2,   3, Empty,     NoValue,   ForOthers},
    {ForwardOnNoAnswer,     "ForwardOnNoAnswer",     CMShortCode,      4,   5, Empty,     NoValue,   ForOthers},
    {DoNotDisturb,          "DoNotDisturb",          CMShortCode,      7,   8, Empty,     NoValue,   ForOthers},
    {CallWaiting,           "CallWaiting",           CMShortCode,     14,  15, Empty,     NoValue,   Own},
    {Voicemail,             "Voicemail",             CMShortCode,     17,  18, Empty,     NoValue,   Own},
    {OffHookStation,        "OffHookStation",        CMShortCode,     60,  60, YesWhenOn, NoValue,   Own},
    {VoicemailRingback,     "VoicemailRingback",     CMShortCode,     63,  64, Empty,     NoValue,   Own},
    {ForwardHuntgroupCalls, "ForwardHuntgroupCalls", CMShortCode,     65,  66, Empty,     NoValue,   ForOthers},
    {BusyOnHeld,            "BusyOnHeld",            CMShortCode,    107, 107, YesWhenOn, NoValue,   Own},
    // Internal forwarding: the enabling code is the higher one.
    {EnbIntFwdUncond,       "EnbIntFwdUncond",       CMShortCode,    162, 161, Empty,     NoValue,   ForOthers},
    {EnbIntFwdBusyNoAns,    "EnbIntFwdBusyNoAns",    CMShortCode,    164, 163, Empty,     NoValue,   ForOthers},
    {EnbMobileTwinning,     "EnbMobileTwinning",     CMShortCode,    166, 167, Empty,     NoValue,   ForOthers},
    {BarOutgoingCall,       "BarOutgoingCall",       CMShortCode,     67,  68, Value,     Extension, ForOthers},
    {ForwardNumber,         "ForwardNumber",         CMShortCode,      6,   6, Value,     Number,    ForOthers},
    {ForwardBusyNumber,     "ForwardBusyNumber",     CMShortCode,    114, 114, Value,     Number,    ForOthers},
    {FollowMeToNumber,      "FollowMeToNumber",      CMShortCode,     13,  13, Value,     Number,    ForOthers},
    {MobileTwinningNo,      "MobileTwinningNo",      CMShortCode,    157, 157, Value,     Number,    ForOthers},
    {MonitorItem,           "MonitorItem",           CMShortCode,     57,  58, Value,     Text,      Own},
    {HuntGroupEnable,       "HuntGroupEnable",       CMShortCode,     76,  76, Value,     Number,    ForOthers},
    {HuntGroupDisable,      "HuntGroupDisable",      CMShortCode,     77,  77, Value,     Number,    ForOthers},
    // In service clears the out-of-service state: 80 when true, 79 when false.
    {HuntGroupInService,    "HuntGroupInService",    CMShortCode,     80,  79, Value,     Number,    Own},
    {HuntGroupNightService, "HuntGroupNightService", CMShortCode,     19,  20, Value,     Number,    Own},
    // The list is read with the exception-add code.
    {GetDNDExceptionList,   "GetDNDExceptionList",   CMReadShortCode,  9,   9, Empty,     NoValue,   Own},
    {DNDExceptionAdd,       "DNDExceptionAdd",       CMShortCode,      9,   9, Value,     Extension, Own},
    {DNDExceptionRemove,    "DNDExceptionRemove",    CMShortCode,     10,  10, Value,     Extension, Own},
    {UnPark,                "UnPark",                CMShortCode,     49,  49, Value,     Text,      Own},
    {CallIntrude,           "CallIntrude",           CMShortCode,     83,  83, Value,     Extension, Own},
    {CallListen,            "CallListen",            CMShortCode,    100, 100, Value,     Extension, Own},
    {PulseRelay,            "PulseRelay",            CMShortCode,     52,  52, Value,     Text,      Own},
    {Reclaim,               "Reclaim",               CMShortCode,     53,  53, Empty,     NoValue,   Own},
    {Conference,            "Conference",            CMShortCode,     62,  62, Empty,     NoValue,   Own},
    {RingBackWhenFree,      "RingBackWhenFree",      CMShortCode,     21,  21, Value,     Extension, Own},
    {DisplayMessage,        "DisplayMessage",        CMShortCode,     73,  73, Value,     Extension, Own},
    {DialPaging,            "Page",                  CMShortCode,     97,  97, Value,     Target,    Own},
    {SetAbsentText,         "SetAbsentText",         CMShortCode,    109, 109, Value,     Text,      Own},
    // Voicemail: the operation puts "#" or "?" in front of the mailbox.
    {DialDirect,            "DialDirect",            CMSetup,        102, 102, Value,     Text,      Own},
}};
// clang-format on

constexpr bool RowsInOrder() {
    // ShortCodeRow indexes by the enum value without searching, so row i must hold operation i. If
    // DoNotDisturb (3) and CallWaiting (4) changed places, each would send the other's codes; this
    // loop stops at i = 3.
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<std::size_t>(kRows[i].op) != i)
            return false;
    return true;
}
// Evaluated by the compiler, so a new operation whose row is put in the wrong place stops the
// build instead of sending wrong codes.
static_assert(RowsInOrder(), "one row per operation, in the order of TCodeOp");

// Different codes mean that the code itself says on or off, as 7 and 8 do for DoNotDisturb.
// OffHookStation is no switch in this sense: it sends 60 both ways and the text makes the
// difference.
bool IsSwitch(const TShortCodeRow &row) {
    return row.on != row.off;
}

// A number or an extension that does not fit is refused rather than cut: a cut number is another
// number. Free text is cut by the request itself.
bool Fits(const TShortCodeRow &row, const QString &text1) {
    // The size counts UTF-16 units, so a character outside the basic plane counts as two.
    return row.value == TValueKind::Text || text1.size() <= kMaxFirstTextUnits;
}

// Last step of OwnRequest: the kind of value has been checked by then, and this adds the length
// check and picks the code.
std::optional<TCodeRequest> Request(const TShortCodeRow &row, bool on, QString text1) {
    if (!Fits(row, text1))
        return std::nullopt;
    return TCodeRequest{row.command, ShortCodeFor(row.op, on), std::move(text1)};
}

} // namespace

const TShortCodeRow &ShortCodeRow(TCodeOp op) {
    // at() throws std::out_of_range for Count or a larger value, where plain indexing would read
    // past the table.
    return kRows.at(static_cast<std::size_t>(op));
}

// EnbIntFwdUncond gives 162 for on and 161 for off. ForwardNumber gives 6 for both, so there the
// flag has no effect.
int ShortCodeFor(TCodeOp op, bool on) {
    const TShortCodeRow &row = ShortCodeRow(op);
    return on ? row.on : row.off;
}

bool ValueAllowed(TValueKind kind, const QString &value) {
    switch (kind) {
    case TValueKind::None:
        // A value given to an operation that takes none is refused, not dropped, so the caller
        // learns of the mistake.
        return value.isEmpty();
    case TValueKind::Number:
        return IsDialString(value);
    case TValueKind::Extension:
        return IsExtension(value);
    case TValueKind::Text:
        // An empty text passes as well, and Fits sets no limit on its length either.
        return true;
    case TValueKind::Target:
        return IsDialString(value) || IsGroupName(value);
    }
    // Reached only with a number cast to TValueKind that matches no case above.
    return false;
}

// The value is checked before the text is chosen, and for on and off alike: BarOutgoingCall checks
// and sends its extension with 68 as well as with 67.
std::optional<TCodeRequest> OwnRequest(TCodeOp op, bool on, const QString &value) {
    const TShortCodeRow &row = ShortCodeRow(op);
    if (!ValueAllowed(row.value, value))
        return std::nullopt;
    switch (row.text) {
    case TFirstText::Empty:
        return Request(row, on, {});
    case TFirstText::YesWhenOn:
        // The code is the same both ways, so the text carries the state: OffHookStation sends 60
        // with "Y" for on and 60 with an empty text for off.
        return Request(row, on, on ? QStringLiteral("Y") : QString());
    case TFirstText::Value:
        return Request(row, on, value);
    }
    return std::nullopt;
}

// The text is kPostPrefix, the extension, ";" and the value if there is one. For extension 201,
// ForwardNumber with 5551234 gives code 6 and "201;5551234" after the prefix; DoNotDisturb
// switched on gives code 7 and "201;" after it.
std::optional<TCodeRequest> RequestFor(TCodeOp op, bool on, const QString &extension, const QString &value) {
    const TShortCodeRow &row = ShortCodeRow(op);
    if (!row.forOthers || !IsExtension(extension))
        return std::nullopt;
    // Both tests are needed because of BarOutgoingCall: its text is Value, but 67 and 68 differ,
    // so here it counts as a switch and goes out without a value. A value given with a switch is
    // refused.
    const bool carriesValue = row.text == TFirstText::Value && !IsSwitch(row);
    if (carriesValue ? !ValueAllowed(row.value, value) : !value.isEmpty())
        return std::nullopt;
    QString text1 = QLatin1String(kPostPrefix) + extension + QLatin1Char(';');
    if (carriesValue)
        text1 += value;
    // The prefix, extension and semicolon count towards the limit, so a value that fits in
    // OwnRequest may be too long here. No row marked ForOthers takes free text, so there is
    // nothing that could be cut instead.
    if (text1.size() > kMaxFirstTextUnits)
        return std::nullopt;
    return TCodeRequest{row.command, ShortCodeFor(op, on), text1};
}
