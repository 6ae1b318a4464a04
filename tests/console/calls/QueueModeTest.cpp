/*
 * Exercises a set of up to eight call queues: their settings, their alarms and the calls waiting
 * in them. Load and Assign set up the queues, and the recall index decides the kind of each queue,
 * which in turn decides the calls it takes. CheckAlarm compares the number of calls and the
 * longest wait with the thresholds and keeps a flag, from which the status text and the alarmed
 * names follow. The clock and g_Language are global state, so the fixture resets both after each
 * test.
 */
#include "console/calls/Queuemode.h"
#include "console/Browseutilunit.h"
#include "console/calls/QueuedCall.h"
#include "console/calls/Queuesettingslist.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/TestText.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <vector>

namespace {

TStringList Section(const std::vector<const char *> &lines) {
    TStringList section;
    for (const char *line : lines)
        section.Add(Q(line));
    return section;
}

std::vector<QString> Lines(const TStringList &list) {
    std::vector<QString> lines;
    lines.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Strings(i));
    return lines;
}

// Collects the kinds in queue order and checks on the way that every call queue agrees with the
// mode about its name and with its own call list about its kind.
std::vector<int> Kinds(const TQueueMode &mode) {
    std::vector<int> kinds;
    for (int i = 0; i < mode.Count(); ++i) {
        const TCallQueue *queue = mode.GetCallQueue(i);
        EXPECT_NE(queue, nullptr) << i;
        // EXPECT_NE records a failure but goes on, so the loop has to leave before the null queue
        // is used.
        if (!queue)
            return kinds;
        EXPECT_EQ(queue->Name(), mode.GetQueueName(i));
        EXPECT_EQ(queue->List()->Kind(), queue->Kind());
        kinds.push_back(queue->Kind());
    }
    return kinds;
}

// The values differ from the defaults of a loaded queue, with call threshold 4 instead of 3 and
// the waiting time alarm off, so a test can tell that Assign carried them over.
TQueueSettingsListEntry *Entry(const char *name) {
    return new TQueueSettingsListEntry(Q(name), 0, true, false, 4, 60, Q("/tmp/a.wav"));
}

// The wait of the queued calls is measured against a clock the test moves by hand.
class QueueModeTest : public ConsoleTest {
protected:
    QueueModeTest() : now(QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0))) {
        // The clock function captures the fixture, so it must not stay installed once the fixture
        // is gone; the destructor takes it out.
        SetQueueClock([this] { return now; });
    }
    ~QueueModeTest() override {
        SetQueueClock(nullptr);
        // A test may leave g_Language pointing at an object that ended with the test body.
        // Resetting it here keeps the next test from using it.
        g_Language = nullptr;
    }

    // The place where GetDefaultMediaFile looks for its sound. The file does not exist until a
    // test writes it.
    QString DingPath() const { return GetUserDataPath(Q("\\Sounds\\ding.wav")); }

    QDateTime now;
};

TEST_F(QueueModeTest, OutOfRangeResultsAndIgnoredSetters) {
    TQueueMode mode;
    const TStringList section = Section({"Queue 1 Name=Sales"});
    mode.Load(&section);
    // Valid positions are 0 to 7, so these two lie just outside at either end.
    for (int index : {-1, 8}) {
        EXPECT_EQ(mode.GetCallThreshold(index), -1) << index;
        EXPECT_EQ(mode.GetWaitingTimeThreshold(index), -1) << index;
        // Outside the range both alarm switches read as on, yet CheckAlarm and IsAlarmed stay
        // false.
        EXPECT_TRUE(mode.GetCallsInQueueAlarm(index)) << index;
        EXPECT_TRUE(mode.GetWaitingTimeAlarm(index)) << index;
        EXPECT_TRUE(mode.GetQueueName(index).isEmpty()) << index;
        EXPECT_TRUE(mode.GetMediaFile(index).isEmpty()) << index;
        EXPECT_TRUE(mode.GetQueueStatusText(index).isEmpty()) << index;
        EXPECT_EQ(mode.GetCallQueue(index), nullptr) << index;
        EXPECT_EQ(mode.GetCallsInQueue(index), 0) << index;
        EXPECT_EQ(mode.GetLongestWaitTime(index), 0) << index;
        EXPECT_FALSE(mode.CheckAlarm(index)) << index;
        EXPECT_FALSE(mode.IsAlarmed(index)) << index;
        // The setters are called for their lack of effect: afterwards the count is still 1 and no
        // queue is named X.
        mode.SetQueueName(index, Q("X"));
        mode.SetCallThreshold(index, 1);
        mode.ResetEntry(index);
    }
    EXPECT_EQ(mode.Count(), 1);
    EXPECT_EQ(mode.FindQueue(Q("X")), -1);
    // In range whatever the count: position 5 has its defaults and no call queue.
    EXPECT_EQ(mode.GetCallThreshold(5), 3);
    EXPECT_EQ(mode.GetWaitingTimeThreshold(5), 90);
    EXPECT_EQ(mode.GetCallQueue(5), nullptr);
    EXPECT_EQ(mode.GetQueueStatusText(0), Q("Normal"));
}

TEST_F(QueueModeTest, KindsFollowTheRecallQueueAfterLoadAndAssign) {
    TQueueMode mode;
    const TStringList plain =
        Section({"Queue 1 Name=A", "Queue 2 Name=B", "Queue 3 Name=R", "Queue 4 Name=D"});
    mode.Load(&plain);
    // Without a recall queue every kind is 0. With one, the recall queue has kind 2 and the others
    // kind 1.
    EXPECT_EQ(mode.RecallQueueIndex(), -1);
    EXPECT_EQ(Kinds(mode), (std::vector<int>{0, 0, 0, 0}));

    TStringList withRecall = plain;
    withRecall.Add(Q("Recall Queue Index=2"));
    // The index counts from 0 but the keys count from 1, so 2 means the queue named by "Queue 3
    // Name".
    mode.Load(&withRecall);
    EXPECT_EQ(mode.RecallQueueIndex(), 2);
    EXPECT_EQ(Kinds(mode), (std::vector<int>{1, 1, 2, 1}));

    TQueueSettingsList list;
    for (const char *name : {"A", "B", "R", "D"})
        list.Add(Entry(name));
    // The mode still has the kinds from the load before, so -1 must turn them all back to 0.
    mode.Assign(&list, -1);
    EXPECT_EQ(Kinds(mode), (std::vector<int>{0, 0, 0, 0}));
    mode.Assign(&list, 2);
    EXPECT_EQ(Kinds(mode), (std::vector<int>{1, 1, 2, 1}));
    EXPECT_EQ(mode.GetCallThreshold(3), 4);
    EXPECT_FALSE(mode.GetWaitingTimeAlarm(3));
    EXPECT_EQ(mode.GetMediaFile(3), Q("/tmp/a.wav"));
    // A recall index that names no entry means none.
    mode.Assign(&list, 4);
    EXPECT_EQ(mode.RecallQueueIndex(), -1);
    // A null list empties the queues and keeps the recall index.
    mode.Assign(&list, 1);
    mode.Assign(nullptr, 3);
    EXPECT_EQ(mode.Count(), 0);
    EXPECT_EQ(mode.RecallQueueIndex(), 1);
    EXPECT_EQ(mode.GetCallQueue(0), nullptr);
}

TEST_F(QueueModeTest, CheckAlarmIsTrueOnlyOnEnteringAlarm) {
    TQueueMode mode;
    // The waiting time alarm is off, so the number of calls decides alone, against the default
    // threshold of 3.
    const TStringList section = Section({"Queue 1 Name=Sales", "Queue 1 Waiting Time Alarm=0"});
    mode.Load(&section);
    TQueuedCallList *calls = mode.GetCallQueue(0)->List();
    calls->AddCall(Q("c1"), false);
    calls->AddCall(Q("c2"), false);
    EXPECT_FALSE(mode.CheckAlarm(0));
    calls->AddCall(Q("c3"), false);
    // The third call reaches the threshold, and reaching it is enough. The next check returns
    // false because the queue is already in alarm, while IsAlarmed stays true.
    EXPECT_TRUE(mode.CheckAlarm(0));
    EXPECT_TRUE(mode.IsAlarmed(0));
    EXPECT_FALSE(mode.CheckAlarm(0));
    EXPECT_EQ(mode.GetAlarmedQueueNames()->ToQStringList(), QStringList{Q("Sales")});
    EXPECT_EQ(mode.GetQueueStatusText(0), Q("Alarmed"));

    calls->RemoveCall(Q("c3"), false);
    // With two calls left this check clears the flag. It has to run before the call returns, or
    // the next alarm would not count as a new one.
    EXPECT_FALSE(mode.CheckAlarm(0));
    EXPECT_FALSE(mode.IsAlarmed(0));
    EXPECT_EQ(mode.GetAlarmedQueueNames()->Count(), 0);
    calls->AddCall(Q("c3"), false);
    EXPECT_TRUE(mode.CheckAlarm(0));

    // Both alarms off: never in alarm, and the flag is cleared.
    mode.SetCallsInQueueAlarm(0, false);
    // Three calls are still waiting and the flag is set, so it is the switched-off alarm that
    // clears it.
    EXPECT_FALSE(mode.CheckAlarm(0));
    EXPECT_FALSE(mode.IsAlarmed(0));

    // A negative threshold compares as a huge unsigned one.
    mode.SetCallsInQueueAlarm(0, true);
    // Converted to unsigned, -1 is the largest value there is, so three calls stay below it
    // although the alarm is on.
    mode.SetCallThreshold(0, -1);
    EXPECT_FALSE(mode.CheckAlarm(0));
}

TEST_F(QueueModeTest, WaitOfNinetyWholeSecondsTripsThreshold90) {
    TQueueMode mode;
    // The call count alarm is off here, so the wait alone can trip the alarm.
    const TStringList section = Section({"Queue 1 Name=Sales", "Queue 1 Calls In Queue Alarm=0"});
    mode.Load(&section);
    mode.GetCallQueue(0)->List()->AddCall(Q("c1"), false);
    // 89999 ms are 89 whole seconds, as the fraction is cut off and not rounded. One more
    // millisecond makes 90, which meets the default threshold.
    now = now.addMSecs(89999);
    EXPECT_EQ(mode.GetLongestWaitTime(0), 89);
    EXPECT_FALSE(mode.CheckAlarm(0));
    EXPECT_FALSE(mode.IsWaitingTimeAlarm(0));
    now = now.addMSecs(1);
    // This looks at the wait directly, without CheckAlarm having run, and it does not set the
    // flag: CheckAlarm below still reports a new alarm.
    EXPECT_TRUE(mode.IsWaitingTimeAlarm(0));
    EXPECT_FALSE(mode.IsCallCountAlarm(0));
    EXPECT_TRUE(mode.CheckAlarm(0));
}

TEST_F(QueueModeTest, SetQueueNameCountRule) {
    TQueueMode mode;
    mode.SetQueueName(0, Q("A"));
    // The count changes when a name goes from empty to set or back. Setting the same name again or
    // renaming a queue leaves it alone.
    mode.SetQueueName(0, Q("A"));
    EXPECT_EQ(mode.Count(), 1);
    mode.SetQueueName(0, Q("B"));
    EXPECT_EQ(mode.Count(), 1);
    for (int i = 1; i < 8; ++i)
        mode.SetQueueName(i, Q("Q") + QString::number(i));
    EXPECT_EQ(mode.Count(), 8);
    mode.SetQueueName(8, Q("Ninth"));
    EXPECT_EQ(mode.Count(), 8);
    // Clearing a name takes one off the count, but clearing it a second time must not take off
    // another.
    mode.SetQueueName(7, QString());
    EXPECT_EQ(mode.Count(), 7);
    mode.SetQueueName(7, QString());
    EXPECT_EQ(mode.Count(), 7);
}

TEST_F(QueueModeTest, SaveAfterLoadWritesTheConfiguredQueuesInOrder) {
    TQueueMode mode;
    // Holds several special cases: the recall key comes before the queues, "abc" is no number, the
    // colour is hexadecimal, and queue 4 has a threshold but no name.
    const TStringList section = Section({
        "Recall Queue Index=1",
        "Queue 1 Name=Sales",
        "Queue 1 Call Threshold=5",
        "Queue 2 Name=Recall Queue",
        "Queue 2 Calls In Queue Alarm=0",
        "Queue 3 Name=Support",
        "Queue 3 Waiting Time Threshold=abc",
        "Queue 3 Media File=/media/alarm.wav",
        "Normal Queue Color=$FF00",
        "Queue 4 Call Threshold=9",
    });
    mode.Load(&section);
    // Queue 4 has no name, so it is not a queue and its threshold is not saved either.
    ASSERT_EQ(mode.Count(), 3);
    TStringList saved = Section({"Stale=1"});
    mode.Save(&saved);
    // Values come back in normal form: "abc" has become the default 90, and $FF00 is written as
    // 255 * 256 = 65280. Missing keys appear with their defaults, the colours and the recall index
    // close the section, and the stale line is gone.
    EXPECT_EQ(Lines(saved), (std::vector<QString>{
                                Q("Queue 1 Name=Sales"),
                                Q("Queue 1 Calls In Queue Alarm=1"),
                                Q("Queue 1 Waiting Time Alarm=1"),
                                Q("Queue 1 Call Threshold=5"),
                                Q("Queue 1 Waiting Time Threshold=90"),
                                Q("Queue 1 Media File="),
                                Q("Queue 2 Name=Recall Queue"),
                                Q("Queue 2 Calls In Queue Alarm=0"),
                                Q("Queue 2 Waiting Time Alarm=1"),
                                Q("Queue 2 Call Threshold=3"),
                                Q("Queue 2 Waiting Time Threshold=90"),
                                Q("Queue 2 Media File="),
                                Q("Queue 3 Name=Support"),
                                Q("Queue 3 Calls In Queue Alarm=1"),
                                Q("Queue 3 Waiting Time Alarm=1"),
                                Q("Queue 3 Call Threshold=3"),
                                Q("Queue 3 Waiting Time Threshold=90"),
                                Q("Queue 3 Media File=/media/alarm.wav"),
                                Q("Normal Queue Color=65280"),
                                Q("Alarm Queue Color=255"),
                                Q("Recall Queue Index=1"),
                            }));
    // Nothing is written into no section, and an empty mode writes the closing keys alone.
    mode.Save(nullptr);
    TQueueMode empty;
    empty.Save(&saved);
    EXPECT_EQ(Lines(saved), (std::vector<QString>{Q("Normal Queue Color=32768"), Q("Alarm Queue Color=255"),
                                                  Q("Recall Queue Index=-1")}));
}

TEST_F(QueueModeTest, GapsArePackedAndTheRecallIndexFollowsItsQueue) {
    TQueueMode mode;
    // Positions 0, 2 and 4 have names and are packed to 0, 1 and 2. The recall index 4 must follow
    // its queue to 2.
    const TStringList section =
        Section({"Queue 1 Name=A", "Queue 2 Name=", "Queue 3 Name=C", "Queue 3 Call Threshold=7",
                 "Queue 5 Name=Recall Queue", "Queue 6 Call Threshold=8", "Recall Queue Index=4"});
    mode.Load(&section);
    ASSERT_EQ(mode.Count(), 3);
    EXPECT_EQ(mode.GetQueueName(1), Q("C"));
    // The settings move with the name, so C brings its threshold 7 to position 1. The recall queue
    // has no threshold of its own and shows the default 3, not the 8 given for the nameless queue
    // 6.
    EXPECT_EQ(mode.GetCallThreshold(1), 7);
    EXPECT_EQ(mode.GetQueueName(2), Q("Recall Queue"));
    EXPECT_EQ(mode.GetCallThreshold(2), 3);
    EXPECT_EQ(mode.RecallQueueIndex(), 2);
    EXPECT_EQ(Kinds(mode), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(mode.FindQueue(Q("C")), 1);
    EXPECT_EQ(mode.FindQueue(Q("c")), -1);
    TStringList saved;
    mode.Save(&saved);
    // Save writes the packed positions, so the former queue 5 is now queue 3 and there is no queue
    // 4.
    EXPECT_EQ(saved.Values(Q("Queue 3 Name")), Q("Recall Queue"));
    EXPECT_EQ(saved.IndexOfName(Q("Queue 4 Name")), -1);
    EXPECT_EQ(saved.Values(Q("Recall Queue Index")), Q("2"));

    // A recall index naming an empty position names no queue.
    const TStringList emptyRecall = Section({"Queue 1 Name=A", "Queue 3 Name=C", "Recall Queue Index=1"});
    // Index 1 points at the missing queue 2. After packing, C stands at position 1, but the index
    // must not be taken to mean C.
    mode.Load(&emptyRecall);
    EXPECT_EQ(mode.RecallQueueIndex(), -1);
    EXPECT_EQ(Kinds(mode), (std::vector<int>{0, 0}));
}

TEST_F(QueueModeTest, DefaultMediaFilePresentAndAbsent) {
    const TStringList section = Section({"Queue 1 Name=A"});
    TQueueMode mode;
    EXPECT_TRUE(TQueueMode::GetDefaultMediaFile().isEmpty());
    // The default is looked up during the load, so without the sound file the queue ends up with
    // no media file.
    mode.Load(&section);
    EXPECT_TRUE(mode.GetMediaFile(0).isEmpty());

    WriteBytes(DingPath(), "RIFF");
    EXPECT_EQ(TQueueMode::GetDefaultMediaFile(), DingPath());
    // The file exists now, but the queue gets it through a new load. Position 4, which has no
    // queue, gets the default as well.
    mode.Load(&section);
    EXPECT_EQ(mode.GetMediaFile(0), DingPath());
    EXPECT_EQ(mode.GetMediaFile(4), DingPath());
    // An empty stored value is kept empty.
    const TStringList empty = Section({"Queue 1 Name=A", "Queue 1 Media File="});
    mode.Load(&empty);
    EXPECT_TRUE(mode.GetMediaFile(0).isEmpty());
}

TEST_F(QueueModeTest, HuntCallListReachesItsQueueOnly) {
    TQueueMode mode;
    const TStringList section =
        Section({"Queue 1 Name=Sales", "Queue 2 Name=Support", "Recall Queue Index=1"});
    mode.Load(&section);
    // The last field marks a recall, so c2 is left out here and c1 and c3 make the two calls
    // counted below.
    mode.ProcessHuntCallList(Q("Sales"), Q("c1,201,Ann,0\r\nc2,202,Bob,1\r\nc3,203,Cy,0\r\n"));
    // The ordinary queue takes no recalls while a recall queue exists.
    EXPECT_EQ(mode.GetCallsInQueue(0), 2);
    EXPECT_EQ(mode.GetCallsInQueue(1), 0);
    // The same recall is taken by the recall queue. This line ends with a bare line feed, which
    // works as well as the pair used above.
    mode.ProcessHuntCallList(Q("Support"), Q("c2,202,Bob,1\n"));
    EXPECT_EQ(mode.GetRecallCallCount(1), 1);
    mode.ProcessHuntCallList(Q("Unknown"), Q("c9,209,Zed,0\n"));
    // Queue names are compared with their case, so this empty list does not reach Sales, which
    // keeps its two calls.
    mode.ProcessHuntCallList(Q("sales"), Q(""));
    EXPECT_EQ(mode.GetCallsInQueue(0), 2);
    // A new load starts every queue empty.
    mode.Load(&section);
    EXPECT_EQ(mode.GetCallsInQueue(0), 0);
}

TEST_F(QueueModeTest, StatusTextIsTranslated) {
    const QString file = Path(Q("de.ini"));
    WriteBytes(file, "[Messages]\nNormal=Normal (de)\nAlarmed=Alarmiert\n");
    TComponent owner(nullptr, Q("MainForm"));
    // The language belongs to the local owner and goes with it at the end of the test; the
    // fixture's destructor then resets the global pointer.
    auto *language = new TLanguage(&owner, Q("Language"));
    language->SetLanguageFile(file);
    g_Language = language;
    TQueueMode mode;
    const TStringList section = Section({"Queue 1 Name=A", "Queue 1 Call Threshold=0"});
    mode.Load(&section);
    // A threshold of 0 is met even by an empty queue, but the text stays normal until CheckAlarm
    // has set the flag.
    EXPECT_EQ(mode.GetQueueStatusText(0), Q("Normal (de)"));
    EXPECT_TRUE(mode.CheckAlarm(0));
    EXPECT_EQ(mode.GetQueueStatusText(0), Q("Alarmiert"));
}

TEST(QueueSettingsListTest, OwnsItsEntries) {
    TQueueSettingsList list;
    EXPECT_EQ(list.Add(Entry("A")), 0);
    EXPECT_EQ(list.Add(Entry("B")), 1);
    EXPECT_EQ(list.Add(Entry("C")), 2);
    // Positions outside the list give null, both past the end and below 0.
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    // Moving the last entry to the front turns A, B, C into C, A, B. Deleting position 1 then
    // removes A and leaves C, B, while deleting position 5 does nothing.
    list.Move(2, 0);
    EXPECT_EQ(list.GetItem(0)->QueueName, Q("C"));
    list.Delete(1);
    list.Delete(5);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(1)->QueueName, Q("B"));
    list.ClearAll();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
