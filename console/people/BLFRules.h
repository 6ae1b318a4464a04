#pragma once
// The busy-lamp field's pure decisions: what a row shows, how rows sort, the tip of a member, the
// "BLF Groups" profile section and which group names the group dialog accepts.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TBLF;
class TStringList;

// View styles and sort types as the profile stores them.
enum : int { BLFLargeIcons = 0, BLFSmallIcons = 1, BLFList = 2, BLFDetails = 3 };
enum : int { BLFSortByName = 0, BLFSortByNumber = 1, BLFSortByStatus = 2, BLFSortByNewMessages = 3 };

// The name, followed by " (count)" while messages wait.
QString BLFItemCaption(const TBLF &member);
// 1 busy + 2 do not disturb + 4 forward all + 8 messages: 0 to 15.
int BLFImageIndex(const TBLF &member);
QString BLFTabCaption(const QString &groupName);
// A header click's sort type: columns 1 to 3 give their own, any other by name.
int BLFSortTypeForColumn(int column);

// What a row shows, as the compare sees it.
struct TBLFRowTexts {
    QString Caption;
    QString Number;
    QString Status;
    QString NewMessages;
    int Picture = 0;
    bool HasSubItems = true;
};
TBLFRowTexts BLFRowTexts(const TBLF &member);
// Below zero: a before b.
int BLFCompare(int sortType, const TBLFRowTexts &a, const TBLFRowTexts &b);

// What the tip needs besides the member: whether the number names a phone-system user, the
// "-oncall" switch, and the display name of a party.
struct TBLFTipContext {
    bool KnownUser = false;
    bool OnCall = false;
    std::function<QString(const QString &number)> DisplayName;
};
QString BLFInfoTip(const TBLF &member, const TBLFTipContext &context);

// The "BLF Groups" section.
struct TBLFGroupDefinition {
    QString Name;
    QStringList MemberNames;
    QStringList MemberNumbers;
};
struct TBLFSection {
    bool VerticalSort = false;
    int ViewStyle = 0;
    int SortType = 0;
    std::vector<TBLFGroupDefinition> Groups;
};
TBLFSection ReadBLFSection(const TStringList *lines);
// Clears the lines, then writes every key in the section's order; nothing for null lines.
void WriteBLFSection(TStringList *lines, const TBLFSection &section);

// A group name is its profile keys' prefix: its keys must read back as written (not blank, no ";" or
// "[" first, no "=", line break or lone surrogate), and it must not equal (ignoring case) one of the
// other groups' names.
bool BLFGroupNameAcceptable(const QString &name, const QStringList &otherNames);
// Why the typed name is refused, in English for the language file; empty for an empty name (nothing
// typed yet) and for an acceptable one.
QString BLFGroupNameRefusal(const QString &name, const QStringList &otherNames);
