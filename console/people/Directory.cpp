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

namespace {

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

void TDirectoryEntry::UpdateKeys() {
    m_FoldedName = GetDisplayName().toCaseFolded();
    m_NormalisedNumber = TDirectoryBase::NormaliseNumber(GetDisplayNumber()).toCaseFolded();
    m_NameSortKey = AsciiUpper(GetDisplayName());
    m_NumberSortKey = AsciiUpper(GetDisplayNumber());
}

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

QString TDirectoryEntry::GetEmailAddress() const {
    if (m_Type == UserEntryType && m_User)
        return m_User->Email();
    return m_EmailAddress;
}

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

void TDirectoryEntries::Append(TDirectoryEntries &other) {
    if (m_Entries.empty()) {
        Swap(other);
        return;
    }
    Reserve(Count() + other.Count());
    for (auto &entry : other.m_Entries) {
        m_BySerial.insert(entry->Serial(), entry.get());
        m_Entries.push_back(std::move(entry));
    }
    other.m_Entries.clear();
    other.m_BySerial.clear();
}

TDirectoryEntry *TDirectoryEntries::Add(const EntryAttributes_t &attributes) {
    m_Entries.push_back(std::make_unique<TDirectoryEntry>(attributes));
    TDirectoryEntry *entry = m_Entries.back().get();
    m_BySerial.insert(entry->Serial(), entry);
    return entry;
}

void TDirectoryEntries::RemoveIf(const std::function<bool(const TDirectoryEntry *)> &doomed) {
    std::vector<std::unique_ptr<TDirectoryEntry>> kept;
    kept.reserve(m_Entries.size());
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        if (!doomed(it->get()))
            kept.push_back(std::move(*it));
    // What is left in the old list are the doomed ones: freed from the last to the first.
    while (!m_Entries.empty()) {
        if (const TDirectoryEntry *entry = m_Entries.back().get())
            m_BySerial.remove(entry->Serial());
        m_Entries.pop_back();
    }
    m_Entries = std::move(kept);
}

void TDirectoryEntries::SortBy(int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *)) {
    std::sort(m_Entries.begin(), m_Entries.end(),
              [compare](const auto &a, const auto &b) { return compare(a.get(), b.get()) < 0; });
}

namespace {

// The merged results are the sources' results one after another; a source's entries come in runs
// already in order (each kind the phone system's lists bring is sorted as it is built): a few runs
// are merged, one linear pass each, and results of many runs are sorted whole.
constexpr std::size_t MergedRuns = 8;

void SortResults(QList<TDirectoryEntry *> &results,
                 int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *)) {
    const auto less = [compare](const TDirectoryEntry *a, const TDirectoryEntry *b) {
        return compare(a, b) < 0;
    };
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 1; i < results.size(); ++i) {
        if (!less(results[i], results[i - 1]))
            continue;
        starts.push_back(i);
        if (starts.size() > MergedRuns) {
            std::sort(results.begin(), results.end(), less);
            return;
        }
    }
    for (std::size_t run = 1; run < starts.size(); ++run)
        std::inplace_merge(results.begin(), results.begin() + starts[run],
                           run + 1 < starts.size() ? results.begin() + starts[run + 1] : results.end(), less);
}

} // namespace

// ---- TDirectoryBase ----

TDirectoryBase::TDirectoryBase(bool enabled, int sortMode) : m_SortMode(sortMode), m_Enabled(enabled) {}

TDirectoryBase::~TDirectoryBase() {
    // Each source clears itself in its own destructor first, so the manager's results hold none of
    // its entries by now.
    if (m_Manager)
        m_Manager->ForgetSource(this);
}

bool TDirectoryBase::Reload() {
    if (!Clear())
        return false;
    return Load();
}

void TDirectoryBase::SetSortMode(int mode) {
    if (mode == m_SortMode)
        return;
    m_SortMode = mode;
    Sort();
}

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

bool TDirectoryBase::MatchNumber(const QString &text, const QString &number, bool partial) {
    const QString normalised = NormaliseNumber(number);
    if (partial)
        return normalised.startsWith(text, Qt::CaseInsensitive);
    return normalised.toCaseFolded() == text.toCaseFolded();
}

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

void TDirectoryBase::RemoveEntries(TDirectoryEntries &entries,
                                   const std::function<bool(const TDirectoryEntry *)> &doomed) {
    QList<TDirectoryEntry *> gone;
    for (const auto &owned : entries)
        if (doomed(owned.get()))
            gone.append(owned.get());
    if (gone.isEmpty())
        return;
    std::vector<TEntrySerial> serials;
    serials.reserve(static_cast<std::size_t>(gone.size()));
    for (const TDirectoryEntry *entry : gone)
        serials.push_back(entry->Serial());
    const QSet<TDirectoryEntry *> set(gone.begin(), gone.end());
    m_Results.removeIf([&](TDirectoryEntry *entry) { return set.contains(entry); });
    if (m_Manager)
        m_Manager->EntriesRemoving(gone);
    entries.RemoveIf(
        [&](const TDirectoryEntry *entry) { return set.contains(const_cast<TDirectoryEntry *>(entry)); });
    if (m_Manager && m_Manager->OnEntriesRemoved)
        m_Manager->OnEntriesRemoved(serials);
}

void TDirectoryBase::RemoveAllEntries(TDirectoryEntries &entries) {
    RemoveEntries(entries, [](const TDirectoryEntry *) { return true; });
}

// ---- TEntriesDirectory ----

bool TEntriesDirectory::Clear() {
    RemoveAllEntries(m_Entries);
    return true;
}

int TEntriesDirectory::Search(const QString &text, int flags, bool partial) {
    if (!(flags & SearchDirectoryEntries)) {
        m_Results.clear();
        return 0;
    }
    return SearchEntries(m_Entries, text, flags, partial, [](const TDirectoryEntry *) { return true; });
}

// ---- TDirectory ----

namespace {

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

int TDirectory::Merge(const std::function<void(TDirectoryBase *)> &fill) {
    m_Results.clear();
    for (int slot = 0; slot < SlotCount; ++slot) {
        TDirectoryBase *source = m_Slots[static_cast<std::size_t>(slot)];
        if (!source || !source->Enabled())
            continue;
        fill(source);
        for (TDirectoryEntry *entry : std::as_const(source->m_Results)) {
            entry->SetSourceIndex(slot);
            m_Results.append(entry);
        }
    }
    Sort();
    return ResultCount();
}

int TDirectory::GetAll() {
    return Merge([](TDirectoryBase *source) { source->GetAll(); });
}

int TDirectory::Search(const QString &text, int flags, bool partial) {
    if (text.isEmpty() && !partial)
        return 0;
    return Merge([&](TDirectoryBase *source) { source->Search(text, flags, partial); });
}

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

void TDirectory::SortByName() {
    for (TDirectoryBase *source : m_Slots)
        if (source && source->Enabled())
            source->SetSortMode(0);
    SortResults(m_Results, &TDirectoryEntry::CompareByName);
}

void TDirectory::SortByNumber() {
    for (TDirectoryBase *source : m_Slots)
        if (source && source->Enabled())
            source->SetSortMode(1);
    SortResults(m_Results, &TDirectoryEntry::CompareByNumber);
}

TDirectoryEntry *TDirectory::FindEntry(TEntrySerial serial) const {
    for (const TDirectoryBase *source : m_Slots)
        if (source)
            if (TDirectoryEntry *entry = source->FindEntry(serial))
                return entry;
    return nullptr;
}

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

TDirectoryListEntry *TDirectoryList::GetEntry(int index) const {
    return index >= 0 && index < Count()
               ? const_cast<TDirectoryListEntry *>(&m_Entries[static_cast<std::size_t>(index)])
               : nullptr;
}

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

TDirectoryListEntries TDirectoryList::Read(const QString &reply, std::stop_token stop) {
    const qsizetype nul = reply.indexOf(QChar(u'\0'));
    const QStringView text = nul < 0 ? QStringView(reply) : QStringView(reply).first(nul);
    TDirectoryListEntries entries;
    // Lines end in CR, LF or both: the larger count bounds the lines.
    entries.reserve(static_cast<std::size_t>(std::max(text.count(u'\n'), text.count(u'\r')) + 1));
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
