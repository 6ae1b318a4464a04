#include "console/people/BLFPositionIndex.h"

#include "console/people/BLF.h"
#include "console/people/BLFGroup.h"
#include "console/people/UserList.h"

#include <QHash>

#include <algorithm>

bool TBLFPositionIndex::Current(const TUserList *users) const {
    return m_Valid && users == m_Users && users->Generation() == m_Generation;
}

void TBLFPositionIndex::Build(const TUserList *users, const std::vector<TBLFGroup *> &groups) {
    const int count = users->Count();
    m_Users = users;
    m_Generation = users->Generation();
    std::vector<std::vector<TLamp>> lamps(static_cast<size_t>(count));
    QMultiHash<QString, int> byExtension, byName;
    for (int i = 0; i < count; ++i) {
        const TUserListEntry *user = users->GetEntry(i);
        if (!user->Extension().isEmpty())
            byExtension.insert(user->Extension(), i);
        if (!user->UserName().isEmpty())
            byName.insert(user->UserName(), i);
    }
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        const TBLFGroup *group = groups[static_cast<size_t>(g)];
        for (int m = 0; m < group->GetMemberCount(); ++m) {
            TBLF *member = group->GetMember(m);
            std::vector<int> positions;
            for (auto it = byExtension.constFind(member->Number());
                 it != byExtension.constEnd() && it.key() == member->Number(); ++it)
                positions.push_back(it.value());
            for (auto it = byName.constFind(member->Name());
                 it != byName.constEnd() && it.key() == member->Name(); ++it)
                if (std::find(positions.begin(), positions.end(), it.value()) == positions.end())
                    positions.push_back(it.value());
            for (int position : positions)
                lamps[static_cast<size_t>(position)].push_back({g, member});
        }
    }
    m_Lamps.clear();
    m_Start.assign(1, 0);
    for (const std::vector<TLamp> &at : lamps) {
        m_Lamps.insert(m_Lamps.end(), at.begin(), at.end());
        m_Start.push_back(m_Lamps.size());
    }
    m_Valid = true;
}

std::span<const TBLFPositionIndex::TLamp> TBLFPositionIndex::LampsAt(int position, const TUserList *users,
                                                                     const std::vector<TBLFGroup *> &groups) {
    if (!users || position < 0 || position >= users->Count())
        return {};
    if (!Current(users))
        Build(users, groups);
    const size_t at = static_cast<size_t>(position);
    return {m_Lamps.data() + m_Start[at], m_Lamps.data() + m_Start[at + 1]};
}
