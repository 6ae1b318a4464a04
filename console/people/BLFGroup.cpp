/*
 * Owns the members of a busy-lamp group and brings incoming state to those that match by number or
 * name. The member vector holds ownership and order, while two hashes point to the same objects,
 * so adding, removing and renaming must change all three together. The monitor hears of numbers
 * gained or lost only after the group's own lists are up to date. State updates collect their
 * targets through Matching and then write them through ApplyBroadcast or ApplyInfo.
 */
#include "console/people/BLFGroup.h"

#include "console/people/BLFMonitor.h"
#include "platform/StringList.h"

#include <algorithm>

TBLFGroup::TBLFGroup(const QString &name, TBLFMonitor *monitor) : m_Name(name), m_Monitor(monitor) {
    // The monitor is not owned and must outlive the group, since the destructor still calls it.
    if (m_Monitor != nullptr)
        m_Monitor->Attach(this);
}

TBLFGroup::~TBLFGroup() {
    // The members go while the group is still attached, so their numbers are reported as removed
    // before the group detaches.
    DeleteAllMembers();
    if (m_Monitor != nullptr)
        m_Monitor->Detach(this);
}

TBLF *TBLFGroup::GetMember(int index) const {
    if (index < 0 || index >= GetMemberCount())
        return nullptr;
    return m_Members[static_cast<std::size_t>(index)].get();
}

TBLF *TBLFGroup::AddMember(const QString &name, const QString &number) {
    auto member = std::make_unique<TBLF>(name, number, 0, false, false, false, true, QString());
    // The vector holds pointers, so the object keeps its address while the vector grows or
    // shrinks; the indexes and the caller may use this pointer until the member is deleted.
    TBLF *added = member.get();
    m_Members.push_back(std::move(member));
    m_ByNumber.insert(number, added);
    m_ByName.insert(name, added);
    if (m_Monitor != nullptr)
        m_Monitor->MemberAdded(number);
    return added;
}

TBLF *TBLFGroup::FindMember(const QString &name) const {
    // Walks the vector because the first member in group order is wanted; a QMultiHash does not
    // keep equal names in that order.
    for (const auto &member : m_Members)
        if (member->Name() == name)
            return member.get();
    return nullptr;
}

void TBLFGroup::Unindex(TBLF *member) {
    // Removes by key and value, so other members with the same number or name stay indexed. It
    // must run while the member still has the number and name it was indexed under.
    m_ByNumber.remove(member->Number(), member);
    m_ByName.remove(member->Name(), member);
}

std::unique_ptr<TBLF> TBLFGroup::RemoveMember(const QString &name) {
    return Take(
        std::find_if(m_Members.begin(), m_Members.end(),
                     [&name](const std::unique_ptr<TBLF> &member) { return member->Name() == name; }));
}

std::unique_ptr<TBLF> TBLFGroup::TakeMember(const TBLF *which) {
    return Take(std::find_if(m_Members.begin(), m_Members.end(),
                             [which](const std::unique_ptr<TBLF> &member) { return member.get() == which; }));
}

std::unique_ptr<TBLF> TBLFGroup::Take(std::vector<std::unique_ptr<TBLF>>::iterator found) {
    if (found == m_Members.end())
        return nullptr;
    // Ownership is moved out before the slot is erased, so the member is still alive for Unindex
    // and for reading its number below.
    std::unique_ptr<TBLF> member = std::move(*found);
    m_Members.erase(found);
    Unindex(member.get());
    // By now HasNumber answers for the remaining members only, so it is still true if another
    // member here has the same number.
    if (m_Monitor != nullptr)
        m_Monitor->MembersRemoved({member->Number()});
    return member;
}

void TBLFGroup::DeleteAllMembers() {
    // The numbers are copied first, because the monitor is told after the members that held them
    // are gone.
    std::vector<QString> numbers;
    numbers.reserve(m_Members.size());
    for (const auto &member : m_Members)
        numbers.push_back(member->Number());
    m_Members.clear();
    m_ByNumber.clear();
    m_ByName.clear();
    if (m_Monitor != nullptr && !numbers.empty())
        m_Monitor->MembersRemoved(numbers);
}

void TBLFGroup::GetMembers(TStringList *names, TStringList *numbers) const {
    if (names != nullptr)
        names->Clear();
    if (numbers != nullptr)
        numbers->Clear();
    for (const auto &member : m_Members) {
        if (names != nullptr)
            names->Add(member->Name());
        if (numbers != nullptr)
            numbers->Add(member->Number());
    }
}

void TBLFGroup::SetMemberNameNumber(TBLF *member, const QString &name, const QString &number) {
    // The pointer is only compared, not followed, until it is found in this group; null or another
    // group's member changes nothing.
    const bool listed = std::any_of(m_Members.begin(), m_Members.end(),
                                    [member](const std::unique_ptr<TBLF> &m) { return m.get() == member; });
    if (!listed)
        return;
    const QString oldNumber = member->Number();
    // Has to come before the new name and number are written, or the old index entries could no
    // longer be found.
    Unindex(member);
    member->m_Name = name;
    member->m_Number = number;
    m_ByNumber.insert(number, member);
    m_ByName.insert(name, member);
    // A change of name alone tells the monitor nothing. For a new number, the new one is announced
    // before the old one is released.
    if (m_Monitor != nullptr && number != oldNumber) {
        m_Monitor->MemberAdded(number);
        m_Monitor->MembersRemoved({oldNumber});
    }
}

std::vector<TBLF *> TBLFGroup::Matching(const QString &first, const QString &second, bool byName) const {
    std::vector<TBLF *> found;
    const auto take = [&found](const QMultiHash<QString, TBLF *> &index, const QString &key) {
        if (key.isEmpty())
            return;
        // Entries with equal keys lie next to each other in a QMultiHash, so the walk ends at the
        // first other key. The search in found keeps a member once when both texts hit it, as with
        // number 201 and name "anna" of the same user.
        for (auto it = index.constFind(key); it != index.constEnd() && it.key() == key; ++it)
            if (std::find(found.begin(), found.end(), it.value()) == found.end())
                found.push_back(it.value());
    };
    take(m_ByNumber, first);
    take(byName ? m_ByName : m_ByNumber, second);
    return found;
}

void TBLFGroup::ApplyBroadcast(TBLF *member, bool busy, bool doNotDisturb, bool loggedIn,
                               bool messageWaiting) {
    // A broadcast that ends the call also drops the other party through SetBusy; one that keeps
    // the member busy leaves the party alone.
    member->SetBusy(busy);
    member->SetDoNotDisturb(doNotDisturb);
    member->SetLoggedIn(loggedIn);
    // A waiting message counts as one until the real count arrives; a known count stays.
    if (!messageWaiting)
        member->SetNewMessages(0);
    else if (member->NewMessages() == 0)
        member->SetNewMessages(1);
}

void TBLFGroup::ApplyBLFBroadcast(const QString &number, const QString &name, bool busy, bool doNotDisturb,
                                  bool forwardAll, bool loggedIn, bool messageWaiting) {
    for (TBLF *member : Matching(number, name, true)) {
        ApplyBroadcast(member, busy, doNotDisturb, loggedIn, messageWaiting);
        member->SetForwardAll(forwardAll);
    }
}

void TBLFGroup::ApplyBLFBroadcastChange(const QString &number, const QString &name, bool busy,
                                        bool doNotDisturb, bool loggedIn, bool messageWaiting) {
    for (TBLF *member : Matching(number, name, true))
        ApplyBroadcast(member, busy, doNotDisturb, loggedIn, messageWaiting);
}

void TBLFGroup::ApplyInfo(TBLF *member, int newMessages, const QString &forwardNumber,
                          const QString &callDirection, const QString &otherParty) {
    member->SetNewMessages(newMessages);
    member->SetForwardNumber(forwardNumber);
    // The reply does not set the busy state; it relies on what a broadcast set before. If the
    // member is not busy, or the direction is neither text, both parties are cleared.
    if (member->Busy() && callDirection == QLatin1String("in"))
        member->SetInboundParty(otherParty);
    else if (member->Busy() && callDirection == QLatin1String("og"))
        member->SetOutboundParty(otherParty);
    else
        member->ClearParties();
}

void TBLFGroup::UpdateUserInfo(const QString &number1, const QString &number2, int newMessages,
                               const QString &forwardNumber, const QString &callDirection,
                               const QString &otherParty, bool forwardAll) {
    for (TBLF *member : Matching(number1, number2, false)) {
        ApplyInfo(member, newMessages, forwardNumber, callDirection, otherParty);
        member->SetForwardAll(forwardAll);
    }
}

void TBLFGroup::UpdateVoicemailStatus(const QString &number1, const QString &number2, int newMessages,
                                      const QString &forwardNumber, const QString &callDirection,
                                      const QString &otherParty) {
    // Unlike UpdateUserInfo, this leaves the forward-all state as it was.
    for (TBLF *member : Matching(number1, number2, false))
        ApplyInfo(member, newMessages, forwardNumber, callDirection, otherParty);
}
