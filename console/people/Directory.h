#pragma once
// The console's one directory: the entries every source makes, the sources' common base with its
// matching rules, the manager that merges up to three sources and holds the "Directories" settings,
// and the phone system's own directory list. GUI thread only.
//
// Entry lifetime: entries belong to the source that made them and die when it clears or reloads. Each
// entry carries a serial that is never used twice in a run; views, panels and dialogs keep serials and
// ask TDirectory::FindEntry for the live entry (null once it is gone). A source that deletes entries
// first drops them from its own and the manager's result lists, and the manager raises
// OnEntriesRemoved.
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

class TStringList;
class TUserListEntry;
class TDirectory;
class TEntryDisposal;

// Entry kinds.
enum : int {
    DirectoryEntryType = 1,
    LocalEntryType = 2, // local file and contacts
    UserEntryType = 5,
    HuntGroupEntryType = 9,
};

// Search flags.
enum : int {
    SearchByName = 1,
    SearchByNumber = 2,
    SearchUsers = 4,
    SearchHuntGroups = 8,
    SearchDirectoryEntries = 16,
};

// Field mask bits consulted by the panels.
enum : int {
    FieldMobileNumber = 2,
    FieldEmailAddress = 4,
    FieldFaxNumber = 8,
};

using TEntrySerial = std::uint64_t;

// The plain record an entry is built from and the properties dialogs edit.
struct EntryAttributes_t {
    int SourceIndex = 0;
    bool ReadOnly = false;
    int Type = 0;
    int FieldMask = 0;
    QString KeyName;
    QString Name;
    QString Extension;
    QString PhoneNumber;
    QString MobileNumber;
    QString FaxNumber;
    QString EmailAddress;
    QString Extra;
    QString MediaFile;
    QString ScriptFile;
};

class TDirectoryEntry {
public:
    explicit TDirectoryEntry(const EntryAttributes_t &attributes);
    TDirectoryEntry(const TDirectoryEntry &) = delete;
    TDirectoryEntry &operator=(const TDirectoryEntry &) = delete;

    // False and nothing changed for a read-only entry; otherwise the ten texts.
    bool Update(const EntryAttributes_t &attributes);
    // The record of this entry (as the properties dialogs take it).
    EntryAttributes_t Attributes() const;

    TEntrySerial Serial() const { return m_Serial; }
    int SourceIndex() const { return m_SourceIndex; }
    void SetSourceIndex(int index) { m_SourceIndex = index; }
    int FieldMask() const { return m_FieldMask; }
    bool ReadOnly() const { return m_ReadOnly; }
    int Type() const { return m_Type; }
    const QString &KeyName() const { return m_KeyName; }
    const QString &Name() const { return m_Name; }
    const QString &Extension() const { return m_Extension; }
    const QString &PhoneNumber() const { return m_PhoneNumber; }
    const QString &MobileNumber() const { return m_MobileNumber; }
    const QString &FaxNumber() const { return m_FaxNumber; }
    const QString &EmailAddress() const { return m_EmailAddress; }
    const QString &MediaFile() const { return m_MediaFile; }
    const QString &ScriptFile() const { return m_ScriptFile; }
    TUserListEntry *User() const { return m_User; }
    void SetUser(TUserListEntry *user) { m_User = user; }

    // The linked user's current address for a user entry, else the entry's own.
    QString GetEmailAddress() const;
    // Users: the name, else the key name; hunt groups: the key name; others: the name.
    const QString &GetDisplayName() const;
    // Users and hunt groups: the extension; others: the phone number.
    const QString &GetDisplayNumber() const;

    // What the searches compare, kept with the entry: the display name case-folded and the display
    // number normalised and case-folded (the sorts keep both with A to Z folded only).
    const QString &FoldedName() const { return m_FoldedName; }
    const QString &NormalisedNumber() const { return m_NormalisedNumber; }

    // Ordinal with A to Z folded; negative when a sorts first.
    static int CompareByName(const TDirectoryEntry *a, const TDirectoryEntry *b);
    static int CompareByNumber(const TDirectoryEntry *a, const TDirectoryEntry *b);

private:
    friend class TDirectoryBase;
    void CopyTexts(const EntryAttributes_t &attributes);
    void UpdateKeys();

    // Set while its source takes it out: each result list drops the marked entries in one pass.
    bool m_Removing = false;

    TEntrySerial m_Serial;
    int m_SourceIndex;
    int m_FieldMask;
    bool m_ReadOnly;
    int m_Type;
    QString m_KeyName;
    QString m_Name;
    QString m_Extension;
    QString m_PhoneNumber;
    QString m_MobileNumber;
    QString m_FaxNumber;
    QString m_EmailAddress;
    QString m_Extra;
    QString m_MediaFile;
    QString m_ScriptFile;
    TUserListEntry *m_User = nullptr;
    QString m_FoldedName;
    QString m_NormalisedNumber;
    QString m_NameSortKey;
    QString m_NumberSortKey;
};

// The entries a source owns, in the source's order, found by serial too.
class TDirectoryEntries {
public:
    TDirectoryEntries() = default;
    TDirectoryEntries(const TDirectoryEntries &) = delete;
    TDirectoryEntries &operator=(const TDirectoryEntries &) = delete;

    int Count() const { return static_cast<int>(m_Entries.size()); }
    void Reserve(int count);
    TDirectoryEntry *Add(const EntryAttributes_t &attributes);
    // The other list's entries moved to the end of this one, in their order; the other is left empty.
    void Append(TDirectoryEntries &other);
    TDirectoryEntry *Find(TEntrySerial serial) const { return m_BySerial.value(serial, nullptr); }
    // Takes out the entries for which `doomed` holds, keeping the order of the others; the caller
    // frees them.
    std::vector<std::unique_ptr<TDirectoryEntry>>
    TakeIf(const std::function<bool(const TDirectoryEntry *)> &doomed);
    void SortBy(int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *));
    // The other list's entries merged into this one in the order `compare` gives (a list not in that
    // order is sorted first); the other is left empty.
    void MergeIn(TDirectoryEntries &other, int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *));
    // The two lists trade their entries (a list built elsewhere taken over in one step).
    void Swap(TDirectoryEntries &other) {
        m_Entries.swap(other.m_Entries);
        m_BySerial.swap(other.m_BySerial);
        std::swap(m_Order, other.m_Order);
    }
    // The entries are in the order of `compare`, as the last sort or merge left them.
    bool InOrderOf(int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *)) const {
        return compare && m_Order == compare;
    }
    std::vector<std::unique_ptr<TDirectoryEntry>>::const_iterator begin() const { return m_Entries.begin(); }
    std::vector<std::unique_ptr<TDirectoryEntry>>::const_iterator end() const { return m_Entries.end(); }

private:
    std::vector<std::unique_ptr<TDirectoryEntry>> m_Entries;
    QHash<TEntrySerial, TDirectoryEntry *> m_BySerial;
    // The comparison the entries are in order of; null when none is known.
    int (*m_Order)(const TDirectoryEntry *, const TDirectoryEntry *) = nullptr;
};

// A source of the directory.
class TDirectoryBase {
public:
    TDirectoryBase(bool enabled, int sortMode);
    // A registered source leaves its manager's slot.
    virtual ~TDirectoryBase();
    TDirectoryBase(const TDirectoryBase &) = delete;
    TDirectoryBase &operator=(const TDirectoryBase &) = delete;

    virtual QString GetName() const = 0;
    virtual bool Load() = 0;
    virtual bool Clear() = 0;
    // Clear, then Load when Clear succeeded; false when Clear failed.
    virtual bool Reload();
    virtual int GetCount() const = 0;
    virtual int GetAll() = 0;
    virtual int Search(const QString &text, int flags, bool partial) = 0;
    virtual void SortByName() = 0;
    virtual void SortByNumber() = 0;
    // The live entry of this source with that serial, else null.
    virtual TDirectoryEntry *FindEntry(TEntrySerial serial) const = 0;
    // The last GetAll's or Search's results are in the order of `compare` for certain.
    virtual bool ResultsInOrderOf(int (*)(const TDirectoryEntry *, const TDirectoryEntry *)) const {
        return false;
    }

    int SortMode() const { return m_SortMode; }
    // Stores a different mode and sorts by it.
    void SetSortMode(int mode);
    // 0 by name, 1 by number, anything else leaves the order.
    void Sort();
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    // The result of the last GetAll or Search; it points at entries, never owns them.
    const QList<TDirectoryEntry *> &Results() const { return m_Results; }
    int ResultCount() const { return static_cast<int>(m_Results.size()); }
    TDirectoryEntry *Result(int index) const {
        return index >= 0 && index < m_Results.size() ? m_Results[index] : nullptr;
    }

    // Removes "(", ")", "-", " " and "+".
    static QString NormaliseNumber(const QString &text);
    // `text` normalised already; partial: the entry's normalised number begins with it.
    static bool MatchNumber(const QString &text, const QString &number, bool partial);
    // Partial: the name contains the trimmed text (an empty text is in no name); else equal.
    static bool MatchName(const QString &text, const QString &name, bool partial);

protected:
    friend class TDirectory;
    // The search contract over one entry list; `include` tells the kinds the flags take.
    int SearchEntries(const TDirectoryEntries &entries, const QString &text, int flags, bool partial,
                      const std::function<bool(const TDirectoryEntry *)> &include);
    int CopyAll(const TDirectoryEntries &entries);
    // Drops the entries `doomed` picks from this source's and the manager's results, then frees them.
    void RemoveEntries(TDirectoryEntries &entries,
                       const std::function<bool(const TDirectoryEntry *)> &doomed);
    void RemoveAllEntries(TDirectoryEntries &entries);
    // The comparison of the sort mode; null for a mode that leaves the order.
    static int (*CompareOfSortMode(int mode))(const TDirectoryEntry *, const TDirectoryEntry *);

    QList<TDirectoryEntry *> m_Results;

private:
    int m_SortMode;
    bool m_Enabled;
    TDirectory *m_Manager = nullptr;
    // Frees what RemoveEntries took out; many entries off the GUI thread, joined with the source.
    std::unique_ptr<TEntryDisposal> m_Disposal;
};

// A source that owns its entries, as the manager's sources do.
class TEntriesDirectory : public TDirectoryBase {
public:
    using TDirectoryBase::TDirectoryBase;

    // Frees the entries.
    bool Clear() override;
    int GetCount() const final { return m_Entries.Count(); }
    int GetAll() final { return CopyAll(m_Entries); }
    // Nothing without flag 16; otherwise every entry is searched.
    int Search(const QString &text, int flags, bool partial) override;
    void SortByName() final { m_Entries.SortBy(&TDirectoryEntry::CompareByName); }
    void SortByNumber() final { m_Entries.SortBy(&TDirectoryEntry::CompareByNumber); }
    TDirectoryEntry *FindEntry(TEntrySerial serial) const final { return m_Entries.Find(serial); }

protected:
    TDirectoryEntries m_Entries;
};

// The manager: up to three sources merged, and the "Directories" settings.
class TDirectory : public TDirectoryBase {
public:
    TDirectory(bool enabled, int sortMode);
    // Clears every registered source (their entries go); the sources stay.
    ~TDirectory() override;

    static constexpr int SlotCount = 3;
    // The source's slot when it is registered already, else the first empty one; -1 when full.
    int AddSource(TDirectoryBase *source);
    bool RemoveSource(int slot);
    bool DisableSource(int slot);
    bool EnableSource(int slot);
    // Null for an empty slot or one out of range.
    TDirectoryBase *Source(int slot) const;

    QString GetName() const override { return QStringLiteral("Pultra Directory"); }
    bool Load() override;
    bool Clear() override;
    bool Reload() override;
    int GetCount() const override;
    int GetAll() override;
    int Search(const QString &text, int flags, bool partial) override;
    void SortByName() override;
    void SortByNumber() override;
    TDirectoryEntry *FindEntry(TEntrySerial serial) const override;

    // What GetAll and Search would find, for a dialog: the shared result list, which the search list
    // shows and its commands act on, stays as it was.
    QList<TDirectoryEntry *> AllEntries();
    QList<TDirectoryEntry *> Lookup(const QString &text, int flags, bool partial);

    // Nothing without a list; otherwise the section's lines replaced by the 25 keys in order.
    void LoadSettings(const TStringList *list);
    void SaveSettings(TStringList *list) const;
    // The defaults that depend on the data folder.
    static QString DefaultLocalDirectoryFile();
    static QString DefaultOtherIncomingCallsMediaFile();

    // Raised after a source deleted entries, with their serials.
    std::function<void(const std::vector<TEntrySerial> &serials)> OnEntriesRemoved;

    // The settings.
    bool HollexDirectory = true;
    bool LocalDirectory = true;
    bool OutlookContactsFolder = false;
    bool DisplayUsers = true;
    bool DisplayGroups = true;
    bool DisplayDirectoryEntries = true;
    bool DisplayUserName = true;
    bool DisplayExtension = true;
    bool DisplayPhoneNumber = true;
    bool DisplayMobileNumber = true;
    bool DisplayFaxNumber = false;
    bool DisplayEmailAddress = true;
    bool DisplayBusyStatus = true;
    bool DisplayDNDStatus = true;
    bool DisplayDivertStatus = true;
    bool DisplayDivertDestination = true;
    bool DisplayDivertDestinationStatus = false;
    bool DisplayLoginStatus = true;
    bool DisplayGroupStatus = false;
    bool DisplayAbsentMessage = true;
    bool DisplayNewMessageCount = false;
    int DirectoryViewMode = 1;
    QString LocalDirectoryFile;
    QString OtherIncomingCallsScriptFile;
    QString OtherIncomingCallsMediaFile;

private:
    friend class TDirectoryBase;
    int Merge(const std::function<void(TDirectoryBase *)> &fill);
    // The results of the fill, every result list put back as it was.
    QList<TDirectoryEntry *> MergeApart(const std::function<int()> &fill);
    void ForgetSource(TDirectoryBase *source);
    void EntriesRemoving(const QList<TDirectoryEntry *> &entries);
    // The runs Merge found in order of `compare`, once; empty when there are none.
    std::vector<qsizetype> TakeRunStarts(int (*compare)(const TDirectoryEntry *, const TDirectoryEntry *));

    std::array<TDirectoryBase *, SlotCount> m_Slots{};
    // Where each source's results start in the merged results, when each source's are in the order
    // of m_RunsOrder: the sort merges them without looking for the runs.
    std::vector<qsizetype> m_RunStarts;
    int (*m_RunsOrder)(const TDirectoryEntry *, const TDirectoryEntry *) = nullptr;
};

// One line of the phone system's directory list.
class TDirectoryListEntry {
public:
    TDirectoryListEntry(const QString &name, const QString &number) : Name(name), Number(number) {}
    QString Name;
    QString Number;
};
using TDirectoryListEntries = std::vector<TDirectoryListEntry>;

// The phone system's directory list in the order it was sent; the main window fills it from each
// directory-list reply.
class TDirectoryList {
public:
    TDirectoryList() = default;
    ~TDirectoryList() { Clear(); }
    TDirectoryList(const TDirectoryList &) = delete;
    TDirectoryList &operator=(const TDirectoryList &) = delete;

    bool Ready() const { return m_Ready; }
    void SetReady(bool ready) { m_Ready = ready; }
    int Count() const { return static_cast<int>(m_Entries.size()); }

    // Every entry freed, the last first; Ready false.
    void Clear();
    // The index of the appended entry.
    int AddEntry(const QString &name, const QString &number);
    // The entries of a list read elsewhere taken over in one step, in place of these; Ready stays.
    void Adopt(TDirectoryListEntries &entries) { m_Entries.swap(entries); }
    // A directory-list reply's lines (name and number, 63 characters each), for any thread; an
    // empty list when `stop` was asked for on the way.
    static TDirectoryListEntries Read(const QString &reply, std::stop_token stop = {});
    // Null out of range.
    TDirectoryListEntry *GetEntry(int index) const;
    // The first entry whose name equals the text ignoring case; null when none.
    TDirectoryListEntry *FindByName(const QString &name) const;
    // The first entry whose number equals the text exactly; null when none.
    TDirectoryListEntry *FindByNumber(const QString &number) const;

private:
    bool m_Ready = false;
    TDirectoryListEntries m_Entries;
};
