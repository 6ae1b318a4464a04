/*
 * Keeps the users in the order they came, with two hash indexes from a key to a position in
 * m_Entries. A reply is taken in three steps: Snapshot copies the list, ReadUserList merges the
 * reply into that copy, and Apply brings the result into the list if its generation is still the
 * same. Merging rewrites or appends users; only Clear removes them. Code that changes the entries
 * holds m_Lock, while GetEntry and the Find methods take no lock of their own, so that they can be
 * called with it held.
 */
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
    // Takes bits 1 to 5 from the new status and the busy bit from the old one; the other old bits
    // are dropped. A new status of 0x43 adds only 0x02.
    m_Status = static_cast<std::uint8_t>((m_Status & UserStatusBusy) | (status & 0x3E));
}

TUserPresence TUserListEntry::Presence() const {
    // Returns a copy made under the lock, so mode, type and flag come from the same SetPresence
    // call.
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
    // One counter for all lists, so no two changes get the same number and a snapshot of one list
    // cannot match another. It is atomic because lists may change on different threads.
    static std::atomic<std::uint64_t> next{0};
    m_Generation = ++next;
}

void TUserList::Clear() {
    m_Ready = false;
    // The new generation makes Apply refuse an update read from an earlier snapshot, which would
    // otherwise bring the cleared users back.
    Changed();
    const std::lock_guard<std::mutex> guard(m_Lock);
    m_ByIMUserId.clear();
    m_ByNameWithoutId.clear();
    // The list owns its entries, so pointers handed out by GetEntry and the Find methods end here.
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
    // Made before the entry is moved into the list, after which the pointer is empty. Only a user
    // without a messaging id needs a name key.
    const QString nameKey = entry->m_IMUserId.isEmpty() ? Key(entry->m_UserName) : QString();
    const std::lock_guard<std::mutex> guard(m_Lock);
    // Taken before push_back, so it is the position the new entry gets.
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
    // The text goes through the same Key as the stored ids and names, otherwise the hash lookup
    // would miss them.
    const auto found = index.constFind(Key(text));
    return found == index.constEnd() ? nullptr : GetEntry(found.value());
}

// Walks the list from the front, so the earliest of several users with one extension is found. The
// comparison is exact, while the name searches below ignore case.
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
    TUserListUpdate update = ReadUserList(reply, Snapshot());
    Apply(update);
    return update.Changed;
}

// Records are copied in list order, so the positions in both indexes fit the copy as well. Qt's
// strings and hashes share their data until one side changes, which keeps the copy cheap.
TUserListSnapshot TUserList::Snapshot() const {
    TUserListSnapshot snapshot;
    snapshot.Generation = m_Generation;
    snapshot.Users.reserve(m_Entries.size());
    for (const auto &entry : m_Entries)
        snapshot.Users.push_back({entry->m_UserName, entry->m_Extension, entry->m_FullName, entry->m_IMUserId,
                                  entry->m_Email, entry->m_CloudAddress, entry->m_MessagingEnabled});
    snapshot.ByIMUserId = m_ByIMUserId;
    snapshot.ByNameWithoutId = m_ByNameWithoutId;
    return snapshot;
}

// Works on copies of the base and leaves the list alone. Positions below kept are users the list
// already has; those from kept on are new. With 3 known users, a reply that changes the second and
// adds one gives Rewritten = {1} and one entry in Added, for position 3. Users the reply does not
// name stay as they are.
TUserListUpdate TUserList::ReadUserList(const QString &reply, const TUserListSnapshot &base,
                                        std::stop_token stop) {
    TUserListUpdate update;
    update.Generation = base.Generation;
    update.Users = base.Users;
    update.ByIMUserId = base.ByIMUserId;
    update.ByNameWithoutId = base.ByNameWithoutId;
    const int kept = static_cast<int>(base.Users.size());
    std::vector<bool> rewritten(static_cast<std::size_t>(kept), false);
    // The reply ends at its first NUL character, or at its full length if there is none.
    const qsizetype nul = reply.indexOf(QChar(u'\0'));
    const QStringView text = nul < 0 ? QStringView(reply) : QStringView(reply).first(nul);
    // The fields are only views and scratch is used again for the next line, so text that is kept
    // must be copied with toString.
    QString scratch[UserListFields];
    QStringView fields[UserListFields];
    int cursor = 0;
    int lines = 0;
    while (SkipHuntListLineBreaks(text, cursor)) {
        // Now and then: a reply of 50,000 users takes a while.
        if ((++lines & 1023) == 0 && stop.stop_requested()) {
            // Looked at on every 1024th line. The update then holds only part of the reply, and
            // Apply refuses it because of this mark.
            update.Stopped = true;
            return update;
        }
        for (int i = 0; i < UserListFields; ++i)
            fields[i] = ReadHuntListFieldView(text, cursor, scratch[i],
                                              i < 7 ? HuntListFieldBuffer : UserListAddressBuffer);
        // Skips whatever follows the ninth field, so that the next round starts at a line's
        // beginning.
        SkipHuntListLineRest(text, cursor);

        const QStringView userName = fields[0];
        const QStringView extension = fields[1];
        const QStringView fullName = fields[2];
        const QStringView email = fields[7];
        const QStringView cloudAddress = fields[8];
        // Users without a messaging identity are told apart by user name; otherwise they would all
        // fold into the first of them.
        const QString imUserId = fields[6].toString();
        const QString idKey = Key(imUserId);
        const QString nameKey = imUserId.isEmpty() ? Key(userName.toString()) : QString();
        const QHash<QString, int> &index = imUserId.isEmpty() ? update.ByNameWithoutId : update.ByIMUserId;
        // The indexes include users added by earlier lines of this reply, so a user named twice
        // gives one record with the values of the later line.
        const auto found = index.constFind(imUserId.isEmpty() ? nameKey : idKey);
        if (found == index.constEnd()) {
            const int at = static_cast<int>(update.Users.size());
            update.Users.push_back({userName.toString(), extension.toString(), fullName.toString(), imUserId,
                                    email.toString(), cloudAddress.toString(),
                                    fields[5].trimmed() == QLatin1String("1")});
            // The first user with a key stays the one that lookups find.
            if (!update.ByIMUserId.contains(idKey))
                update.ByIMUserId.insert(idKey, at);
            // Needs no check for an earlier user, as the lookup above has just missed this key.
            if (imUserId.isEmpty())
                update.ByNameWithoutId.insert(nameKey, at);
            update.Changed = true;
            continue;
        }
        TUserListRecord &known = update.Users[static_cast<std::size_t>(found.value())];
        // A line with nothing new leaves Changed alone. If this holds for the whole reply, Apply
        // leaves the list and its generation untouched.
        if (known.UserName == userName && known.FullName == fullName && known.Extension == extension &&
            known.Email == email && known.CloudAddress == cloudAddress)
            continue;
        known.UserName = userName.toString();
        known.FullName = fullName.toString();
        known.Extension = extension.toString();
        known.Email = email.toString();
        known.CloudAddress = cloudAddress.toString();
        // Notes each known user once, however many lines rewrite it. A user added by this reply
        // needs no note, since its entry is built below from the final record.
        if (found.value() < kept && !rewritten[static_cast<std::size_t>(found.value())]) {
            rewritten[static_cast<std::size_t>(found.value())] = true;
            update.Rewritten.push_back(found.value());
        }
        update.Changed = true;
    }
    update.Added.reserve(update.Users.size() - static_cast<std::size_t>(kept));
    // Entries are built after the last line, so they hold the final values, and before Apply,
    // which then only has to move pointers while it holds the lock.
    for (std::size_t i = static_cast<std::size_t>(kept); i < update.Users.size(); ++i) {
        const TUserListRecord &u = update.Users[i];
        update.Added.push_back(std::make_unique<TUserListEntry>(
            u.UserName, u.Extension, u.FullName, u.IMUserId, u.Email, u.CloudAddress, u.MessagingEnabled));
    }
    return update;
}

bool TUserList::Apply(TUserListUpdate &update) {
    // Positions in the update fit only the list the snapshot was taken from. If AddUser ran in
    // between, the generation differs and the result is false with the list unchanged.
    if (update.Stopped || update.Generation != m_Generation)
        return false;
    if (!update.Changed)
        return true;
    const std::lock_guard<std::mutex> guard(m_Lock);
    // Values are written into the existing entries, so pointers to them stay good and their status
    // and presence are kept.
    for (const int index : update.Rewritten) {
        TUserListEntry &known = *m_Entries[static_cast<std::size_t>(index)];
        const TUserListRecord &u = update.Users[static_cast<std::size_t>(index)];
        known.m_UserName = u.UserName;
        known.m_FullName = u.FullName;
        known.m_Extension = u.Extension;
        known.m_Email = u.Email;
        known.m_CloudAddress = u.CloudAddress;
    }
    m_Entries.reserve(m_Entries.size() + update.Added.size());
    // Appended in the order of update.Users, so each entry lands at the position the new indexes
    // give for it.
    for (auto &entry : update.Added)
        m_Entries.push_back(std::move(entry));
    update.Added.clear();
    m_ByIMUserId.swap(update.ByIMUserId);
    m_ByNameWithoutId.swap(update.ByNameWithoutId);
    // The new generation also keeps the same update from being applied twice.
    Changed();
    return true;
}

bool TUserList::SetPresenceByIMUserId(const QString &imUserId, int mode, int type, bool flag) {
    // Users without an id are indexed under the key of the empty text, so an empty id would
    // otherwise set the presence of the first of them.
    if (imUserId.isEmpty())
        return false;
    // Held from the lookup to the change, so that Clear on another thread cannot delete the entry
    // in between.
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
    // One id for each user in list order, with an empty text for a user who has none.
    for (const auto &entry : m_Entries)
        ids.append(entry->m_IMUserId);
    return ids;
}

bool TUserList::GetIMUserIdByName(const QString &userName, QString &imUserId) const {
    const std::lock_guard<std::mutex> guard(m_Lock);
    const TUserListEntry *entry = FindByName(userName);
    // An unknown name leaves imUserId as it was. A known user without an id gives true and an
    // empty text.
    if (entry == nullptr)
        return false;
    imUserId = entry->m_IMUserId;
    return true;
}
