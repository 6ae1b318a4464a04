#pragma once
// The records the engine reads from the phone system's data files (the own user record, the
// call-information record, the park-slot record) and the texts it splits the same way (voicemail
// status, absent text), as pure functions over the reply's text. Missing trailing fields read empty:
// flags false, numbers 0, texts empty.
#include "engine/Userrighttemplate.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// "user_info2" and "user_info3".
struct TUserRecord {
    QString UserName;
    QString SecondName;
    QString ExtnNumber;
    bool ForwardOnBusy = false;
    bool ForwardOnNoAnswer = false;
    bool ForwardUnconditional = false;
    QString ForwardNumber;
    QString ForwardBusyNumber;
    bool DoNotDisturb = false;
    QString FollowMeToNumber;
    bool CallWaiting = false;
    bool Voicemail = false;
    bool VoicemailRingback = false;
    bool ForwardHuntgroupCalls = false;
    bool OffHookStation = false;
    bool CanIntrude = false;
    int AbsentMsgNumber = 0;
    QString AbsentText;
    bool BusyOnHeld = false;
    // "user_info3" only; left as default for "user_info2".
    CfgUserRightTemplate RightTemplate;
    QString MobileTwinningNo;
    bool EnbMobileTwinning = false;
};

TUserRecord ParseUserRecord(const QString &text, bool userInfo3);

// Year, month, day, hours, minutes, seconds; Complete only when all six numbers were there.
struct TCallTime {
    std::array<std::uint16_t, 6> Numbers{};
    bool Complete = false;
};

// Six decimal numbers, each followed by one separator character of any kind.
TCallTime ParseCallTime(const QString &field);
// Seconds from start to record over the full date and time (never negative); none when either time
// is incomplete.
std::optional<int> CallDuration(const TCallTime &start, const TCallTime &record);

// "call_info": the originating end in fields 0 to 6, the other end in 7 to 13.
struct TCallInfoRecord {
    QString CallingUser;                // 0
    QString CallingCallId;              // 1
    QString CalledUser;                 // 7
    QString CalledCallId;               // 8
    QString DialledNumber;              // 17
    QString CalledNumber;               // 18
    QString CallingNumber;              // 23
    bool CallingNumberWithheld = false; // 26 is 1
    QString ReminderNumber;             // 28
    QString UserName;                   // 35
    TCallTime StartTime;                // 37
    TCallTime RecordTime;               // 38
    QString Tag;                        // 39
    bool IsInternal = false;            // 42
};

TCallInfoRecord ParseCallInfoRecord(const QString &text);

// The call-information record of a parked call, read for its caller and tag only.
struct TParkSlotRecord {
    QString CallerCLI; // 23
    QString Tag;       // 39
};

TParkSlotRecord ParseParkSlotRecord(const QString &text);

// A voicemail-status text: the mailbox, " Msgs=" and the count. "MailBoxReply" and an empty text
// leave the mailbox as it is and give 0; a text without " Msgs=" gives an empty mailbox and 0. False
// when the count is not a decimal integer.
bool SplitVMStatus(const QString &text, QString &mailbox, int &count);

// The absent-text notification: set flag, message number and text.
struct TAbsentTextRecord {
    bool Set = false;
    int MsgId = 0;
    QString Msg;
};

TAbsentTextRecord ParseAbsentText(const QString &text);
