#include "console/people/UserList.h"

#include "console/people/HuntList.h"

#include <atomic>

namespace {

constexpr int UserListFields = 9;
// Fields 8 and 9 (e-mail, cloud address) have the longer buffer.
constexpr int UserListAddressBuffer = 120;

} // namespace

TUserListEntry::TUserListEntry(const QString &userName, const QString &extension, const QString &fullName,
                               const QString &imUserId, const QString &email, const QString &cloudAddress,
                               bool messagingEnabled)
    : m_UserName(userName), m_Extension(extension), m_FullName(fullName), m_IMUserId(imUserId),
      m_Email(email), m_CloudAddress(cloudAddress), m_MessagingEnabled(messagingEnabled) {}

QString TUserListEntry::GetDisplayName() const {
    return m_FullName.isEmpty() ? m_UserName : m_FullName;
}

void TUserListEntry::SetStatusKeepBusy(std::uint8_t status) {
    m_Status = static_cast<std::uint8_t>((m_Status & UserStatusBusy) | (status & 0x3E));
}

TUserPresence TUserListEntry::Presence() const {
    const std::lock_guard<std::mutex> guard(m_PresenceLock);
    return m_Presence;
}

void TUserListEntry::SetPresence(int mode, int type, bool flag) {
    const std::lock_guard<std::mutex> guard(m_PresenceLock);
    m_Presence = TUserPresence{mode, type, flag};
}

TUserList::TUserList() {
    Changed();
}

TUserList::~TUserList() {
    Clear();
}

void TUserList::Changed() {
    static std::atomic<std::uint64_t> next{0};
    m_Generation = ++next;
}

void TUserList::Clear() {
    m_Ready = false;
    Changed();
    const std::lock_guard<std::mutex> guard(m_Lock);
    m_ByIMUserId.clear();
    m_ByNameWithoutId.clear();
    while (!m_Entries.empty())
        m_Entries.pop_back();
}

int TUserList::AddUser(const QString &userName, const QString &extension, const QString &fullName,
                       const QString &imUserId, const QString &email, const QString &cloudAddress,
                       bool messagingEnabled) {
    return Append(std::make_unique<TUserListEntry>(userName, extension, fullName, imUserId, email,
                                                   cloudAddress, messagingEnabled),
                  Key(imUserId));
}

int TUserList::Append(std::unique_ptr<TUserListEntry> entry, const QString &idKey) {
    const QString nameKey = entry->m_IMUserId.isEmpty() ? Key(entry->m_UserName) : QString();
    const std::lock_guard<std::mutex> guard(m_Lock);
    const int index = Count();
    m_Entries.push_back(std::move(entry));
    Changed();
    // The first user with a key stays the one that lookups find.
    if (!m_ByIMUserId.contains(idKey))
        m_ByIMUserId.insert(idKey, index);
    if (m_Entries.back()->m_IMUserId.isEmpty() && !m_ByNameWithoutId.contains(nameKey))
        m_ByNameWithoutId.insert(nameKey, index);
    return index;
}

TUserListEntry *TUserList::GetEntry(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_Entries[static_cast<std::size_t>(index)].get();
}

TUserListEntry *TUserList::Find(const QHash<QString, int> &index, const QString &text) const {
    const auto found = index.constFind(Key(text));
    return found == index.constEnd() ? nullptr : GetEntry(found.value());
}

TUserListEntry *TUserList::Find(const QString &idKey) const {
    const auto found = m_ByIMUserId.constFind(idKey);
    return found == m_ByIMUserId.constEnd() ? nullptr : GetEntry(found.value());
}

TUserListEntry *TUserList::FindByExtension(const QString &extension) const {
    for (const auto &entry : m_Entries)
        if (entry->m_Extension == extension)
            return entry.get();
    return nullptr;
}

TUserListEntry *TUserList::FindByName(const QString &userName) const {
    for (const auto &entry : m_Entries)
        if (entry->m_UserName.compare(userName, Qt::CaseInsensitive) == 0)
            return entry.get();
    return nullptr;
}

TUserListEntry *TUserList::FindByDisplayName(const QString &displayName) const {
    for (const auto &entry : m_Entries)
        if (entry->GetDisplayName().compare(displayName, Qt::CaseInsensitive) == 0)
            return entry.get();
    return nullptr;
}

TUserListEntry *TUserList::FindByIMUserId(const QString &imUserId) const {
    return Find(m_ByIMUserId, imUserId);
}

TUserListEntry *TUserList::FindByCloudAddress(const QString &cloudAddress) const {
    for (const auto &entry : m_Entries)
        if (entry->m_CloudAddress.compare(cloudAddress, Qt::CaseInsensitive) == 0)
            return entry.get();
    return nullptr;
}

bool TUserList::ProcessUserList(const QString &reply) {
    const QString text = HuntListReplyText(reply);
    bool changed = false;
    int cursor = 0;
    while (SkipHuntListLineBreaks(text, cursor)) {
        QString fields[UserListFields];
        for (int i = 0; i < UserListFields; ++i)
            fields[i] = ReadHuntListField(text, cursor, i < 7 ? HuntListFieldBuffer : UserListAddressBuffer);
        SkipHuntListLineRest(text, cursor);

        const QString &userName = fields[0];
        const QString &extension = fields[1];
        const QString &fullName = fields[2];
        const QString &imUserId = fields[6];
        const QString &email = fields[7];
        const QString &cloudAddress = fields[8];
        // Users without a messaging identity are told apart by user name; otherwise they would all
        // fold into the first of them.
        const QString idKey = Key(imUserId);
        TUserListEntry *known = imUserId.isEmpty() ? Find(m_ByNameWithoutId, userName) : Find(idKey);
        if (known == nullptr) {
            Append(std::make_unique<TUserListEntry>(userName, extension, fullName, imUserId, email,
                                                    cloudAddress, fields[5].trimmed() == QLatin1String("1")),
                   idKey);
            changed = true;
            continue;
        }
        if (known->m_UserName == userName && known->m_FullName == fullName &&
            known->m_Extension == extension && known->m_Email == email &&
            known->m_CloudAddress == cloudAddress)
            continue;
        const std::lock_guard<std::mutex> guard(m_Lock);
        known->m_UserName = userName;
        known->m_FullName = fullName;
        known->m_Extension = extension;
        known->m_Email = email;
        known->m_CloudAddress = cloudAddress;
        Changed();
        changed = true;
    }
    return changed;
}

bool TUserList::SetPresenceByIMUserId(const QString &imUserId, int mode, int type, bool flag) {
    if (imUserId.isEmpty())
        return false;
    const std::lock_guard<std::mutex> guard(m_Lock);
    TUserListEntry *entry = Find(m_ByIMUserId, imUserId);
    if (entry == nullptr)
        return false;
    entry->SetPresence(mode, type, flag);
    return true;
}

QStringList TUserList::GetIMUserIds() const {
    const std::lock_guard<std::mutex> guard(m_Lock);
    QStringList ids;
    ids.reserve(Count());
    for (const auto &entry : m_Entries)
        ids.append(entry->m_IMUserId);
    return ids;
}

bool TUserList::GetIMUserIdByName(const QString &userName, QString &imUserId) const {
    const std::lock_guard<std::mutex> guard(m_Lock);
    const TUserListEntry *entry = FindByName(userName);
    if (entry == nullptr)
        return false;
    imUserId = entry->m_IMUserId;
    return true;
}
