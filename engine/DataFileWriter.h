#pragma once
// The phone system's data files as it sends them, written from plain records: one function per file
// kind. The demo engine serves its data through these and the fake phone system of the tests serves
// its fixtures through them, so that each layout is written here and read by its reader only.
//
// Text is UTF-16 big-endian unless a function says otherwise; lines end with CR LF. A text written
// into a field loses double quotes and line breaks (no reader keeps them); in the files whose readers
// take quotes (user and directory lists, the records) a text holding a comma is quoted, in the others
// (split at every comma) its commas are dropped.
//
// Needs Qt Core only: the fake phone system program is built from it without the engine library.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace DataFile {

using TBytes = std::vector<std::uint8_t>;
// A record's fields by number from 0, each as it stands on the line (a quoted text with its quotes).
using TFields = std::map<int, QString>;

TBytes Utf16BE(const QString &text);
// 8-bit text (UTF-8), for the files that are read so.
TBytes Text8(const QString &text);
// The fields joined by ',', the ones between them empty; the line ends after the last field given.
QString CommaLine(const TFields &fields);
// A text as one field of a reader that takes quotes.
QString QuotedField(const QString &text);
// A text as one field of a reader that splits at every comma.
QString PlainField(const QString &text);
// A call time as the call-information record gives it: "yyyy/MM/dd hh:mm:ss".
QString CallTime(const QDateTime &time);

// "nasystemw/user_list8", and "nasystemw/user_list" in the same layout: a user a line, nine fields.
struct TUser {
    QString UserName;  // 0
    QString Extension; // 1
    QString FullName;  // 2
    // 3: not read by the console. The demo writes the user's busy-lamp status byte here, in decimal
    // (bits as in the broadcast); the fake phone system leaves it empty.
    QString Status;
    // 4 is empty.
    bool Messaging = false; // 5: "1" when the user takes part in the portal's messaging
    QString MessagingId;    // 6
    QString Email;          // 7
    QString CloudAddress;   // 8
};
TBytes UserList(const std::vector<TUser> &users);
// "nasystemw/user_list2": user name, extension, full name; 8-bit, as the login dialog reads it.
TBytes UserList2(const std::vector<TUser> &users);

// "nasystemw/hunt_list": a group a line, eight fields.
struct THuntGroup {
    QString Name;
    QString Number;
    bool Queue = false; // offered as a queue
    int Value4 = 0;
    int ServiceState = 1; // 0 out of service, 1 in service, 2 night service
    int Value6 = 0;
    int Value7 = 0;
    int NewMessages = 0;
};
TBytes HuntList(const std::vector<THuntGroup> &groups);

// "nasystemw/hunt_info/<group>": a member a line, in the group's order: the extension, after "*"
// when the member is disabled. A group without members gives an empty file.
struct THuntMember {
    QString Extension;
    bool Disabled = false;
};
TBytes HuntInfo(const std::vector<THuntMember> &members);

// "nasystemw/MemberOf/<extension>": every group a line, nine fields: name, number, six empty fields,
// "1" when the user is in the group (else "0"). No groups give a line break alone.
struct TMembership {
    QString GroupName;
    QString GroupNumber;
    bool Member = false;
};
TBytes MemberOf(const std::vector<TMembership> &groups);

// "nasystemw/dir_list": an entry a line: name, number.
struct TDirectoryEntry {
    QString Name;
    QString Number;
};
TBytes DirList(const std::vector<TDirectoryEntry> &entries);

// "nasystemw/AccountCode": a code a line.
TBytes AccountCodes(const QStringList &codes);

// "nasystemw/who_is": 8-bit, one line: the unit of class "CPU" with its name, version and (when not
// empty) type attributes, as the phone-system browse reads it.
struct TSystem {
    QString Name;
    QString Version;
    QString Type;
};
TBytes WhoIs(const TSystem &system);

// "nasystemw/user_info/<user>", "nasystemw/user_info2/<user>", "nasystemw/user_info3/<user>": one
// line. Flags are written "1" or "0".
struct TUserInfo {
    QString UserName;                   // 0
    QString FullName;                   // 1
    QString Extension;                  // 2
    bool ForwardOnBusy = false;         // 3
    bool ForwardOnNoAnswer = false;     // 4
    bool ForwardUnconditional = false;  // 5
    QString ForwardNumber;              // 6
    QString ForwardBusyNumber;          // 7
    bool DoNotDisturb = false;          // 8
    QString FollowMeToNumber;           // 9
    bool CallWaiting = false;           // 10
    bool Voicemail = false;             // 11
    int NewMessages = 0;                // 13
    QString CallDirection;              // 19: "in" or "og" while the user is on a call
    QString OtherParty;                 // 20
    bool VoicemailRingback = false;     // 25
    bool ForwardHuntgroupCalls = false; // 26
    bool OutgoingCallsBarred = false;   // 27
    bool OffHookStation = false;        // 28
    bool CanIntrude = false;            // 31
    int AbsentMsgNumber = 0;            // 37
    QString AbsentText;                 // 38
    bool BusyOnHeld = false;            // 40
    // 44: 0 logged out, 1 logged in, 2 logged in unless the busy lamp says logged out; -1 leaves
    // the field out.
    int LoginStatus = -1;
    // user_info3 only, fields 41 to 70:
    std::array<QString, 15> RightTemplate; // 47 to 61, as texts
    QString MobileTwinningNumber;          // 67
    bool MobileTwinning = false;           // 68
    bool IntFwdUnconditional = false;      // 69
    bool IntFwdBusyNoAnswer = false;       // 70
};
// The record's fields: 0 to 40, and with userInfo3 41 to 70 as well.
TFields UserInfoFields(const TUserInfo &info, bool userInfo3);
TBytes UserInfo(const TUserInfo &info, bool userInfo3);

// "nasystemw/call_info/<call>": one line, the originating end in fields 0 to 6, the other end in 7
// to 13.
struct TCallInfo {
    QString CallingUser;                // 0
    QString CallingCallId;              // 1
    QString CalledUser;                 // 7
    QString CalledCallId;               // 8
    QString DialledNumber;              // 17
    QString CalledNumber;               // 18
    QString CallingNumber;              // 23
    bool CallingNumberWithheld = false; // 26
    QString ReminderNumber;             // 28
    QString UserName;                   // 35
    QString StartTime;                  // 37 (CallTime)
    QString RecordTime;                 // 38
    QString Tag;                        // 39
    bool Internal = false;              // 42
};
TFields CallInfoFields(const TCallInfo &info);
TBytes CallInfo(const TCallInfo &info);

// "nasystemw/hunt_call_list/<group>": a waiting call a line, four fields: the calling number and
// name (fields 0 and 2, which the console does not read), the call's identifier (1) and "1" for a
// recall (3, else "0"). No waiting calls give an empty file.
struct TQueuedCall {
    QString CallingNumber;
    QString CallId;
    QString CallingName;
    bool Recall = false;
};
TBytes HuntCallList(const std::vector<TQueuedCall> &calls);

// "nasystemw/simple_conf_list": the phone system's conferences, a name a line.
TBytes SimpleConfList(const QStringList &conferences);

// "nasystemw/conf_member_list/<conference>": a party a line: extension, name, "1" while it is in the
// conference.
struct TConferenceMember {
    QString Extension;
    QString Name;
    bool InConference = true;
};
TBytes ConfMemberList(const std::vector<TConferenceMember> &members);

// "nasystemw/login_history/<user>": one line, the failed login attempts since the last successful
// login and that login's time in Unix seconds.
TBytes LoginHistory(int failedAttempts, qint64 lastLoginSeconds);

// "nasystemw/pultra_addresses": 8-bit XML elements without a root: the phone system's address
// ("hollex"), its fallback when known, and the portal groups ("tirra", "fallback_tirra").
struct TPortalAddress {
    QString Group; // "tirra" or "fallback_tirra"
    QString Host;
    std::uint16_t Port = 0;
    std::uint16_t SecurePort = 0;
    std::uint16_t MessagingPort = 5222;
    std::uint16_t SecureMessagingPort = 5223;
};
struct TServerAddresses {
    QString PhoneSystem;
    QString Fallback; // empty: no fallback group
    std::vector<TPortalAddress> Portals;
};
TBytes ServerAddresses(const TServerAddresses &addresses);

} // namespace DataFile
