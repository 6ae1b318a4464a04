/*
 * Keeps directory entries from several sources and gives out merged, searched and sorted lists of
 * them. A search or listing runs from TDirectory::Merge into the enabled sources, whose results
 * are appended to the manager's own and sorted by keys the entries hold ready. TDirectoryEntries
 * owns the entries while result lists hold plain pointers, so RemoveEntries takes the pointers out
 * before the entries go and then reports the serials. Large batches are freed in a separate
 * thread. The settings and a small name and number list read from a reply text are handled at the
 * end.
 */
#include "console/people/Directory.h"

#include "console/Browseutilunit.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/settings/SectionValues.h"
#include "platform/StringList.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

// fetch_add returns the value before the step, so the first entry gets 1 and each entry its own
// number, whichever thread makes it.
std::atomic<TEntrySerial> g_NextSerial{1};

bool IsAsciiLower(QChar c) {
    return c.unicode() >= u'a' && c.unicode() <= u'z';
}

// A to Z folded, everything else as it is; the text itself (no copy) when nothing is to fold.
QString AsciiUpper(const QString &text) {
    const auto first = std::find_if(text.cbegin(), text.cend(), IsAsciiLower);
    if (first == text.cend())
        return text;
    QString key = text;
    for (auto it = key.begin() + (first - text.cbegin()); it != key.end(); ++it)
        if (IsAsciiLower(*it))
            *it = QChar(it->unicode() - (u'a' - u'A'));
    return key;
}

} // namespace

// ---- TDirectoryEntry ----

TDirectoryEntry::TDirectoryEntry(const EntryAttributes_t &attributes)
    : m_Serial(g_NextSerial.fetch_add(1)), m_SourceIndex(attributes.SourceIndex),
      m_FieldMask(attributes.FieldMask), m_ReadOnly(attributes.ReadOnly), m_Type(attributes.Type) {
    // m_Type has to be set by now, since the keys made in here follow the type's display name and
    // number.
    CopyTexts(attributes);
}

void TDirectoryEntry::CopyTexts(const EntryAttributes_t &a) {
    m_KeyName = a.KeyName;
    m_Name = a.Name;
    m_Extension = a.Extension;
    m_PhoneNumber = a.PhoneNumber;
    m_MobileNumber = a.MobileNumber;
    m_FaxNumber = a.FaxNumber;
    m_EmailAddress = a.EmailAddress;
    m_Extra = a.Extra;
    m_MediaFile = a.MediaFile;
    m_ScriptFile = a.ScriptFile;
    UpdateKeys();
}

// Must run after each change of the texts, as searching and sorting read these forms and not the
// texts. A number "(01) 23" is searched as "0123" but sorted as written. The search forms fold
// every letter, the sort keys only A to Z.
void TDirectoryEntry::UpdateKeys() {
    m_FoldedName = GetDisplayName().toCaseFolded();
    m_NormalisedNumber = TDirectoryBase::NormaliseNumber(GetDisplayNumber()).toCaseFolded();
    m_NameSortKey = AsciiUpper(GetDisplayName());
    m_NumberSortKey = AsciiUpper(GetDisplayNumber());
}

// Takes over the texts alone: serial, type, source index and field mask stay. A read-only entry is
// left untouched and gives false.
bool TDirectoryEntry::Update(const EntryAttributes_t &attributes) {
    if (m_ReadOnly)
        return false;
    CopyTexts(attributes);
    return true;
}

EntryAttributes_t TDirectoryEntry::Attributes() const {
    EntryAttributes_t a;
    a.SourceIndex = m_SourceIndex;
    a.ReadOnly = m_ReadOnly;
    a.Type = m_Type;
    a.FieldMask = m_FieldMask;
    a.KeyName = m_KeyName;
    a.Name = m_Name;
    a.Extension = m_Extension;
    a.PhoneNumber = m_PhoneNumber;
    a.MobileNumber = m_MobileNumber;
    a.FaxNumber = m_FaxNumber;
    a.EmailAddress = m_EmailAddress;
    a.Extra = m_Extra;
    a.MediaFile = m_MediaFile;
    a.ScriptFile = m_ScriptFile;
    return a;
}

// A user entry with a user attached gives that user's address; otherwise the stored one counts.
QString TDirectoryEntry::GetEmailAddress() const {
    if (m_Type == UserEntryType && m_User)
        return m_User->Email();
    return m_EmailAddress;
}

// A user without a name shows the key name. The reference is to a member, so it must not be kept
// beyond the entry or its next update.
const QString &TDirectoryEntry::GetDisplayName() const {
    if (m_Type == UserEntryType)
        return m_Name.isEmpty() ? m_KeyName : m_Name;
    if (m_Type == HuntGroupEntryType)
        return m_KeyName;
    return m_Name;
}

const QString &TDirectoryEntry::GetDisplayNumber() const {
    if (m_Type == UserEntryType || m_Type == HuntGroupEntryType)
        return m_Extension;
    return m_PhoneNumber;
}

int TDirectoryEntry::CompareByName(const TDirectoryEntry *a, const TDirectoryEntry *b) {
    return QString::compare(a->m_NameSortKey, b->m_NameSortKey, Qt::CaseSensitive);
}

int TDirectoryEntry::CompareByNumber(const TDirectoryEntry *a, const TDirectoryEntry *b) {
    return QString::compare(a->m_NumberSortKey, b->m_NumberSortKey, Qt::CaseSensitive);
}

// ---- TDirectoryEntries ----

void TDirectoryEntries::Reserve(int count) {
    m_Entries.reserve(static_cast<std::size_t>(count));
    m_BySerial.reserve(count);
}

// Empties other. The entries stay at their addresses, since just the owning pointers move, so
// plain pointers to them remain good.
void TDirectoryEntries::Append(TDirectoryEntries &other) {
    if (m_Entries.empty()) {
        Swap(other);
        return;
    }
    // Two lists one after the other are in no known order.
    m_Order = nullptr;
    Reserve(Count() + other.Count());
    for (auto &entry : other.m_Entries) {
        m_BySerial.insert(entry->Serial(), entry.get());
        m_Entries.push_back(std::move(entry));
    }
    other.m_Entries.clear();
    other.m_BySerial.clear();
}

TDirectoryEntry *TDirectoryEntries::Add(const EntryAttributes_t &attributes) {
    m_Order = nullptr;
    m_Entries.push_back(std::make_unique<TDirectoryEntry>(attributes));
    TDirectoryEntry *entry = m_Entries.back().get();
    m_BySerial.insert(entry->Serial(), entry);
    return entry;
}

// Kept and taken entries hold their relative order, so the list stays in the order m_Order names.
std::vector<std::unique_ptr<TDirectoryEntry>>
TDirectoryEntries::TakeIf(const std::function<bool(const TDirectoryEntry *)> &doomed) {
    std::vector<std::unique_ptr<TDirectoryEntry>> kept;
    std::vector<std::unique_ptr<TDirectoryEntry>> taken;
    kept.reserve(m_Entries.size());
    for (auto &entry : m_Entries)
        (doomed(entry.get()) ? taken : kept).push_back(std::move(entry));
    m_Entries = std::move(kept);
    // Many taken: the index made again is quicker than one removal each.
    if (taken.size() > m_Entries.size() / 4) {
        // Of 100 entries 21 taken leave 79, and 21 > 19 makes the index again; 19 taken leave 81,
        // and 19 is not above 20, so they are removed singly.
        m_BySerial = QHash<TEntrySerial, TDirectoryEntry *>();
        m_BySerial.reserve(Count());
        for (const auto &entry : m_Entries)
            m_BySerial.insert(entry->Serial(), entry.get());
    } else {
        for (const auto &entry : taken)
            m_BySerial.remove(entry->Serial());
    }
    return taken;
}

namespace {

auto EntryLess(int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *)) {
    return [compare](const std::unique_ptr<TDirectoryEntry> &a, const std::unique_ptr<TDirectoryEntry> &b) {
        return compare(a.get(), b.get()) < 0;
    };
}

} // namespace

// m_Order records the compare used, so that MergeIn can skip a sort already done. Entries with
// equal keys come in no fixed order.
void TDirectoryEntries::SortBy(int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *)) {
    std::sort(m_Entries.begin(), m_Entries.end(), EntryLess(compare));
    m_Order = compare;
}

// Sorts both sides where needed, then joins them in one linear pass; other ends up empty.
void TDirectoryEntries::MergeIn(TDirectoryEntries &other,
                                int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *)) {
    const auto less = EntryLess(compare);
    if (!other.InOrderOf(compare))
        other.SortBy(compare);
    if (m_Entries.empty()) {
        Swap(other);
        return;
    }
    if (!InOrderOf(compare))
        SortBy(compare);
    // The index is filled while other still holds its entries: after the merge its pointers are
    // null.
    m_BySerial.reserve(Count() + other.Count());
    for (const auto &entry : other.m_Entries)
        m_BySerial.insert(entry->Serial(), entry.get());
    // For equal keys std::merge takes the entry of this list before the one of other.
    std::vector<std::unique_ptr<TDirectoryEntry>> merged;
    merged.reserve(m_Entries.size() + other.m_Entries.size());
    std::merge(std::make_move_iterator(m_Entries.begin()), std::make_move_iterator(m_Entries.end()),
               std::make_move_iterator(other.m_Entries.begin()),
               std::make_move_iterator(other.m_Entries.end()), std::back_inserter(merged), less);
    m_Entries = std::move(merged);
    m_Order = compare;
    other.m_Entries.clear();
    other.m_BySerial.clear();
    other.m_Order = nullptr;
}

// Frees batches of entries in a thread of its own, started with the first big batch; the destructor
// lets it free what is left and joins it.
class TEntryDisposal {
public:
    using TBatch = std::vector<std::unique_ptr<TDirectoryEntry>>;
    // From this many entries on a batch is freed in the thread: 50,000 take the GUI thread ~80 ms.
    static constexpr std::size_t ThreadBatch = 1024;

    // A batch under 1024 is freed in the calling thread as the parameter goes out of use. The
    // thread is started outside the lock, so calls must come from one thread.
    void Free(TBatch batch) {
        if (batch.size() < ThreadBatch)
            return;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Batches.push_back(std::move(batch));
        }
        if (!m_Thread.joinable())
            m_Thread = std::jthread([this](std::stop_token stop) { Run(stop); });
        m_Wake.notify_one();
    }

private:
    void Run(std::stop_token stop) {
        std::unique_lock<std::mutex> lock(m_Lock);
        // On a stop request the wait ends at once, and the loop goes on while batches are left, so
        // none is skipped at the end.
        while (m_Wake.wait(lock, stop, [this] { return !m_Batches.empty(); }) || !m_Batches.empty()) {
            // The swap-in and the search after it allocate meanwhile: freeing at the same time would
            // hold them up on the allocator's lock.
            m_Wake.wait_for(lock, stop, FreeDelay, [] { return false; });
            TBatch batch = std::move(m_Batches.front());
            m_Batches.pop_front();
            // Freed without the lock, so that Free need not wait for a large batch.
            lock.unlock();
            batch.clear();
            lock.lock();
        }
    }

    // The wait using it has a condition that is always false, so a new batch does not cut it
    // short; a stop request does.
    static constexpr std::chrono::milliseconds FreeDelay{250};

    std::mutex m_Lock;
    // The _any kind, because std::condition_variable has no wait that takes a stop token.
    std::condition_variable_any m_Wake;
    std::deque<TBatch> m_Batches;
    // Last: stopped and joined before the rest goes.
    std::jthread m_Thread;
};

namespace {

// The merged results are the sources' results one after another, each in order already (the phone
// system's source merges every list it swaps in by its sort order): a few runs are merged, one linear
// pass each, and results of many runs are sorted whole.
constexpr std::size_t MergedRuns = 8;

// starts holds the index where each sorted run begins, the first being 0; given empty, the runs
// are searched for here. Keys B, D, A, C give starts 0 and 2, and one merge makes A, B, C, D.
void SortResults(QList<TDirectoryEntry *> &results,
                 int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *),
                 std::vector<qsizetype> starts = {}) {
    const auto less = [compare](const TDirectoryEntry *a, const TDirectoryEntry *b) {
        return compare(a, b) < 0;
    };
    // Runs the sources vouch for need no looking for.
    if (starts.empty()) {
        starts.push_back(0);
        for (qsizetype i = 1; i < results.size(); ++i) {
            // Equal neighbours stay in one run, as only a real step down opens a new one.
            if (!less(results[i], results[i - 1]))
                continue;
            starts.push_back(i);
            // The ninth run ends the search, and the whole list is sorted instead.
            if (starts.size() > MergedRuns) {
                std::sort(results.begin(), results.end(), less);
                return;
            }
        }
    }
    // Everything before starts[run] is already merged, so each pass adds the next run. A source
    // without results gives an empty run, which changes nothing.
    for (std::size_t run = 1; run < starts.size(); ++run)
        std::inplace_merge(results.begin(), results.begin() + starts[run],
                           run + 1 < starts.size() ? results.begin() + starts[run + 1] : results.end(), less);
}

} // namespace

// ---- TDirectoryBase ----

TDirectoryBase::TDirectoryBase(bool enabled, int sortMode)
    : m_SortMode(sortMode), m_Enabled(enabled), m_Disposal(std::make_unique<TEntryDisposal>()) {}

TDirectoryBase::~TDirectoryBase() {
    // Each source clears itself in its own destructor first, so the manager's results hold none of
    // its entries by now.
    if (m_Manager)
        m_Manager->ForgetSource(this);
}

// Does not load after a failed clear, which would put new entries beside the old ones.
bool TDirectoryBase::Reload() {
    if (!Clear())
        return false;
    return Load();
}

// An unchanged mode costs nothing, which the sorts of TDirectory rely on when they pass their mode
// to the sources at each merge.
void TDirectoryBase::SetSortMode(int mode) {
    if (mode == m_SortMode)
        return;
    m_SortMode = mode;
    Sort();
}

// Modes other than 0 and 1 leave the order alone; CompareOfSortMode gives null for the same modes,
// and the two must stay in step.
void TDirectoryBase::Sort() {
    if (m_SortMode == 0)
        SortByName();
    else if (m_SortMode == 1)
        SortByNumber();
}

QString TDirectoryBase::NormaliseNumber(const QString &text) {
    QString number = text;
    for (const QChar c : {u'(', u')', u'-', u' ', u'+'})
        number.remove(c);
    return number;
}

// The text has to be normalised by the caller, as here just the number is. A partial search for
// "012" finds "(01) 23", one for "123" does not.
bool TDirectoryBase::MatchNumber(const QString &text, const QString &number, bool partial) {
    const QString normalised = NormaliseNumber(number);
    if (partial)
        return normalised.startsWith(text, Qt::CaseInsensitive);
    return normalised.toCaseFolded() == text.toCaseFolded();
}

// A partial match may lie anywhere in the name and ignores blanks around the text, and blank text
// matches nothing. A full match does not trim.
bool TDirectoryBase::MatchName(const QString &text, const QString &name, bool partial) {
    if (partial) {
        const QString trimmed = text.trimmed();
        return !trimmed.isEmpty() && name.toCaseFolded().contains(trimmed.toCaseFolded());
    }
    return name.toCaseFolded() == text.toCaseFolded();
}

int TDirectoryBase::SearchEntries(const TDirectoryEntries &entries, const QString &text, int flags,
                                  bool partial, const std::function<bool(const TDirectoryEntry *)> &include) {
    m_Results.clear();
    // The same rules as MatchName and MatchNumber, over the forms each entry keeps.
    const QString number = NormaliseNumber(text).toCaseFolded();
    const QString name = (partial ? text.trimmed() : text).toCaseFolded();
    // Each name contains the empty text, so a blank partial search leaves names out altogether.
    const bool byName = (flags & SearchByName) && !(partial && name.isEmpty());
    const bool byNumber = (flags & SearchByNumber) != 0;
    for (const auto &owned : entries) {
        const TDirectoryEntry *entry = owned.get();
        if (!include(entry))
            continue;
        bool match = false;
        if (byName)
            match = partial ? entry->FoldedName().contains(name) : entry->FoldedName() == name;
        if (!match && byNumber)
            match =
                partial ? entry->NormalisedNumber().startsWith(number) : entry->NormalisedNumber() == number;
        if (match)
            m_Results.append(owned.get());
    }
    return ResultCount();
}

int TDirectoryBase::CopyAll(const TDirectoryEntries &entries) {
    m_Results.clear();
    m_Results.reserve(entries.Count());
    for (const auto &owned : entries)
        m_Results.append(owned.get());
    return ResultCount();
}

// The order matters: entries are marked, dropped from this source's and the manager's results,
// taken out of the list and handed over to be freed, and then the serials are reported. Lists
// copied by other callers are not cleaned.
void TDirectoryBase::RemoveEntries(TDirectoryEntries &entries,
                                   const std::function<bool(const TDirectoryEntry *)> &doomed) {
    std::vector<TEntrySerial> serials;
    for (const auto &owned : entries) {
        if (doomed(owned.get())) {
            owned->m_Removing = true;
            serials.push_back(owned->Serial());
        }
    }
    if (serials.empty())
        return;
    // Marked, not looked up: a list of 50,000 leaves in a few passes.
    const auto marked = [](const TDirectoryEntry *entry) { return entry->m_Removing; };
    m_Results.removeIf(marked);
    if (m_Manager)
        m_Manager->m_Results.removeIf(marked);
    m_Disposal->Free(entries.TakeIf(marked));
    // Serials and not pointers, because the entries may be gone by now.
    if (m_Manager && m_Manager->OnEntriesRemoved)
        m_Manager->OnEntriesRemoved(serials);
}

int (*TDirectoryBase::CompareOfSortMode(int mode))(const TDirectoryEntry *, const TDirectoryEntry *) {
    if (mode == 0)
        return &TDirectoryEntry::CompareByName;
    if (mode == 1)
        return &TDirectoryEntry::CompareByNumber;
    return nullptr;
}

void TDirectoryBase::RemoveAllEntries(TDirectoryEntries &entries) {
    RemoveEntries(entries, [](const TDirectoryEntry *) { return true; });
}

// ---- TEntriesDirectory ----

bool TEntriesDirectory::Clear() {
    RemoveAllEntries(m_Entries);
    return true;
}

// Without the entries flag the results are emptied, so that a merge does not pick up hits of an
// earlier search.
int TEntriesDirectory::Search(const QString &text, int flags, bool partial) {
    if (!(flags & SearchDirectoryEntries)) {
        m_Results.clear();
        return 0;
    }
    return SearchEntries(m_Entries, text, flags, partial, [](const TDirectoryEntry *) { return true; });
}

// ---- TDirectory ----

namespace {

// A row binds a key to a member by a member pointer, so loading and saving run over the same
// tables and a new switch needs just one row beside its member.
struct TBoolKey {
    const char *Key;
    bool TDirectory::*Member;
    bool Default;
};

// The section's booleans before and after "Directory View Mode", in file order.
const TBoolKey kLeadingKeys[] = {
    {"Hollex Directory", &TDirectory::HollexDirectory, true},
    {"Pultra Local Directory", &TDirectory::LocalDirectory, true},
    {"Outlook Contacts Folder", &TDirectory::OutlookContactsFolder, false},
    {"Display Users", &TDirectory::DisplayUsers, true},
    {"Display Groups", &TDirectory::DisplayGroups, true},
    {"Display Directory Entries", &TDirectory::DisplayDirectoryEntries, true},
};

const TBoolKey kDisplayKeys[] = {
    {"Display User Name", &TDirectory::DisplayUserName, true},
    {"Display Extension", &TDirectory::DisplayExtension, true},
    {"Display Phone Number", &TDirectory::DisplayPhoneNumber, true},
    {"Display Mobile Number", &TDirectory::DisplayMobileNumber, true},
    {"Display Fax Number", &TDirectory::DisplayFaxNumber, false},
    {"Display Email Address", &TDirectory::DisplayEmailAddress, true},
    {"Display Busy Status", &TDirectory::DisplayBusyStatus, true},
    {"Display DND Status", &TDirectory::DisplayDNDStatus, true},
    {"Display Divert Status", &TDirectory::DisplayDivertStatus, true},
    {"Display Divert Destination", &TDirectory::DisplayDivertDestination, true},
    {"Display Divert Destination Status", &TDirectory::DisplayDivertDestinationStatus, false},
    {"Display Login Status", &TDirectory::DisplayLoginStatus, true},
    {"Display Group Status", &TDirectory::DisplayGroupStatus, false},
    {"Display Absent Message", &TDirectory::DisplayAbsentMessage, true},
    {"Display New Message Count", &TDirectory::DisplayNewMessageCount, false},
};

const QString kViewModeKey = QStringLiteral("Directory View Mode");
const QString kLocalFileKey = QStringLiteral("Local Directory File");
const QString kOtherScriptKey = QStringLiteral("Other Incoming Calls Script File");
const QString kOtherMediaKey = QStringLiteral("Other Incoming Calls Media File");

} // namespace

TDirectory::TDirectory(bool enabled, int sortMode) : TDirectoryBase(enabled, sortMode) {
    LoadSettings(nullptr);
}

// Sources are not deleted here. Each is cut loose before it is cleared, so its RemoveEntries no
// longer reaches this directory's results.
TDirectory::~TDirectory() {
    OnEntriesRemoved = nullptr;
    for (TDirectoryBase *&source : m_Slots) {
        if (!source)
            continue;
        source->m_Manager = nullptr;
        source->Clear();
        source = nullptr;
    }
}

QString TDirectory::DefaultLocalDirectoryFile() {
    return GetUserDataPath(QStringLiteral("/Data/LocalDir.csv"));
}

QString TDirectory::DefaultOtherIncomingCallsMediaFile() {
    const QString file = GetUserDataPath(QStringLiteral("/Sounds/NewCall.wav"));
    return QFileInfo::exists(file) ? file : QString();
}

// All slots are looked through for the source before a free one is taken: a source in slot 2 gets
// 2 back even when slot 0 is free. Null or no free slot gives -1.
int TDirectory::AddSource(TDirectoryBase *source) {
    if (!source)
        return -1;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (m_Slots[static_cast<std::size_t>(slot)] == source)
            return slot;
    for (int slot = 0; slot < SlotCount; ++slot) {
        TDirectoryBase *&place = m_Slots[static_cast<std::size_t>(slot)];
        if (!place) {
            place = source;
            source->m_Manager = this;
            return slot;
        }
    }
    return -1;
}

TDirectoryBase *TDirectory::Source(int slot) const {
    return slot >= 0 && slot < SlotCount ? m_Slots[static_cast<std::size_t>(slot)] : nullptr;
}

bool TDirectory::RemoveSource(int slot) {
    TDirectoryBase *source = Source(slot);
    if (!source)
        return false;
    // Its entries may still live, but they are no longer part of the directory.
    QList<TDirectoryEntry *> gone;
    for (TDirectoryEntry *entry : std::as_const(m_Results))
        if (source->FindEntry(entry->Serial()) == entry)
            gone.append(entry);
    ForgetSource(source);
    if (gone.isEmpty())
        return true;
    EntriesRemoving(gone);
    if (OnEntriesRemoved) {
        std::vector<TEntrySerial> serials;
        for (const TDirectoryEntry *entry : gone)
            serials.push_back(entry->Serial());
        OnEntriesRemoved(serials);
    }
    return true;
}

// Also called from the base destructor of the source, when its derived part is gone, so nothing
// here may call the source's overrides.
void TDirectory::ForgetSource(TDirectoryBase *source) {
    for (TDirectoryBase *&place : m_Slots)
        if (place == source)
            place = nullptr;
    source->m_Manager = nullptr;
}

void TDirectory::EntriesRemoving(const QList<TDirectoryEntry *> &entries) {
    const QSet<TDirectoryEntry *> set(entries.begin(), entries.end());
    m_Results.removeIf([&](TDirectoryEntry *entry) { return set.contains(entry); });
}

bool TDirectory::DisableSource(int slot) {
    TDirectoryBase *source = Source(slot);
    if (!source)
        return false;
    source->SetEnabled(false);
    return true;
}

bool TDirectory::EnableSource(int slot) {
    TDirectoryBase *source = Source(slot);
    if (!source)
        return false;
    source->SetEnabled(true);
    return true;
}

// source->Load() stands before ok, so a failure does not keep the later sources from loading;
// Clear and Reload do the same. Disabled sources are included.
bool TDirectory::Load() {
    bool ok = true;
    for (TDirectoryBase *source : m_Slots)
        if (source)
            ok = source->Load() && ok;
    return ok;
}

bool TDirectory::Clear() {
    bool ok = true;
    for (TDirectoryBase *source : m_Slots)
        if (source)
            ok = source->Clear() && ok;
    return ok;
}

bool TDirectory::Reload() {
    bool ok = true;
    for (TDirectoryBase *source : m_Slots)
        if (source)
            ok = source->Reload() && ok;
    return ok;
}

int TDirectory::GetCount() const {
    int count = 0;
    for (const TDirectoryBase *source : m_Slots)
        if (source && source->Enabled())
            count += source->GetCount();
    return count;
}

// Collects what fill leaves in each enabled source's results and sorts the whole. Where the sort
// mode has a compare, the start of each sorted run is noted, so that SortResults can merge rather
// than look again. With two sources of 3 and 4 results in order, the starts are 0 and 3.
int TDirectory::Merge(const std::function<void(TDirectoryBase *)> &fill) {
    m_Results.clear();
    m_RunStarts.clear();
    m_RunsOrder = CompareOfSortMode(SortMode());
    for (int slot = 0; slot < SlotCount; ++slot) {
        TDirectoryBase *source = m_Slots[static_cast<std::size_t>(slot)];
        if (!source || !source->Enabled())
            continue;
        fill(source);
        const qsizetype from = m_Results.size();
        for (TDirectoryEntry *entry : std::as_const(source->m_Results)) {
            entry->SetSourceIndex(slot);
            m_Results.append(entry);
        }
        if (!m_RunsOrder)
            continue;
        // A source that cannot vouch for its order has its own results looked through.
        m_RunStarts.push_back(from);
        if (source->ResultsInOrderOf(m_RunsOrder))
            continue;
        for (qsizetype i = from + 1; m_RunsOrder && i < m_Results.size(); ++i) {
            if (m_RunsOrder(m_Results[i], m_Results[i - 1]) >= 0)
                continue;
            // Past MergedRuns the order is given up: the null stops this loop and the noting for
            // later sources, and SortResults then gets no starts and decides itself.
            m_RunStarts.push_back(i);
            if (m_RunStarts.size() > MergedRuns)
                m_RunsOrder = nullptr;
        }
    }
    Sort();
    // Whatever was not taken is dropped, as the starts fit only this list.
    m_RunStarts.clear();
    m_RunsOrder = nullptr;
    return ResultCount();
}

// Hands the starts out once and only to the compare they were noted for; any other sort gets an
// empty list and looks for runs itself.
std::vector<qsizetype> TDirectory::TakeRunStarts(int (*compare)(const TDirectoryEntry *,
                                                                const TDirectoryEntry *)) {
    std::vector<qsizetype> starts;
    if (compare && compare == m_RunsOrder && !m_RunStarts.empty())
        starts.swap(m_RunStarts);
    m_RunsOrder = nullptr;
    return starts;
}

int TDirectory::GetAll() {
    return Merge([](TDirectoryBase *source) { source->GetAll(); });
}

int TDirectory::Search(const QString &text, int flags, bool partial) {
    if (text.isEmpty() && !partial)
        return 0;
    return Merge([&](TDirectoryBase *source) { source->Search(text, flags, partial); });
}

// Runs a merge and puts the manager's and the sources' results back, so the shown list stays.
// QList shares its data until written, so the copies are cheap. The returned list is the caller's
// and RemoveEntries does not clean it: use it before entries can go.
QList<TDirectoryEntry *> TDirectory::MergeApart(const std::function<int()> &fill) {
    const QList<TDirectoryEntry *> shown = m_Results;
    std::array<QList<TDirectoryEntry *>, SlotCount> sources;
    for (std::size_t slot = 0; slot < SlotCount; ++slot)
        if (m_Slots[slot])
            sources[slot] = m_Slots[slot]->m_Results;
    fill();
    QList<TDirectoryEntry *> found = m_Results;
    m_Results = shown;
    for (std::size_t slot = 0; slot < SlotCount; ++slot)
        if (m_Slots[slot])
            m_Slots[slot]->m_Results = sources[slot];
    return found;
}

QList<TDirectoryEntry *> TDirectory::AllEntries() {
    return MergeApart([this] { return GetAll(); });
}

QList<TDirectoryEntry *> TDirectory::Lookup(const QString &text, int flags, bool partial) {
    return MergeApart([&] { return Search(text, flags, partial); });
}

// The sources change mode as well, so that their next results come in this order and merge without
// a full sort.
void TDirectory::SortByName() {
    for (TDirectoryBase *source : m_Slots)
        if (source && source->Enabled())
            source->SetSortMode(0);
    SortResults(m_Results, &TDirectoryEntry::CompareByName, TakeRunStarts(&TDirectoryEntry::CompareByName));
}

void TDirectory::SortByNumber() {
    for (TDirectoryBase *source : m_Slots)
        if (source && source->Enabled())
            source->SetSortMode(1);
    SortResults(m_Results, &TDirectoryEntry::CompareByNumber,
                TakeRunStarts(&TDirectoryEntry::CompareByNumber));
}

// Disabled sources are asked too, so a serial can still be resolved after its source was switched
// off.
TDirectoryEntry *TDirectory::FindEntry(TEntrySerial serial) const {
    for (const TDirectoryBase *source : m_Slots)
        if (source)
            if (TDirectoryEntry *entry = source->FindEntry(serial))
                return entry;
    return nullptr;
}

// An empty local directory file falls back to the default path, while a media file key that is
// present but empty stays empty.
void TDirectory::LoadSettings(const TStringList *list) {
    for (const TBoolKey &key : kLeadingKeys)
        this->*key.Member = ReadBoolValue(list, QString::fromLatin1(key.Key), key.Default);
    DirectoryViewMode = ReadIntValue(list, kViewModeKey, 1);
    for (const TBoolKey &key : kDisplayKeys)
        this->*key.Member = ReadBoolValue(list, QString::fromLatin1(key.Key), key.Default);
    LocalDirectoryFile = ReadStringValue(list, kLocalFileKey, QString());
    if (LocalDirectoryFile.isEmpty())
        LocalDirectoryFile = DefaultLocalDirectoryFile();
    OtherIncomingCallsScriptFile = ReadStringValue(list, kOtherScriptKey, QString());
    // Read only when absent: the default looks at the data folder.
    OtherIncomingCallsMediaFile = list && list->IndexOfName(kOtherMediaKey) >= 0
                                      ? ReadStringValue(list, kOtherMediaKey, QString())
                                      : DefaultOtherIncomingCallsMediaFile();
}

// Clears the list first, so keys other than these are lost.
void TDirectory::SaveSettings(TStringList *list) const {
    if (!list)
        return;
    list->Clear();
    for (const TBoolKey &key : kLeadingKeys)
        WriteBoolValue(list, QString::fromLatin1(key.Key), this->*key.Member);
    WriteIntValue(list, kViewModeKey, DirectoryViewMode);
    for (const TBoolKey &key : kDisplayKeys)
        WriteBoolValue(list, QString::fromLatin1(key.Key), this->*key.Member);
    WriteStringValue(list, kLocalFileKey, LocalDirectoryFile);
    WriteStringValue(list, kOtherScriptKey, OtherIncomingCallsScriptFile);
    WriteStringValue(list, kOtherMediaKey, OtherIncomingCallsMediaFile);
}

// ---- TDirectoryList ----

void TDirectoryList::Clear() {
    while (!m_Entries.empty())
        m_Entries.pop_back();
    m_Ready = false;
}

int TDirectoryList::AddEntry(const QString &name, const QString &number) {
    m_Entries.emplace_back(name, number);
    return Count() - 1;
}

// An index out of range gives null. The entry can be changed through the pointer although the
// method is const.
TDirectoryListEntry *TDirectoryList::GetEntry(int index) const {
    return index >= 0 && index < Count()
               ? const_cast<TDirectoryListEntry *>(&m_Entries[static_cast<std::size_t>(index)])
               : nullptr;
}

// The first match wins. Names ignore case, while FindByNumber wants the exact text.
TDirectoryListEntry *TDirectoryList::FindByName(const QString &name) const {
    for (const TDirectoryListEntry &entry : m_Entries)
        if (entry.Name.compare(name, Qt::CaseInsensitive) == 0)
            return const_cast<TDirectoryListEntry *>(&entry);
    return nullptr;
}

TDirectoryListEntry *TDirectoryList::FindByNumber(const QString &number) const {
    for (const TDirectoryListEntry &entry : m_Entries)
        if (entry.Number == number)
            return const_cast<TDirectoryListEntry *>(&entry);
    return nullptr;
}

// Touches no member, so it can run in another thread; text from the first NUL on is ignored.
// Stopped, it gives an empty list, so the caller has to ask the token to tell that from an empty
// reply.
TDirectoryListEntries TDirectoryList::Read(const QString &reply, std::stop_token stop) {
    const qsizetype nul = reply.indexOf(QChar(u'\0'));
    const QStringView text = nul < 0 ? QStringView(reply) : QStringView(reply).first(nul);
    TDirectoryListEntries entries;
    // Lines end in CR, LF or both: the larger count bounds the lines.
    entries.reserve(static_cast<std::size_t>(std::max(text.count(u'\n'), text.count(u'\r')) + 1));
    // Both views are in use together, so each field has its own scratch; toString copies them
    // before the next line reuses it.
    QString nameScratch, numberScratch;
    int cursor = 0;
    int lines = 0;
    while (SkipHuntListLineBreaks(text, cursor)) {
        if ((++lines & 1023) == 0 && stop.stop_requested())
            return {};
        const QStringView name = ReadHuntListFieldView(text, cursor, nameScratch);
        const QStringView number = ReadHuntListFieldView(text, cursor, numberScratch);
        SkipHuntListLineRest(text, cursor);
        entries.emplace_back(name.toString(), number.toString());
    }
    return entries;
}
