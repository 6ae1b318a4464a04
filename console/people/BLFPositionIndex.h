#pragma once
// Which lamps stand for each user of the busy-lamp broadcast: per position in the user list, every
// member of every group whose number is the user's extension or whose name is the user's name. A
// broadcast then touches only its users' lamps instead of searching every group for every user.
// Built on first use after a change of groups or members, and again when the user list changed
// since (its generation moved on); or built apart, with the user list off the GUI thread, from
// copies of the users' and members' names and numbers, and taken over when both are still current.
//
// Beside each lamp the index keeps the state a broadcast sets, so that a broadcast compares bytes in
// one block of memory and touches a lamp only when its state changes. Whatever else writes a lamp's
// state moves TBLF's write count on, and the states are read again before they are trusted.
#include <QString>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class TBLF;
class TBLFGroup;
class TUserList;

class TBLFPositionIndex {
public:
    struct TLamp {
        int Group;
        TBLF *Member;
    };
    // Busy, do not disturb, forward all, logged in, and whether the lamp has messages.
    enum : std::uint8_t {
        StateBusy = 1,
        StateDoNotDisturb = 2,
        StateForwardAll = 4,
        StateLoggedIn = 8,
        StateMessages = 16
    };
    static std::uint8_t StateOf(const TBLF &lamp);

    // Names and numbers as values, for any thread: (extension, user name) per user in list order;
    // (name, number) per member, per group.
    using TUserKeys = std::vector<std::pair<QString, QString>>;
    using TMemberKeys = std::vector<std::vector<std::pair<QString, QString>>>;
    // Per position the (group, member) pairs of its lamps, one block: position i's from Start[i] to
    // Start[i + 1].
    struct TPlan {
        std::vector<std::pair<int, int>> Lamps;
        std::vector<std::size_t> Start;
    };
    static TPlan Plan(const TUserKeys &users, const TMemberKeys &members);
    static TMemberKeys MemberKeys(const std::vector<TBLFGroup *> &groups);

    // Groups or members changed.
    void Invalidate() { m_Valid = false; }
    // A plan made for the user list as it is now and for the groups as they are now.
    void Adopt(const TPlan &plan, const TUserList *users, const std::vector<TBLFGroup *> &groups);
    // The lamps of the user at the position; empty for a position the user list does not have.
    std::span<const TLamp> LampsAt(int position, const TUserList *users,
                                   const std::vector<TBLFGroup *> &groups);
    // Their states, beside them; read from the lamps again when something else wrote one.
    std::span<std::uint8_t> StatesAt(int position);
    // The index's own writes to lamps are done: the states are current again.
    void StatesWritten();

private:
    bool Current(const TUserList *users) const;
    void Build(const TUserList *users, const std::vector<TBLFGroup *> &groups);
    void ReadStates();

    bool m_Valid = false;
    const TUserList *m_Users = nullptr;
    std::uint64_t m_Generation = 0;
    // TBLF's write count when the states were last known to match the lamps.
    std::uint64_t m_StateWrites = 0;
    // Every position's lamps one after another, position i's from m_Start[i] up to m_Start[i + 1]:
    // one block of memory, so that a broadcast over every user reads it in order; their states in a
    // second block, in the same order.
    std::vector<TLamp> m_Lamps;
    std::vector<std::uint8_t> m_States;
    std::vector<size_t> m_Start;
};
