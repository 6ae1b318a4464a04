#pragma once
// Which lamps stand for each user of the busy-lamp broadcast: per position in the user list, every
// member of every group whose number is the user's extension or whose name is the user's name. A
// broadcast then touches only its users' lamps instead of searching every group for every user.
// Built on first use after a change of groups or members, and again when the user list changed
// since (its generation moved on).
#include <QString>

#include <cstdint>
#include <span>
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

    // Groups or members changed.
    void Invalidate() { m_Valid = false; }
    // The lamps of the user at the position; empty for a position the user list does not have.
    std::span<const TLamp> LampsAt(int position, const TUserList *users,
                                   const std::vector<TBLFGroup *> &groups);

private:
    bool Current(const TUserList *users) const;
    void Build(const TUserList *users, const std::vector<TBLFGroup *> &groups);

    bool m_Valid = false;
    const TUserList *m_Users = nullptr;
    std::uint64_t m_Generation = 0;
    // Every position's lamps one after another, position i's from m_Start[i] up to m_Start[i + 1]:
    // one block of memory, so that a broadcast over every user reads it in order.
    std::vector<TLamp> m_Lamps;
    std::vector<size_t> m_Start;
};
