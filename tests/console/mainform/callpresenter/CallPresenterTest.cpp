// The main window's call events, current call and call display, with calls played by the
// in-process phone system against the logged-in window; and the presenter alone, without a window.
#include "console/calls/CallInfo.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/Calllist.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Queuemode.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/PultraFormControls.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/widgets/Colors.h"
#include "engine/CallCauses.h"
#include "engine/TelephonyEngine.h"
#include "platform/Component.h"
#include "platform/MediaPlayer.h"
#include "platform/StringList.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EngineLoopback.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallMessage.h"
#include "tests/support/FakeCallScript.h"
#include "tests/support/FakeRecords.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The limit in milliseconds for each PumpEventsUntil wait here. It stands well above the
// one-second timers some tests wait for, so a slow machine does not fail them.
constexpr int kWaitMs = 5000;

// A player that records what the window asks of it.
class RecordingPlayer : public TCallPresenter::TCallSoundPlayer {
public:
    // Reports success without touching the file, so the presenter goes on to Play and a test needs
    // no real sound data.
    bool Open(const QString &fileName) override {
        Opened.push_back(fileName);
        return true;
    }
    void Play() override { ++Plays; }
    void Close() override { ++Closes; }
    // Grows only when the presenter asks to open a file, so an empty list proves that a missing
    // file was turned down before the player was reached.
    std::vector<QString> Opened;
    int Plays = 0;
    int Closes = 0;
};

// Counts what reaches the window's controls while it lives: each action's change, and each widget's
// enabled, shown or hidden and tool-tip change, as they happen.
class ControlChanges : public QObject {
public:
    // Watches only the actions and widgets that exist when it is built. Its connections and event
    // filters end with it, which is why the tests keep each watcher in a block of its own around
    // the step they measure.
    explicit ControlChanges(QWidget *window) {
        // An action is no widget and gets none of the events filtered below, so its changed signal
        // is used. That signal also covers text, icon and tool tip, not just the enabled state.
        for (QAction *action : window->findChildren<QAction *>())
            connect(action, &QAction::changed, this, [this, action] { Note(action); });
        for (QWidget *widget : window->findChildren<QWidget *>())
            widget->installEventFilter(this);
    }
    // Only listens: it returns false for each event, so the watched widget still handles it as
    // usual.
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::EnabledChange:
        // The ToParent events follow a widget's own show or hide call even while the window itself
        // is not on screen. Plain Show and Hide would depend on the ancestors being visible.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ToolTipChange:
            Note(watched);
            break;
        default:
            break;
        }
        return false;
    }
    // The names of the controls touched, one entry per change.
    std::vector<std::string> Touched;

private:
    // A control without an object name adds an empty string, so it still counts as a change.
    void Note(QObject *control) { Touched.push_back(control->objectName().toStdString()); }
};

// Each test gets a fresh window that is logged in and has no call. Tests reach the presenter
// through Form().Calls() and hold the engine's calls only through QPointer, so the fixture never
// keeps a call alive.
class CallPresenterTest : public ::testing::Test {
protected:
    // A failed login is fatal here, so the test body is skipped and does not run against a window
    // without a session.
    void SetUp() override { ASSERT_TRUE(window.LogIn()); }
    TPultraForm &Form() { return window.Form(); }
    // Every call the test played, to check that the session reset frees them.
    QPointer<TCall> Track(const CMCallId &id) {
        TCall *call = Form().TelephonyEngine->Find(id);
        calls.push_back(call);
        return call;
    }
    // Ends the session, so it comes last in a test. It checks the calls, the lists, the timers and
    // the commands in turn. Make call and reclaim are enabled while connected without a call, so
    // finding them off tells a closed session from one that is merely idle.
    void ExpectResetFreesEveryCall() {
        // The phone system ends the session.
        ASSERT_TRUE(window.Phone().CallControl().SendClose());
        // The close is only sent above; the window learns of it while events are pumped, and the
        // state checked below is valid only after that.
        ASSERT_TRUE(PumpEventsUntil([&] { return Form().Session().ConnectionState() == CS_SESSION_CLOSED; },
                                    kWaitMs));
        // Calls may be freed a little after the session closes, so each pointer is polled. A
        // QPointer turns null when its object is destroyed.
        for (const QPointer<TCall> &call : calls)
            EXPECT_TRUE(PumpEventsUntil([&] { return call.isNull(); }, kWaitMs))
                << "a call outlived the reset";
        EXPECT_EQ(Form().Calls().GetCurrentCall(), nullptr);
        EXPECT_EQ(gp_CallList->Count(), 0);
        EXPECT_EQ(Form().Calls().CallWaitList()->GetCount(), 0);
        EXPECT_FALSE(Form().Calls().HoldAutoAnswerArmed());
        EXPECT_FALSE(Form().Calls().Timer1Second().isActive());
        // The enabling table has turned the call commands off.
        for (QAction *item : {Form().AnswerCallMenuItem, Form().MakeCallMenuItem, Form().HangupMenuItem,
                              Form().DialPadMenuItem, Form().SendMessageMenuItem, Form().ReclaimCallMenuItem})
            EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    }

    CallingMainWindow window;
    // Pointers to calls the engine made; the entries own nothing and become null as the calls die.
    std::vector<QPointer<TCall>> calls;
};

} // namespace

// Covers who becomes current. A ringing call takes the place only when it is empty, while a
// dialled call takes it even from a ringing one. The list keeps all three calls in either case.
TEST_F(CallPresenterTest, FirstSetUpBecomesCurrentASecondDoesNotASetUpAcknowledgeDoes) {
    // Connected without a call.
    EXPECT_TRUE(Form().MakeCallMenuItem->isEnabled());
    EXPECT_TRUE(Form().ReclaimCallMenuItem->isEnabled());
    EXPECT_FALSE(Form().AnswerCallMenuItem->isEnabled());

    auto first = window.Call({12, 34, 1});
    ASSERT_TRUE(first.Ringing(Q("301")));
    Track(first.Id());
    // The three numbers of the identifier are joined with dots, so {12, 34, 1} reads as "12.34.1".
    EXPECT_EQ(Form().Calls().GetCurrentCallId(), Q("12.34.1"));
    EXPECT_EQ(Form().Calls().ShownCallState(), CSIncoming);
    EXPECT_EQ(Form().Calls().AsideCallInfoFrame()->Call(), Form().Calls().GetCurrentCall());
    // The information record arrived: the call knows its caller and is incoming.
    EXPECT_EQ(Form().Calls().GetCurrentCall()->Direction(), INCOMING_CALL);
    EXPECT_EQ(Form().Calls().GetCurrentCall()->CallingNumber(), Q("301"));
    EXPECT_TRUE(Form().AnswerCallMenuItem->isEnabled());
    EXPECT_TRUE(Form().AnswerCallButton->isEnabled());
    // Hold needs a connected call, so it stays off while this one rings; reclaim, on before the
    // call, goes off.
    EXPECT_FALSE(Form().HoldCallMenuItem->isEnabled());
    EXPECT_FALSE(Form().ReclaimCallMenuItem->isEnabled());

    auto second = window.Call({12, 34, 2});
    ASSERT_TRUE(second.Ringing(Q("302")));
    Track(second.Id());
    // The second call is in the list, so the count is 2, but the display stays with the call that
    // rang first.
    EXPECT_EQ(Form().Calls().GetCurrentCallId(), Q("12.34.1"));
    EXPECT_EQ(gp_CallList->Count(), 2);

    auto outgoing = window.Call({12, 34, 3});
    ASSERT_TRUE(outgoing.Dialled(Q("2005")));
    Track(outgoing.Id());
    // Dialling moves the current place from 12.34.1 to 12.34.3. The two ringing calls are not
    // dropped, hence a count of 3 below.
    EXPECT_EQ(Form().Calls().GetCurrentCallId(), Q("12.34.3"));
    EXPECT_EQ(Form().Calls().GetCurrentCall()->Direction(), OUTGOING_CALL);
    EXPECT_EQ(gp_CallList->Count(), 3);

    ExpectResetFreesEveryCall();
}

// The rule kept here is that a periodic update writes to a control only when its state differs.
// Otherwise each second would bring needless change signals and repaints.
TEST_F(CallPresenterTest, TheOneSecondTickTouchesNoControlWhoseStateStaysAndACallStillChangesThem) {
    using ::testing::IsEmpty;
    // Connected without a call: the tick leaves every control alone.
    Form().Calls().Timer1SecondTimer();
    {
        // Built after one tick has already run, so whatever a first tick settles is not counted
        // against the two that follow.
        ControlChanges changes(&Form());
        Form().Calls().Timer1SecondTimer();
        Form().Calls().Timer1SecondTimer();
        EXPECT_THAT(changes.Touched, IsEmpty());
    }
    // A ringing call changes the controls; then the tick, which shows its duration, touches none.
    {
        // This watcher must see something. Without that check the empty results before and after
        // could also come from a watcher that notices nothing.
        ControlChanges changes(&Form());
        auto call = window.Call({12, 34, 7});
        ASSERT_TRUE(call.Ringing(Q("301")));
        Track(call.Id());
        EXPECT_FALSE(changes.Touched.empty());
    }
    EXPECT_TRUE(Form().AnswerCallMenuItem->isEnabled());
    {
        ControlChanges changes(&Form());
        Form().Calls().Timer1SecondTimer();
        // Calls the update directly as well, so the rule is checked for the shared update and not
        // just for the tick.
        Form().Calls().UpdateCallControls();
        EXPECT_THAT(changes.Touched, IsEmpty());
    }
    EXPECT_TRUE(Form().AnswerCallMenuItem->isEnabled());
    EXPECT_TRUE(Form().AnswerCallButton->isEnabled());
    // Its release turns them back.
    ASSERT_TRUE(window.Call({12, 34, 7}).ReleaseComplete());
    // The wait is on the menu item; the button is read straight after it, so both have to follow
    // from the same update.
    EXPECT_TRUE(PumpEventsUntil([&] { return !Form().AnswerCallMenuItem->isEnabled(); }, kWaitMs));
    EXPECT_FALSE(Form().AnswerCallButton->isEnabled());
    EXPECT_TRUE(Form().MakeCallMenuItem->isEnabled());
    ExpectResetFreesEveryCall();
}

// A widget's palette can pass down to its children. The test takes the idle values first, lets a
// call change the colour and change it back, then checks that the list inside kept its own palette
// throughout.
TEST_F(CallPresenterTest, TheStatusColourShowsOnTheFramesBorderAloneNotOnTheListInside) {
    TCallInfoFrame *frame = Form().Calls().AsideCallInfoFrame();
    // Taken from the panel before the call, so the test depends on no particular colour.
    const int idle = PanelColor(frame->CallStatusPanel);
    // The cache key identifies a palette's contents; an equal key at the end means that the header
    // was not given a different palette on the way.
    const qint64 listColours = frame->CallInfoListView->header()->palette().cacheKey();
    auto call = window.Call({12, 34, 8});
    ASSERT_TRUE(call.Ringing(Q("301")));
    Track(call.Id());
    EXPECT_NE(PanelColor(frame->CallStatusPanel), idle);
    ASSERT_TRUE(call.ReleaseComplete());
    // Waiting for the idle colour makes sure that both changes, to the status colour and back,
    // have happened before the keys are compared.
    EXPECT_TRUE(PumpEventsUntil([&] { return PanelColor(frame->CallStatusPanel) == idle; }, kWaitMs));
    // A new palette for the list would have its header paint (and cache) its sections anew.
    EXPECT_EQ(frame->CallInfoListView->header()->palette().cacheKey(), listColours);
    EXPECT_EQ(frame->CallInfoListView->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Window));
}

// Arms the command twice: once to let it run out, once to have it meet a call. Between the two the
// first call is released, because only a ringing call that becomes current is answered.
TEST_F(CallPresenterTest, HoldAndAnswerNextAnswersOnlyWithinItsSecond) {
    EXPECT_EQ(Form().Calls().AutoAnswerTimer()->interval(), 1000);
    // After the second nothing is answered.
    Form().Calls().ArmHoldAutoAnswer();
    EXPECT_TRUE(Form().Calls().HoldAutoAnswerArmed());
    // Runs the real interval of 1000 ms, which fits within the limit of 5000.
    ASSERT_TRUE(PumpEventsUntil([&] { return !Form().Calls().HoldAutoAnswerArmed(); }, kWaitMs));
    auto late = window.Call({20, 1, 1});
    ASSERT_TRUE(late.Ringing(Q("301")));
    Track(late.Id());
    EXPECT_EQ(Form().Calls().GetCurrentCallId(), Q("20.1.1"));
    // A count of zero means something only once the requests already sent have arrived, so the
    // barrier comes before the count.
    ASSERT_TRUE(window.Barrier());
    // The answer request carries no call identifier: the phone system answers the ringing call.
    EXPECT_EQ(window.RequestCount(CMConnect), 0);
    // Leaves no current call, so that the next ringing call takes the place and can trigger the
    // answer.
    ASSERT_TRUE(late.ReleaseComplete(CallCauses::NewCall));
    EXPECT_EQ(Form().Calls().GetCurrentCall(), nullptr);

    // Within the second (held open here, so that a loaded machine cannot end it first) the call that
    // becomes current is answered and the command disarmed.
    Form().Calls().AutoAnswerTimer()->setInterval(60000);
    // Armed after the interval was changed, so this run of the timer starts with the long period.
    Form().Calls().ArmHoldAutoAnswer();
    auto next = window.Call({20, 1, 2});
    ASSERT_TRUE(next.Ringing(Q("302")));
    Track(next.Id());
    EXPECT_TRUE(window.WaitForRequests(CMConnect, 1));
    EXPECT_FALSE(Form().Calls().HoldAutoAnswerArmed());
    // Once the command is used its timer must stop too, or it would fire later for a command that
    // is no longer armed.
    EXPECT_FALSE(Form().Calls().AutoAnswerTimer()->isActive());

    ExpectResetFreesEveryCall();
}

// With 30.1.1 current and 30.1.2 waiting, the first release moves the second call up and the next
// release leaves nothing to move up.
TEST_F(CallPresenterTest, ReleasingTheCurrentCallPromotesTheFirstRingingCallOrEmptiesTheFrame) {
    auto first = window.Call({30, 1, 1});
    auto second = window.Call({30, 1, 2});
    // The order of ringing decides which call is current, not the order in which the two handles
    // were made above.
    ASSERT_TRUE(first.Ringing(Q("301")));
    Track(first.Id());
    ASSERT_TRUE(second.Ringing(Q("302")));
    Track(second.Id());
    ASSERT_EQ(Form().Calls().GetCurrentCallId(), Q("30.1.1"));

    ASSERT_TRUE(first.ReleaseComplete(CallCauses::NewCall));
    EXPECT_EQ(Form().Calls().GetCurrentCallId(), Q("30.1.2"));
    // The frame and the presenter must name the same call after the promotion; a frame left behind
    // would still point to the released one.
    EXPECT_EQ(Form().Calls().AsideCallInfoFrame()->Call(), Form().Calls().GetCurrentCall());
    EXPECT_EQ(gp_CallList->FindCallItemById(Q("30.1.1")), nullptr);

    ASSERT_TRUE(second.ReleaseComplete(CallCauses::NewCall));
    EXPECT_EQ(Form().Calls().GetCurrentCall(), nullptr);
    // Without a current call the identifier reads "(null)" and not an empty text, so code that
    // compares identifiers has to expect that word.
    EXPECT_EQ(Form().Calls().GetCurrentCallId(), Q("(null)"));
    EXPECT_EQ(Form().Calls().ShownCallState(), CSNone);
    EXPECT_EQ(Form().Calls().AsideCallInfoFrame()->CallInfoListView->topLevelItemCount(), 0);
    EXPECT_EQ(gp_CallList->Count(), 0);

    ExpectResetFreesEveryCall();
}

// Two waiting calls bring up the list and hide the call frame. When 40.1.1 is released one call
// remains, and the two views swap back with 40.1.2 in the frame.
TEST_F(CallPresenterTest, TwoWaitingCallsShowTheWaitListAndOneShowsTheCurrentCallAgain) {
    auto first = window.Call({40, 1, 1});
    auto second = window.Call({40, 1, 2});
    ASSERT_TRUE(first.Ringing(Q("301")));
    Track(first.Id());
    ASSERT_TRUE(second.Ringing(Q("302")));
    Track(second.Id());
    // The list fills first and is shown later by the tick, so the count and the visibility are
    // waited for separately.
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().Calls().CallWaitList()->GetCount() == 2; }, kWaitMs));
    // Within a second of the one-second tick.
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return Form().Calls().IsWaitListShown() && Form().Calls().WaitListVisible(); }, kWaitMs));
    // Asks for visibility relative to the form, so the answer does not depend on whether the form
    // itself is on screen.
    EXPECT_TRUE(Form().Calls().CallWaitList()->isVisibleTo(&Form()));
    EXPECT_FALSE(Form().Calls().AsideCallInfoFrame()->isVisibleTo(&Form()));

    ASSERT_TRUE(first.ReleaseComplete(CallCauses::NewCall));
    ASSERT_TRUE(PumpEventsUntil([&] { return !Form().Calls().IsWaitListShown(); }, kWaitMs));
    EXPECT_FALSE(Form().Calls().WaitListVisible());
    EXPECT_TRUE(Form().Calls().AsideCallInfoFrame()->isVisibleTo(&Form()));
    EXPECT_EQ(Form().Calls().GetCurrentCallId(), Q("40.1.2"));
    EXPECT_EQ(Form().Calls().AsideCallInfoFrame()->Call(), Form().Calls().GetCurrentCall());

    ExpectResetFreesEveryCall();
}

// Wraps the window's two release handlers, plays four calls that end in different ways and
// compares the decision at each event with a table.
TEST_F(CallPresenterTest, HistoryDecisionOfMissedUnansweredOutgoingAndCause120Calls) {
    // What the window's release handlers left on each call, as the history decision sees it.
    struct Seen {
        QString id;
        THistoryEvent event;
        THistoryChange change;
    };
    std::vector<Seen> seen;
    TTelephonyEngine *engine = Form().TelephonyEngine;
    // Copies of the window's own handlers, needed both to call them from the wrappers and to put
    // them back afterwards.
    const auto release = engine->OnCallRelease;
    const auto releaseComp = engine->OnCallReleaseComp;
    // Calls the window's handler first, because the decision depends on what that handler leaves
    // on the call. The wrapper captures local variables by reference, so it must not stay
    // installed after the test body.
    engine->OnCallRelease = [&](QObject *sender, TCall *call) {
        release(sender, call);
        // Stores the identifier and the decision rather than the call, which is gone by the time
        // the results are compared.
        seen.push_back({call->Id(), THistoryEvent::Release,
                        CallHistoryChange(THistoryEvent::Release, THistoryCall::Of(*call))});
    };
    engine->OnCallReleaseComp = [&](QObject *sender, TCall *call) {
        releaseComp(sender, call);
        seen.push_back({call->Id(), THistoryEvent::ReleaseComplete,
                        CallHistoryChange(THistoryEvent::ReleaseComplete, THistoryCall::Of(*call))});
    };
    auto missed = window.Call({50, 1, 1});
    ASSERT_TRUE(missed.Ringing(Q("301")));
    ASSERT_TRUE(missed.Release(CallCauses::NewCall));
    ASSERT_TRUE(missed.ReleaseComplete(CallCauses::NewCall));
    auto outgoing = window.Call({50, 1, 2});
    ASSERT_TRUE(outgoing.Dialled(Q("2005")));
    ASSERT_TRUE(outgoing.Release(CallCauses::NewCall));
    ASSERT_TRUE(outgoing.ReleaseComplete(CallCauses::NewCall));
    // Rings and ends unanswered like the first call; only the cause differs, and it alone keeps
    // this call out of the history.
    auto returned = window.Call({50, 1, 3});
    ASSERT_TRUE(returned.Ringing(Q("303")));
    ASSERT_TRUE(returned.Release(CallCauses::RecallTimeout));
    ASSERT_TRUE(returned.ReleaseComplete(CallCauses::RecallTimeout));
    // Connected before its release, so it is not counted as missed.
    auto answered = window.Call({50, 1, 4});
    ASSERT_TRUE(answered.Ringing(Q("304")));
    ASSERT_TRUE(answered.ConnectWithInfo());
    ASSERT_TRUE(answered.Release(CallCauses::NewCall));
    // Restored before the last message is played, so the end of 50.1.4 is not recorded. That is
    // why the table has one row for it and two for each of the others.
    engine->OnCallRelease = release;
    engine->OnCallReleaseComp = releaseComp;
    ASSERT_TRUE(answered.ReleaseComplete(CallCauses::NewCall));

    using L = THistoryList;
    using E = THistoryEvent;
    // One row per recorded event, in the order played. For instance, the release of 50.1.1 adds it
    // to Missed and All, while its completion names Missed again but not All.
    const struct {
        const char *id;
        E event;
        std::vector<L> add;
    } expected[] = {
        {"50.1.1", E::Release, {L::Missed, L::All}},
        {"50.1.1", E::ReleaseComplete, {L::Missed}},
        {"50.1.2", E::Release, {L::Out, L::All}},
        {"50.1.2", E::ReleaseComplete, {}},
        {"50.1.3", E::Release, {}},
        {"50.1.3", E::ReleaseComplete, {}},
        {"50.1.4", E::Release, {}},
    };
    // Fatal on a mismatch, since the loop below uses one index for both sequences and would
    // otherwise read past the end of the table.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].id, Q(expected[i].id)) << i;
        EXPECT_EQ(seen[i].event, expected[i].event) << i;
        EXPECT_EQ(seen[i].change.Add, expected[i].add) << i;
    }
    // None of them is left in the window's lists.
    EXPECT_EQ(Form().Calls().GetCurrentCall(), nullptr);
    EXPECT_EQ(gp_CallList->Count(), 0);
}

// The notice about bert leaves the entry in the list: the count stays at first + 3 and cleo keeps
// position first + 2. Positions held elsewhere therefore remain valid after a deletion.
TEST_F(CallPresenterTest, DeletedUserKeepsTheUserListsOrder) {
    // After the phone system's own users.
    ASSERT_TRUE(PumpEventsUntil([&] { return gp_UserList->Ready(); }, kWaitMs));
    // The phone system's users come first and their number is not fixed, so the positions checked
    // below are counted from here.
    const int first = gp_UserList->Count();
    for (const char *name : {"anna", "bert", "cleo"})
        gp_UserList->AddUser(Q(name), Q("20") + Q(name).left(1), QString(), QString(), QString(), QString(),
                             false);
    // The notice belongs to no call, so it is played with an identifier of zeros.
    MainWindowCallPlayer::Call none = window.Call({0, 0, 0});
    ASSERT_TRUE(none.Play(FakeCallMessage::ShortCode(59, Q("bert")).Calling(Q("user-delete"))));
    ASSERT_EQ(gp_UserList->Count(), first + 3);
    EXPECT_EQ(gp_UserList->GetEntry(first)->UserName(), Q("anna"));
    EXPECT_EQ(gp_UserList->GetEntry(first + 1)->UserName(), Q("bert"));
    EXPECT_EQ(gp_UserList->GetEntry(first + 2)->UserName(), Q("cleo"));
}

// Follows one call through the script panel and its sound: a missing file, an existing one, then
// the connection that stops the sound.
TEST_F(CallPresenterTest, ScriptPanelShowsPlainTextAndTheSoundLoopsUntilTheCallConnects) {
    // The presenter becomes the owner on the next line. This plain pointer serves to read the
    // counters and holds only while the presenter keeps this player.
    auto *player = new RecordingPlayer;
    Form().Calls().SetCallSoundPlayer(std::unique_ptr<TCallPresenter::TCallSoundPlayer>(player));
    auto call = window.Call({60, 1, 1});
    ASSERT_TRUE(call.Ringing(Q("301")));
    Track(call.Id());

    // A missing script leaves the panel as it is.
    Form().Calls().ShowScriptFile(window.Path(Q("documents/none.txt")), call.IdText());
    EXPECT_EQ(Form().Calls().BsidePanelMode(), 0);
    const QString script = window.Path(Q("documents/Greeting.txt"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The tags and the entity would vanish or change if the text were read as markup; getting
        // the same characters back proves that it is shown as plain text.
        file.write("<b>Good morning</b>, &amp; welcome\n");
    }
    Form().Calls().ShowScriptFile(script, call.IdText());
    EXPECT_EQ(Form().Calls().BsidePanelMode(), 1);
    EXPECT_EQ(Form().Calls().ScriptCallId(), call.IdText());
    EXPECT_TRUE(Form().ScriptFilePanel->isVisibleTo(&Form()));
    EXPECT_FALSE(Form().DirectoryViewPanel->isVisibleTo(&Form()));
    EXPECT_EQ(Form().ScriptMemo->toPlainText(), Q("<b>Good morning</b>, &amp; welcome\n"));

    // The sound of a missing file plays nothing.
    TCallListItem *item = gp_CallList->FindCallItemById(call.IdText());
    ASSERT_NE(item, nullptr);
    // Set on the list item directly, so the test chooses the file without any directory lookup.
    item->MediaFile = window.Path(Q("documents/none.wav"));
    Form().Calls().PlayCallMediaFile(item);
    EXPECT_TRUE(player->Opened.empty());
    EXPECT_FALSE(Form().Calls().CallMediaPlaying());

    const QString sound = window.Path(Q("documents/Ring.wav"));
    {
        QFile file(sound);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Four bytes are enough, because the file only has to exist; the recording player never
        // reads it.
        file.write("RIFF");
    }
    item->MediaFile = sound;
    Form().Calls().PlayCallMediaFile(item);
    EXPECT_EQ(player->Opened, std::vector<QString>{sound});
    EXPECT_EQ(player->Plays, 1);
    EXPECT_TRUE(Form().Calls().CallMediaPlaying());
    // The playing state is kept in two places, the presenter and the list item, and both must
    // agree.
    EXPECT_TRUE(item->MediaPlaying);
    // Each end of the sound plays it again.
    player->OnNotify();
    player->OnNotify();
    // One play from the start and one for each of the two notifications make 3.
    EXPECT_EQ(player->Plays, 3);

    // The player may have been closed before this point, so only an increase counts as the sound
    // being stopped.
    const int closes = player->Closes;
    ASSERT_TRUE(call.ConnectWithInfo());
    EXPECT_EQ(Form().Calls().ShownCallState(), CSConnected);
    EXPECT_FALSE(Form().Calls().CallMediaPlaying());
    EXPECT_GT(player->Closes, closes);
    // A notification can still arrive after the sound was stopped; it must not start it again, so
    // the count stays at 3.
    player->OnNotify();
    EXPECT_EQ(player->Plays, 3);
    // Connected: the hold commands are on, answering is off.
    EXPECT_TRUE(Form().HoldCallMenuItem->isEnabled());
    EXPECT_TRUE(Form().HoldAutoAnswerMenuItem->isEnabled());
    EXPECT_FALSE(Form().AnswerCallMenuItem->isEnabled());

    // Closing the script panel shows the directory view again.
    Form().Calls().ShowScriptFile(script, call.IdText());
    Form().Calls().CloseScriptPanelButtonClick();
    EXPECT_EQ(Form().Calls().BsidePanelMode(), 0);
    // Closing the panel also forgets which call the script belonged to.
    EXPECT_TRUE(Form().Calls().ScriptCallId().isEmpty());
    EXPECT_TRUE(Form().DirectoryViewPanel->isVisibleTo(&Form()));

    ExpectResetFreesEveryCall();
}

// ---- The presenter alone ----
// No main window: the widget tree built on a bare form, a stand-in host, fakes of the reads the
// presenter declares, and real engine calls played by the fake phone system over loopback.

namespace {

class FakeCallPresenterHost : public TCallPresenterHost {
public:
    // The controls are built in the body, when Form and Owner already exist. The engine is only
    // borrowed.
    explicit FakeCallPresenterHost(TTelephonyEngine *engine) : m_Engine(engine) {
        Controls.BuildControls(&Form, &Owner);
    }
    TComponent *WindowComponent() const override { return &Owner; }
    TLanguage *FormLanguage() const override { return nullptr; }
    TMediaPlayer *FormMediaPlayer() const override { return &Player; }
    bool IsMainFormActive() const override { return true; }
    QWidget *Window() override { return &Form; }
    TTelephonyEngine *Engine() const override { return m_Engine; }
    bool Terminating() const override { return false; }

    // Mutable because the const getters hand out a plain pointer to it. It is declared before Form
    // and Controls, so it is destroyed after them.
    mutable TComponent Owner{nullptr, QStringLiteral("PultraForm")};
    QMainWindow Form;
    TPultraFormControls Controls;
    mutable TMediaPlayer Player;

protected:
    void WriteTrace(const std::string &) const override {}

private:
    TTelephonyEngine *m_Engine;
};

class FakeCallSessionReads : public TCallSessionReads {
public:
    bool AdminMode() const override { return false; }
    bool TemplateProfile() const override { return false; }
    TCallAbilities CallAbilities() const override { return {}; }
};

class FakeCallDirectoryReads : public TCallDirectoryReads {
public:
    void AddNameSearches(TDisplayNameSources &) const override {}
    // Leaves both output texts as they came, so no script or sound is brought in by a call.
    void IncomingCallFiles(const QString &, const QString &, QString &, QString &) const override {}
    int DirectoryViewMode() const override { return 1; }
    bool PhoneSystemDirectoryEnabled() const override { return true; }
};

// Holds the lists as members and points the program's globals at them, so the presenter works on
// this test's own data. Signals can be watched here without the window reacting to them.
class CallPresenter : public ConsoleTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.Open());
        // The globals are set before the presenter is made and cleared again in TearDown, so
        // nothing later reaches lists that no longer exist.
        gp_CallList = &calls;
        gp_UserList = &users;
        gp_HuntList = &hunts;
        gp_ParkSlot = &parkSlots;
        gp_QueueMode = &queues;
        TStringList settings;
        for (const char *line : {"Park Slot 1 ID=Park1", "Park Slot 2 ID=Park2"})
            settings.Add(Q(line));
        // Positions count from zero in the order of the settings: Park1 is slot 0 and Park2 is
        // slot 1.
        parkSlots.Load(&settings);
        settings.Clear();
        for (const char *line : {"Queue 1 Name=Sales", "Queue 1 Call Threshold=1"})
            settings.Add(Q(line));
        queues.Load(&settings);
        host = std::make_unique<FakeCallPresenterHost>(rig.engine.get());
        // The selection reads all answer that nothing is selected.
        presenter = std::make_unique<TCallPresenter>(
            *host, TCallPresenterControls(host->Controls), session, directory,
            TCallSelectionReads{[] { return nullptr; }, [] { return QString(); }, [] { return false; },
                                [] { return 0; }, [] { return false; }});
        // The frames are made before the events are bound, so the first call event already has a
        // place to be shown.
        presenter->CreateCallFrames();
        presenter->BindCallEvents();
    }
    // As the window ends: the frames, the presenter, the lists, then the engine; no call outlives them.
    void TearDown() override {
        // TearDown also runs when SetUp stopped early, in which case there is no presenter to
        // clean up.
        if (presenter) {
            presenter->FreeCallFrames();
            presenter->ClearCallState();
        }
        presenter.reset();
        calls.ClearItems();
        rig.DestroyEngine();
        host.reset();
        gp_CallList = nullptr;
        gp_UserList = nullptr;
        gp_HuntList = nullptr;
        gp_ParkSlot = nullptr;
        gp_QueueMode = nullptr;
        for (const QPointer<TCall> &call : met)
            EXPECT_TRUE(call.isNull()) << "a call kept a reference";
    }

    FakeCallScript Script(const CMCallId &id) { return FakeCallScript(rig.cc, *rig.engine, id); }
    // A monitor notice about no call, handled once the engine has read it.
    bool Notice(const FakeCallMessage &message) { return Script({0, 0, 0}).Play(message); }
    // Returns the first argument of each emission in order, so one comparison checks the number of
    // signals as well as their positions.
    static std::vector<int> Indexes(const QSignalSpy &spy) {
        std::vector<int> out;
        for (const QList<QVariant> &arguments : spy)
            out.push_back(arguments.at(0).toInt());
        return out;
    }

    // Declared first and so destroyed last; records is built on its files and must come after it.
    EngineLoopback rig;
    FakeRecords records{rig.files};
    TCallList calls;
    TUserList users;
    THuntList hunts;
    TParkSlot parkSlots;
    TQueueMode queues;
    FakeCallSessionReads session;
    FakeCallDirectoryReads directory;
    std::unique_ptr<FakeCallPresenterHost> host;
    std::unique_ptr<TCallPresenter> presenter;
    // Filled by the tests and checked at the very end of TearDown, once the presenter, the lists
    // and the engine have let go.
    std::vector<QPointer<TCall>> met;
};

} // namespace

// Each step of a call announces the display's change (tray, size, repaint, in that order) with the
// call current while it rings and talks; its release announces its end, once, with the call.
TEST_F(CallPresenter, ACallsStepsAnnounceTheDisplayAndItsReleaseItsEnd) {
    // One shared list for three signals, because separate spies could not show the order between
    // them.
    std::vector<std::string> display;
    // The context of the three connections. The presenter outlives the test body, so the
    // connections have to end with this object, which is destroyed before the list they write to.
    QObject order;
    QObject::connect(presenter.get(), &TCallPresenter::SystemTrayChanged, &order,
                     [&] { display.push_back("tray"); });
    QObject::connect(presenter.get(), &TCallPresenter::CallPanelsSizeChanged, &order,
                     [&] { display.push_back("size"); });
    QObject::connect(presenter.get(), &TCallPresenter::CallPanelsChanged, &order,
                     [&] { display.push_back("panels"); });
    QSignalSpy panels(presenter.get(), &TCallPresenter::CallPanelsChanged);
    QSignalSpy ended(presenter.get(), &TCallPresenter::CallEnded);

    const CMCallId id{12, 34, 5};
    // Served before the set-up, so the answer is ready when the call's information is asked for.
    records.ServeCallInfo(id.Text(), {{8, QString::fromStdString(id.Text())}, {42, Q("1")}});
    FakeCallScript call = Script(id);
    ASSERT_TRUE(call.IncomingSetup(CallCauses::NewCall, Q("301")));
    TCall *engineCall = rig.engine->Find(id);
    ASSERT_NE(engineCall, nullptr);
    met.emplace_back(engineCall);
    EXPECT_EQ(presenter->GetCurrentCall(), engineCall);
    EXPECT_EQ(calls.Count(), 1);
    // Fatal when shorter, because the next check reads the first three entries.
    ASSERT_GE(display.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(display.begin(), display.begin() + 3),
              (std::vector<std::string>{"tray", "size", "panels"}));
    // A step may announce more than once, but only in whole rounds: six entries pass, four do not.
    EXPECT_EQ(display.size() % 3, 0u);
    EXPECT_TRUE(ended.isEmpty());

    const qsizetype beforeConnect = panels.count();
    ASSERT_TRUE(call.Connect());
    EXPECT_GT(panels.count(), beforeConnect);
    EXPECT_EQ(presenter->GetCurrentCall(), engineCall);
    EXPECT_EQ(presenter->ShownCallState(), CSConnected);
    EXPECT_TRUE(ended.isEmpty());

    ASSERT_TRUE(call.ReleaseComplete());
    ASSERT_EQ(ended.count(), 1);
    // Compares addresses only; the call itself may already be gone and is not read.
    EXPECT_EQ(qvariant_cast<TCall *>(ended.at(0).at(0)), engineCall);
    EXPECT_EQ(presenter->GetCurrentCall(), nullptr);
    EXPECT_EQ(calls.Count(), 0);
}

// A monitor notice announces the park slot or queue it changed, by its position, and only one the
// settings know; a queue at its threshold raises its alarm; a deleted user is announced by extension.
TEST_F(CallPresenter, MonitorNoticesAnnounceTheSlotQueueOrUserTheyChanged) {
    QSignalSpy parked(presenter.get(), &TCallPresenter::ParkSlotChanged);
    QSignalSpy queued(presenter.get(), &TCallPresenter::QueueChanged);
    QSignalSpy alarms(presenter.get(), &TCallPresenter::QueueAlarmRaised);
    QSignalSpy removed(presenter.get(), &TCallPresenter::UserRemoved);

    // The slot's call is told by its information record, which comes after the notice.
    records.ServeCallInfo("7.8.9", FakeRecords::ParkedCall());
    // The unknown slot is sent first, so a signal for it would show up in the list compared below.
    ASSERT_TRUE(Notice(FakeCallMessage::MonitorNotice(Q("Park9"), "Park").WideText(Q("7.8.9"))));
    ASSERT_TRUE(Notice(FakeCallMessage::MonitorNotice(Q("Park2"), "Park").WideText(Q("7.8.9"))));
    ASSERT_TRUE(PumpEventsUntil([&] { return !parked.isEmpty(); }, kWaitMs));
    // A single entry of 1: Park2 is the second slot, and Park9 announced nothing.
    EXPECT_EQ(Indexes(parked), std::vector<int>{1});
    EXPECT_TRUE(parkSlots.IsSlotParked(1));
    // The tag is not in the notice, so it shows that the information record was used.
    EXPECT_EQ(parkSlots.GetParkedTag(1), Q("VIP"));

    ASSERT_TRUE(Notice(FakeCallMessage::MonitorNotice(Q("Park2"), "Ride")));
    // Freeing the slot announces the same position again, without waiting for any call
    // information.
    EXPECT_EQ(Indexes(parked), (std::vector<int>{1, 1}));
    EXPECT_FALSE(parkSlots.IsSlotParked(1));

    // The same notice goes to an unknown queue and to the known one; only Sales, at position 0,
    // may be announced.
    for (const char *queue : {"Nobody", "Sales"})
        ASSERT_TRUE(Notice(FakeCallMessage::MonitorNotice(Q(queue), "QQQ")
                               .WideText(Q("5.5.5"))
                               .Ascii1("7001")
                               .Ascii2("1")
                               .Reminder(Q("0"))));
    EXPECT_EQ(Indexes(queued), std::vector<int>{0});
    // One call against a threshold of 1 raises the alarm, so reaching the threshold is enough.
    EXPECT_EQ(Indexes(alarms), std::vector<int>{0});
    EXPECT_EQ(queues.GetCallsInQueue(0), 1);

    // The notice names the user, while the signal carries the extension, so the presenter has to
    // find bert's entry to announce 202.
    users.AddUser(Q("bert"), Q("202"), QString(), QString(), QString(), QString(), false);
    ASSERT_TRUE(Notice(FakeCallMessage::MonitorNotice(Q("bert"), "user-delete")));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), Q("202"));
}
