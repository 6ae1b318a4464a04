/*
 * Turns comma-separated text records into structures and works out call durations. The record
 * parsers read through a TCommaFieldReader strictly from left to right, so each Skip count fixes
 * the position of the fields after it. The times of a call record go through ParseCallTime, and
 * CallDuration subtracts two such times as seconds. SplitVMStatus looks for a marker instead and
 * can refuse its text.
 */
#include "engine/EngineRecords.h"

#include "engine/CommaFieldReader.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kTimeNumbers = 6;
constexpr std::uint32_t kMaxTimeNumber = std::numeric_limits<std::uint16_t>::max();

// Days since 1970-01-01 of the proleptic Gregorian calendar; out-of-range months roll over into the
// years, so that any six numbers give a definite point and equal dates cancel out.
long long DaysFromCivil(long long year, long long month, long long day) {
    // Month 14 of 2023 gives 24289 months, which comes out as month 2 of 2024. The negative branch
    // below rounds down, so month 0 of year 0 becomes month 12 of year -1.
    const long long months = year * 12 + month - 1;
    long long y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const long long m = months - y * 12 + 1;
    // Years are taken to start in March, which puts the leap day last; January and February
    // therefore belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era 4 and doe 135080 make 584388 + 135080 - 719468 + 0 = 0.
    return era * 146097 + doe - 719468 + day - 1;
}

long long SecondsOf(const TCallTime &t) {
    const auto &n = t.Numbers;
    return DaysFromCivil(n[0], n[1], n[2]) * 86400 + n[3] * 3600LL + n[4] * 60LL + n[5];
}

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

TUserRecord ParseUserRecord(const QString &text, bool userInfo3) {
    TCommaFieldReader r(text);
    // The field positions noted below count from 0: the twelve reads before the first Skip take 0
    // to 11.
    TUserRecord u;
    u.UserName = r.ReadText();
    u.SecondName = r.ReadText();
    u.ExtnNumber = r.ReadText();
    u.ForwardOnBusy = r.ReadFlag();
    u.ForwardOnNoAnswer = r.ReadFlag();
    u.ForwardUnconditional = r.ReadFlag();
    u.ForwardNumber = r.ReadText();
    u.ForwardBusyNumber = r.ReadText();
    u.DoNotDisturb = r.ReadFlag();
    u.FollowMeToNumber = r.ReadText();
    u.CallWaiting = r.ReadFlag();
    u.Voicemail = r.ReadFlag();
    r.Skip(13); // 12 to 24
    u.VoicemailRingback = r.ReadFlag();
    u.ForwardHuntgroupCalls = r.ReadFlag();
    r.Skip(1); // 27
    u.OffHookStation = r.ReadFlag();
    r.Skip(2); // 29, 30
    u.CanIntrude = r.ReadFlag();
    r.Skip(5); // 32 to 36
    u.AbsentMsgNumber = static_cast<int>(r.ReadUnsigned());
    u.AbsentText = r.ReadText();
    r.Skip(1); // 39
    u.BusyOnHeld = r.ReadFlag();
    if (!userInfo3)
        return u;
    u.RightTemplate.Read(r); // 41 to 61
    r.Skip(5);               // 62 to 66
    u.MobileTwinningNo = r.ReadText();
    u.EnbMobileTwinning = r.ReadFlag();
    return u;
}

TCallTime ParseCallTime(const QString &field) {
    TCallTime t;
    const int size = static_cast<int>(field.size());
    int pos = 0;
    for (int i = 0; i < kTimeNumbers; ++i) {
        while (pos < size && IsBlank(field.at(pos)))
            ++pos;
        // One missing number voids the whole time, including the numbers already read.
        if (pos >= size || !IsDigit(field.at(pos)))
            return TCallTime{};
        std::uint32_t value = 0;
        while (pos < size && IsDigit(field.at(pos))) {
            // Clamping at each digit keeps the next product at 655359 or less, so a long run of
            // digits cannot overflow.
            value = std::min(value * 10 + static_cast<std::uint32_t>(field.at(pos).unicode() - u'0'),
                             kMaxTimeNumber);
            ++pos;
        }
        t.Numbers[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(value);
        // Whatever character stands here is passed over unchecked. At the end of the text pos goes
        // one beyond size, which the bounds tests above allow for.
        ++pos; // the separator after it
    }
    t.Complete = true;
    return t;
}

std::optional<int> CallDuration(const TCallTime &start, const TCallTime &record) {
    if (!start.Complete || !record.Complete)
        return std::nullopt;
    const long long seconds = SecondsOf(record) - SecondsOf(start);
    // From 2024-02-28 23:59:50 to 2024-02-29 00:00:05 is 15 seconds; a record time before the
    // start gives 0.
    return static_cast<int>(std::clamp<long long>(seconds, 0, std::numeric_limits<int>::max()));
}

TCallInfoRecord ParseCallInfoRecord(const QString &text) {
    TCommaFieldReader r(text);
    TCallInfoRecord c;
    c.CallingUser = r.ReadText();
    c.CallingCallId = r.ReadText();
    r.Skip(5); // 2 to 6
    c.CalledUser = r.ReadText();
    c.CalledCallId = r.ReadText();
    r.Skip(8); // 9 to 16
    c.DialledNumber = r.ReadText();
    c.CalledNumber = r.ReadText();
    r.Skip(4); // 19 to 22
    c.CallingNumber = r.ReadText();
    r.Skip(2); // 24, 25
    c.CallingNumberWithheld = r.ReadUnsigned() == 1;
    r.Skip(1); // 27
    c.ReminderNumber = r.ReadText();
    r.Skip(6); // 29 to 34
    c.UserName = r.ReadText();
    r.Skip(1); // 36
    c.StartTime = ParseCallTime(r.ReadText());
    c.RecordTime = ParseCallTime(r.ReadText());
    c.Tag = r.ReadText();
    r.Skip(2); // 40, 41
    c.IsInternal = r.ReadFlag();
    return c;
}

TParkSlotRecord ParseParkSlotRecord(const QString &text) {
    TCommaFieldReader r(text);
    TParkSlotRecord p;
    // The caller's number and the tag sit at 23 and 39, the same positions as in
    // ParseCallInfoRecord.
    r.Skip(23);
    p.CallerCLI = r.ReadText();
    r.Skip(15); // 24 to 38
    p.Tag = r.ReadText();
    return p;
}

bool SplitVMStatus(const QString &text, QString &mailbox, int &count) {
    count = 0;
    // Succeeds with a count of 0 and leaves the caller's mailbox as it was, whereas a text without
    // the marker clears it.
    if (text.isEmpty() || text == QLatin1String("MailBoxReply"))
        return true;
    static const QString kMsgs = QStringLiteral(" Msgs=");
    const qsizetype at = text.indexOf(kMsgs);
    if (at < 0) {
        mailbox.clear();
        return true;
    }
    bool ok = false;
    const int value = text.mid(at + kMsgs.size()).toInt(&ok, 10);
    // The mailbox is written only after the number has parsed: "Sales Msgs=3" gives "Sales" and 3,
    // while "Sales Msgs=x" fails with the mailbox untouched and the count 0.
    if (!ok)
        return false;
    mailbox = text.left(at);
    count = value;
    return true;
}

TAbsentTextRecord ParseAbsentText(const QString &text) {
    TCommaFieldReader r(text);
    TAbsentTextRecord a;
    // Any non-zero number counts as set.
    a.Set = r.ReadUnsigned() != 0;
    a.MsgId = static_cast<int>(r.ReadUnsigned());
    a.Msg = r.ReadText();
    return a;
}
