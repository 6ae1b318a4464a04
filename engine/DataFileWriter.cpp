/*
 * Turns plain records into the bytes of the phone system's data files. Texts pass through
 * QuotedField or PlainField to keep the comma layout intact, the fields are joined into lines, and
 * Utf16BE or Text8 encodes the finished text last. The list files write their fields in a fixed
 * order and end their lines through Lines, while the user and call records are maps from field
 * number to text that CommaLine lays out without a line end. The address file is built as an XML
 * tree instead. Nothing is kept between calls, so they can come in any order.
 */
#include "engine/DataFileWriter.h"

#include "platform/TextEncoding.h"

#include <pugixml.hpp>

#include <sstream>

namespace DataFile {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Double quotes and line breaks would change the line's fields for every reader.
QString Clean(const QString &text) {
    QString clean = text;
    clean.remove(QLatin1Char('"'));
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    return clean;
}

// Every line gets its CR LF, the last one included, and an empty list gives an empty text. Two
// codes "12" and "34" give "12", CR LF, "34", CR LF.
QString Lines(const QStringList &lines) {
    QString text;
    for (const QString &line : lines)
        text += line + kLineEnd;
    return text;
}

} // namespace

TBytes Utf16BE(const QString &text) {
    TBytes bytes;
    // size() counts UTF-16 units, so a character outside the basic plane counts as two and still
    // gets its four bytes here.
    bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
    AppendUtf16BE(bytes, text);
    return bytes;
}

TBytes Text8(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return TBytes(utf8.begin(), utf8.end());
}

// Writes the texts as they stand, so the caller must already have passed them through QuotedField
// or PlainField. No line end is added.
QString CommaLine(const TFields &fields) {
    QString line;
    int next = 0;
    // The map runs in ascending field number, and `next` is the number of the field the line has
    // reached, so only the missing commas are added. Fields 0 "a" and 3 "b" give "a", then three
    // commas, then "b": "a,,,b". A record that starts at field 2 begins with two commas.
    for (const auto &[number, text] : fields) {
        for (; next < number; ++next)
            line.append(QLatin1Char(','));
        line.append(text);
    }
    return line;
}

// Clean runs first, so the only quotes in the result are the pair added here. The text Smith, "Jo"
// becomes "Smith, Jo" with one pair around the whole, and a text without a comma goes out bare.
QString QuotedField(const QString &text) {
    const QString clean = Clean(text);
    return clean.contains(QLatin1Char(',')) ? QLatin1Char('"') + clean + QLatin1Char('"') : clean;
}

QString PlainField(const QString &text) {
    QString clean = Clean(text);
    clean.remove(QLatin1Char(','));
    return clean;
}

// Without an AM/PM mark in the format, hh runs from 00 to 23. An invalid time gives an empty text,
// and so an empty field.
QString CallTime(const QDateTime &time) {
    return time.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

// The empty QString holds the place of field 4; without it the messaging flag and the fields after
// it would each move one place forward.
TBytes UserList(const std::vector<TUser> &users) {
    QStringList lines;
    for (const TUser &u : users)
        lines.append(QStringList{QuotedField(u.UserName), QuotedField(u.Extension), QuotedField(u.FullName),
                                 QuotedField(u.Status), QString(), Flag(u.Messaging),
                                 QuotedField(u.MessagingId), QuotedField(u.Email),
                                 QuotedField(u.CloudAddress)}
                         .join(QLatin1Char(',')));
    return Utf16BE(Lines(lines));
}

TBytes UserList2(const std::vector<TUser> &users) {
    QStringList lines;
    for (const TUser &u : users)
        lines.append(PlainField(u.UserName) + QLatin1Char(',') + PlainField(u.Extension) + QLatin1Char(',') +
                     PlainField(u.FullName));
    return Text8(Lines(lines));
}

TBytes HuntList(const std::vector<THuntGroup> &groups) {
    QStringList lines;
    for (const THuntGroup &g : groups)
        lines.append(QStringList{QuotedField(g.Name), QuotedField(g.Number), Flag(g.Queue),
                                 QString::number(g.Value4), QString::number(g.ServiceState),
                                 QString::number(g.Value6), QString::number(g.Value7),
                                 QString::number(g.NewMessages)}
                         .join(QLatin1Char(',')));
    return Utf16BE(Lines(lines));
}

// The star is put before the cleaned extension with no comma between them, so both share one
// field: a disabled member 203 is written as "*203".
TBytes HuntInfo(const std::vector<THuntMember> &members) {
    QStringList lines;
    for (const THuntMember &m : members)
        lines.append((m.Disabled ? QStringLiteral("*") : QString()) + PlainField(m.Extension));
    return Utf16BE(Lines(lines));
}

TBytes MemberOf(const std::vector<TMembership> &groups) {
    // Lines would turn an empty list into an empty file, so the lone line break has to be written
    // here.
    if (groups.empty())
        return Utf16BE(kLineEnd);
    QStringList lines;
    // The seven commas after the number (field 1) leave fields 2 to 7 empty and put the flag in
    // field 8. Changing their count moves the flag to another field.
    for (const TMembership &g : groups)
        lines.append(PlainField(g.GroupName) + QLatin1Char(',') + PlainField(g.GroupNumber) +
                     QStringLiteral(",,,,,,,") + Flag(g.Member));
    return Utf16BE(Lines(lines));
}

TBytes DirList(const std::vector<TDirectoryEntry> &entries) {
    QStringList lines;
    for (const TDirectoryEntry &e : entries)
        lines.append(QuotedField(e.Name) + QLatin1Char(',') + QuotedField(e.Number));
    return Utf16BE(Lines(lines));
}

TBytes AccountCodes(const QStringList &codes) {
    QStringList lines;
    for (const QString &code : codes)
        lines.append(PlainField(code));
    return Utf16BE(Lines(lines));
}

// Clean matters here for the attributes: a double quote inside a value would end it early. The
// type attribute is left out altogether when empty, not written as an empty value.
TBytes WhoIs(const TSystem &system) {
    QString line = QStringLiteral("<unit class=\"CPU\" name=\"") + Clean(system.Name) +
                   QStringLiteral("\" ver=\"") + Clean(system.Version) + QLatin1Char('"');
    if (!system.Type.isEmpty())
        line += QStringLiteral(" type=\"") + Clean(system.Type) + QLatin1Char('"');
    line += QStringLiteral("/>");
    return Text8(line + kLineEnd);
}

// Numbers missing from the list become empty fields in CommaLine, so a new field needs only its
// number and the others stay where they are.
TFields UserInfoFields(const TUserInfo &info, bool userInfo3) {
    TFields f{
        {0, QuotedField(info.UserName)},
        {1, QuotedField(info.FullName)},
        {2, QuotedField(info.Extension)},
        {3, Flag(info.ForwardOnBusy)},
        {4, Flag(info.ForwardOnNoAnswer)},
        {5, Flag(info.ForwardUnconditional)},
        {6, QuotedField(info.ForwardNumber)},
        {7, QuotedField(info.ForwardBusyNumber)},
        {8, Flag(info.DoNotDisturb)},
        {9, QuotedField(info.FollowMeToNumber)},
        {10, Flag(info.CallWaiting)},
        {11, Flag(info.Voicemail)},
        {13, QString::number(info.NewMessages)},
        {19, QuotedField(info.CallDirection)},
        {20, QuotedField(info.OtherParty)},
        {25, Flag(info.VoicemailRingback)},
        {26, Flag(info.ForwardHuntgroupCalls)},
        {27, Flag(info.OutgoingCallsBarred)},
        {28, Flag(info.OffHookStation)},
        {31, Flag(info.CanIntrude)},
        {37, QString::number(info.AbsentMsgNumber)},
        {38, QuotedField(info.AbsentText)},
        {40, Flag(info.BusyOnHeld)},
    };
    // Written for both forms of the record when the status is not negative. In the short form it
    // also sets the length: the line ends at field 44 with a status and at field 40 without one.
    if (info.LoginStatus >= 0)
        f[44] = QString::number(info.LoginStatus);
    if (!userInfo3)
        return f;
    // Entry 0 goes to field 47 and entry 14 to field 61. Empty entries are stored too, and fields
    // 62 to 66 stay empty because the next number written is 67.
    for (std::size_t i = 0; i < info.RightTemplate.size(); ++i)
        f[47 + static_cast<int>(i)] = QuotedField(info.RightTemplate[i]);
    f[67] = QuotedField(info.MobileTwinningNumber);
    f[68] = Flag(info.MobileTwinning);
    f[69] = Flag(info.IntFwdUnconditional);
    f[70] = Flag(info.IntFwdBusyNoAnswer);
    return f;
}

TBytes UserInfo(const TUserInfo &info, bool userInfo3) {
    return Utf16BE(CommaLine(UserInfoFields(info, userInfo3)));
}

// Field 42 is present in every record, so the line has 43 fields even when all the texts are
// empty.
TFields CallInfoFields(const TCallInfo &info) {
    return {
        {0, QuotedField(info.CallingUser)},
        {1, QuotedField(info.CallingCallId)},
        {7, QuotedField(info.CalledUser)},
        {8, QuotedField(info.CalledCallId)},
        {17, QuotedField(info.DialledNumber)},
        {18, QuotedField(info.CalledNumber)},
        {23, QuotedField(info.CallingNumber)},
        {26, Flag(info.CallingNumberWithheld)},
        {28, QuotedField(info.ReminderNumber)},
        {35, QuotedField(info.UserName)},
        {37, QuotedField(info.StartTime)},
        {38, QuotedField(info.RecordTime)},
        {39, QuotedField(info.Tag)},
        {42, Flag(info.Internal)},
    };
}

TBytes CallInfo(const TCallInfo &info) {
    return Utf16BE(CommaLine(CallInfoFields(info)));
}

TBytes HuntCallList(const std::vector<TQueuedCall> &calls) {
    QStringList lines;
    for (const TQueuedCall &c : calls)
        lines.append(PlainField(c.CallingNumber) + QLatin1Char(',') + PlainField(c.CallId) +
                     QLatin1Char(',') + PlainField(c.CallingName) + QLatin1Char(',') + Flag(c.Recall));
    return Utf16BE(Lines(lines));
}

TBytes SimpleConfList(const QStringList &conferences) {
    QStringList lines;
    for (const QString &name : conferences)
        lines.append(PlainField(name));
    return Utf16BE(Lines(lines));
}

TBytes ConfMemberList(const std::vector<TConferenceMember> &members) {
    QStringList lines;
    for (const TConferenceMember &m : members)
        lines.append(PlainField(m.Extension) + QLatin1Char(',') + PlainField(m.Name) + QLatin1Char(',') +
                     Flag(m.InConference));
    return Utf16BE(Lines(lines));
}

// Both values are numbers and need no cleaning. Like the records, the line has no CR LF.
TBytes LoginHistory(int failedAttempts, qint64 lastLoginSeconds) {
    return Utf16BE(QString::number(failedAttempts) + QLatin1Char(',') + QString::number(lastLoginSeconds));
}

namespace {

// The UTF-8 bytes are a temporary that lives until the end of the statement, which is enough
// because pugixml copies the text into the tree. It also escapes markup characters when the
// document is saved.
void Element(pugi::xml_node parent, const char *name, const QString &value) {
    parent.append_child(name).text().set(value.toUtf8().constData());
}

void Element(pugi::xml_node parent, const char *name, std::uint16_t value) {
    parent.append_child(name).text().set(static_cast<unsigned>(value));
}

} // namespace

TBytes ServerAddresses(const TServerAddresses &addresses) {
    // A fragment of top-level elements, without a declaration: the console wraps it in one root.
    pugi::xml_document document;
    Element(document.append_child("hollex"), "ipaddr", addresses.PhoneSystem);
    if (!addresses.Fallback.isEmpty())
        Element(document.append_child("fallback_hollex"), "ipaddr", addresses.Fallback);
    // Each portal gets an element of its own, in the order given. Two portals with the same group
    // name give two elements of that name, not one merged element.
    for (const TPortalAddress &p : addresses.Portals) {
        pugi::xml_node group = document.append_child(p.Group.toUtf8().constData());
        Element(group, "dn", p.Host);
        Element(group, "port", p.Port);
        Element(group, "secure_port", p.SecurePort);
        Element(group, "xmpp_port", p.MessagingPort);
        Element(group, "xmpp_secure_port", p.SecureMessagingPort);
    }
    std::ostringstream text;
    // The raw format adds no indentation or line breaks, so the elements follow each other
    // directly, and unlike the other files this one does not end in CR LF.
    document.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string bytes = text.str();
    return TBytes(bytes.begin(), bytes.end());
}

} // namespace DataFile
