/*
 * Works out what the busy-lamp view shows and stores, from a member's state, profile lines or a
 * typed group name, without touching a window. BLFRowTexts collects a row's texts through the
 * caption and picture functions, and BLFCompare sorts such rows. The section functions read and
 * write the same keys, which are built from the group name, and for that reason the name checks at
 * the end test a whole key.
 */
#include "console/people/BLFRules.h"

#include "console/Localeutil.h"
#include "console/people/BLF.h"
#include "console/settings/SectionValues.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

// A member named Desk with 2 waiting messages shows "Desk (2)".
QString BLFItemCaption(const TBLF &member) {
    if (member.NewMessages() == 0)
        return member.Name();
    return member.Name() + QStringLiteral(" (") + QString::number(member.NewMessages()) + QLatin1Char(')');
}

// Busy with messages is 1 + 8 = 9. The bits are those BLFPicture draws by, so both must change
// together.
int BLFImageIndex(const TBLF &member) {
    return (member.Busy() ? 1 : 0) + (member.DoNotDisturb() ? 2 : 0) + (member.ForwardAll() ? 4 : 0) +
           (member.NewMessages() != 0 ? 8 : 0);
}

QString BLFTabCaption(const QString &groupName) {
    return QStringLiteral("   ") + groupName + QStringLiteral("   ");
}

// The sort type numbers equal the column numbers 1 to 3, which is why the column is returned as it
// is.
int BLFSortTypeForColumn(int column) {
    return column >= 1 && column <= 3 ? column : BLFSortByName;
}

TBLFRowTexts BLFRowTexts(const TBLF &member) {
    TBLFRowTexts row;
    row.Caption = BLFItemCaption(member);
    row.Number = member.Number();
    row.Status = member.GetStatusText();
    row.NewMessages = QString::number(member.NewMessages());
    row.Picture = BLFImageIndex(member);
    return row;
}

int BLFCompare(int sortType, const TBLFRowTexts &a, const TBLFRowTexts &b) {
    switch (sortType) {
    case BLFSortByNumber:
    case BLFSortByNewMessages:
        // Rows without sub-items have no text to compare and go to the end.
        if (!a.HasSubItems)
            return 1;
        if (!b.HasSubItems)
            return -1;
        return sortType == BLFSortByNumber ? QString::localeAwareCompare(a.Number, b.Number)
                                           : QString::localeAwareCompare(a.NewMessages, b.NewMessages);
    case BLFSortByStatus:
        // Orders by the picture's value, so messages (8) weigh more than the other three states
        // together (7).
        return a.Picture - b.Picture;
    default:
        return QString::localeAwareCompare(a.Caption, b.Caption);
    }
}

namespace {

QString Label(const char *english) {
    return TranslateMessage(QString::fromLatin1(english)) + QLatin1Char(' ');
}

} // namespace

QString BLFInfoTip(const TBLF &member, const TBLFTipContext &context) {
    const QString nl = QStringLiteral("\n");
    QString tip = Label("Name:") + member.Name() + nl + Label("Number:") + member.Number() + nl +
                  Label("New Messages:") + QString::number(member.NewMessages());
    // For a number that is no phone-system user the status, party and forward lines are left out.
    if (!context.KnownUser)
        return tip;
    QString party;
    if (member.Busy() && context.OnCall) {
        // An inbound party wins when both are set.
        const bool inbound = !member.InboundParty().isEmpty();
        const QString number = inbound ? member.InboundParty() : member.OutboundParty();
        if (!number.isEmpty()) {
            // Without a DisplayName function, or with an empty name from it, just the number line
            // appears.
            const QString name = context.DisplayName ? context.DisplayName(number) : QString();
            if (!name.isEmpty())
                party += nl + Label(inbound ? "Calling Name:" : "Called Name:") + name;
            party += nl + Label(inbound ? "Calling Number:" : "Called Number:") + number;
        }
    }
    QString forward;
    if (member.ForwardAll() && !member.ForwardNumber().isEmpty())
        forward = nl + Label("Forward Number:") + member.ForwardNumber();
    return tip + nl + Label("Status:") + member.GetStatusText() + party + forward;
}

namespace {

QStringList FromCommaText(const QString &text) {
    TStringList list;
    list.SetCommaText(text);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out.append(list.Strings(i));
    return out;
}

QString ToCommaText(const QStringList &items) {
    TStringList list;
    for (const QString &item : items)
        list.Add(item);
    return list.CommaText();
}

// Appended to the group name, so Sales keeps its members under "Sales Group Members"; the leading
// space is part of the key.
const QString GroupMembersKey = QStringLiteral(" Group Members");
const QString GroupNumbersKey = QStringLiteral(" Group Numbers");

} // namespace

TBLFSection ReadBLFSection(const TStringList *lines) {
    TBLFSection section;
    section.VerticalSort = ReadBoolValue(lines, QStringLiteral("Vertical Sort"), false);
    section.ViewStyle = ReadIntValue(lines, QStringLiteral("View Style"), 0);
    section.SortType = ReadIntValue(lines, QStringLiteral("Sort Type"), 0);
    // Group List decides which groups exist and in what order; keys of a group not listed are
    // ignored. Names and numbers are separate lists whose lengths are not compared here.
    for (const QString &name :
         FromCommaText(ReadStringValue(lines, QStringLiteral("Group List"), QString()))) {
        TBLFGroupDefinition group;
        group.Name = name;
        group.MemberNames = FromCommaText(ReadStringValue(lines, name + GroupMembersKey, QString()));
        group.MemberNumbers = FromCommaText(ReadStringValue(lines, name + GroupNumbersKey, QString()));
        section.Groups.push_back(std::move(group));
    }
    return section;
}

void WriteBLFSection(TStringList *lines, const TBLFSection &section) {
    if (!lines)
        return;
    lines->Clear();
    WriteStringValue(lines, QStringLiteral("Vertical Sort"), BoolToValueText(section.VerticalSort));
    WriteIntValue(lines, QStringLiteral("View Style"), section.ViewStyle);
    WriteIntValue(lines, QStringLiteral("Sort Type"), section.SortType);
    QStringList names;
    for (const TBLFGroupDefinition &group : section.Groups)
        names.append(group.Name);
    WriteStringValue(lines, QStringLiteral("Group List"), ToCommaText(names));
    for (const TBLFGroupDefinition &group : section.Groups) {
        WriteStringValue(lines, group.Name + GroupMembersKey, ToCommaText(group.MemberNames));
        WriteStringValue(lines, group.Name + GroupNumbersKey, ToCommaText(group.MemberNumbers));
    }
}

// An empty name has no refusal text either, so it needs its own test here.
bool BLFGroupNameAcceptable(const QString &name, const QStringList &otherNames) {
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && BLFGroupNameRefusal(name, otherNames).isEmpty();
}

QString BLFGroupNameRefusal(const QString &name, const QStringList &otherNames) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // The test takes the key as it would be written, suffix included.
    if (!IniKeyReadsBack(trimmed + GroupMembersKey))
        return QStringLiteral("A group name cannot begin with \";\" or \"[\", nor hold \"=\", a line break "
                              "or an incomplete character.");
    // A group being renamed must be left out of otherNames, or its own name would be refused.
    for (const QString &other : otherNames)
        if (other.compare(trimmed, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Another group has this name.");
    return QString();
}
