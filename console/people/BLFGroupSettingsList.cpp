/*
 * Holds group definitions that can be edited apart from the groups on show. An entry owns two
 * parallel string lists, and the list owns its entries; both hand out raw pointers, which stay
 * good until their owner goes.
 */
#include "console/people/BLFGroupSettingsList.h"

#include "platform/StringList.h"

#include <QStringList>

TBLFGroupSettingsListEntry::TBLFGroupSettingsListEntry(const QString &groupName, TStringList *memberNames,
                                                       TStringList *memberNumbers)
    : m_GroupName(groupName), m_MemberNames(memberNames != nullptr ? memberNames : new TStringList),
      m_MemberNumbers(memberNumbers != nullptr ? memberNumbers : new TStringList) {}

// Defaulted here because the header only declares TStringList, and unique_ptr needs the full type
// to delete it.
TBLFGroupSettingsListEntry::~TBLFGroupSettingsListEntry() = default;

int TBLFGroupSettingsListEntry::GetMemberCount() const {
    return m_MemberNames->Count();
}

QString TBLFGroupSettingsListEntry::GetMemberName(int index) const {
    if (index < 0 || index >= m_MemberNames->Count())
        return QString();
    return m_MemberNames->Strings(index);
}

QString TBLFGroupSettingsListEntry::GetMemberNumber(int index) const {
    // Checked against the numbers' own count, so a number missing at the end reads as empty text.
    if (index < 0 || index >= m_MemberNumbers->Count())
        return QString();
    return m_MemberNumbers->Strings(index);
}

QString TBLFGroupSettingsListEntry::GetMemberNamesText() const {
    return m_MemberNames->ToQStringList().join(QStringLiteral(", "));
}

TBLFGroupSettingsList::TBLFGroupSettingsList() = default;

TBLFGroupSettingsList::~TBLFGroupSettingsList() {
    Clear();
}

int TBLFGroupSettingsList::AddEntry(TBLFGroupSettingsListEntry *entry) {
    m_Entries.emplace_back(entry);
    return Count() - 1;
}

TBLFGroupSettingsListEntry *TBLFGroupSettingsList::GetEntry(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_Entries[static_cast<std::size_t>(index)].get();
}

void TBLFGroupSettingsList::DeleteEntry(int index) {
    if (index < 0 || index >= Count())
        return;
    m_Entries.erase(m_Entries.begin() + index);
}

void TBLFGroupSettingsList::MoveEntry(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    // `to` counts in the list after the erase. With A, B, C, D, moving 0 to 2 leaves B, C, D and
    // inserts before D: B, C, A, D.
    std::unique_ptr<TBLFGroupSettingsListEntry> entry = std::move(m_Entries[static_cast<std::size_t>(from)]);
    m_Entries.erase(m_Entries.begin() + from);
    m_Entries.insert(m_Entries.begin() + to, std::move(entry));
}

void TBLFGroupSettingsList::Clear() {
    for (int i = Count() - 1; i >= 0; --i)
        DeleteEntry(i);
}
