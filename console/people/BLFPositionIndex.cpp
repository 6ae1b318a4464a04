#include "console/people/BLFPositionIndex.h"

#include "console/people/BLF.h"
#include "console/people/BLFGroup.h"
#include "console/people/UserList.h"

#include <QHash>

#include <algorithm>

bool TBLFPositionIndex::Current(int position, const TUserList *users) const {
    if (!m_Valid || users->Count() != m_UserCount)
        return false;
    const TUserListEntry *user = users->GetEntry(position);
    const size_t at = static_cast<size_t>(position);
    return user && user->Extension() == m_Extensions[at] && user->UserName() == m_UserNames[at];
}

void TBLFPositionIndex::Build(const TUserList *users, const std::vector<TBLFGroup *> &groups) {
    const int count = users->Count();
    m_UserCount = count;
    m_Extensions.assign(static_cast<size_t>(count), QString());
    m_UserNames.assign(static_cast<size_t>(count), QString());
    m_Lamps.assign(static_cast<size_t>(count), {});
    QMultiHash<QString, int> byExtension, byName;
    for (int i = 0; i < count; ++i) {
        const TUserListEntry *user = users->GetEntry(i);
        m_Extensions[static_cast<size_t>(i)] = user->Extension();
        m_UserNames[static_cast<size_t>(i)] = user->UserName();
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
                m_Lamps[static_cast<size_t>(position)].push_back({g, member});
        }
    }
    m_Valid = true;
}

const std::vector<TBLFPositionIndex::TLamp> &
TBLFPositionIndex::LampsAt(int position, const TUserList *users, const std::vector<TBLFGroup *> &groups) {
    if (!users || position < 0 || position >= users->Count())
        return m_None;
    if (!Current(position, users))
        Build(users, groups);
    return m_Lamps[static_cast<size_t>(position)];
}
