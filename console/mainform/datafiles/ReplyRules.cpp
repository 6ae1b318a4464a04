/*
 * Turns the text, tags and status bytes of the phone system's replies into plain results that the
 * caller acts on. Tags are split and matched to a route, user-information text is cut into
 * numbered fields that fill the dialog's record, and a broadcast byte is weighed against the
 * stored status. The functions keep no state between calls. Short or malformed input yields an
 * empty field, a default, -1 or a skipped line rather than an exception.
 */
#include "console/mainform/datafiles/ReplyRules.h"

#include "console/Localeutil.h"
#include "console/people/Directory.h"
#include "engine/BusyLampStatus.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

#include <array>

QString NormaliseNumber(const QString &text) {
    return TDirectoryBase::NormaliseNumber(text);
}

bool MatchesSearchName(const QString &search, const QString &candidate) {
    return TDirectoryBase::MatchName(search, candidate, true);
}

bool MatchesSearchNumber(const QString &search, const QString &candidate) {
    // Both sides are normalised, so a search for "12-3" finds "(123) 45": "123" begins "12345".
    return NormaliseNumber(candidate).startsWith(NormaliseNumber(search), Qt::CaseInsensitive);
}

TBroadcastStep DecideBroadcast(std::uint8_t stored, std::uint8_t byte, bool first, bool cached, bool onCall) {
    TBroadcastStep step;
    const bool wasBusy = (stored & UserStatusBusy) != 0;
    const bool full = first || cached;
    if (full) {
        step.SetForwardAll = true;
        step.ForwardAll = (byte & UserStatusForwardAll) != 0;
    }
    // An unchanged byte is still applied when the stored status has UserStatusStored, when a busy
    // user is watched with onCall, or when the byte carries forward-all.
    step.Apply = byte != stored || (stored & UserStatusStored) != 0 || (wasBusy && onCall) ||
                 (byte & UserStatusForwardAll) != 0;
    if (!step.Apply)
        return step;
    // A replayed broadcast is older than any busy state learnt since: bit 0 stays.
    step.Status = cached ? static_cast<std::uint8_t>((byte & 0x3E) | (stored & UserStatusBusy)) : byte;
    step.FullApply = full;
    const std::uint8_t s = step.Status;
    // Message waiting alone asks for details only on a full step; on a plain change it also needs
    // UserStatusStored. Forward-all asks every time, and busy only with onCall.
    step.FetchDetails = ((s & UserStatusMessageWaiting) != 0 && ((s & UserStatusStored) != 0 || full)) ||
                        (byte & UserStatusForwardAll) != 0 || ((s & UserStatusBusy) != 0 && onCall);
    return step;
}

bool RefreshNeedsDetails(std::uint8_t status, bool forwardAll, bool onCall) {
    return (status & (UserStatusMessageWaiting | UserStatusStored)) != 0 || forwardAll ||
           ((status & UserStatusBusy) != 0 && onCall);
}

QString ReplyTooLongText(const std::string &cmd, std::int64_t limit) {
    // Whole megabytes, rounded down: a limit of 5,000,000 bytes is shown as 4.
    const QString megabytes = QString::number(limit / (1024 * 1024));
    QString list;
    if (cmd == "TFTP_USERLIST8" || cmd == "TFTP_USERLIST" || cmd == "TFTP_USERLIST2")
        list = TranslateMessage(QStringLiteral("The phone system's user list"));
    else if (cmd == "TFTP_HUNTLIST")
        list = TranslateMessage(QStringLiteral("The phone system's hunt-group list"));
    else if (cmd == "TFTP_DIRLIST")
        list = TranslateMessage(QStringLiteral("The phone system's directory list"));
    // Commands without a list name of their own get the general sentence.
    if (list.isEmpty())
        return TranslateMessage(QStringLiteral("A reply of the phone system is over %1 MB and was not read."))
            .arg(megabytes);
    return TranslateMessage(QStringLiteral("%1 is over %2 MB and was not loaded.")).arg(list, megabytes);
}

TReplyTag SplitReplyTag(const std::string &tag) {
    const std::size_t first = tag.find(':');
    if (first == std::string::npos)
        return {tag, tag};
    // "HuntList|GroupEntry:GetStatus" gives "HuntList|GroupEntry" and "GetStatus". With more
    // colons the middle is dropped: "a:b:c" gives "a" and "c".
    return {tag.substr(0, first), tag.substr(tag.rfind(':') + 1)};
}

TReplyRoute RouteOfTag(const std::string &tag) {
    static const std::array<const char *, 8> userInfoTags = {
        "UserInfo2|BLFBroadcast:GetStatus",  "UserInfo2|UserEntry:GetStatus",
        "UserInfo2|UserEntry:RefreshStatus", "UserInfo2|DirectoryForm:GetStatus",
        "UserInfo3|BLFBroadcast:GetStatus",  "UserInfo3|UserEntry:GetStatus",
        "UserInfo3|UserEntry:RefreshStatus", "UserInfo3|DirectoryForm:GetStatus"};
    // These tags must match whole, so "UserInfo3|UserEntry:Other" is not taken here. It matches no
    // kind below either and ends as None.
    for (const char *whole : userInfoTags)
        if (tag == whole)
            return TReplyRoute::UserInfo;
    if (tag == "WhoIs|BLFBroadcast:RefreshDisplay")
        return TReplyRoute::WhoIs;
    const std::string kind = SplitReplyTag(tag).Kind;
    static const struct {
        const char *Kind;
        TReplyRoute Route;
    } kinds[] = {
        {"HuntCallList", TReplyRoute::HuntCallList},
        {"HuntList|GroupEntry", TReplyRoute::HuntListGroupEntry},
        {"HuntList|GroupStatusForm", TReplyRoute::HuntListGroupStatusForm},
        {"HuntInfo|GroupEntry", TReplyRoute::HuntInfoGroupEntry},
        {"UserInfo3|GroupEntry", TReplyRoute::UserInfo3GroupEntry},
        {"MemberOf|UserEntry", TReplyRoute::MemberOfUserEntry},
    };
    // Only the part before the first colon counts here, so the detail may be free text such as a
    // queue or group name.
    for (const auto &row : kinds)
        if (kind == row.Kind)
            return row.Route;
    if (tag == "MemberOf|DirectoryForm:GetStatus")
        return TReplyRoute::MemberOfDirectoryForm;
    if (kind == "ConfMemberList")
        return TReplyRoute::ConfMemberList;
    return TReplyRoute::None;
}

int ConferenceRoomOfDetail(const std::string &detail) {
    bool ok = false;
    const int room = QString::fromStdString(detail).toInt(&ok);
    return ok ? room : -1;
}

QStringList UserInfoFields(const QString &text) {
    QString lines = text;
    // Line breaks already in the text separate fields too: "a,b", a break and "c" give three
    // fields. Quotes get no special treatment, so a comma inside a value shifts the later indexes.
    lines.replace(QLatin1Char(','), QLatin1Char('\n'));
    // As a string list reads text: a final line break opens no further line.
    return TextLines(lines);
}

QString UserInfoField(const QStringList &fields, int index) {
    return index >= 0 && index < fields.size() ? fields[index] : QString();
}

bool UserInfoFlag(const QString &field) {
    bool ok = false;
    const long long value = field.toLongLong(&ok);
    // Any non-zero number is true. Text that is no number, the empty field included, is true only
    // if it reads "true".
    if (ok)
        return value != 0;
    return field.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool FillUserStatus(const QStringList &fields, UserStatus_t &status) {
    // Nothing of an earlier user, or of the operator, may reach this user's settings.
    status = UserStatus_t();
    // Stricter than UserInfoFlag: only the exact text "1" switches a setting on, so "-1" or "true"
    // leaves it off.
    const auto on = [&](int index) { return UserInfoField(fields, index) == QLatin1String("1"); };
    const int count = static_cast<int>(fields.size());
    if (count >= 45) {
        bool ok = false;
        const int state = fields[44].toInt(&ok);
        // A login state that is present but unreadable becomes 2; a reply of fewer than 45 fields
        // keeps the record's default.
        status.LoginState = ok ? state : 2;
    }
    ForwardingStatus_t &f = status.Forwarding;
    if (count >= 70) {
        f.FwdIntCallsUncond = on(69);
        f.FwdIntCallsBusyNoAns = on(70);
        f.MobileTwinningAvailable = on(74);
        f.MobileTwinning = on(68);
        f.MobileTwinningNumber = UserInfoField(fields, 67);
    }
    // Field 27 is the highest read below, hence 28. The blocks above need longer replies, so a
    // false return leaves the record at its defaults.
    if (count < 28)
        return false;
    status.DoNotDisturb = on(8);
    status.OutgoingCallsBarred = on(27);
    f.ForwardUnconditional = on(5);
    f.ForwardOnNoAnswer = on(4);
    f.ForwardOnBusy = on(3);
    f.ForwardHuntGroupCalls = on(26);
    // Follow-me has no flag of its own here: a number in field 9 means it is on.
    f.FollowMe = !UserInfoField(fields, 9).isEmpty();
    f.ForwardNumber = UserInfoField(fields, 6);
    f.ForwardBusyNumber = UserInfoField(fields, 7);
    f.FollowMeNumber = UserInfoField(fields, 9);
    return true;
}

std::vector<TMembershipChange> MembershipChanges(const QStringList &lines) {
    std::vector<TMembershipChange> changes;
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(','));
        // Field 8 is read below, so nine fields are needed. "x,12,a,b,c,d,e,f,1" gives group 12
        // enabled; any other text in field 8 gives disabled.
        if (fields.size() <= 8)
            continue;
        bool ok = false;
        const int group = fields[1].trimmed().toInt(&ok);
        if (!ok)
            continue;
        changes.push_back({group, fields[8] == QLatin1String("1")});
    }
    return changes;
}

bool IsPlainProfileKey(const QString &userName) {
    if (!IniKeyReadsBack(userName))
        return false;
    // In an ini file "=" ends the key, brackets mark a section heading and a line break would
    // split the entry, so a name holding one of these could not stand as a single key.
    for (const QChar c : userName)
        if (c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']') ||
            c.category() == QChar::Other_Control)
            return false;
    return true;
}
