/*
 * Matches users to lamps by extension or name and lays the lamps and their states out in two
 * parallel blocks, cut into ranges by position. Build copies the keys, Plan matches them and Adopt
 * turns the index pairs into lamp pointers; a plan made elsewhere enters at Adopt. LampsAt
 * rebuilds a stale index, so it comes before StatesAt for a position, and StatesWritten closes a
 * round of writes.
 */
#include "console/people/BLFPositionIndex.h"

#include "console/people/BLF.h"
#include "console/people/BLFGroup.h"
#include "console/people/UserList.h"

#include <QHash>

#include <algorithm>

std::uint8_t TBLFPositionIndex::StateOf(const TBLF &lamp) {
    return static_cast<std::uint8_t>(
        (lamp.Busy() ? StateBusy : 0) | (lamp.DoNotDisturb() ? StateDoNotDisturb : 0) |
        (lamp.ForwardAll() ? StateForwardAll : 0) | (lamp.LoggedIn() ? StateLoggedIn : 0) |
        (lamp.NewMessages() != 0 ? StateMessages : 0));
}

bool TBLFPositionIndex::Current(const TUserList *users) const {
    // Read from left to right: users is dereferenced only after it equals the list the index was
    // built from, so null gives false.
    return m_Valid && users == m_Users && users->Generation() == m_Generation;
}

TBLFPositionIndex::TPlan TBLFPositionIndex::Plan(const TUserKeys &users, const TMemberKeys &members) {
    const std::size_t count = users.size();
    // Multi-hashes, since several users may share an extension or a name and each of them gets the
    // lamp.
    QMultiHash<QString, int> byExtension, byName;
    byExtension.reserve(static_cast<qsizetype>(count));
    byName.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        // An empty key is left out, or a member without a number would match every user without an
        // extension.
        if (!users[i].first.isEmpty())
            byExtension.insert(users[i].first, static_cast<int>(i));
        if (!users[i].second.isEmpty())
            byName.insert(users[i].second, static_cast<int>(i));
    }
    // Each lamp's position first, then one counting pass lays them out by position.
    std::vector<std::pair<int, std::pair<int, int>>> found;
    std::vector<int> positions;
    for (int g = 0; g < static_cast<int>(members.size()); ++g) {
        const auto &group = members[static_cast<std::size_t>(g)];
        for (int m = 0; m < static_cast<int>(group.size()); ++m) {
            const auto &[name, number] = group[static_cast<std::size_t>(m)];
            positions.clear();
            for (auto it = byExtension.constFind(number); it != byExtension.constEnd() && it.key() == number;
                 ++it)
                positions.push_back(it.value());
            // A user found by extension and again by name gets the lamp once.
            for (auto it = byName.constFind(name); it != byName.constEnd() && it.key() == name; ++it)
                if (std::find(positions.begin(), positions.end(), it.value()) == positions.end())
                    positions.push_back(it.value());
            for (int position : positions)
                found.push_back({position, {g, m}});
        }
    }
    TPlan plan;
    // Counts go one place up, then add up to starts: lamps at positions 0, 2 and 2 of three users
    // give 0, 1, 0, 2 and then 0, 1, 1, 3.
    plan.Start.assign(count + 1, 0);
    for (const auto &lamp : found)
        ++plan.Start[static_cast<std::size_t>(lamp.first) + 1];
    for (std::size_t i = 0; i < count; ++i)
        plan.Start[i + 1] += plan.Start[i];
    plan.Lamps.resize(found.size());
    // A write cursor per position; plan.Start itself must stay as it is.
    std::vector<std::size_t> next(plan.Start.begin(), plan.Start.end() - 1);
    // Group and member order is kept within a position.
    for (const auto &lamp : found)
        plan.Lamps[next[static_cast<std::size_t>(lamp.first)]++] = lamp.second;
    return plan;
}

TBLFPositionIndex::TMemberKeys TBLFPositionIndex::MemberKeys(const std::vector<TBLFGroup *> &groups) {
    TMemberKeys keys(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const TBLFGroup *group = groups[g];
        keys[g].reserve(static_cast<std::size_t>(group->GetMemberCount()));
        for (int m = 0; m < group->GetMemberCount(); ++m)
            keys[g].emplace_back(group->GetMember(m)->Name(), group->GetMember(m)->Number());
    }
    return keys;
}

// The plan holds indexes, not pointers, so the groups must have the order and members they had
// when MemberKeys copied them.
void TBLFPositionIndex::Adopt(const TPlan &plan, const TUserList *users,
                              const std::vector<TBLFGroup *> &groups) {
    m_Users = users;
    m_Generation = users->Generation();
    m_Lamps.clear();
    m_Lamps.reserve(plan.Lamps.size());
    for (const auto &[g, m] : plan.Lamps)
        m_Lamps.push_back({g, groups[static_cast<std::size_t>(g)]->GetMember(m)});
    m_Start = plan.Start;
    ReadStates();
    m_Valid = true;
}

void TBLFPositionIndex::Build(const TUserList *users, const std::vector<TBLFGroup *> &groups) {
    TUserKeys keys;
    keys.reserve(static_cast<std::size_t>(users->Count()));
    for (int i = 0; i < users->Count(); ++i) {
        const TUserListEntry *user = users->GetEntry(i);
        keys.emplace_back(user->Extension(), user->UserName());
    }
    Adopt(Plan(keys, MemberKeys(groups)), users, groups);
}

void TBLFPositionIndex::ReadStates() {
    m_States.resize(m_Lamps.size());
    for (std::size_t i = 0; i < m_Lamps.size(); ++i)
        m_States[i] = StateOf(*m_Lamps[i].Member);
    m_StateWrites = TBLF::StateWrites();
}

// The span points into m_Lamps and is good until the next rebuild or Adopt.
std::span<const TBLFPositionIndex::TLamp> TBLFPositionIndex::LampsAt(int position, const TUserList *users,
                                                                     const std::vector<TBLFGroup *> &groups) {
    if (!users || position < 0 || position >= users->Count())
        return {};
    if (!Current(users))
        Build(users, groups);
    const size_t at = static_cast<size_t>(position);
    return {m_Lamps.data() + m_Start[at], m_Lamps.data() + m_Start[at + 1]};
}

// Checks no position and builds nothing, so LampsAt must have accepted the same position first.
std::span<std::uint8_t> TBLFPositionIndex::StatesAt(int position) {
    if (m_StateWrites != TBLF::StateWrites())
        ReadStates();
    const size_t at = static_cast<size_t>(position);
    return {m_States.data() + m_Start[at], m_States.data() + m_Start[at + 1]};
}

// Call it after a lamp and its state byte were both written; a byte left behind would be taken as
// current.
void TBLFPositionIndex::StatesWritten() {
    m_StateWrites = TBLF::StateWrites();
}
