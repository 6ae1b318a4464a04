// The call-history frame with engine-built calls: the rows it makes of a call, its limits, tags,
// captions, redial, and its four files in a temporary profile folder.
#include "console/calls/CallHistoryFrame.h"
#include "console/calls/ComponentStream.h"
#include "tests/console/calls/CallFramesRig.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace {

using L = TCallHistory::TList;

// Feeds a call-history frame by two routes, engine calls handed to AddCallToList and list files
// that LoadHistory reads from the profile folder, and checks what comes out. Results are read from
// the models behind the four views, the tab captions, the host's status message and traces, and
// the saved files. The fixture builds the frame once the base rig has given the host its engine,
// and drops it before the rig checks that no call is still referenced. Tests that need many rows
// or old ones write files with StoredList instead of playing calls.
QString S(const char *text) {
    return QString::fromUtf8(text);
}

// A list value L also serves as an index into the tabs and into the arrays of the tests. That
// works because the values run from 0 in the order In, Out, Missed, All, with ListCount after
// them.
class CallHistoryFrameTest : public CallFramesTest {
protected:
    void SetUp() override {
        CallFramesTest::SetUp();
        // The slash is part of the folder name, because File() joins folder and file name without
        // adding one.
        host.ProfileDir = Path(QStringLiteral("profile")) + QLatin1Char('/');
        QDir().mkpath(host.ProfileDir);
        // The host fills two constructor parameters. It already has its engine, name lists and
        // folder when the frame receives it.
        frame = std::make_unique<TCallHistory>(nullptr, nullptr, host, host);
    }
    // The base TearDown calls this ahead of its other steps, so a reference the frame may hold on
    // a call is gone before the calls are checked.
    void FreeFrames() override { frame.reset(); }

    TCallHistoryListModel &Model(L list) const { return *frame->Model(list); }
    QTreeView *View(L list) const { return frame->ListView(list); }
    int Count(L list) const { return Model(list).Count(); }
    // Returns copies, so a snapshot can still be compared after the model has changed or the frame
    // has been replaced.
    std::vector<THistoryRow> Rows(L list) const {
        return {Model(list).Rows().begin(), Model(list).Rows().end()};
    }
    QString File(L list) const { return host.ProfileDir + TCallHistory::FileName(list); }
    QStringList TabTexts() const {
        QStringList texts;
        for (int i = 0; i < frame->CallHistoryPgCtrl->count(); ++i)
            texts << frame->CallHistoryPgCtrl->tabText(i);
        return texts;
    }

    // A call answered at the own extension, as the main window marks it.
    TCall *Answered(const CMCallId &id, const FakeRecords::Fields &fields) {
        // The engine still has the call ringing; the flag set below is what gives its row image 0
        // instead of the 2 of a missed call. A null from Incoming is passed on for the test to
        // assert.
        TCall *call = Incoming(id, fields);
        if (call)
            call->SetWasConnected(true);
        return call;
    }

    // A stored list: rows of (number, date, id), with the seventh column or without.
    static QByteArray StoredList(const std::vector<THistoryRow> &rows, bool withIds) {
        TStreamListView view;
        view.ClassName = S("TbsSkinListView");
        view.Name = S("InLstView");
        // Column 6, the id, has width 1, which the save test also expects in the files the frame
        // writes. Without ids the view has six columns, and the rows below leave out the matching
        // sub-item.
        for (int c = 0; c < (withIds ? 7 : 6); ++c)
            view.Columns.push_back({QString(), c == 6 ? 1 : 80});
        for (const THistoryRow &row : rows) {
            TStreamListItem item;
            item.ImageIndex = row.Image;
            item.SubItems = {row.Number, row.From, row.To, row.Tag, row.DateTime};
            if (withIds)
                item.SubItems << row.CallId;
            view.Items.push_back(item);
        }
        return TComponentStream::WriteListView(view);
    }
    // Row i gets the prefix plus i as its id, so Numbered("in.", 101) runs from in.0 to in.100 and
    // the ids left after trimming tell which rows went. The date "x" is not a readable date.
    static std::vector<THistoryRow> Numbered(const char *prefix, int count) {
        std::vector<THistoryRow> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({0, QString::number(i), S("a"), S("b"), QString(), S("x"),
                            QString::fromLatin1(prefix) + QString::number(i)});
        return rows;
    }

    std::unique_ptr<TCallHistory> frame;
};

} // namespace

// A party column shows the full name of a known user, else the name delivered with the call, else
// the number: 201 becomes Operator, zed stays zed, and 01632 960001 stands for itself. The image
// is 0 for an answered or transferred call, 1 for an outgoing and 2 for a missed one.
TEST_F(CallHistoryFrameTest, RowsOfEngineCalls) {
    users.AddUser(S("anna"), S("205"), S("Anna Berg"), {}, {}, {}, false);
    users.AddUser(S("op"), S("201"), S("Operator"), {}, {}, {}, false);
    const struct {
        const char *name;
        bool incoming;
        FakeRecords::Fields fields;
        bool connected;
        bool transferred;
        int image;
        const char *number;
        const char *from;
        const char *to;
    } cases[] = {
        {"answered, known caller by name",
         true,
         {{0, "anna"}, {23, "205"}, {7, "op"}, {18, "201"}},
         true,
         false,
         0,
         "205",
         "Anna Berg",
         "Operator"},
        {"missed, unknown name, known called number",
         true,
         {{0, "zed"}, {23, "01632 960000"}, {18, "201"}},
         false,
         false,
         2,
         "01632 960000",
         "zed",
         "Operator"},
        {"missed, nothing known but the numbers",
         true,
         {{23, "01632 960001"}, {18, "209"}},
         false,
         false,
         2,
         "01632 960001",
         "01632 960001",
         "209"},
        {"transferred, never connected", true, {{23, "207"}, {39, "note"}}, false, true, 0, "207", "207", ""},
        {"outgoing with a called number",
         false,
         {{17, "92005"}, {18, "2005"}, {7, "bob"}, {23, "201"}},
         false,
         false,
         1,
         "2005",
         "Operator",
         "bob"},
        {"outgoing, dialled number only", false, {{17, "92006"}}, false, false, 1, "92006", "", "92006"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.name);
        // The middle part differs from case to case, so the duplicate check sees six separate
        // calls. They all go into one list, which is why the expected count and the row index
        // follow i.
        const CMCallId id{7, static_cast<std::int32_t>(i + 1), 1};
        TCall *call = c.incoming ? (c.connected ? Answered(id, c.fields) : Incoming(id, c.fields))
                                 : Dialling(id, c.fields);
        ASSERT_NE(call, nullptr);
        call->SetXferedCall(c.transferred);
        // Taken before the add, to compare with the time in the row. The 120 seconds allowed below
        // leave room for a slow run and for precision lost in the text form.
        const QDateTime before = QDateTime::currentDateTime();
        frame->AddCallToList(frame->AllLstView, call);
        frame->AddCallToList(frame->AllLstView, call);
        ASSERT_EQ(Count(L::AllList), static_cast<int>(i + 1)) << "the same call twice gives one row";
        const THistoryRow &row = *Model(L::AllList).Row(static_cast<int>(i));
        EXPECT_EQ(row.Image, c.image);
        EXPECT_EQ(row.Number, S(c.number));
        EXPECT_EQ(row.From, S(c.from));
        EXPECT_EQ(row.To, S(c.to));
        EXPECT_EQ(row.Tag, call->Tag());
        EXPECT_EQ(row.CallId, call->Id());
        EXPECT_TRUE(frame->IsCallListed(frame->AllLstView, call));
        // The lookup is made per list: the call was added to All alone, so In must not know it.
        EXPECT_FALSE(frame->IsCallListed(frame->InLstView, call));
        const QDateTime when = TCallHistory::ReadDateTime(row.DateTime);
        ASSERT_TRUE(when.isValid()) << row.DateTime.toStdString();
        EXPECT_LE(std::abs(when.secsTo(before)), 120);
    }
    // A call without any number gets no row.
    TCall *silent = Dialling({7, 99, 1}, {});
    ASSERT_NE(silent, nullptr);
    // Guards the premise. If the engine had filled in one of the three numbers, the empty Out list
    // below would be testing a different case.
    ASSERT_TRUE(silent->DialledNumber().isEmpty() && silent->CalledNumber().isEmpty() &&
                silent->CallingNumber().isEmpty());
    frame->AddCallToList(frame->OutLstView, silent);
    EXPECT_EQ(Count(L::OutList), 0);
    EXPECT_EQ(TabTexts(), (QStringList{S("In(0)"), S("Out(0)"), S("Missed(0)"), S("All(6)")}));
}

// The counts fit one rule: before a row is appended, In, Out and Missed are cut to 100 rows and
// All to 99. Starting from 101, 101, 0 and 100, the first add to Missed therefore leaves 100, 100,
// 1 and 99. A full list that has just been added to holds one row more than its cut.
TEST_F(CallHistoryFrameTest, InOutAndMissedKeep101RowsAllKeeps100AndEveryAddTrimsAllFour) {
    WriteBytes(File(L::InList), StoredList(Numbered("in.", 101), true));
    WriteBytes(File(L::OutList), StoredList(Numbered("out.", 101), true));
    WriteBytes(File(L::AllList), StoredList(Numbered("all.", 100), true));
    // Retention 0 switches off purging by age. Loading does not trim either, so In and Out come in
    // with all their 101 rows.
    frame->SetRetentionDays(0);
    frame->LoadHistory();
    ASSERT_EQ(Count(L::InList), 101);
    ASSERT_EQ(Count(L::OutList), 101);
    ASSERT_EQ(Count(L::AllList), 100);

    // Three different ids, so none of the adds below is taken for a duplicate within its list.
    TCall *missed = Incoming({8, 1, 1}, {{23, "301"}});
    TCall *first = Answered({8, 1, 2}, {{23, "302"}});
    TCall *second = Answered({8, 1, 3}, {{23, "303"}});
    ASSERT_TRUE(missed && first && second);
    const struct {
        TCall *call;
        L list;
        int in, out, missed, all;
    } steps[] = {
        // An add to Missed trims the other lists over their limits.
        {missed, L::MissedList, 100, 100, 1, 99},
        {missed, L::AllList, 100, 100, 1, 100},
        {first, L::InList, 101, 100, 1, 99},
        // 101 in In plus one stays 101.
        {second, L::InList, 101, 100, 1, 99},
        // An add to any list trims In back to 100; 100 in All plus one stays 100.
        {second, L::AllList, 100, 100, 1, 100},
        {first, L::AllList, 100, 100, 1, 100},
    };
    // The counts carry over from one step to the next, so the order of the table matters: a step
    // moved or left out can change the expectations after it.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto &s = steps[i];
        frame->AddCallToList(View(s.list), s.call);
        EXPECT_EQ(
            (std::vector<int>{Count(L::InList), Count(L::OutList), Count(L::MissedList), Count(L::AllList)}),
            (std::vector<int>{s.in, s.out, s.missed, s.all}))
            << i;
    }
    // The oldest rows went, the order stayed.
    ASSERT_EQ(Count(L::InList), 100);
    // In lost in.0 in the first step, in.1 in the fourth and in.2 in the fifth. That leaves in.3
    // to in.100, which are 98 rows, and the two answered calls bring it to 100.
    EXPECT_EQ(Model(L::InList).Row(0)->CallId, S("in.3"));
    EXPECT_EQ(Model(L::InList).Row(99)->CallId, second->Id());
    // Out was over its cut once, so only out.0 is gone.
    EXPECT_EQ(Model(L::OutList).Row(0)->CallId, S("out.1"));
    ASSERT_EQ(Count(L::AllList), 100);
    EXPECT_EQ(Model(L::AllList).Row(99)->CallId, first->Id());
}

TEST_F(CallHistoryFrameTest, ANewTagChangesOnlyTheTagAndSaveThenLoadGivesTheSameRowsWithIds) {
    TCall *in = Answered({9, 1, 1}, {{23, "305"}, {39, "first note"}});
    TCall *out = Dialling({9, 1, 2}, {{18, "2010"}});
    ASSERT_TRUE(in && out);
    // The answered call goes into In and All, so the new tag has two rows to reach. It enters All
    // first and is therefore row 0 there.
    for (auto [list, call] :
         {std::pair{L::InList, in}, {L::AllList, in}, {L::OutList, out}, {L::AllList, out}})
        frame->AddCallToList(View(list), call);
    const std::vector<THistoryRow> allBefore = Rows(L::AllList);
    const std::vector<THistoryRow> outBefore = Rows(L::OutList);

    // This changes the call alone; UpdateCallTag then carries the tag into the rows already made
    // from it.
    in->SetTag(S("new note"));
    frame->UpdateCallTag(in);
    EXPECT_EQ(Model(L::InList).Row(0)->Tag, S("new note"));
    // The expectation is the old snapshot with one cell replaced, so a name, date or id altered by
    // the update fails as well.
    std::vector<THistoryRow> expected = allBefore;
    expected[0].Tag = S("new note");
    EXPECT_EQ(Rows(L::AllList), expected) << "only the Tag cell changed";
    EXPECT_EQ(Rows(L::OutList), outBefore);

    // A longer file from before is replaced by exactly the new one.
    WriteBytes(File(L::InList), StoredList(Numbered("old.", 90), true));
    // Missed has no rows in the frame but 90 on disk, so saving must write an empty list rather
    // than pass the file over.
    WriteBytes(File(L::MissedList), StoredList(Numbered("old.", 90), true));
    frame->SaveHistory();
    EXPECT_TRUE(host.Traced(("*** Saving history at " + File(L::InList)).toStdString()));
    for (L list : {L::InList, L::OutList, L::MissedList, L::AllList}) {
        const QByteArray bytes = ReadBytes(File(list));
        TStreamListView stored;
        QString error;
        ASSERT_TRUE(TComponentStream::ReadListView(bytes, stored, error)) << error.toStdString();
        // Writing the parsed view again must give the file's exact bytes. Remains of a longer old
        // file would sit behind the component, where a successful read alone need not reveal them.
        EXPECT_EQ(TComponentStream::WriteListView(stored), bytes) << "nothing after the component";
        ASSERT_EQ(stored.Columns.size(), 7u);
        EXPECT_EQ(stored.Columns[6].Width, 1);
        EXPECT_EQ(static_cast<int>(stored.Items.size()), Count(list));
    }
    EXPECT_EQ(QDir(host.ProfileDir).entryList(QDir::Files).size(), 4) << "no temporary file left";

    // Indexed by list value further down, so the entries must stand in the order In, Out, Missed,
    // All.
    const std::vector<THistoryRow> saved[] = {Rows(L::InList), Rows(L::OutList), Rows(L::MissedList),
                                              Rows(L::AllList)};
    // Resetting first destroys the old frame before the new one is built; a plain assignment would
    // have both alive for a moment.
    frame.reset();
    frame = std::make_unique<TCallHistory>(nullptr, nullptr, host, host);
    frame->LoadHistory();
    for (L list : {L::InList, L::OutList, L::MissedList, L::AllList})
        EXPECT_EQ(Rows(list), saved[list]) << list;
    EXPECT_EQ(Model(L::AllList).Row(0)->CallId, in->Id());
}

// A row whose age equals the limit already goes: with 90 days, the rows of 90 and 200 days are
// dropped and those of 89 and 0 stay. A retention of 0 keeps every age, and a row whose date
// cannot be read is kept too.
TEST_F(CallHistoryFrameTest, RetentionDropsRowsOfThatManyWholeDays) {
    const QDateTime now = QDateTime::currentDateTime();
    // Each stored row has its own date, because the date identifies it after loading. The id
    // cannot do that, since a six-column file carries none.
    const auto row = [&](int daysAgo, const char *id) {
        return THistoryRow{
            2, S("1"), S("f"), S("t"), QString(), TCallHistory::FormatDateTime(now.addDays(-daysAgo)), S(id)};
    };
    THistoryRow unreadable = row(0, "bad");
    unreadable.DateTime = S("31.12.1999 kurz vor Mitternacht");
    // The row that does not read back comes first: the rows after it are still purged.
    const std::vector<THistoryRow> stored = {unreadable, row(200, "200"), row(90, "90"), row(89, "89"),
                                             row(0, "0")};
    const struct {
        int retention;
        bool withIds;
        std::vector<QString> kept;
        std::vector<QString> ids;
    } cases[] = {
        {90, true, {S("bad"), S("89"), S("0")}, {S("bad"), S("89"), S("0")}},
        {0,
         true,
         {S("bad"), S("200"), S("90"), S("89"), S("0")},
         {S("bad"), S("200"), S("90"), S("89"), S("0")}},
        // Six columns: the rows stay, without ids, whatever their age.
        {90, false, {S("bad"), S("200"), S("90"), S("89"), S("0")}, {{}, {}, {}, {}, {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.retention << (c.withIds ? " seven columns" : " six columns"));
        // This test writes no file but Missed. Absent files for the other lists must not count as
        // damage, or no row would be left to compare.
        WriteBytes(File(L::MissedList), StoredList(stored, c.withIds));
        frame->SetRetentionDays(c.retention);
        // One frame loads in every round, so loading has to replace its rows: the counts are 3, 5
        // and 5, not a growing sum.
        frame->LoadHistory();
        std::vector<QString> kept;
        std::vector<QString> ids;
        for (const THistoryRow &r : Rows(L::MissedList)) {
            // Which stored row it was, by its date.
            const auto it = std::find_if(stored.begin(), stored.end(),
                                         [&](const THistoryRow &s) { return s.DateTime == r.DateTime; });
            // A date that matches no stored row gives an empty string, which appears as a mismatch
            // instead of dereferencing the end iterator.
            kept.push_back(it == stored.end() ? QString() : it->CallId);
            ids.push_back(r.CallId);
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(ids, c.ids);
        // Caption and status message give the count after purging, so 3 in the first round
        // although five rows were stored.
        EXPECT_EQ(TabTexts().at(L::MissedList), QStringLiteral("Missed(%1)").arg(c.kept.size()));
        EXPECT_EQ(host.StatusMessage, QStringLiteral("Missed Calls(%1)").arg(c.kept.size()));
    }
}

// One bad file condemns all four. Each file becomes its .bak just as it stood, intact ones
// included, and an empty list takes its place. In the first round the four files differ, so a
// backup stored under the wrong list would show.
TEST_F(CallHistoryFrameTest, ADamagedFileMovesAllFourAsideAndStartsEmpty) {
    WriteBytes(File(L::InList), StoredList(Numbered("in.", 3), true));
    WriteBytes(File(L::OutList), StoredList(Numbered("out.", 2), true));
    WriteBytes(File(L::MissedList), StoredList(Numbered("missed.", 2), true));
    WriteBytes(File(L::AllList), StoredList(Numbered("all.", 5), true));
    // The damaged contents include this good file cut short by 20 bytes, and the same file padded
    // with MaximumSize bytes, which takes it over the limit although its front part is a valid
    // list view.
    const QByteArray good = StoredList(Numbered("x.", 4), true);
    const struct {
        const char *name;
        L list;
        QByteArray bytes;
    } cases[] = {
        {"truncated", L::OutList, good.left(good.size() - 20)},
        {"garbage", L::MissedList, QByteArray("this is not a list view at all")},
        {"larger than a list view", L::AllList, good + QByteArray(TComponentStream::MaximumSize, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Filled after the damage is written and before the call is added, so the backups must
        // hold the damaged bytes as they were and nothing of the added row.
        QByteArray before[L::ListCount];
        for (int list = 0; list < L::ListCount; ++list) {
            if (list == c.list)
                WriteBytes(File(c.list), c.bytes);
            before[list] = ReadBytes(File(static_cast<L>(list)));
        }
        // An older backup is replaced by the newer one.
        WriteBytes(File(L::InList) + S(".bak"), "older backup");
        // This row exists only in the frame and shows that a failed load also drops what was
        // listed before. The list value in the id makes it a different call in each round.
        TCall *call = Answered({10, static_cast<std::int32_t>(c.list), 1}, {{23, "311"}});
        ASSERT_NE(call, nullptr);
        frame->AddCallToList(frame->InLstView, call);
        ASSERT_EQ(Count(L::InList), 1);
        // Forgets the traces of earlier rounds, so the two lines expected below must come from
        // this load.
        host.Traces.clear();
        frame->SetRetentionDays(0);
        frame->LoadHistory();
        EXPECT_TRUE(host.Traced("Exception in ReadCallHistory:EReadError"));
        EXPECT_TRUE(host.Traced("Found corrupted history files. Taking back and clearing history files"));
        for (int list = 0; list < L::ListCount; ++list) {
            const L l = static_cast<L>(list);
            EXPECT_EQ(ReadBytes(File(l) + S(".bak")), before[list]) << list;
            TStreamListView stored;
            QString error;
            // A missing file would not do: each one must read back as a list view, and one without
            // items.
            ASSERT_TRUE(TComponentStream::ReadListView(ReadBytes(File(l)), stored, error)) << list;
            EXPECT_TRUE(stored.Items.empty()) << list;
            EXPECT_EQ(Count(l), 0) << list;
        }
        EXPECT_EQ(TabTexts(), (QStringList{S("In(0)"), S("Out(0)"), S("Missed(0)"), S("All(0)")}));
        // The next round starts from good files again.
        for (int list = 0; list < L::ListCount; ++list)
            WriteBytes(File(static_cast<L>(list)), good);
    }
}

TEST_F(CallHistoryFrameTest, CaptionsCountRowsClearEmptiesTheActiveTabOrAllFour) {
    EXPECT_EQ(frame->CallHistoryPgCtrl->currentWidget(), frame->InTabSh);
    EXPECT_EQ(TabTexts(), (QStringList{S("In(0)"), S("Out(0)"), S("Missed(0)"), S("All(0)")}));
    EXPECT_EQ(host.StatusMessage, S("Missed Calls(0)"));
    TCall *a = Incoming({11, 1, 1}, {{23, "321"}});
    TCall *b = Incoming({11, 1, 2}, {{23, "322"}});
    ASSERT_TRUE(a && b);
    for (TCall *call : {a, b}) {
        frame->AddCallToList(frame->MissedLstView, call);
        frame->AddCallToList(frame->AllLstView, call);
    }
    frame->AddCallToList(frame->InLstView, a);
    EXPECT_EQ(TabTexts(), (QStringList{S("In(1)"), S("Out(0)"), S("Missed(2)"), S("All(2)")}));
    EXPECT_EQ(host.StatusMessage, S("Missed Calls(2)"));
    // Deleting one row leaves the captions until the next refresh.
    frame->RemoveHistoryItem(a->Id(), frame->InLstView);
    // An unknown id removes nothing, so All keeps its two rows.
    frame->RemoveHistoryItem(S("no such call"), frame->AllLstView);
    EXPECT_EQ(Count(L::InList), 0);
    EXPECT_EQ(Count(L::AllList), 2);
    EXPECT_EQ(TabTexts().at(L::InList), S("In(1)"));

    frame->CallHistoryPgCtrl->setCurrentWidget(frame->MissedTabSh);
    // Acts on the active tab, so Missed is emptied and All keeps its rows. The refresh that comes
    // with it also brings the caption of In, still at 1 after the delete, down to 0.
    frame->ClearMenuItem->trigger();
    EXPECT_EQ(TabTexts(), (QStringList{S("In(0)"), S("Out(0)"), S("Missed(0)"), S("All(2)")}));
    EXPECT_EQ(host.StatusMessage, S("Missed Calls(0)"));
    // Missed is still the active tab, yet All must be emptied as well.
    frame->ClearAllMenuItem->trigger();
    EXPECT_EQ(TabTexts(), (QStringList{S("In(0)"), S("Out(0)"), S("Missed(0)"), S("All(0)")}));
}

TEST_F(CallHistoryFrameTest, ADoubleClickCallsTheRowsNumberBackUnlessItIsEmpty) {
    THistoryRow withNumber{1, S("2020"), S("op"), S("x"), QString(), S("y"), S("1.1.1")};
    THistoryRow withoutNumber{1, QString(), S("op"), S("x"), QString(), S("y"), S("1.1.2")};
    WriteBytes(File(L::OutList), StoredList({withNumber, withoutNumber}, true));
    frame->SetRetentionDays(0);
    frame->LoadHistory();
    QTreeView *view = frame->OutLstView;
    ASSERT_EQ(Count(L::OutList), 2);

    // Column 1 holds the number. The empty row comes first, while no request is on record; after a
    // real redial its packets would hide the result. Setting the current index keeps it in step
    // with the index the signal carries.
    view->setCurrentIndex(view->model()->index(1, 1));
    rig.cc.ClearRecords();
    emit view->doubleClicked(view->currentIndex());
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // in which a wrong call could appear.
    PumpEventsFor(100);
    EXPECT_TRUE(rig.cc.Packets().empty()) << "an empty number is not called";

    view->setCurrentIndex(view->model()->index(0, 1));
    emit view->doubleClicked(view->currentIndex());
    // Waits for both requests of a redial: the set-up goes first, and the number is looked for in
    // the information request after it.
    const auto packets = Requests(2);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(Command(packets[0]), CMSetup);
    EXPECT_EQ(Command(packets[1]), CMInformation);
    EXPECT_TRUE(Names(packets[1], S("2020")));
}
