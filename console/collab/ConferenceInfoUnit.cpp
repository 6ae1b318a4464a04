/*
 * Keeps each conference room's members in the order they were added and looks them up by number.
 * The room creates the members and hands them to its list, which owns them until they are deleted
 * or cleared. Lookup and change are chained through the index: FindMember's -1 passes through the
 * list's range checks as "no member".
 */
#include "console/collab/ConferenceInfoUnit.h"

#include "console/Localeutil.h"
#include "console/people/UserList.h"

TConferenceMember::TConferenceMember(const QString &name, const QString &number, int status)
    : m_Name(name), m_Number(number), m_Status(status), m_FromUserList(false) {}

TConferenceMember::TConferenceMember(const TUserListEntry &entry, int status)
    : m_Name(entry.GetDisplayName()), m_Number(entry.Extension()), m_Status(status), m_FromUserList(true) {}

QString TConferenceMember::GetStatusText() const {
    switch (m_Status) {
    case NotInvited:
        return TranslateMessage(QStringLiteral("Not Invited"));
    case Invited:
        return TranslateMessage(QStringLiteral("Invited"));
    case Accepted:
        return TranslateMessage(QStringLiteral("Accepted"));
    case Declined:
        return TranslateMessage(QStringLiteral("Declined"));
    case Unavailable:
        return TranslateMessage(QStringLiteral("Unavailable"));
    case InConference:
        return QStringLiteral("In Conference");
    // The status is a plain int that SetStatus stores unchecked, so values outside the enum can
    // end up here.
    default:
        return QStringLiteral("Unknown");
    }
}

TConferenceMember *TConferenceMemberList::GetMember(int index) const {
    return index >= 0 && index < Count() ? m_Members[static_cast<std::size_t>(index)].get() : nullptr;
}

// The member must not be null: counting and searching use each entry without a test. The returned
// index holds until an earlier member is deleted.
int TConferenceMemberList::Add(std::unique_ptr<TConferenceMember> member) {
    m_Members.push_back(std::move(member));
    return Count() - 1;
}

void TConferenceMemberList::Delete(int index) {
    // Erasing frees the member and moves the later ones down by one, so indexes kept from before
    // may point at another member.
    if (index >= 0 && index < Count())
        m_Members.erase(m_Members.begin() + index);
}

void TConferenceMemberList::Clear() {
    while (!m_Members.empty())
        m_Members.pop_back();
}

int TConferenceRoom::GetNotInvitedCount() const {
    int count = 0;
    for (int i = 0; i < m_Members.Count(); ++i)
        if (m_Members.GetMember(i)->GetStatus() == TConferenceMember::NotInvited)
            ++count;
    return count;
}

// Numbers are not checked for duplicates. With two equal ones, FindMember, SetMemberStatus and
// RemoveMember reach only the first.
int TConferenceRoom::AddMember(const QString &name, const QString &number, int status) {
    return m_Members.Add(std::make_unique<TConferenceMember>(name, number, status));
}

int TConferenceRoom::AddUserMember(const TUserListEntry *entry, int status) {
    if (entry == nullptr)
        return -1;
    return m_Members.Add(std::make_unique<TConferenceMember>(*entry, status));
}

int TConferenceRoom::FindMember(const QString &number) const {
    for (int i = 0; i < m_Members.Count(); ++i)
        if (m_Members.GetMember(i)->Number() == number)
            return i;
    return -1;
}

bool TConferenceRoom::SetMemberStatus(const QString &number, int status) {
    // An unknown number gives index -1, for which GetMember returns null.
    TConferenceMember *member = m_Members.GetMember(FindMember(number));
    if (member == nullptr)
        return false;
    member->SetStatus(status);
    return true;
}

int TConferenceRoom::RemoveMember(const TConferenceMember &member) {
    // The number is read before the deletion because the argument may be the very member that is
    // freed; it must not be used afterwards.
    const int index = FindMember(member.Number());
    m_Members.Delete(index);
    return index;
}
