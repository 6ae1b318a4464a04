#pragma once
// The decisions of the phone system's data replies, apart from the window: search matches, one user's step of
// a busy-lamp broadcast, the tags of tagged replies and the fields of a user-information reply.
#include "console/people/UserStatus.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

// The text without "(", ")", "-", blanks and "+".
QString NormaliseNumber(const QString &text);
// The candidate holds the trimmed search text, ignoring case; an empty search text is in no name.
bool MatchesSearchName(const QString &search, const QString &candidate);
// The normalised candidate starts with the normalised search text, ignoring case.
bool MatchesSearchNumber(const QString &search, const QString &candidate);

// One user's part of a busy-lamp broadcast.
struct TBroadcastStep {
    // The byte's bit 2 becomes the user's forward-all flag (the first broadcast, or a replayed one).
    bool SetForwardAll = false;
    bool ForwardAll = false;
    // Nothing else happens for the user unless this is set.
    bool Apply = false;
    // The user's status to store.
    std::uint8_t Status = 0;
    // Through the manager's full apply (with forward-all) rather than its change apply.
    bool FullApply = false;
    // The user's details are asked for again.
    bool FetchDetails = false;
};
// `stored` is the user's status before the broadcast, `byte` its byte; `first` the first broadcast
// after a login, `cached` one replayed from before the user list, `onCall` the "-oncall" option.
TBroadcastStep DecideBroadcast(std::uint8_t stored, std::uint8_t byte, bool first, bool cached, bool onCall);
// Whether the BLF refresh asks for a user's details.
bool RefreshNeedsDetails(std::uint8_t status, bool forwardAll, bool onCall);

// What the operator is told of a reply the link dropped as longer than `limit` bytes, by the command
// of its request.
QString ReplyTooLongText(const std::string &cmd, std::int64_t limit);

// A tag split at its first and last ':'; both the whole tag when it has none.
struct TReplyTag {
    std::string Kind;
    std::string Detail;
};
TReplyTag SplitReplyTag(const std::string &tag);

// Where a tagged reply goes; the first match of the table wins.
enum class TReplyRoute {
    None,
    UserInfo,
    WhoIs,
    HuntCallList,
    HuntListGroupEntry,
    HuntListGroupStatusForm,
    HuntInfoGroupEntry,
    UserInfo3GroupEntry,
    MemberOfUserEntry,
    MemberOfDirectoryForm,
    ConfMemberList,
};
TReplyRoute RouteOfTag(const std::string &tag);
// A conference room's number from a tag's detail; -1 when it is not a number.
int ConferenceRoomOfDetail(const std::string &detail);

// A user-information reply cut at every comma, as lines.
QStringList UserInfoFields(const QString &text);
// Field `index`, empty beyond the end.
QString UserInfoField(const QStringList &fields, int index);
// A boolean text: "1", "-1" or "true" (any case) count as true.
bool UserInfoFlag(const QString &field);
// The user-directory dialog's record from a "DirectoryForm" reply, started from its defaults; false
// when the reply has too few fields for the dialog to open.
bool FillUserStatus(const QStringList &fields, UserStatus_t &status);

// One hunt-group membership change from the dialog's lines: lines of more than eight fields with a
// numeric group number (field 1); field 8 "1" enables.
struct TMembershipChange {
    int Group = 0;
    bool Enable = false;
};
std::vector<TMembershipChange> MembershipChanges(const QStringList &lines);

// A user name that may be a key of "UserProfiles.ini": one that reads back as written, with no "[",
// "]" or control character.
bool IsPlainProfileKey(const QString &userName);
