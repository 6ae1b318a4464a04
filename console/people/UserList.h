#pragma once
// The phone system's users in the order of the user-list reply: the busy-lamp broadcast addresses
// users by position, so the list is never sorted, reordered or thinned while logged in; new users
// are appended and known ones updated in place.
//
// Threads: the GUI thread owns the list and is the only one that adds, updates or deletes entries.
// The presence refresh and the portal's presence event write presence from other threads, only
// through SetPresenceByIMUserId, which finds the entry under the list's lock; they never keep an
// entry pointer. An entry's presence values have a lock of their own.
#include "engine/BusyLampStatus.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

struct TUserPresence {
    int Mode = 0;
    int Type = 0;
    bool Flag = false;
    bool operator==(const TUserPresence &) const = default;
};

class TUserListEntry {
public:
    TUserListEntry(const QString &userName, const QString &extension, const QString &fullName,
                   const QString &imUserId, const QString &email, const QString &cloudAddress,
                   bool messagingEnabled);
    TUserListEntry(const TUserListEntry &) = delete;
    TUserListEntry &operator=(const TUserListEntry &) = delete;

    QString UserName() const { return m_UserName; }
    QString Extension() const { return m_Extension; }
    QString FullName() const { return m_FullName; }
    // The identity on the messaging services.
    QString IMUserId() const { return m_IMUserId; }
    QString Email() const { return m_Email; }
    QString CloudAddress() const { return m_CloudAddress; }
    bool MessagingEnabled() const { return m_MessagingEnabled; }

    // The full name, or the user name when the full name is empty.
    QString GetDisplayName() const;

    bool ForwardAll() const { return m_ForwardAll; }
    void SetForwardAll(bool forwardAll) { m_ForwardAll = forwardAll; }
    std::uint8_t Status() const { return m_Status; }
    void SetStatus(std::uint8_t status) { m_Status = status; }
    bool IsBusy() const { return (m_Status & UserStatusBusy) != 0; }
    // Bits 1 to 5 from the byte, bit 0 (busy) kept, bits 6 and 7 cleared: a broadcast replayed from
    // before the first user list must not overrule a busy state learnt since.
    void SetStatusKeepBusy(std::uint8_t status);

    // Any thread.
    TUserPresence Presence() const;
    int PresenceMode() const { return Presence().Mode; }
    int PresenceType() const { return Presence().Type; }
    bool PresenceFlag() const { return Presence().Flag; }
    void SetPresence(int mode, int type, bool flag);

private:
    friend class TUserList;

    QString m_UserName;
    QString m_Extension;
    QString m_FullName;
    QString m_IMUserId;
    QString m_Email;
    QString m_CloudAddress;
    bool m_MessagingEnabled;
    bool m_ForwardAll = false;
    std::uint8_t m_Status = 0;

    mutable std::mutex m_PresenceLock;
    TUserPresence m_Presence;
};

// A user's texts as values, for any thread.
struct TUserListRecord {
    QString UserName;
    QString Extension;
    QString FullName;
    QString IMUserId;
    QString Email;
    QString CloudAddress;
    bool MessagingEnabled = false;
};

// What a user-list reply is read against: a copy of the list's users and look-ups.
struct TUserListSnapshot {
    std::uint64_t Generation = 0;
    std::vector<TUserListRecord> Users;
    QHash<QString, int> ByIMUserId;
    QHash<QString, int> ByNameWithoutId;
};

// A user-list reply read against a snapshot, ready to be applied in one step.
struct TUserListUpdate {
    // The generation of the list the snapshot was taken of.
    std::uint64_t Generation = 0;
    bool Changed = false;
    // Every user as the list holds them once applied, in list order.
    std::vector<TUserListRecord> Users;
    // Users of the snapshot whose texts changed; the users appended, made here.
    std::vector<int> Rewritten;
    std::vector<std::unique_ptr<TUserListEntry>> Added;
    QHash<QString, int> ByIMUserId;
    QHash<QString, int> ByNameWithoutId;
    // The reading was asked to stop: nothing to apply.
    bool Stopped = false;
};

class TUserList {
public:
    TUserList();
    ~TUserList();
    TUserList(const TUserList &) = delete;
    TUserList &operator=(const TUserList &) = delete;

    // Set by the main window once a user-list reply has been applied.
    bool Ready() const { return m_Ready; }
    void SetReady(bool ready) { m_Ready = ready; }
    int Count() const { return static_cast<int>(m_Entries.size()); }
    // Changes whenever an entry is added, removed or rewritten; never the same for two lists, so a
    // cache built from one list can tell that it is stale with one comparison.
    std::uint64_t Generation() const { return m_Generation; }

    // Ready false, then every entry freed.
    void Clear();
    // Appends; returns the new entry's index.
    int AddUser(const QString &userName, const QString &extension, const QString &fullName,
                const QString &imUserId, const QString &email, const QString &cloudAddress,
                bool messagingEnabled);
    // Null out of range.
    TUserListEntry *GetEntry(int index) const;

    // First match from index 0, null when none; an empty text finds the first entry whose field is
    // empty. Extensions compare exactly, everything else ignoring letter case.
    TUserListEntry *FindByExtension(const QString &extension) const;
    TUserListEntry *FindByName(const QString &userName) const;
    TUserListEntry *FindByDisplayName(const QString &displayName) const;
    TUserListEntry *FindByIMUserId(const QString &imUserId) const;
    TUserListEntry *FindByCloudAddress(const QString &cloudAddress) const;

    // Applies a "nasystemw/user_list8" reply (text as decoded, lines as in the hunt-list reply): nine
    // fields a line, user name, extension, full name, two unused, messaging flag ("1" after
    // trimming), messaging identity, e-mail, cloud address; fields 1 to 7 keep 63 characters, 8 and
    // 9 keep 119. A line whose user is listed (by messaging identity; by user name among users
    // without one) updates user name, full name, extension, e-mail and cloud address in place;
    // others are appended. Returns whether the list changed. Ready is left to the caller.
    bool ProcessUserList(const QString &text);

    // ProcessUserList in two halves, so that the reading can run in another thread: a copy of the
    // list (GUI thread), the reply read against it (any thread), and the result applied, which
    // fails, changing nothing, when the list changed since the copy was taken.
    TUserListSnapshot Snapshot() const;
    static TUserListUpdate ReadUserList(const QString &text, const TUserListSnapshot &base,
                                        std::stop_token stop = {});
    bool Apply(TUserListUpdate &update);

    // Any thread: the presence of the first user with that messaging identity (ignoring case);
    // false, changing nothing, for an empty identity or one that is not listed.
    bool SetPresenceByIMUserId(const QString &imUserId, int mode, int type, bool flag);
    // Any thread: every user's messaging identity, in list order.
    QStringList GetIMUserIds() const;
    // Any thread: whether a user has that user name (ignoring case), and the first such user's
    // messaging identity.
    bool GetIMUserIdByName(const QString &userName, QString &imUserId) const;

private:
    static QString Key(const QString &text) { return text.toCaseFolded(); }
    TUserListEntry *Find(const QHash<QString, int> &index, const QString &text) const;
    int Append(std::unique_ptr<TUserListEntry> entry, const QString &idKey);

    void Changed();

    bool m_Ready = false;
    std::uint64_t m_Generation = 0;
    std::vector<std::unique_ptr<TUserListEntry>> m_Entries;
    // First index of each messaging identity, and of each user name among users without one.
    QHash<QString, int> m_ByIMUserId;
    QHash<QString, int> m_ByNameWithoutId;
    // Taken by the GUI thread whenever it changes the entries or the indexes, and by the other
    // threads for every access.
    mutable std::mutex m_Lock;
};
