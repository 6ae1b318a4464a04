#pragma once
// The members of the two conference rooms that the conference-room window manages, with their
// invitation status. Members are found by their number.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TUserListEntry;

class TConferenceMember {
public:
    enum Status {
        NotInvited = 0,
        Invited = 1,
        Accepted = 2,
        Declined = 3,
        Unavailable = 4,
        InConference = 5
    };

    TConferenceMember(const QString &name, const QString &number, int status);
    // Named by the entry's display name, numbered by its extension.
    TConferenceMember(const TUserListEntry &entry, int status);

    QString Name() const { return m_Name; }
    QString Number() const { return m_Number; }
    int GetStatus() const { return m_Status; }
    void SetStatus(int status) { m_Status = status; }
    bool FromUserList() const { return m_FromUserList; }

    // Statuses 0 to 4 translated; "In Conference" and "Unknown" as they stand.
    QString GetStatusText() const;

private:
    QString m_Name;
    QString m_Number;
    int m_Status;
    bool m_FromUserList;
};

class TConferenceMemberList {
public:
    int Count() const { return static_cast<int>(m_Members.size()); }
    // Null outside 0 to Count() - 1.
    TConferenceMember *GetMember(int index) const;
    int Add(std::unique_ptr<TConferenceMember> member);
    // Nothing outside the range.
    void Delete(int index);
    void Clear();

private:
    std::vector<std::unique_ptr<TConferenceMember>> m_Members;
};

class TConferenceRoom {
public:
    TConferenceRoom(const QString &name, const QString &description, const QString &host)
        : m_Name(name), m_Description(description), m_Host(host) {}
    TConferenceRoom(const TConferenceRoom &) = delete;
    TConferenceRoom &operator=(const TConferenceRoom &) = delete;

    // The room's name is the conference's id at the phone system.
    QString Name() const { return m_Name; }
    void SetName(const QString &name) { m_Name = name; }
    QString Description() const { return m_Description; }
    QString Host() const { return m_Host; }
    TConferenceMemberList &Members() { return m_Members; }

    int GetMemberCount() const { return m_Members.Count(); }
    int GetNotInvitedCount() const;
    TConferenceMember *GetMember(int index) const { return m_Members.GetMember(index); }
    int AddMember(const QString &name, const QString &number, int status);
    // -1 for a null entry.
    int AddUserMember(const TUserListEntry *entry, int status);
    // The first member with exactly this number; -1 when none.
    int FindMember(const QString &number) const;
    bool SetMemberStatus(const QString &number, int status);
    void DeleteMember(int index) { m_Members.Delete(index); }
    // Deletes the first member with the given member's number and returns its index; -1 when none.
    int RemoveMember(const TConferenceMember &member);

private:
    QString m_Name;
    QString m_Description;
    QString m_Host;
    TConferenceMemberList m_Members;
};
