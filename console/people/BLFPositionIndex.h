#pragma once
// Which lamps stand for each user of the busy-lamp broadcast: per position in the user list, every
// member of every group whose number is the user's extension or whose name is the user's name. A
// broadcast then touches only its users' lamps instead of searching every group for every user.
// Built on first use after a change of groups or members, and again when the user list no longer
// holds the users it was built from.
#include <QString>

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
    const std::vector<TLamp> &LampsAt(int position, const TUserList *users,
                                      const std::vector<TBLFGroup *> &groups);

private:
    bool Current(int position, const TUserList *users) const;
    void Build(const TUserList *users, const std::vector<TBLFGroup *> &groups);

    bool m_Valid = false;
    int m_UserCount = -1;
    std::vector<QString> m_Extensions;
    std::vector<QString> m_UserNames;
    std::vector<std::vector<TLamp>> m_Lamps;
    const std::vector<TLamp> m_None;
};
