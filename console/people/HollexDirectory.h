#pragma once
// The phone system's part of the directory: its users, hunt groups and directory entries. It parses
// nothing itself: Load asks the data-file client for the three lists and the main window's reply
// handlers rebuild one kind of entry each. GUI thread only (the refresh thread reaches it through
// the GUI thread).
#include "console/people/Directory.h"

#include <QDateTime>

#include <functional>

class TKorvo;

class THollexDirectory : public TEntriesDirectory {
public:
    THollexDirectory(TKorvo *korvo, bool enabled, int sortMode);
    ~THollexDirectory() override;

    QString GetName() const override { return QStringLiteral("Ovarn Hollex Directory"); }
    // Asks for the user, hunt-group and directory lists unless a load runs already (true then).
    // False, and not loading, when the requests cannot be queued.
    bool Load() override;
    bool Clear() override;
    // Users, hunt groups and directory entries as the flags ask for them.
    int Search(const QString &text, int flags, bool partial) override;
    // Its entries change only as lists are swapped in (none is edited in place).
    bool ResultsInOrderOf(int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *)) const override {
        return m_Entries.InOrderOf(compare);
    }

    void AddUser(const QString &fullName, const QString &extension, const QString &userName,
                 TUserListEntry *user);
    void AddHuntGroup(const QString &groupName, const QString &groupNumber);
    void AddDirectoryEntry(const QString &name, const QString &number);
    void RemoveEntriesOfType(int type);
    // The entries AddUser (without its user), AddHuntGroup and AddDirectoryEntry make, made into a
    // list of their own (in any thread).
    static TDirectoryEntry *AddUserEntry(TDirectoryEntries &into, const QString &fullName,
                                         const QString &extension, const QString &userName);
    static void AddHuntGroupEntry(TDirectoryEntries &into, const QString &groupName,
                                  const QString &groupNumber);
    static void AddDirectoryListEntry(TDirectoryEntries &into, const QString &name, const QString &number);
    // The entries of that kind removed and the built ones merged in by the sort order, in one step;
    // the old entries are freed off the GUI thread.
    void ReplaceEntriesOfType(int type, TDirectoryEntries &built);
    // Every user entry with exactly that extension; directory entries with that number stay.
    void RemoveUser(const QString &extension);

    bool IsLoading() const { return m_Loading; }
    // True also clears the three loaded marks.
    void SetLoading(bool loading);
    bool UsersLoaded() const { return m_UsersLoaded; }
    bool HuntGroupsLoaded() const { return m_HuntGroupsLoaded; }
    bool DirectoryLoaded() const { return m_DirectoryLoaded; }
    void SetUsersLoaded() { m_UsersLoaded = true; }
    void SetHuntGroupsLoaded() { m_HuntGroupsLoaded = true; }
    void SetDirectoryLoaded() { m_DirectoryLoaded = true; }
    bool AllLoaded() const { return m_UsersLoaded && m_HuntGroupsLoaded && m_DirectoryLoaded; }

    // Whole minutes between now and the last load request or clear.
    int GetMinutesSinceRefresh() const;
    // The clock behind "now"; null for the system's.
    void SetClock(std::function<QDateTime()> clock) { m_Clock = std::move(clock); }

private:
    QDateTime Now() const { return m_Clock ? m_Clock() : QDateTime::currentDateTimeUtc(); }

    TKorvo *m_Korvo;
    bool m_Loading = false;
    QDateTime m_LastRefresh;
    bool m_UsersLoaded = false;
    bool m_HuntGroupsLoaded = false;
    bool m_DirectoryLoaded = false;
    std::function<QDateTime()> m_Clock;
};
