#pragma once
// A named busy-lamp group: its members in the order they were added (the order of the profile's
// member lists), and the updates that bring the phone system's state to every matching member.
// Members are found by number and by name through indexes, since a broadcast updates every user.
#include "console/people/BLF.h"

#include <QMultiHash>
#include <QString>

#include <memory>
#include <vector>

class TBLFMonitor;
class TStringList;

class TBLFGroup {
public:
    // Members' numbers are monitored through the monitor; without one nothing is monitored.
    explicit TBLFGroup(const QString &name, TBLFMonitor *monitor = nullptr);
    ~TBLFGroup();
    TBLFGroup(const TBLFGroup &) = delete;
    TBLFGroup &operator=(const TBLFGroup &) = delete;

    QString Name() const { return m_Name; }
    void SetName(const QString &name) { m_Name = name; }

    int GetMemberCount() const { return static_cast<int>(m_Members.size()); }
    // Null out of range.
    TBLF *GetMember(int index) const;
    // Logged in, idle, no messages; the number is monitored.
    TBLF *AddMember(const QString &name, const QString &number);
    // The first member with exactly that name.
    TBLF *FindMember(const QString &name) const;
    // Takes the first member with that name out of the group and hands it to the caller; its number
    // stops being monitored when no member of any group of the monitor has it any more.
    std::unique_ptr<TBLF> RemoveMember(const QString &name);
    // The same for exactly this member (two members may share a name).
    std::unique_ptr<TBLF> TakeMember(const TBLF *member);
    void DeleteAllMembers();
    // Empties each list given, then appends every member's name and number in member order.
    void GetMembers(TStringList *names, TStringList *numbers) const;
    bool HasNumber(const QString &number) const { return m_ByNumber.contains(number); }
    // The member-properties change: a new number is monitored, the old one released.
    void SetMemberNameNumber(TBLF *member, const QString &name, const QString &number);

    // A user's state from a busy-lamp broadcast, for members with the user's extension or user name.
    void ApplyBLFBroadcast(const QString &number, const QString &name, bool busy, bool doNotDisturb,
                           bool forwardAll, bool loggedIn, bool messageWaiting);
    // The same for later broadcasts, whose forward-all bit is not taken.
    void ApplyBLFBroadcastChange(const QString &number, const QString &name, bool busy, bool doNotDisturb,
                                 bool loggedIn, bool messageWaiting);
    // From a user-information reply, for members whose number is either text; callDirection is "in"
    // or "og".
    void UpdateUserInfo(const QString &number1, const QString &number2, int newMessages,
                        const QString &forwardNumber, const QString &callDirection, const QString &otherParty,
                        bool forwardAll);
    void UpdateVoicemailStatus(const QString &number1, const QString &number2, int newMessages,
                               const QString &forwardNumber, const QString &callDirection,
                               const QString &otherParty);

    // One member's share of a broadcast, forward all aside (the position index applies it too).
    static void ApplyBroadcast(TBLF *member, bool busy, bool doNotDisturb, bool loggedIn,
                               bool messageWaiting);

private:
    friend class TBLFMonitor;

    // Every member whose number (or, with byName, name) equals one of the texts, each once. An
    // empty text matches nothing.
    std::vector<TBLF *> Matching(const QString &first, const QString &second, bool byName) const;
    static void ApplyInfo(TBLF *member, int newMessages, const QString &forwardNumber,
                          const QString &callDirection, const QString &otherParty);
    void Unindex(TBLF *member);
    std::unique_ptr<TBLF> Take(std::vector<std::unique_ptr<TBLF>>::iterator found);

    std::vector<std::unique_ptr<TBLF>> m_Members;
    QString m_Name;
    QMultiHash<QString, TBLF *> m_ByNumber;
    QMultiHash<QString, TBLF *> m_ByName;
    TBLFMonitor *m_Monitor;
};
