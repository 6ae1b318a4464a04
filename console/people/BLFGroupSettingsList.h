#pragma once
// The editable definitions of the busy-lamp groups (name, member names, member numbers) that the
// options dialog, the group dialog and the busy-lamp manager pass around, in tab order.
#include <QString>

#include <memory>
#include <vector>

class TStringList;

class TBLFGroupSettingsListEntry {
public:
    // Takes over both lists; a null list becomes an empty one.
    TBLFGroupSettingsListEntry(const QString &groupName, TStringList *memberNames,
                               TStringList *memberNumbers);
    ~TBLFGroupSettingsListEntry();
    TBLFGroupSettingsListEntry(const TBLFGroupSettingsListEntry &) = delete;
    TBLFGroupSettingsListEntry &operator=(const TBLFGroupSettingsListEntry &) = delete;

    QString GroupName() const { return m_GroupName; }
    void SetGroupName(const QString &name) { m_GroupName = name; }
    // The i-th number belongs to the i-th name.
    TStringList *MemberNames() const { return m_MemberNames.get(); }
    TStringList *MemberNumbers() const { return m_MemberNumbers.get(); }

    // The number of member names.
    int GetMemberCount() const;
    // Empty text out of range.
    QString GetMemberName(int index) const;
    QString GetMemberNumber(int index) const;
    // The names joined by ", ".
    QString GetMemberNamesText() const;

private:
    QString m_GroupName;
    std::unique_ptr<TStringList> m_MemberNames;
    std::unique_ptr<TStringList> m_MemberNumbers;
};

class TBLFGroupSettingsList {
public:
    TBLFGroupSettingsList();
    ~TBLFGroupSettingsList();
    TBLFGroupSettingsList(const TBLFGroupSettingsList &) = delete;
    TBLFGroupSettingsList &operator=(const TBLFGroupSettingsList &) = delete;

    int Count() const { return static_cast<int>(m_Entries.size()); }
    // Takes over the entry; returns its index.
    int AddEntry(TBLFGroupSettingsListEntry *entry);
    // Null out of range.
    TBLFGroupSettingsListEntry *GetEntry(int index) const;
    // Frees the entry; an index out of range does nothing.
    void DeleteEntry(int index);
    // The entry at `from` goes to `to`, the ones between shift by one; either index out of range
    // does nothing.
    void MoveEntry(int from, int to);
    void Clear();

private:
    std::vector<std::unique_ptr<TBLFGroupSettingsListEntry>> m_Entries;
};
