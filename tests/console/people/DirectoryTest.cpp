// The directory manager, its entries and the matching every source's search uses, over the phone-system
// source (fed as the list replies feed it) and the local file source.
#include "console/people/Directory.h"
#include "console/people/DirectoryLoad.h"
#include "console/people/HollexDirectory.h"
#include "console/people/LocalDirectory.h"
#include "console/people/OutlookDirectory.h"
#include "console/people/UserList.h"
#include "platform/StringList.h"
#include "platform/VCardContacts.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/EventPump.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The names come in the order of the source's current result list, so a Search or GetAll has to
// run first; otherwise the list compared is whatever an earlier call left.
QStringList Names(const TDirectoryBase &source) {
    QStringList names;
    for (const TDirectoryEntry *entry : source.Results())
        names << entry->GetDisplayName();
    return names;
}

// A directory of both kinds of source: the phone system's users, groups and entries, and a local
// file, as a fixture.
class DirectoryTest : public ::testing::Test {
protected:
    // The documents folder is set before LoadSettings because the default local file path is built
    // under it. The users must exist before the phone source is filled, as each phone user entry
    // is tied to its TUserList entry. The slots follow the order of AddSource: 0 is the local
    // file, 1 the phone system, and later tests name the sources by these numbers.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        documents.Set(dir.path().toUtf8());
        directory.LoadSettings(nullptr);
        users.AddUser(Q("anna"), Q("202"), Q("Anna Berg"), Q("anna"), Q("anna@old.test"), QString(), false);
        // carl has no full name, here or in the phone source, so his entry has to show the user
        // name instead.
        users.AddUser(Q("carl"), Q("203"), QString(), Q("carl"), QString(), QString(), false);
        phone.AddUser(Q("Anna Berg"), Q("202"), Q("anna"), users.GetEntry(0));
        phone.AddUser(QString(), Q("203"), Q("carl"), users.GetEntry(1));
        phone.AddHuntGroup(Q("Main"), Q("200"));
        phone.AddDirectoryEntry(Q("Taxi"), Q("442079460000"));
        phone.AddDirectoryEntry(Q("Reception"), Q("100"));
        const QString file = dir.filePath(Q("LocalDir.csv"));
        // Zed has the same number as carl, so that one number search finds an entry in each
        // source. Bob's name and number are quoted, and the punctuation in his number has to
        // survive for display while searches ignore it.
        QStringList lines = {Q("\"Bob Local\",\"+44 (20) 7946-1111\",ring.wav,bob.txt"), Q("Zed,203")};
        WriteUtf16(file, lines.join(Q("\r\n")));
        local = std::make_unique<TLocalDirectory>(file, true, 0);
        ASSERT_TRUE(local->Load());
        EXPECT_EQ(directory.AddSource(local.get()), 0);
        EXPECT_EQ(directory.AddSource(&phone), 1);
    }

    // Writes the byte-order mark FF FE and then each UTF-16 unit low byte first: Z, 0x005A,
    // becomes 5A 00. A failed ASSERT in here returns from this helper only, so SetUp would go on
    // and fail at its own Load check.
    static void WriteUtf16(const QString &path, const QString &text) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\xFF\xFE", 2);
        for (const QChar c : text) {
            out.putChar(static_cast<char>(c.unicode() & 0xFF));
            out.putChar(static_cast<char>(c.unicode() >> 8));
        }
    }

    // Members are destroyed in reverse order: the phone source goes before the user list whose
    // entries it was given, and the temporary folder goes last.
    QTemporaryDir dir;
    EnvGuard documents{"PULTRA_DOCUMENTS_DIR"};
    TUserList users;
    TDirectory directory{true, 0};
    THollexDirectory phone{nullptr, true, 0};
    std::unique_ptr<TLocalDirectory> local;
};

// A name search and a number search treat the same text differently, so each row states both
// results. Normalising drops plus signs, spaces, brackets and hyphens but keeps letters, dots and
// asterisks. A whole name is compared with its spaces, so " John Smith" fails as a name, yet it
// matches as a number once the spaces are dropped from both sides. Case is ignored in both whole
// matches.
TEST(DirectoryMatch, NumbersLoseTheirPunctuationAndNamesMatchAsThePartialFlagSays) {
    EXPECT_EQ(TDirectoryBase::NormaliseNumber(Q("+44 (20) 7946-0000")), Q("442079460000"));
    EXPECT_EQ(TDirectoryBase::NormaliseNumber(Q("0x.*9")), Q("0x.*9"));
    const struct {
        const char *text;
        const char *value;
        bool partial;
        bool name;
        bool number;
    } cases[] = {
        {"smith", "John Smith", true, true, false},
        {"  smith ", "John Smith", true, true, false},
        {"john smith", "John Smith", false, true, true},
        {" John Smith", "John Smith", false, false, true},
        {"", "John Smith", true, false, true},
        {"4420", "+44 (20) 7946", true, false, true},
        {"4420", "+44 (20) 7946", false, false, false},
        {"442079460000", "+44 (20) 7946-0000", false, false, true},
        {"abc", "ABC", false, true, true},
    };
    // Empty text with the partial flag matches no name but any of these values as a number; that
    // is how an empty partial search can still list everything in the directory tests below.
    for (const auto &c : cases) {
        EXPECT_EQ(TDirectoryBase::MatchName(Q(c.text), Q(c.value), c.partial), c.name)
            << c.text << " / " << c.value;
        // The caller normalises only the search text; the value goes in raw and MatchNumber has to
        // strip it itself. "4420" is found in "+44 (20) 7946" because that is compared as
        // "44207946", and fails without the partial flag because the two are not equal.
        EXPECT_EQ(
            TDirectoryBase::MatchNumber(TDirectoryBase::NormaliseNumber(Q(c.text)), Q(c.value), c.partial),
            c.number)
            << c.text << " / " << c.value;
    }
}

// GetAll fills the result list that Result(i) reads, so it comes first. The five results are two
// users, one group and two directory entries, in the order SetUp added them: Taxi stands before
// Reception, so entries added one by one are not sorted here.
TEST_F(DirectoryTest, EntriesShowTheirNameAndNumberByType) {
    ASSERT_EQ(phone.GetAll(), 5);
    const struct {
        int type;
        const char *name;
        const char *number;
        bool readOnly;
        int mask;
    } expected[] = {
        {UserEntryType, "Anna Berg", "202", false, 4},
        {UserEntryType, "carl", "203", false, 4},
        {HuntGroupEntryType, "Main", "200", true, 0},
        {DirectoryEntryType, "Taxi", "442079460000", true, 0},
        {DirectoryEntryType, "Reception", "100", true, 0},
    };
    for (int i = 0; i < 5; ++i) {
        const TDirectoryEntry *entry = phone.Result(i);
        EXPECT_EQ(entry->Type(), expected[i].type);
        EXPECT_EQ(entry->GetDisplayName(), Q(expected[i].name));
        EXPECT_EQ(entry->GetDisplayNumber(), Q(expected[i].number));
        EXPECT_EQ(entry->ReadOnly(), expected[i].readOnly);
        EXPECT_EQ(entry->FieldMask(), expected[i].mask);
    }
    // A user entry's address follows the user; read-only entries refuse changes.
    users.ProcessUserList(Q("anna,202,Anna Berg,,,0,anna,anna@new.test,\r\n"));
    // The phone source was never given an address: SetUp put it into the user list alone. The new
    // one can show up here only because the entry reads it from its user at the time of the call.
    EXPECT_EQ(phone.Result(0)->GetEmailAddress(), Q("anna@new.test"));
    // Attributes are edited in a local variable and take effect only through Update, which returns
    // false for a read-only entry and leaves its name as it was.
    EntryAttributes_t changed = phone.Result(2)->Attributes();
    changed.KeyName = Q("Other");
    EXPECT_FALSE(phone.Result(2)->Update(changed));
    EXPECT_EQ(phone.Result(2)->GetDisplayName(), Q("Main"));

    ASSERT_EQ(local->GetAll(), 2);
    const TDirectoryEntry *bob = local->Result(0);
    EXPECT_EQ(bob->GetDisplayName(), Q("Bob Local"));
    EXPECT_EQ(bob->GetDisplayNumber(), Q("+44 (20) 7946-1111"));
    EXPECT_EQ(bob->MediaFile(), Q("ring.wav"));
    EXPECT_EQ(bob->ScriptFile(), Q("bob.txt"));
    // The local entry can be edited and has a mask of its own, 96, against 4 for the phone
    // system's users and 0 for its groups and entries.
    EXPECT_EQ(bob->FieldMask(), 96);
    EntryAttributes_t renamed = bob->Attributes();
    renamed.Name = Q("Bob Renamed");
    EXPECT_TRUE(local->Result(0)->Update(renamed));
    // The directory finds the new name without a reload or a save, so Update changes the very
    // entry that slot 0 searches. The match is partial and ignores case.
    EXPECT_EQ(directory.Search(Q("renamed"), 3 | 16, true), 1);
}

// The flags are a sum: 1 searches names, 2 numbers, 4 takes users, 8 groups, 16 directory entries,
// including those of the local file. "203" with 3 | 4 | 16 finds carl and Zed by number; with 1 |
// 4 | 16 only names are compared and nothing is found. "+44 (20) 7946-0000" finds Taxi, stored as
// 442079460000, but not once flag 16 is missing. Results of both sources are merged by name, not
// listed source by source.
TEST_F(DirectoryTest, SearchTakesTheKindsTheFlagsNameAndSortsTheMerge) {
    const struct {
        const char *text;
        int flags;
        bool partial;
        std::vector<const char *> names;
    } cases[] = {
        {"", 3 | 4 | 8 | 16, false, {}},
        {"", 3 | 4 | 8 | 16, true, {"Anna Berg", "Bob Local", "carl", "Main", "Reception", "Taxi", "Zed"}},
        {"", 3 | 4, true, {"Anna Berg", "carl"}},
        {"", 3 | 8, true, {"Main"}},
        {"", 3 | 16, true, {"Bob Local", "Reception", "Taxi", "Zed"}},
        {"+44 (20) 7946-0000", 3 | 16, false, {"Taxi"}},
        {"+44 (20) 7946-0000", 3 | 4 | 8, false, {}},
        {"203", 3 | 4 | 16, false, {"carl", "Zed"}},
        {"203", 1 | 4 | 16, false, {}},
        {"ber", 3 | 4, true, {"Anna Berg"}},
        {"4420", 2 | 16, true, {"Bob Local", "Taxi"}},
    };
    for (const auto &c : cases) {
        QStringList expected;
        for (const char *name : c.names)
            expected << Q(name);
        // The count returned is checked apart from the names; rows that expect nothing are judged
        // by the count alone.
        EXPECT_EQ(directory.Search(Q(c.text), c.flags, c.partial), expected.size())
            << c.text << " " << c.flags;
        if (!expected.isEmpty()) {
            EXPECT_EQ(Names(directory), expected) << c.text << " " << c.flags;
        }
    }
    // Each entry carries the slot of its source.
    ASSERT_EQ(directory.Search(QString(), 3 | 16, true), 4);
    // By name the four results are Bob Local, Reception, Taxi and Zed, so the first comes from the
    // local file in slot 0 and the second from the phone system in slot 1.
    EXPECT_EQ(directory.Result(0)->SourceIndex(), 0);
    EXPECT_EQ(directory.Result(1)->SourceIndex(), 1);
    // A disabled source takes no part; by number the users and groups sort by extension.
    EXPECT_TRUE(directory.DisableSource(0));
    // Seven entries less the two of the local file. Disabling keeps the source in its slot, which
    // is why EnableSource alone brings the count back to seven.
    EXPECT_EQ(directory.GetCount(), 5);
    directory.GetAll();
    // This sorts the result list already there, hence the GetAll before it. The order becomes 100,
    // 200, 202, 203, 442079460000.
    directory.SortByNumber();
    EXPECT_EQ(Names(directory),
              (QStringList{Q("Reception"), Q("Main"), Q("Anna Berg"), Q("carl"), Q("Taxi")}));
    // Sorting the results by number does not change the directory's own sort mode, which stays at
    // 0, by name.
    EXPECT_EQ(directory.SortMode(), 0);
    EXPECT_TRUE(directory.EnableSource(0));
    EXPECT_EQ(directory.GetCount(), 7);
}

TEST_F(DirectoryTest, SlotsTakeThreeSourcesOnce) {
    THollexDirectory third(nullptr, true, 0);
    THollexDirectory fourth(nullptr, true, 0);
    // The phone source already sits in slot 1, so adding it again returns that slot and uses up no
    // other. The third source then gets the last slot, 2, and a fourth is refused with -1.
    EXPECT_EQ(directory.AddSource(&phone), 1);
    EXPECT_EQ(directory.AddSource(&third), 2);
    EXPECT_EQ(directory.AddSource(&fourth), -1);
    // The two values just outside the valid slots 0 to 2.
    for (int slot : {3, -1}) {
        EXPECT_FALSE(directory.RemoveSource(slot));
        EXPECT_FALSE(directory.EnableSource(slot));
        EXPECT_FALSE(directory.DisableSource(slot));
    }
    EXPECT_TRUE(directory.RemoveSource(2));
    // An empty slot counts as a failure too, although its number is valid. The slot can then be
    // taken by another source.
    EXPECT_FALSE(directory.RemoveSource(2));
    EXPECT_EQ(directory.AddSource(&fourth), 2);
    EXPECT_EQ(directory.Source(2), &fourth);
    // The source in this slot is a local of the test and is destroyed before the fixture's
    // directory, so it has to leave the slot first or the directory would keep a dangling pointer.
    directory.RemoveSource(2);
}

TEST_F(DirectoryTest, HeldSerialsFindNothingOnceTheirEntriesAreGone) {
    std::vector<TEntrySerial> removed;
    // The callback gathers the serials from each removal in turn. It holds a reference to a local
    // vector, which decides when it has to be taken off again at the end.
    directory.OnEntriesRemoved = [&](const std::vector<TEntrySerial> &serials) {
        removed.insert(removed.end(), serials.begin(), serials.end());
    };
    ASSERT_EQ(directory.Search(Q("203"), 3 | 4 | 16, false), 2);
    // A serial is kept instead of the entry pointer, because the pointer would dangle once the
    // entry is freed, while a lookup by serial then returns null.
    const TEntrySerial carl = directory.Result(0)->Serial();
    const TEntrySerial zed = directory.Result(1)->Serial();
    EXPECT_EQ(directory.FindEntry(carl)->GetDisplayName(), Q("carl"));

    // The user goes, the local entry with that number stays, and no result list points at it.
    phone.RemoveUser(Q("203"));
    EXPECT_EQ(directory.FindEntry(carl), nullptr);
    // Just one serial is reported: Zed has the same number, 203, but belongs to the local source.
    EXPECT_EQ(removed, std::vector<TEntrySerial>{carl});
    // The earlier search had two results. Removing carl also takes him out of the directory's
    // result list, and Zed moves from index 1 to 0.
    ASSERT_EQ(directory.ResultCount(), 1);
    EXPECT_EQ(directory.Result(0)->Serial(), zed);
    // A new list of a kind replaces only that kind.
    phone.RemoveEntriesOfType(DirectoryEntryType);
    phone.AddDirectoryEntry(Q("Taxi"), Q("1"));
    // Anna, the group Main and the new Taxi are left: carl went above, and the old Taxi and
    // Reception went with their kind.
    EXPECT_EQ(phone.GetCount(), 3);
    EXPECT_EQ(phone.Search(QString(), 3 | 4 | 8, true), 2);

    // A source out of its slot is no longer part of the directory; clearing frees every entry.
    directory.GetAll();
    // Forgets the removals above, so that the count below covers only the source taken out of slot
    // 0.
    removed.clear();
    EXPECT_TRUE(directory.RemoveSource(0));
    EXPECT_EQ(directory.FindEntry(zed), nullptr);
    // Bob and Zed are reported as removed although their entries still exist: the directory does
    // not free a source it lets go, and the local source itself still finds Zed by the same
    // serial.
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_EQ(local->FindEntry(zed)->GetDisplayName(), Q("Zed"));
    directory.Clear();
    EXPECT_EQ(phone.GetCount(), 0);
    EXPECT_EQ(directory.ResultCount(), 0);
    // The callback refers to a vector that ends with this test body, while the fixture's sources
    // and directory are destroyed later. Unset, it cannot be called during that teardown.
    directory.OnEntriesRemoved = nullptr;
}

// A list swapped in (as a big phone system's lists are, built elsewhere) is merged into the phone
// system's entries by the sort mode, so that the source's results are in order as a whole; the entries
// it replaces, many of them, are gone.
TEST_F(DirectoryTest, AListSwappedInKeepsThePhoneSystemsEntriesInOrder) {
    constexpr int kMany = 3000;
    // The fixture is shared by both passes, so the second, by number, starts with the entries the
    // first one left and has to replace them as well.
    for (const int mode : {0, 1}) {
        phone.SetSortMode(mode);
        // The comparison has to be the one that belongs to the mode, or the order check below
        // would judge the list by the wrong key.
        const auto compare = mode == 0 ? &TDirectoryEntry::CompareByName : &TDirectoryEntry::CompareByNumber;
        TDirectoryEntries entries;
        // Built from the highest number down, so that SortEntries has real work to do before the
        // list is handed over. The numbers run from 5001 to 8000.
        for (int i = kMany; i > 0; --i)
            THollexDirectory::AddDirectoryListEntry(entries, Q("Entry %1").arg(i), QString::number(5000 + i));
        SortEntries(entries, mode);
        phone.ReplaceEntriesOfType(DirectoryEntryType, entries);
        TDirectoryEntries groups;
        // The groups go in without a SortEntries call and out of name order, "Group" ahead of "Aaa
        // Group", and the merged results still have to come out sorted.
        THollexDirectory::AddHuntGroupEntry(groups, Q("Group"), Q("7"));
        THollexDirectory::AddHuntGroupEntry(groups, Q("Aaa Group"), Q("999999"));
        phone.ReplaceEntriesOfType(HuntGroupEntryType, groups);
        std::vector<TEntrySerial> old;
        phone.GetAll();
        for (const TDirectoryEntry *entry : phone.Results())
            if (entry->Type() == DirectoryEntryType)
                old.push_back(entry->Serial());
        // Again: the entries before are freed, and the new ones take their places in the order.
        for (int i = 1; i <= kMany; ++i)
            THollexDirectory::AddDirectoryListEntry(entries, Q("Entry %1").arg(i), QString::number(5000 + i));
        SortEntries(entries, mode);
        phone.ReplaceEntriesOfType(DirectoryEntryType, entries);
        // Two users, two groups and 3000 entries make 3004. The same list variable was filled
        // twice without being cleared, so this count also shows that the first replacement left it
        // empty.
        EXPECT_EQ(phone.GetAll(), 2 + 2 + kMany) << mode;
        // Comparing neighbours is enough to show that the whole list is in order; equal keys are
        // allowed.
        for (int i = 1; i < phone.ResultCount(); ++i)
            ASSERT_LE(compare(phone.Result(i - 1), phone.Result(i)), 0) << mode << " " << i;
        // The new entries have the same names and numbers as the old ones, so this also shows that
        // no old serial was given out again.
        for (const TEntrySerial serial : old)
            ASSERT_EQ(directory.FindEntry(serial), nullptr);
    }
}

TEST_F(DirectoryTest, TheSectionHasItsKeysInOrderAndReadsBack) {
    TStringList list;
    list.Add(Q("Unrelated=1"));
    // Saving replaces what the list held: the unrelated line is gone, and the 25 keys start at
    // index 0.
    directory.SaveSettings(&list);
    const QStringList keys = {Q("Hollex Directory"),
                              Q("Pultra Local Directory"),
                              Q("Outlook Contacts Folder"),
                              Q("Display Users"),
                              Q("Display Groups"),
                              Q("Display Directory Entries"),
                              Q("Directory View Mode"),
                              Q("Display User Name"),
                              Q("Display Extension"),
                              Q("Display Phone Number"),
                              Q("Display Mobile Number"),
                              Q("Display Fax Number"),
                              Q("Display Email Address"),
                              Q("Display Busy Status"),
                              Q("Display DND Status"),
                              Q("Display Divert Status"),
                              Q("Display Divert Destination"),
                              Q("Display Divert Destination Status"),
                              Q("Display Login Status"),
                              Q("Display Group Status"),
                              Q("Display Absent Message"),
                              Q("Display New Message Count"),
                              Q("Local Directory File"),
                              Q("Other Incoming Calls Script File"),
                              Q("Other Incoming Calls Media File")};
    ASSERT_EQ(list.Count(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(list.Names(i), keys[i]);
    EXPECT_EQ(list.Values(Q("Hollex Directory")), Q("1"));
    EXPECT_EQ(list.Values(Q("Display Phone Number")), Q("1"));
    EXPECT_EQ(list.Values(Q("Display Fax Number")), Q("0"));
    EXPECT_EQ(list.Values(Q("Local Directory File")),
              dir.path() + Q("/Ovarn/Korvo/Pultra/Data/LocalDir.csv"));

    // These values differ from the ones just saved, so a field that is not written or not read
    // shows up in the second directory.
    directory.HollexDirectory = false;
    directory.DisplayNewMessageCount = true;
    directory.DirectoryViewMode = 0;
    directory.OtherIncomingCallsScriptFile = Q("other.txt");
    directory.OtherIncomingCallsMediaFile = QString();
    directory.SaveSettings(&list);
    TDirectory back(true, 0);
    back.LoadSettings(&list);
    EXPECT_FALSE(back.HollexDirectory);
    EXPECT_TRUE(back.DisplayNewMessageCount);
    EXPECT_EQ(back.DirectoryViewMode, 0);
    EXPECT_EQ(back.OtherIncomingCallsScriptFile, Q("other.txt"));
    EXPECT_EQ(back.OtherIncomingCallsMediaFile, QString());
    TStringList again;
    back.SaveSettings(&again);
    // Equal text after a second save covers all 25 keys, including those not compared one by one
    // above.
    EXPECT_EQ(again.Text(), list.Text());

    // An empty local file takes the default; no section leaves nothing to save into.
    list.SetValues(Q("Local Directory File"), QString());
    // A value that is neither empty nor the default, so that the default found afterwards must
    // have been set by the load. The media file above differs: empty is a valid value there and
    // stays empty.
    back.LocalDirectoryFile = Q("x");
    back.LoadSettings(&list);
    EXPECT_EQ(back.LocalDirectoryFile, TDirectory::DefaultLocalDirectoryFile());
    // Without a list the call just has to return; SetUp loads with a null list in the same way.
    back.SaveSettings(nullptr);
}

// AddEntry returns the index of the new entry. Names are compared without case and the first match
// wins, so "TAXI" gives the entry with 100 and not the later "taxi". Numbers must match whole:
// "20" does not find "200". Clear also takes back the ready state.
TEST(DirectoryListTest, KeepsTheOrderAndFindsByNameAndNumber) {
    TDirectoryList list;
    EXPECT_EQ(list.AddEntry(Q("Taxi"), Q("100")), 0);
    EXPECT_EQ(list.AddEntry(Q("taxi"), Q("200")), 1);
    list.SetReady(true);
    EXPECT_EQ(list.FindByName(Q("TAXI"))->Number, Q("100"));
    EXPECT_EQ(list.FindByNumber(Q("200"))->Name, Q("taxi"));
    EXPECT_EQ(list.FindByNumber(Q("20")), nullptr);
    EXPECT_EQ(list.GetEntry(2), nullptr);
    EXPECT_EQ(list.GetEntry(-1), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Ready());
}

} // namespace

namespace {

TEST(OutlookDirectoryTest, ContactsTakeTheFirstNumberOfEachKindAndAreFoundByTheirPhoneNumberOnly) {
    QTemporaryDir dir;
    EnvGuard documents("PULTRA_DOCUMENTS_DIR");
    documents.Set(dir.path().toUtf8());
    // The version only tells here whether the contacts folder exists: -1 before it is made, 0
    // after.
    EXPECT_EQ(GetOutlookVersion(), -1);
    const QString folder = dir.filePath(Q("Ovarn/Korvo/Pultra/Data/Contacts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(ContactsStorePath(), folder);
    EXPECT_EQ(GetOutlookVersion(), 0);
    {
        // The inner block closes the file, which writes out its buffer before the contacts are
        // read.
        QFile file(folder + Q("/people.vcf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCARD\nFN:Home Only\nTEL;TYPE=home:111\nTEL;TYPE=cell:0700\nTEL;TYPE=fax:999\n"
                   "EMAIL:h@example.test\nEND:VCARD\n"
                   "BEGIN:VCARD\nFN:Both\nTEL;TYPE=home:222\nTEL;TYPE=work:333\nEND:VCARD\n"
                   "BEGIN:VCARD\nTEL:444\nEND:VCARD\n");
    }
    TOutlookDirectory contacts(true, 0, std::make_shared<const TVCardContacts>(ContactsStorePath()));
    ASSERT_TRUE(contacts.Load());
    // Load only starts the read; the entries arrive through the event loop, so the test has to
    // pump events until all three are in.
    ASSERT_TRUE(PumpEventsUntil([&] { return contacts.GetCount() == 3; }, 30000));
    ASSERT_EQ(contacts.GetAll(), 3);
    // Sorted by name: the empty name first.
    EXPECT_EQ(contacts.Result(0)->GetDisplayName(), QString());
    EXPECT_EQ(contacts.Result(0)->PhoneNumber(), Q("444"));
    // The work number wins although the home number comes first in the card. A contact with no
    // work number, such as the next one, shows its home number.
    EXPECT_EQ(contacts.Result(1)->PhoneNumber(), Q("333"));
    const TDirectoryEntry *home = contacts.Result(2);
    EXPECT_EQ(home->PhoneNumber(), Q("111"));
    EXPECT_EQ(home->MobileNumber(), Q("0700"));
    EXPECT_EQ(home->FaxNumber(), Q("999"));
    EXPECT_EQ(home->GetEmailAddress(), Q("h@example.test"));
    EXPECT_TRUE(home->ReadOnly());
    EXPECT_EQ(home->FieldMask(), 15);
    // The mobile number is stored and shown but not searched. Contacts count as directory entries,
    // so a search without flag 16 skips them too.
    EXPECT_EQ(contacts.Search(Q("0700"), 3 | 16, false), 0);
    EXPECT_EQ(contacts.Search(Q("444"), 3 | 16, false), 1);
    EXPECT_EQ(contacts.Search(Q("444"), 3 | 4 | 8, false), 0);
    // A store that is gone: the load is not whole and keeps nothing.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    int loads = 0;
    bool whole = true;
    // Set only after the first load is over, so the count covers the reload alone.
    contacts.OnLoaded = [&](bool all) {
        ++loads;
        whole = all;
    };
    contacts.Reload();
    ASSERT_TRUE(PumpEventsUntil([&] { return loads == 1; }, 30000));
    EXPECT_FALSE(whole);
    // The three contacts read before are dropped as well, not kept as a stand-by for the failed
    // read.
    EXPECT_EQ(contacts.GetCount(), 0);
}

// The store is read off the GUI thread: Load returns before any entry is in, the entries come in one
// step through the event loop, and a source freed while its read runs waits for the reader.
TEST(OutlookDirectoryTest, TheStoreIsReadOffTheGuiThreadAndTakenOverInOneStep) {
    QTemporaryDir dir;
    const QString path = dir.filePath(Q("many.vcf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 2000; ++i)
            file.write("BEGIN:VCARD\nFN:Person " + QByteArray::number(i) + "\nTEL:" + QByteArray::number(i) +
                       "\nEND:VCARD\n");
    }
    const auto store = std::make_shared<const TVCardContacts>(path);
    // Sort mode 1, by number. The store is shared, so it stays alive for every source made from it
    // in this test.
    TOutlookDirectory contacts(true, 1, store);
    int loads = 0;
    contacts.OnLoaded = [&](bool whole) {
        // All 2000 entries are already counted when the callback runs, which is what taking them
        // over in one step means.
        EXPECT_TRUE(whole);
        EXPECT_EQ(contacts.GetCount(), 2000);
        ++loads;
    };
    ASSERT_TRUE(contacts.Load());
    // No events have been processed since Load, so the count is 0 even if the reader has already
    // finished.
    EXPECT_EQ(contacts.GetCount(), 0) << "read in the GUI thread";
    EXPECT_TRUE(contacts.Loading());
    ASSERT_TRUE(PumpEventsUntil([&] { return loads == 1; }, 30000));
    EXPECT_FALSE(contacts.Loading());
    // Sorted by number in the reader, as the sort mode says.
    ASSERT_EQ(contacts.GetAll(), 2000);
    EXPECT_EQ(contacts.Result(0)->PhoneNumber(), Q("0"));
    EXPECT_EQ(contacts.Result(1)->PhoneNumber(), Q("1"));
    // Numbers sort as text: "10" comes before "2".
    EXPECT_EQ(contacts.Result(2)->PhoneNumber(), Q("10"));

    // Finishing takes a running load over at once; freeing one that runs joins its reader.
    ASSERT_TRUE(contacts.Load());
    contacts.FinishLoading();
    // The callback has run inside FinishLoading, with no events pumped. The count stays at 2000
    // because a new load replaces the entries and does not add to them.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(contacts.GetCount(), 2000);
    // Each source is destroyed at the end of its pass, right after its load has started.
    for (int i = 0; i < 3; ++i) {
        auto doomed = std::make_unique<TOutlookDirectory>(true, 0, store);
        doomed->OnLoaded = [&](bool) { ADD_FAILURE() << "a freed source took entries"; };
        ASSERT_TRUE(doomed->Load());
    }
    // Gives the event loop time to deliver anything a freed source might have left queued; its
    // callback would then fail the test.
    PumpEventsFor(50);
}

} // namespace
