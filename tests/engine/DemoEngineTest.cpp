// The simulated phone system fed with the session's request packets, its answers decoded; the control
// panel, the busy-lamp broadcasts and the tray icon.
#include "engine/DemoEngine.h"
#include "engine/BusyLampStatus.h"
#include "engine/CallCauses.h"
#include "engine/CommaFieldReader.h"
#include "engine/EngineRecords.h"
#include "engine/FormDemoEngine.h"
#include "engine/Korvo.h"
#include "engine/qzTrayIcon.h"
#include "platform/TrayIcon.h"
#include "platform/WaitObjects.h"
#include "tests/support/EventPump.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A drained packet in decoded form. Msg is filled just for the two packet types that carry a call
// message; for an acknowledgement, error or close packet it keeps its default contents, so check
// Type before trusting Command() or CallId().
struct Answer {
    int Type = -1;
    int Sequence = -1;
    CMMessage Msg;

    int Command() const { return Msg.command; }
    // Reads the first value of info1 whatever the command is. The paging test relies on that: it
    // finds 104 there in set-up acknowledgements, connects and statuses, none of which are short
    // codes.
    int ShortCode() const { return Msg.info1.value1; }
    std::string CallId() const { return Msg.callid.Text(); }
    // The trailer taken byte for byte as narrow text, for answers such as "0,0,0,0,8". Trailers
    // that hold wide text are read with Msg.TrailerString() instead.
    std::string Trailer8() const { return std::string(Msg.trailerText.begin(), Msg.trailerText.end()); }
};

// How CallId() prints the identifier of a message that names no call: the middle part is -1. A
// test that wants to prove the absence of an identifier has to expect this text, because an empty
// CallId in Expected switches the comparison off.
constexpr const char *kNoId = "0.-1.0";

// Drives the simulator as the call-control thread does: numbered request packets in, answers out.
class DemoDriver {
public:
    // Public, so that tests can act as the control panel (MakeCall, DropCall) and as the session
    // (SetSessionUserName, SessionReset) between the request packets that the driver sends.
    TDemoEngine demo;

    // Takes the packet by value because byte 1 is overwritten with the next request number. The
    // packet must have at least two bytes. A test that wants to see a certain number echoed sets
    // byte 1 itself and calls HandleCMMsg directly, as the session tests do with 9, 4 and 17.
    bool Send(Bytes packet) {
        packet[1] = m_Seq++;
        return demo.HandleCMMsg(packet.data(), static_cast<int>(packet.size()));
    }
    // The name has to be set before the packet goes in, since the simulator takes the user from
    // there and not from the open packet. A refused open also counts as handled, so SessionUser()
    // is what tells success. Everything queued by the opening is thrown away, including the set-up
    // of a waiting caller who is offered at once; a test that wants to see those answers sends the
    // packet itself.
    bool Open(const std::string &user = "Extn201") {
        demo.SetSessionUserName(user);
        const bool handled = Send(BuildOpenSessionPacket());
        Drain();
        return handled && demo.SessionUser() >= 0;
    }
    // An empty text is passed as null, so a test cannot send a text that is present but empty
    // through this method. The answers stay queued until Drain(), which lets several requests be
    // sent in a row.
    bool Request(int command, int shortCode = 0, const QString &text1 = QString(),
                 const QString &text2 = QString()) {
        Bytes packet;
        EXPECT_TRUE(BuildCMRequest(command, shortCode, text1.isEmpty() ? nullptr : &text1,
                                   text2.isEmpty() ? nullptr : &text2, 0, packet));
        return Send(packet);
    }
    // For requests that name their call in the identifier field and not in a text. Recall,
    // transfer completion and pick-up pass the call as text1 through Request() instead, so the two
    // forms are not interchangeable.
    bool RequestWithId(CMCommand command, int shortCode, const QString &text1, const QString &callId) {
        CMCallId id;
        // The text "0.12.0" gives the parts 0, 12 and 0; the last is read with %hhd because part3
        // is a single byte. Expectations are used here and not assertions, since a fatal assertion
        // needs a function that returns void.
        EXPECT_EQ(std::sscanf(callId.toLatin1().constData(), "%d.%d.%hhd", &id.part1, &id.part2, &id.part3),
                  3);
        Bytes packet;
        EXPECT_TRUE(BuildCMRequest(command, shortCode, &text1, id, nullptr, 0, packet));
        return Send(packet);
    }
    // Empties the answer queue in order and decodes it. Call it before a request whose answers are
    // to be examined, or what earlier steps left in the queue is mixed with them.
    std::vector<Answer> Drain() {
        std::vector<Answer> answers;
        Bytes packet;
        while (demo.GetNextMessage(packet)) {
            Answer a;
            a.Type = packet[0];
            a.Sequence = packet[1];
            // Just these two types have a message behind the four header bytes; the others would
            // fail to decode. The copy type and the plain type are kept apart in Type, because
            // many tests depend on which of the two names the call.
            if (a.Type == CMVeskoPktSeqCM || a.Type == CMVeskoPktSeqCopyCallCM) {
                std::string error;
                EXPECT_TRUE(DecodeCMMessage(packet.data() + 4, packet.size() - 4, a.Msg, &error)) << error;
            }
            // An answer has to fit the slot size that also limits incoming packets: HandleCMMsg
            // turns down a packet one byte longer than this.
            EXPECT_LE(packet.size(), kCMSlotSize);
            answers.push_back(a);
        }
        return answers;
    }
    // The answers after the acknowledgement of the last request.
    std::vector<Answer> After(const std::vector<Answer> &answers) {
        // Strips one acknowledgement and no more. If two requests were sent since the last
        // Drain(), the second acknowledgement stays in the result, or has to be removed by the
        // test as the paging test does.
        EXPECT_FALSE(answers.empty());
        // The expectation above does not end the function, so without this return answers[0] would
        // read past an empty list.
        if (answers.empty())
            return {};
        EXPECT_EQ(answers[0].Type, CMVeskoPktAck);
        return std::vector<Answer>(answers.begin() + 1, answers.end());
    }
    // Returns the newest call, which stands last in Calls(). It needs an open session and a caller
    // that the demo knows, otherwise no call is made and there is no last element to read. The
    // call does not have to ring: with a busy operator it waits as Idle, and several tests use
    // Offer() for exactly that.
    QString Offer(const QString &caller = QStringLiteral("Extn202")) {
        demo.MakeCall(caller, QString(), QString(), QString());
        Drain();
        return demo.Calls().back().CallId;
    }
    // Offers a call and answers it.
    QString Connected(const QString &caller = QStringLiteral("Extn202")) {
        // The connect request names no call, so it answers whichever one rings. The result is the
        // offered call only if the operator was free and no other caller was ringing or waiting
        // ahead of it.
        const QString id = Offer(caller);
        Request(CMConnect);
        Drain();
        return id;
    }
    // Offers a call, answers it and holds it.
    QString Held(const QString &caller) {
        // Holding frees the operator, so a caller who waits is offered during this request. Its
        // set-up is drained here too; tests read the new state from Call() afterwards.
        const QString id = Connected(caller);
        Request(CMLocalHold);
        Drain();
        return id;
    }
    // Offers a call, answers it and parks it in the slot; empty when it did not park.
    QString Parked(const QString &caller, const QString &slot) {
        // Goes through a normal answer first, as a park without a connected call does nothing. The
        // state is checked afterwards because a request for a taken slot is acknowledged like a
        // successful one.
        const QString id = Connected(caller);
        Request(CMShortCode, 48, slot);
        Drain();
        return Call(id) && Call(id)->State == TDEMOCALL::Parked ? id : QString();
    }
    // Returns a pointer into m_Calls, a snapshot that each call of this method replaces. Read the
    // result before looking up another call, and look the call up again after a request, because
    // the snapshot does not follow the simulator. Null means that the call has ended or never
    // existed.
    const TDEMOCALL *Call(const QString &id) {
        m_Calls = demo.Calls();
        for (const TDEMOCALL &call : m_Calls)
            if (call.CallId == id)
                return &call;
        return nullptr;
    }

private:
    // Numbers the requests, independent of the count that the simulator keeps for its own
    // messages. Being a byte, it goes from 255 back to 0.
    std::uint8_t m_Seq = 0;
    // Owns the storage behind the pointer that Call() returns; Calls() hands out a list by value,
    // which would otherwise be gone when Call() returns.
    std::vector<TDEMOCALL> m_Calls;
};

// One expected message: packet type, command and, where it matters, the call it names. Causes and
// texts are checked separately by the tests.
struct Expected {
    int Type;
    int Command;
    std::string CallId; // empty: not checked
};

// Compares the whole sequence, so a message too many or in another order fails as well. The size
// assertion leaves this helper but not the calling test; a test that goes on to index the answers
// may want its own size assertion first, as the parking test has.
void ExpectMessages(const std::vector<Answer> &answers, const std::vector<Expected> &expected) {
    ASSERT_EQ(answers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(answers[i].Type, expected[i].Type) << "answer " << i;
        EXPECT_EQ(answers[i].Command(), expected[i].Command) << "answer " << i;
        if (!expected[i].CallId.empty()) {
            EXPECT_EQ(answers[i].CallId(), expected[i].CallId) << "answer " << i;
        }
    }
}

// ---- Session ----

class DemoSessionOpen : public ::testing::TestWithParam<std::pair<std::string, int>> {};

// The parameter pairs a login name with the expected index among the demo users. Each answer is
// checked for its number too: the acknowledgement repeats the 9 of the request, while the two
// messages behind it are counted from 0 by the simulator.
TEST_P(DemoSessionOpen, OpensForADemoUserTakenFromTheSessionsUserName) {
    DemoDriver d;
    d.demo.SetSessionUserName(GetParam().first);
    Bytes open = BuildOpenSessionPacket();
    open[1] = 9;
    ASSERT_TRUE(d.demo.HandleCMMsg(open.data(), static_cast<int>(open.size())));
    EXPECT_EQ(d.demo.SessionUser(), GetParam().second);
    const std::vector<Answer> answers = d.Drain();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].Type, CMVeskoPktAck);
    EXPECT_EQ(answers[0].Sequence, 9);
    // The index leads back to the name: 3 gives 201 + 3, so the login "Extn204" and its status
    // "Extn204 Msgs=0" belong together. A login with the bare number "207" gives index 6 and is
    // still reported as Extn207.
    const QString status = QStringLiteral("Extn%1 Msgs=0").arg(201 + GetParam().second);
    EXPECT_EQ(answers[1].Type, CMVeskoPktSeqCM);
    EXPECT_EQ(answers[1].Sequence, 0);
    EXPECT_EQ(answers[1].Command(), CMVoiceMailStatus);
    EXPECT_EQ(answers[1].Msg.wideText, status);
    EXPECT_EQ(answers[1].Msg.TrailerString(), status);
    EXPECT_EQ(answers[2].Sequence, 1);
    EXPECT_EQ(answers[2].Command(), CMShortCode);
    EXPECT_EQ(answers[2].ShortCode(), 10);
}

INSTANTIATE_TEST_SUITE_P(Users, DemoSessionOpen,
                         ::testing::Values(std::make_pair("Extn201", 0), std::make_pair("201", 0),
                                           std::make_pair("Extn204", 3), std::make_pair("207", 6)));

TEST(DemoEngine, SessionOpenIsRefusedForOtherUsersAndWhileOpen) {
    // Near misses of a valid login: "Extn208" is one past the last user, "extn201" differs in
    // case, and the last entry begins with a valid name but is 60 characters longer. The match
    // therefore has to be exact and must not stop at a prefix.
    const std::vector<std::string> users{"operator", "Extn208", "extn201", "",
                                         "Extn201" + std::string(60, 'x')};
    for (const std::string &user : users) {
        DemoDriver d;
        d.demo.SetSessionUserName(user);
        Bytes open = BuildOpenSessionPacket();
        open[1] = 4;
        // A refusal is a handled packet: HandleCMMsg returns true, and the single answer is an
        // error carrying the request's number in place of an acknowledgement. Testing the return
        // value alone would not notice that the login failed.
        EXPECT_TRUE(d.demo.HandleCMMsg(open.data(), static_cast<int>(open.size()))) << user;
        const std::vector<Answer> answers = d.Drain();
        ASSERT_EQ(answers.size(), 1u) << user;
        EXPECT_EQ(answers[0].Type, CMVeskoPktError);
        EXPECT_EQ(answers[0].Sequence, 4);
        EXPECT_EQ(d.demo.SessionUser(), -1);
    }
    // Here the second name is a valid user, so the open session is the sole reason for the
    // refusal. The first login has to survive it, which the index 0 at the end shows.
    DemoDriver d;
    ASSERT_TRUE(d.Open("Extn201"));
    d.demo.SetSessionUserName("Extn202");
    EXPECT_TRUE(d.Send(BuildOpenSessionPacket()));
    const std::vector<Answer> answers = d.Drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Type, CMVeskoPktError);
    EXPECT_EQ(d.demo.SessionUser(), 0);
}

TEST(DemoEngine, CloseEndsTheSessionSoThatTheNextLoginWorks) {
    DemoDriver d;
    ASSERT_TRUE(d.Open("Extn201"));
    d.Offer();
    Bytes close = BuildCloseSessionPacket();
    close[1] = 17;
    ASSERT_TRUE(d.demo.HandleCMMsg(close.data(), static_cast<int>(close.size())));
    // The close packet is answered by a close packet with the same number, 17, and by nothing
    // else; no acknowledgement comes before it.
    std::vector<Answer> answers = d.Drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Type, CMVeskoPktClose);
    EXPECT_EQ(answers[0].Sequence, 17);
    EXPECT_EQ(d.demo.SessionUser(), -1);
    EXPECT_EQ(d.demo.Calls().size(), 1u) << "the calls stay";

    // Exactly three answers also means that the call left over from before the close is not set up
    // again by this login. A session reset treats a ringing call differently: it puts the call
    // back to wait, and the next login offers it.
    d.demo.SetSessionUserName("203");
    ASSERT_TRUE(d.Send(BuildOpenSessionPacket()));
    answers = d.Drain();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].Type, CMVeskoPktAck);
    EXPECT_EQ(answers[1].Sequence, 0) << "the counter starts again";
    EXPECT_EQ(answers[1].Msg.wideText, QStringLiteral("Extn203 Msgs=0"));
}

TEST(DemoEngine, ResetEndsTheSessionSoThatTheNextLoginWorks) {
    // A lost link sends no close: the console resets its session and opens a new one.
    DemoDriver d;
    ASSERT_TRUE(d.Open("Extn201"));
    const QString held = d.Held(QStringLiteral("Extn202"));
    // With the first call held the operator is free, so this group call rings and the two direct
    // calls made after it have to wait. The list is then held, group, Extn204, Extn205, which is
    // why index 1 is the ringing one and three calls remain once the reset has ended the held one.
    d.demo.MakeGroupCall(QStringLiteral("Extn203"), QString(), QStringLiteral("Main"));
    d.Offer(QStringLiteral("Extn204")); // not offered: the group call rings
    const QString ringing = d.demo.Calls()[1].CallId;
    ASSERT_EQ(d.Call(ringing)->State, TDEMOCALL::InRinging);
    d.demo.MakeCall(QStringLiteral("Extn205"), QString(), QString(), QString());
    ASSERT_TRUE(d.Request(CMShortCode, 99)) << "an answer left waiting";

    d.demo.SessionReset();
    EXPECT_EQ(d.demo.SessionUser(), -1);
    EXPECT_EQ(d.demo.QueuedMessages(), 0) << "nothing of the old session reaches the next";
    // The console forgets its calls with the session: the one it held ends; the callers still
    // waiting for the operator stay.
    EXPECT_EQ(d.Call(held), nullptr) << "the held call ends";
    EXPECT_EQ(d.Call(ringing)->State, TDEMOCALL::Queued) << "back in its queue";
    EXPECT_EQ(d.demo.Calls().size(), 3u) << "the callers who wait stay";

    d.demo.SetSessionUserName("Extn201");
    ASSERT_TRUE(d.Send(BuildOpenSessionPacket()));
    // The acknowledgement and the two opening messages take the places 0 to 2, so the set-up of
    // the caller who is offered again is at index 3. The group caller rings and not one of the
    // direct ones, because it has waited longest.
    const std::vector<Answer> answers = d.Drain();
    ASSERT_GE(answers.size(), 3u);
    EXPECT_EQ(answers[0].Type, CMVeskoPktAck);
    EXPECT_EQ(d.demo.SessionUser(), 0);
    // The queued caller rings the operator again once logged in.
    EXPECT_EQ(d.Call(ringing)->State, TDEMOCALL::InRinging);
    EXPECT_EQ(answers[3].Command(), CMSetup);
    EXPECT_EQ(answers[3].CallId(), ringing.toStdString());
    // A reset without a session changes nothing.
    d.demo.SessionReset();
    // The first of the two resets ends the session opened above; this second one is the reset that
    // finds no session.
    d.demo.SessionReset();
    EXPECT_EQ(d.demo.SessionUser(), -1);
}

// False from HandleCMMsg means that the packet was not taken, and then no answer may be queued
// either. Before the login that holds for a request, a close, an acknowledgement and an open of
// just four bytes; the last two are still turned down while a session is open.
TEST(DemoEngine, PacketsOutsideTheSessionAreNotHandled) {
    DemoDriver d;
    Bytes request;
    ASSERT_TRUE(BuildCMRequest(CMShortCode, 99, nullptr, nullptr, 0, request));
    const Bytes close = BuildCloseSessionPacket();
    const Bytes ack = BuildAckPacket(0);
    const Bytes open1{CMVeskoPktOpen, 0, 0, 0};
    for (const Bytes &p : {request, close, ack, open1})
        EXPECT_FALSE(d.demo.HandleCMMsg(p.data(), static_cast<int>(p.size())));
    ASSERT_TRUE(d.Open());
    for (const Bytes &p : {ack, open1})
        EXPECT_FALSE(d.demo.HandleCMMsg(p.data(), static_cast<int>(p.size())));
    // Filled with a valid packet type, so that the length, one byte over the slot, is the reason
    // for the refusal. The next two cases are the other end: three bytes are fewer than the four
    // of the header, and a null pointer must not be read even with a plausible length.
    const Bytes tooLong(kCMSlotSize + 1, CMVeskoPktSeqCM);
    EXPECT_FALSE(d.demo.HandleCMMsg(tooLong.data(), static_cast<int>(tooLong.size())));
    EXPECT_FALSE(d.demo.HandleCMMsg(request.data(), 3));
    EXPECT_FALSE(d.demo.HandleCMMsg(nullptr, 20));
    // Covers all the refused packets since the login at once. The draining inside Open() has
    // removed the opening messages, so any answer here would come from one of them.
    EXPECT_TRUE(d.Drain().empty());
    // A message too short for its layout is acknowledged and otherwise ignored.
    const Bytes cut(request.begin(), request.begin() + 8);
    EXPECT_TRUE(d.demo.HandleCMMsg(cut.data(), static_cast<int>(cut.size())));
    // Eight bytes leave four behind the header, too few to decode as a request. The packet is
    // still acknowledged, so receiving a packet and understanding it are separate steps.
    const std::vector<Answer> answers = d.Drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Type, CMVeskoPktAck);
}

TEST(DemoEngine, SystemInformationAnswer) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    ASSERT_TRUE(d.Request(CMShortCode, 99));
    const std::vector<Answer> answers = d.After(d.Drain());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Command(), CMShortCode);
    EXPECT_EQ(answers[0].ShortCode(), 99);
    EXPECT_EQ(answers[0].Msg.info1.text, QStringLiteral("2.0"));
    EXPECT_EQ(answers[0].Trailer8(), "0,0,0,0,8");
    // The opening messages used 0 and 1. The acknowledgement of this request, which came before
    // the answer, took no number from that count.
    EXPECT_EQ(answers[0].Sequence, 2) << "after the two opening messages";
}

TEST(DemoEngine, ShortCodeAnswers) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    // Each of these codes is echoed in one message that names no call. Draining inside the loop
    // keeps the answers of one code apart from the next.
    for (int code : {14, 15, 17, 18, 63, 64}) {
        ASSERT_TRUE(d.Request(CMShortCode, code));
        const std::vector<Answer> answers = d.After(d.Drain());
        ASSERT_EQ(answers.size(), 1u) << code;
        EXPECT_EQ(answers[0].ShortCode(), code);
        EXPECT_EQ(answers[0].CallId(), kNoId);
    }
    ASSERT_TRUE(d.Request(CMShortCode, 107, QStringLiteral("Y")));
    std::vector<Answer> answers = d.After(d.Drain());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].ShortCode(), 107);
    EXPECT_EQ(answers[0].Msg.info1.text, QStringLiteral("Y"));
    // The tag without a current call: dropped, answered without identifier.
    ASSERT_TRUE(d.Request(CMShortCode, 54, QStringLiteral("vip")));
    answers = d.After(d.Drain());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].CallId(), kNoId);
    // The same request once more, now with a current call: the answer names the call and the text
    // is kept in its Tag. Without a current call there is nothing to keep it in, yet the request
    // is answered all the same.
    const QString id = d.Connected();
    ASSERT_TRUE(d.Request(CMShortCode, 54, QStringLiteral("vip")));
    answers = d.After(d.Drain());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].CallId(), id.toStdString());
    EXPECT_EQ(d.Call(id)->Tag, QStringLiteral("vip"));
    // Anything else is only acknowledged.
    for (int code : {9, 47, 82})
        ASSERT_TRUE(d.Request(CMShortCode, code));
    ASSERT_TRUE(d.Request(CMVoiceMailMsg, 0, QStringLiteral("Play")));
    // Three short codes and the voicemail request were sent without draining in between, so four
    // acknowledgements are due. A proper answer to any of them would raise the count.
    answers = d.Drain();
    ASSERT_EQ(answers.size(), 4u);
    for (const Answer &a : answers)
        EXPECT_EQ(a.Type, CMVeskoPktAck);
}

// ---- Calls ----

TEST(DemoEngine, DiallingADemoUserGoesThroughToConnected) {
    // Dialling takes two requests. The set-up creates the call as Idle with the operator as caller
    // and sends no message about it, so the test has to read the identifier from Calls(). The
    // information request then brings the number and starts the whole sequence up to connected.
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    ASSERT_TRUE(d.Request(CMSetup, 100));
    std::vector<Answer> answers = d.Drain();
    ASSERT_EQ(answers.size(), 1u) << "nothing but the acknowledgement";
    ASSERT_EQ(d.demo.Calls().size(), 1u);
    const QString qid = d.demo.Calls()[0].CallId;
    EXPECT_EQ(d.demo.Calls()[0].State, TDEMOCALL::Idle);
    EXPECT_EQ(d.demo.Calls()[0].CallerNumber, QStringLiteral("201"));

    ASSERT_TRUE(d.Request(CMInformation, 100, QStringLiteral("202"), QStringLiteral("sales")));
    answers = d.After(d.Drain());
    const std::string id = qid.toStdString();
    constexpr int copy = CMVeskoPktSeqCopyCallCM;
    constexpr int cm = CMVeskoPktSeqCM;
    // A demo user answers by itself, so a single request yields all nine messages. The order of
    // the pairs changes on the way: the copy leads for the set-up acknowledgement and the
    // alerting, but follows the plain message for the connect. The list pins that order as well as
    // the contents.
    ExpectMessages(answers, {{copy, CMSetupAck, id},
                             {cm, CMSetupAck, id},
                             {copy, CMAlerting, id},
                             {cm, CMAlerting, id},
                             {cm, CMCallStatus, id},
                             {cm, CMConnect, id},
                             {copy, CMConnect, id},
                             {copy, CMCallStatus, id},
                             {cm, CMCallStatus, id}});
    EXPECT_EQ(answers[0].Msg.TrailerString(), QStringLiteral("sales"));
    // The cause of a status message tells the stage: 4 belongs to the status sent with the
    // alerting, and 9 to the one after the connect. Recalling a held call and taking back a parked
    // one are checked for the same 9.
    EXPECT_EQ(answers[4].Msg.cause, 4);
    EXPECT_EQ(answers[4].Msg.TrailerString(), QStringLiteral("sales"));
    EXPECT_EQ(answers[8].Msg.cause, 9);
    // The two opening messages used 0 and 1, so answers[0] has number 2 and answers[8] has number
    // 10, without a gap.
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i].Sequence, static_cast<int>(i + 2)) << "numbered in order";
    const TDEMOCALL *call = d.Call(qid);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->State, TDEMOCALL::Connected);
    EXPECT_EQ(call->CalledNumber, QStringLiteral("202"));
    EXPECT_EQ(call->CalledName, QStringLiteral("Extn202"));
}

// A refused call is not removed. It turns Disconnected and remains the operator's current call
// until it is hung up, so the release request still has a call to end, and dialling again on it is
// acknowledged without effect.
TEST(DemoEngine, DiallingANumberThePhoneSystemDoesNotKnowIsRefusedAndStaysUntilHungUp) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    ASSERT_TRUE(d.Request(CMSetup, 100));
    d.Drain();
    const QString id = d.demo.Calls()[0].CallId;
    ASSERT_TRUE(d.Request(CMInformation, 100, QStringLiteral("999")));
    const std::vector<Answer> answers = d.After(d.Drain());
    const std::string sid = id.toStdString();
    ExpectMessages(answers, {{CMVeskoPktSeqCopyCallCM, CMSetupAck, sid},
                             {CMVeskoPktSeqCM, CMSetupAck, sid},
                             {CMVeskoPktSeqCM, CMReleaseComp, sid}});
    EXPECT_EQ(answers[2].Msg.cause, CallCauses::Refused);
    ASSERT_NE(d.Call(id), nullptr) << "the refused call stays with the operator";
    EXPECT_EQ(d.Call(id)->State, TDEMOCALL::Disconnected);
    EXPECT_EQ(d.Call(id)->CalledNumber, QStringLiteral("999"));
    ASSERT_TRUE(d.Request(CMInformation, 100, QStringLiteral("202")));
    EXPECT_EQ(d.After(d.Drain()).size(), 0u) << "a refused call dials nothing more";

    ASSERT_TRUE(d.Request(CCMRelease));
    // The usual pair for the end of the current call: the copy names it and the plain message does
    // not. Neither may be dropped when the refused call goes, although it never connected.
    ExpectMessages(d.After(d.Drain()),
                   {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, sid}, {CMVeskoPktSeqCM, CMReleaseComp, kNoId}});
    EXPECT_TRUE(d.demo.Calls().empty());
    // Not stuck: a call from the panel rings at once.
    d.demo.MakeCall(QStringLiteral("Extn203"), QString(), QString(), QString());
    // Ringing at once is the proof that the operator counts as free again. Had the refused call
    // still occupied the operator, the new one would wait as Idle.
    ASSERT_EQ(d.demo.Calls().size(), 1u);
    EXPECT_EQ(d.demo.Calls()[0].State, TDEMOCALL::InRinging);
}

TEST(DemoEngine, AGroupsNumberIsAnsweredLikeAUsers) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    // A group can be dialled by number, 200 for Main, or by name. The release at the end of each
    // round is needed: otherwise the next set-up would hold the connected call and the list would
    // not be empty at the end.
    for (const QString &dialled : {QStringLiteral("200"), QStringLiteral("Support")}) {
        ASSERT_TRUE(d.Request(CMSetup, 100));
        d.Drain();
        const QString id = d.demo.Calls().back().CallId;
        ASSERT_TRUE(d.Request(CMInformation, 100, dialled));
        d.Drain();
        ASSERT_NE(d.Call(id), nullptr);
        EXPECT_EQ(d.Call(id)->State, TDEMOCALL::Connected) << dialled.toStdString();
        ASSERT_TRUE(d.Request(CCMRelease));
        d.Drain();
    }
    EXPECT_TRUE(d.demo.Calls().empty());
}

// Follows a held caller through a failed consultation: the new set-up holds the connected call
// without any message, the dialled number is refused, and neither that refusal nor an attempt to
// complete the transfer may cost the held caller the connection. Taking the caller back is what
// finally clears the refused call.
TEST(DemoEngine, ANewCallHoldsTheConnectedOneAndARefusedOneMakesWayForIt) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    const QString first = d.Connected(QStringLiteral("Extn202"));
    ASSERT_TRUE(d.Request(CMSetup, 100));
    EXPECT_EQ(d.After(d.Drain()).size(), 0u) << "the console holds the call itself";
    EXPECT_EQ(d.Call(first)->State, TDEMOCALL::OnHold);
    const QString dialled = d.demo.Calls().back().CallId;
    ASSERT_TRUE(d.Request(CMInformation, 100, QStringLiteral("999")));
    d.Drain();
    EXPECT_EQ(d.Call(first)->State, TDEMOCALL::OnHold) << "still held after the refusal";
    // Nor does completing the transfer to the refused call lose the held caller.
    ASSERT_TRUE(d.Request(CMTransferComplete, 100, first));
    const std::vector<Answer> refused = d.After(d.Drain());
    // Completing names the held call, but the answer names the dialled one, the call that stands
    // in the way, and repeats its refusal. The held call is not mentioned, as nothing happens to
    // it.
    ExpectMessages(refused, {{CMVeskoPktSeqCM, CMReleaseComp, dialled.toStdString()}});
    EXPECT_EQ(refused[0].Msg.cause, CallCauses::Refused);
    EXPECT_EQ(d.Call(first)->State, TDEMOCALL::OnHold);

    // Taking the held call back ends the refused one, named by the copy alone.
    ASSERT_TRUE(d.Request(CMRecall, 0, first));
    // Ending the refused call comes before the status that connects the held one, so the console
    // is told of the old current call's end first.
    ExpectMessages(d.After(d.Drain()), {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, dialled.toStdString()},
                                        {CMVeskoPktSeqCM, CMCallStatus, first.toStdString()}});
    EXPECT_EQ(d.Call(dialled), nullptr);
    EXPECT_EQ(d.Call(first)->State, TDEMOCALL::Connected);
}

TEST(DemoEngine, ATransferToANumberThePhoneSystemDoesNotKnowIsRefusedAndTheCallerStays) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    const QString held = d.Held(QStringLiteral("Extn203"));
    const QString current = d.Connected(QStringLiteral("Extn202"));
    // Named chooses the form of the request: with the identifier of the call, or without one, in
    // which case the current call is meant. State is what the call must still be in after the
    // refusal.
    struct Case {
        QString Call;
        bool Named;
        int State;
    };
    for (const Case &c : {Case{current, false, TDEMOCALL::Connected}, Case{held, true, TDEMOCALL::OnHold}}) {
        SCOPED_TRACE(c.Call.toStdString());
        if (c.Named)
            ASSERT_TRUE(d.RequestWithId(CMTransfer, 100, QStringLiteral("999"), c.Call));
        else
            ASSERT_TRUE(d.Request(CMTransfer, 100, QStringLiteral("999")));
        // A failed transfer sends a release with the cause Refused followed by an information
        // message, both naming the call concerned. The release does not mean the end of the call
        // here: it stays in the list in its former state, connected or held.
        const std::vector<Answer> answers = d.After(d.Drain());
        ExpectMessages(answers, {{CMVeskoPktSeqCM, CMReleaseComp, c.Call.toStdString()},
                                 {CMVeskoPktSeqCM, CMInformation, c.Call.toStdString()}});
        EXPECT_EQ(answers[0].Msg.cause, CallCauses::Refused);
        ASSERT_NE(d.Call(c.Call), nullptr);
        EXPECT_EQ(d.Call(c.Call)->State, c.State);
    }
    // A user's number takes the call.
    ASSERT_TRUE(d.Request(CMTransfer, 100, QStringLiteral("205")));
    d.Drain();
    EXPECT_EQ(d.Call(current), nullptr);
    EXPECT_NE(d.Call(held), nullptr);
}

// The user record the console reads: user_info3 of a user.
TUserRecord UserRecord(TDemoEngine &demo, const std::string &user) {
    std::vector<std::uint8_t> reply;
    std::uint32_t source = 0;
    // Starts as true so that the handler has to clear it; a handler that left it alone would fail
    // the expectation below.
    bool notFound = true;
    // Uses the file request that the console would send, so the tests check what is served and not
    // the simulator's own fields. The user may be given by name or by number; both forms are used.
    // The reply is UTF-16BE text and has to be converted before it is parsed.
    demo.HandleTFTPRequest("nasystemw/user_info3/" + user, reply, source, notFound);
    EXPECT_FALSE(notFound);
    return ParseUserRecord(TCommaFieldReader::FromUtf16BE(reply.data(), static_cast<int>(reply.size())),
                           true);
}

TEST(DemoEngine, ForwardingOfAUserIsKeptInItsRecordAndLamps) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    // With this text in front, a setting goes to the named user and not to the operator. What
    // follows the semicolon is the value: "@POST=202;300" sets 300 as the forwarding number of
    // Extn202, and "@POST=202;" carries no value, which is enough for a switch and clears the
    // follow-me number further down.
    const QString post = QStringLiteral("@POST=202;");
    for (const auto &[code, text] : std::vector<std::pair<int, QString>>{{13, post + "123"},
                                                                         {0, post},
                                                                         {6, post + "300"},
                                                                         {2, post},
                                                                         {114, post + "302"},
                                                                         {4, post},
                                                                         {7, post},
                                                                         {65, post}}) {
        ASSERT_TRUE(d.Request(CMShortCode, code, text));
        EXPECT_EQ(d.After(d.Drain()).size(), 0u) << "another user's setting is not announced";
    }
    TUserRecord record = UserRecord(d.demo, "Extn202");
    EXPECT_EQ(record.FollowMeToNumber, QStringLiteral("123"));
    EXPECT_TRUE(record.ForwardUnconditional);
    EXPECT_EQ(record.ForwardNumber, QStringLiteral("300"));
    EXPECT_TRUE(record.ForwardOnBusy);
    EXPECT_EQ(record.ForwardBusyNumber, QStringLiteral("302"));
    EXPECT_TRUE(record.ForwardOnNoAnswer);
    EXPECT_TRUE(record.DoNotDisturb);
    EXPECT_TRUE(record.ForwardHuntgroupCalls);
    // As the panel's lamps: forwarding all calls is Divert All.
    EXPECT_EQ(d.demo.BLFStatus()[1], UserStatusDoNotDisturb | UserStatusForwardAll);
    // The lamp bytes are ordered like the users, so Extn202 is index 1 and the operator index 0,
    // which must stay dark. Of all the settings made above, do not disturb and forwarding of all
    // calls are the two that show up in the lamp byte.
    EXPECT_EQ(d.demo.BLFStatus()[0], 0);

    // The follow-me request without a number clears it, and the other two switch off the
    // forwarding and do not disturb. Forwarding on busy and on no answer is not taken back here,
    // and the lamp byte still has to come out as 0.
    for (const auto &[code, text] : std::vector<std::pair<int, QString>>{{13, post}, {1, post}, {8, post}})
        ASSERT_TRUE(d.Request(CMShortCode, code, text));
    d.Drain();
    record = UserRecord(d.demo, "202");
    EXPECT_TRUE(record.FollowMeToNumber.isEmpty());
    EXPECT_FALSE(record.ForwardUnconditional);
    EXPECT_FALSE(record.DoNotDisturb);
    EXPECT_EQ(d.demo.BLFStatus()[1], 0);

    // The operator's own, without a user in front, is announced back as a phone system does.
    ASSERT_TRUE(d.Request(CMShortCode, 13, QStringLiteral("555")));
    const std::vector<Answer> answers = d.After(d.Drain());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Command(), CMShortCode);
    EXPECT_EQ(answers[0].ShortCode(), 13);
    EXPECT_EQ(answers[0].Msg.info1.text, QStringLiteral("555"));
    // The setting landed on Extn201 because that is the user logged in by Open(). Compare the
    // requests above, which are acknowledged without the echo, as they concern someone else.
    EXPECT_EQ(UserRecord(d.demo, "Extn201").FollowMeToNumber, QStringLiteral("555"));
    // A user the demo does not have changes nothing.
    ASSERT_TRUE(d.Request(CMShortCode, 13, QStringLiteral("@POST=999;1")));
    EXPECT_EQ(d.After(d.Drain()).size(), 0u);
}

TEST(DemoEngine, PanelCallRingsIsAnsweredHeldTakenBackAndReleased) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    d.demo.MakeCall(QStringLiteral("Extn202"), QStringLiteral("t1"), QString(), QString());
    std::vector<Answer> answers = d.Drain();
    ASSERT_EQ(d.demo.Calls().size(), 1u);
    // A copy, kept for its identifier and the values at ringing time. Its State does not change
    // any more, so later steps look the call up again.
    const TDEMOCALL ringing = d.demo.Calls()[0];
    const std::string id = ringing.CallId.toStdString();
    EXPECT_EQ(ringing.State, TDEMOCALL::InRinging);
    EXPECT_EQ(ringing.CalledNumber, QStringLiteral("201")) << "the session's user is rung";
    ExpectMessages(answers, {{CMVeskoPktSeqCopyCallCM, CMSetup, id}, {CMVeskoPktSeqCM, CMSetup, id}});
    EXPECT_EQ(answers[1].Msg.TrailerString(), QStringLiteral("t1"));
    EXPECT_EQ(answers[1].Msg.cause, 0) << "one set-up event, from the copy";
    for (const Answer &setup : answers) {
        // Who calls whom, as a phone system's set-up says it.
        EXPECT_EQ(setup.Msg.info1.text, QStringLiteral("201")) << "called number";
        EXPECT_EQ(setup.Msg.info2.text, QStringLiteral("202")) << "calling number";
        EXPECT_EQ(setup.Msg.wideText, QStringLiteral("Extn202")) << "the caller's name as display";
        EXPECT_TRUE(setup.Msg.info3.text.isEmpty()) << "no reminder number";
    }

    ASSERT_TRUE(d.Request(CMConnect));
    ExpectMessages(d.After(d.Drain()), {{CMVeskoPktSeqCopyCallCM, CMConnectAck, id},
                                        {CMVeskoPktSeqCM, CMCallStatus, id},
                                        {CMVeskoPktSeqCM, CMConnectAck, id}});

    // After the hold there is no current call, and both messages come without an identifier. The
    // release complete would look like the end of the call if the status with cause 90 did not
    // come first, so their order matters.
    ASSERT_TRUE(d.Request(CMLocalHold));
    answers = d.After(d.Drain());
    ExpectMessages(answers,
                   {{CMVeskoPktSeqCM, CMCallStatus, kNoId}, {CMVeskoPktSeqCM, CMReleaseComp, kNoId}});
    EXPECT_EQ(answers[0].Msg.cause, 90) << "the status that keeps the call held";
    EXPECT_EQ(d.Call(ringing.CallId)->State, TDEMOCALL::OnHold);

    // The held call has to be named, since it is no longer the current one. No set-up or connect
    // is sent for it; a single status with cause 9 reports it as connected again.
    ASSERT_TRUE(d.Request(CMRecall, 0, ringing.CallId));
    answers = d.After(d.Drain());
    ExpectMessages(answers, {{CMVeskoPktSeqCM, CMCallStatus, id}});
    EXPECT_EQ(answers[0].Msg.cause, 9);
    EXPECT_EQ(d.Call(ringing.CallId)->State, TDEMOCALL::Connected);

    ASSERT_TRUE(d.Request(CCMRelease));
    ExpectMessages(d.After(d.Drain()),
                   {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, id}, {CMVeskoPktSeqCM, CMReleaseComp, kNoId}});
    EXPECT_TRUE(d.demo.Calls().empty());
}

// Follows a caller through a group's queue. While the operator talks, the call is Queued and the
// console gets a queue message but no set-up; the release then ends the old call and offers the
// queued one within the same request.
TEST(DemoEngine, GroupCallWaitsWhileTheOperatorIsBusyAndIsOfferedAfterTheRelease) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    const QString first = d.Connected();
    d.demo.MakeGroupCall(QStringLiteral("Extn203"), QStringLiteral("g"), QStringLiteral("Main"));
    std::vector<Answer> answers = d.Drain();
    ASSERT_EQ(d.demo.Calls().size(), 2u);
    const TDEMOCALL queued = d.demo.Calls()[1];
    EXPECT_EQ(queued.State, TDEMOCALL::Queued);
    EXPECT_EQ(queued.CalledNumber, QStringLiteral("200"));
    EXPECT_EQ(queued.CalledName, QStringLiteral("Main"));
    ASSERT_EQ(answers.size(), 1u) << "one queue message";
    // The queue message carries the group's name and number, the waiting call's identifier as
    // display text, and a count in ascii2: "1" with this caller in the queue, and "0" in the later
    // message, once the caller rings and the queue is empty.
    EXPECT_EQ(answers[0].ShortCode(), 59);
    EXPECT_EQ(answers[0].Msg.info1.text, QStringLiteral("Main"));
    EXPECT_EQ(answers[0].Msg.ascii1, "200");
    EXPECT_EQ(answers[0].Msg.info2.text, QStringLiteral("QQQ"));
    EXPECT_EQ(answers[0].Msg.ascii2, "1");
    EXPECT_EQ(answers[0].Msg.wideText, queued.CallId);
    EXPECT_EQ(d.demo.DemoData().Groups[0].Queue, std::vector<QString>{queued.CallId});

    ASSERT_TRUE(d.Request(CCMRelease));
    answers = d.After(d.Drain());
    const std::string id = queued.CallId.toStdString();
    // The old call's release has to precede the new set-up, or the console would see the nameless
    // release complete while the new call rings. The queue message comes last, after the caller
    // has left the queue to ring.
    ExpectMessages(answers, {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, first.toStdString()},
                             {CMVeskoPktSeqCM, CMReleaseComp, kNoId},
                             {CMVeskoPktSeqCopyCallCM, CMSetup, id},
                             {CMVeskoPktSeqCM, CMSetup, id},
                             {CMVeskoPktSeqCM, CMShortCode, id}});
    EXPECT_EQ(answers[4].Msg.ascii2, "0");
    EXPECT_EQ(d.Call(queued.CallId)->State, TDEMOCALL::InRinging);
    EXPECT_TRUE(d.demo.DemoData().Groups[0].Queue.empty());
}

TEST(DemoEngine, ReleasingARingingGroupCallPutsItBackIntoItsQueue) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    d.demo.MakeGroupCall(QStringLiteral("Extn204"), QString(), QStringLiteral("Sales"));
    d.Drain();
    const QString id = d.demo.Calls()[0].CallId;
    ASSERT_EQ(d.Call(id)->State, TDEMOCALL::InRinging);
    // Turning down a ringing group call puts it back to wait. The operator is free at that moment,
    // so the simulator must leave out the offer that usually follows a release; otherwise the
    // caller just turned down would ring again at once.
    ASSERT_TRUE(d.Request(CMReleaseComp));
    const std::vector<Answer> answers = d.After(d.Drain());
    ASSERT_GE(answers.size(), 3u);
    EXPECT_EQ(answers[0].ShortCode(), 59);
    EXPECT_EQ(answers[0].Msg.ascii2, "1") << "back into the queue";
    EXPECT_EQ(answers[1].Command(), CMReleaseComp);
    ASSERT_NE(d.Call(id), nullptr) << "not ended";
    // Turned down, it waits for the operator's pick-up instead of ringing straight again.
    EXPECT_EQ(d.Call(id)->State, TDEMOCALL::Queued);
    EXPECT_EQ(answers.back().Command(), CMReleaseComp);
}

// Pins the queue order: callers stand by time of arrival, and one who rang and was put back
// returns to the old place and not to the end. With callers 0, 1 and 2 the queue goes from {2}
// while 1 rings to {1, 2} after 1 is turned down.
TEST(DemoEngine, ACallerTurnedDownWaitsInItsPlaceUncountedAndTheNewOnesQueueBehind) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    std::vector<QString> ids;
    for (const char *caller : {"Extn203", "Extn204", "Extn205"}) {
        d.demo.MakeGroupCall(QString::fromLatin1(caller), QString(), QStringLiteral("Main"));
        ids.push_back(d.demo.Calls().back().CallId);
    }
    d.Drain();
    ASSERT_EQ(d.Call(ids[0])->State, TDEMOCALL::InRinging);
    ASSERT_TRUE(d.Request(CMConnect));
    // Ends the call with the first caller, who was connected and is gone for good. The same
    // request further down meets a ringing caller and puts that one back, so the effect depends on
    // the state of the current call.
    ASSERT_TRUE(d.Request(CCMRelease));
    d.Drain();
    ASSERT_EQ(d.Call(ids[1])->State, TDEMOCALL::InRinging) << "the next caller rings";
    ASSERT_EQ(d.demo.DemoData().Groups[0].Queue, std::vector<QString>{ids[2]});

    // Hang Up on the ringing caller: back in front of the one who came after it, released as a
    // call that was not missed, and nobody rings.
    ASSERT_TRUE(d.Request(CCMRelease));
    std::vector<Answer> answers = d.After(d.Drain());
    EXPECT_EQ(d.demo.DemoData().Groups[0].Queue, (std::vector<QString>{ids[1], ids[2]}));
    EXPECT_EQ(d.Call(ids[1])->State, TDEMOCALL::Queued);
    EXPECT_EQ(d.Call(ids[2])->State, TDEMOCALL::Queued);
    ExpectMessages(answers, {{CMVeskoPktSeqCM, CMShortCode, ids[1].toStdString()},
                             {CMVeskoPktSeqCopyCallCM, CMReleaseComp, ids[1].toStdString()},
                             {CMVeskoPktSeqCM, CMReleaseComp, kNoId}});
    // Both release messages carry this cause, since the caller is still waiting and must not be
    // counted as missed.
    EXPECT_EQ(answers[1].Msg.cause, CallCauses::NotMissed);
    EXPECT_EQ(answers[2].Msg.cause, CallCauses::NotMissed);

    // A new caller queues behind them, and the longest waiting rings the free operator.
    d.demo.MakeGroupCall(QStringLiteral("Extn206"), QString(), QStringLiteral("Main"));
    const QString newest = d.demo.Calls().back().CallId;
    d.Drain();
    // The new arrival starts a fresh offer, which again includes the caller who was turned down.
    // As the longest waiting, ids[1] rings, and the newcomer goes behind ids[2].
    EXPECT_EQ(d.Call(ids[1])->State, TDEMOCALL::InRinging);
    EXPECT_EQ(d.Call(newest)->State, TDEMOCALL::Queued);
    EXPECT_EQ(d.demo.DemoData().Groups[0].Queue, (std::vector<QString>{ids[2], newest}));

    // Picked up from the queue while another rings: the ringing one takes its old place again.
    ASSERT_TRUE(d.Request(CMConnect, 0, ids[2]));
    d.Drain();
    EXPECT_EQ(d.Call(ids[2])->State, TDEMOCALL::Connected);
    EXPECT_EQ(d.demo.DemoData().Groups[0].Queue, (std::vector<QString>{ids[1], newest}));
}

// Direct calls wait without a group queue: they stay Idle in the call list until the operator is
// free. Each way of becoming free has to trigger an offer, so the test tries a hold, a release and
// the turning down of another caller.
TEST(DemoEngine, ADirectCallMadeWhileTheOperatorIsBusyRingsOnceTheOperatorIsFree) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    const QString first = d.Connected(QStringLiteral("Extn202"));
    const QString waiting = d.Offer(QStringLiteral("Extn206"));
    ASSERT_EQ(d.Call(waiting)->State, TDEMOCALL::Idle) << "waits while the operator is busy";
    // Held: the operator is free, and it rings.
    ASSERT_TRUE(d.Request(CMLocalHold));
    std::vector<Answer> answers = d.After(d.Drain());
    EXPECT_EQ(d.Call(waiting)->State, TDEMOCALL::InRinging);
    // The hold produces messages of its own in front of the set-up, so the test searches for the
    // set-up and does not fix its position.
    EXPECT_TRUE(std::any_of(answers.begin(), answers.end(), [&](const Answer &a) {
        return a.Command() == CMSetup && a.CallId() == waiting.toStdString();
    }));
    ASSERT_TRUE(d.Request(CMConnect));
    d.Drain();

    // One more while busy; the operator hangs up and it rings.
    const QString third = d.Offer(QStringLiteral("Extn207"));
    ASSERT_EQ(d.Call(third)->State, TDEMOCALL::Idle);
    ASSERT_TRUE(d.Request(CCMRelease));
    d.Drain();
    EXPECT_EQ(d.Call(waiting), nullptr);
    EXPECT_EQ(d.Call(third)->State, TDEMOCALL::InRinging);
    EXPECT_EQ(d.Call(first)->State, TDEMOCALL::OnHold);

    // A queue caller and then a direct one wait; the queue caller, who came first, rings and is
    // turned down: the direct call rings, the queue caller waits.
    ASSERT_TRUE(d.Request(CMConnect));
    d.demo.MakeGroupCall(QStringLiteral("Extn205"), QString(), QStringLiteral("Main"));
    const QString queued = d.demo.Calls().back().CallId;
    const QString direct = d.Offer(QStringLiteral("Extn203"));
    ASSERT_TRUE(d.Request(CCMRelease));
    d.Drain();
    ASSERT_EQ(d.Call(queued)->State, TDEMOCALL::InRinging);
    EXPECT_EQ(d.Call(direct)->State, TDEMOCALL::Idle);
    // This release meets the ringing queue caller and turns it down. Although it has waited
    // longer, it is passed over for now, and the direct call behind it gets its turn.
    ASSERT_TRUE(d.Request(CCMRelease));
    d.Drain();
    EXPECT_EQ(d.Call(queued)->State, TDEMOCALL::Queued);
    EXPECT_EQ(d.Call(direct)->State, TDEMOCALL::InRinging);
}

// Puts one call in each situation that a reset has to tell apart: parked, connected, waiting
// directly and queued for a group. The connected one ends with the lost session; the other three
// are kept in their states, and the group's queue still lists its caller.
TEST(DemoEngine, AResetSessionEndsTheCallsTheConsoleHadAndKeepsTheCallersWhoWait) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    const QString parked = d.Parked(QStringLiteral("Extn207"), QStringLiteral("701"));
    ASSERT_FALSE(parked.isEmpty());
    const QString connected = d.Connected(QStringLiteral("Extn203"));
    const QString waiting = d.Offer(QStringLiteral("Extn206"));
    d.demo.MakeGroupCall(QStringLiteral("Extn204"), QString(), QStringLiteral("Main"));
    const QString queued = d.demo.Calls().back().CallId;
    d.Drain();

    d.demo.SessionReset();
    EXPECT_EQ(d.Call(connected), nullptr) << "the lost session's call ends";
    ASSERT_NE(d.Call(parked), nullptr) << "the console keeps its slot lit";
    EXPECT_EQ(d.Call(parked)->State, TDEMOCALL::Parked);
    ASSERT_NE(d.Call(waiting), nullptr);
    EXPECT_EQ(d.Call(waiting)->State, TDEMOCALL::Idle);
    EXPECT_EQ(d.Call(queued)->State, TDEMOCALL::Queued);
    EXPECT_EQ(d.demo.DemoData().Groups[0].Queue, std::vector<QString>{queued});

    // The next session: the caller who waited longest rings, the other still waits.
    ASSERT_TRUE(d.Open());
    // The direct caller was created before the group caller, so it is offered first. Parked calls
    // take no part in this, though the parked one is the oldest of all.
    EXPECT_EQ(d.Call(waiting)->State, TDEMOCALL::InRinging);
    EXPECT_EQ(d.Call(queued)->State, TDEMOCALL::Queued);
    // Lost again while it rings: it waits to be offered again, not stranded.
    d.demo.SessionReset();
    EXPECT_EQ(d.Call(waiting)->State, TDEMOCALL::Idle);
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.Call(waiting)->State, TDEMOCALL::InRinging);
}

TEST(DemoEngine, ACallParkedBeforeTheSessionWasLostEndsAtTheConsoleOnceTakenBack) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    const QString parked = d.Parked(QStringLiteral("Extn207"), QStringLiteral("701"));
    ASSERT_FALSE(parked.isEmpty());
    d.demo.SessionReset();
    ASSERT_TRUE(d.Open());
    // The slot number is enough to take the call back, so the new session needs no earlier
    // knowledge of it. The call keeps its identifier from the lost session, and the release at the
    // end has to report that same identifier.
    ASSERT_TRUE(d.Request(CMShortCode, 49, QStringLiteral("701")));
    d.Drain();
    ASSERT_EQ(d.Call(parked)->State, TDEMOCALL::Connected);
    ASSERT_TRUE(d.Request(CCMRelease));
    ExpectMessages(d.After(d.Drain()), {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, parked.toStdString()},
                                        {CMVeskoPktSeqCM, CMReleaseComp, kNoId}});
    EXPECT_EQ(d.Call(parked), nullptr);
}

// A drop from the panel is no request, so there is no acknowledgement and Drain() is compared
// directly. For the held call just the copy is sent: the nameless release complete refers to the
// current call and would wrongly end that one at the console.
TEST(DemoEngine, DroppingAHeldCallFromThePanelEndsThatCallOnly) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    const QString held = d.Held(QStringLiteral("Extn202"));
    const QString current = d.Connected(QStringLiteral("Extn203"));
    d.demo.DropCall(held);
    ExpectMessages(d.Drain(), {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, held.toStdString()}});
    EXPECT_EQ(d.Call(held), nullptr);
    ASSERT_NE(d.Call(current), nullptr);
    EXPECT_EQ(d.Call(current)->State, TDEMOCALL::Connected);

    // An identifier that belongs to no call must queue nothing. The drop of the current call after
    // it shows the full pair, the named copy and the nameless plain message.
    d.demo.DropCall(QStringLiteral("0.12345.0"));
    EXPECT_TRUE(d.Drain().empty());
    d.demo.DropCall(current);
    ExpectMessages(d.Drain(), {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, current.toStdString()},
                               {CMVeskoPktSeqCM, CMReleaseComp, kNoId}});
    EXPECT_TRUE(d.demo.Calls().empty());
}

TEST(DemoEngine, TransferOfAHeldCallEndsTheNamedCall) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    const QString held = d.Held(QStringLiteral("Extn202"));
    const QString current = d.Connected(QStringLiteral("Extn203"));
    // Names the held call while another is connected. As with a drop, the single message is the
    // named copy, so the current call is untouched until the second transfer, which gives no
    // identifier and therefore takes that one.
    ASSERT_TRUE(d.RequestWithId(CMTransfer, 100, QStringLiteral("205"), held));
    ExpectMessages(d.After(d.Drain()), {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, held.toStdString()}});
    EXPECT_EQ(d.Call(held), nullptr);
    EXPECT_NE(d.Call(current), nullptr);
    // Without an identifier the current call is transferred.
    ASSERT_TRUE(d.Request(CMTransfer, 100, QStringLiteral("205")));
    d.Drain();
    EXPECT_TRUE(d.demo.Calls().empty());
}

TEST(DemoEngine, CompletingATransferEndsTheHeldAndTheCurrentCall) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    const QString held = d.Held(QStringLiteral("Extn202"));
    const QString other = d.Connected(QStringLiteral("Extn206"));
    d.Request(CMLocalHold);
    d.Drain();
    // Both calls were held by now, and this makes the one called held the current call again. The
    // completion then names other, which is still on hold. That is why the answers begin with the
    // pair for held, as the current call, and end with the copy alone for other.
    ASSERT_TRUE(d.Request(CMRecall, 0, held));
    d.Drain();
    ASSERT_TRUE(d.Request(CMTransferComplete, 100, other));
    const std::vector<Answer> answers = d.After(d.Drain());
    ExpectMessages(answers, {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, held.toStdString()},
                             {CMVeskoPktSeqCM, CMReleaseComp, kNoId},
                             {CMVeskoPktSeqCopyCallCM, CMReleaseComp, other.toStdString()}});
    EXPECT_TRUE(d.demo.Calls().empty());
}

TEST(DemoEngine, PageConnectsThePagingCallAndLeavesNoCallBehind) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    // A page is a set-up with 104 and then a short code with the group's name. The set-up adds
    // nothing but its acknowledgement, so the two acknowledgements stand together in front and can
    // be erased as a block.
    ASSERT_TRUE(d.Request(CMSetup, 104));
    ASSERT_TRUE(d.Request(CMShortCode, 97, QStringLiteral("Main")));
    std::vector<Answer> answers = d.Drain();
    ASSERT_EQ(d.demo.Calls().size(), 1u);
    const QString page = d.demo.Calls()[0].CallId;
    const std::string id = page.toStdString();
    // Two acknowledgements, then the paging call's way to connected, each message marked as paging.
    ASSERT_GE(answers.size(), 2u);
    answers.erase(answers.begin(), answers.begin() + 2);
    constexpr int copy = CMVeskoPktSeqCopyCallCM;
    constexpr int cm = CMVeskoPktSeqCM;
    ASSERT_EQ(answers.size(), 6u) << "the page is answered";
    // The same course as for a dialled user but without the alerting and its status: six messages
    // where that call has nine. A page is answered without ringing.
    ExpectMessages(answers, {{copy, CMSetupAck, id},
                             {cm, CMSetupAck, id},
                             {cm, CMConnect, id},
                             {copy, CMConnect, id},
                             {copy, CMCallStatus, id},
                             {cm, CMCallStatus, id}});
    for (const Answer &a : answers)
        EXPECT_EQ(a.ShortCode(), 104);
    EXPECT_EQ(d.Call(page)->State, TDEMOCALL::Connected);
    EXPECT_EQ(d.Call(page)->CalledName, QStringLiteral("Main"));
    EXPECT_EQ(d.Call(page)->CalledNumber, QStringLiteral("200"));

    // Hung up, the page is over, and the next caller rings.
    ASSERT_TRUE(d.Request(CCMRelease));
    d.Drain();
    EXPECT_TRUE(d.demo.Calls().empty());
    // The page must not keep the operator occupied once it is hung up. Two answers, the copy and
    // the plain set-up, show that this caller is offered immediately; a caller who has to wait
    // produces none.
    d.demo.MakeCall(QStringLiteral("Extn202"), QString(), QString(), QString());
    answers = d.Drain();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].Command(), CMSetup);
    EXPECT_EQ(d.demo.Calls()[0].State, TDEMOCALL::InRinging);
}

TEST(DemoEngine, ParkAndUnParkThroughTheSlotsNotices) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    const QString id = d.Connected(QStringLiteral("Extn202"));
    ASSERT_TRUE(d.Request(CMShortCode, 48, QStringLiteral("702")));
    std::vector<Answer> answers = d.After(d.Drain());
    ASSERT_EQ(answers.size(), 2u) << "the park is answered";
    // To the console a park is a named release, marked by its cause, and a notice for the slot.
    // The notice itself names no call in the identifier field; it carries the identifier as
    // display text, from which the caller's record can be requested as below.
    ExpectMessages(answers, {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, id.toStdString()},
                             {CMVeskoPktSeqCM, CMShortCode, kNoId}});
    EXPECT_EQ(answers[0].Msg.cause, 117) << "released as parked";
    EXPECT_EQ(answers[1].ShortCode(), 59);
    EXPECT_EQ(answers[1].Msg.info1.text, QStringLiteral("702"));
    EXPECT_EQ(answers[1].Msg.info2.text, QStringLiteral("Park"));
    EXPECT_EQ(answers[1].Msg.wideText, id);
    EXPECT_EQ(d.Call(id)->State, TDEMOCALL::Parked);
    EXPECT_EQ(d.Call(id)->ParkSlot, QStringLiteral("702"));
    // The slot's record names the caller, as the console reads it.
    Bytes record;
    std::uint32_t source = 0;
    bool notFound = true;
    d.demo.HandleTFTPRequest("nasystemw/call_info/" + id.toStdString(), record, source, notFound);
    ASSERT_FALSE(notFound);
    EXPECT_EQ(
        ParseParkSlotRecord(TCommaFieldReader::FromUtf16BE(record.data(), static_cast<int>(record.size())))
            .CallerCLI,
        QStringLiteral("202"));

    // A taken slot, and a park without a connected call, park nothing.
    const QString other = d.Connected(QStringLiteral("Extn203"));
    // The slot is still taken by the first call. The request is acknowledged and nothing else, and
    // the call that was to be parked remains connected.
    ASSERT_TRUE(d.Request(CMShortCode, 48, QStringLiteral("702")));
    EXPECT_TRUE(d.After(d.Drain()).empty());
    EXPECT_EQ(d.Call(other)->State, TDEMOCALL::Connected);

    // Unpark: the current call is held, the parked one connected, the slot free.
    ASSERT_TRUE(d.Request(CMShortCode, 49, QStringLiteral("702")));
    answers = d.After(d.Drain());
    ASSERT_EQ(answers.size(), 4u) << "the unpark is answered";
    // The first two messages put the current call on hold, the third connects the parked one by
    // name, and the last clears the slot. The hold has to come first, because its release complete
    // names no call and would otherwise hit the call just taken back.
    ExpectMessages(answers, {{CMVeskoPktSeqCM, CMCallStatus, kNoId},
                             {CMVeskoPktSeqCM, CMReleaseComp, kNoId},
                             {CMVeskoPktSeqCM, CMCallStatus, id.toStdString()},
                             {CMVeskoPktSeqCM, CMShortCode, kNoId}});
    EXPECT_EQ(answers[2].Msg.cause, 9);
    EXPECT_EQ(answers[3].Msg.info1.text, QStringLiteral("702"));
    EXPECT_EQ(answers[3].Msg.info2.text, QStringLiteral("Ride"));
    EXPECT_EQ(d.Call(id)->State, TDEMOCALL::Connected);
    EXPECT_TRUE(d.Call(id)->ParkSlot.isEmpty());
    EXPECT_EQ(d.Call(other)->State, TDEMOCALL::OnHold);
    ASSERT_TRUE(d.Request(CMShortCode, 49, QStringLiteral("702")));
    EXPECT_TRUE(d.After(d.Drain()).empty()) << "nothing left in the slot";

    // A parked caller who hangs up frees the slot.
    ASSERT_TRUE(d.Request(CMShortCode, 48, QStringLiteral("703")));
    d.Drain();
    d.demo.DropCall(id);
    answers = d.Drain();
    ASSERT_EQ(answers.size(), 3u);
    // For a parked call the plain release complete names the call too, unlike the one for a
    // current call. The slot notice follows, so that the console does not go on showing a caller
    // who has hung up.
    ExpectMessages(answers, {{CMVeskoPktSeqCopyCallCM, CMReleaseComp, id.toStdString()},
                             {CMVeskoPktSeqCM, CMReleaseComp, id.toStdString()},
                             {CMVeskoPktSeqCM, CMShortCode, kNoId}});
    EXPECT_EQ(answers[2].Msg.info2.text, QStringLiteral("Ride"));
}

TEST(DemoEngine, QueuedCallersReachTheOperatorAfterACompletedTransferAndByPickUp) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    // The operator is free when the first of the four calls arrives, so that one rings and the
    // other three are queued in this order.
    for (const char *caller : {"Extn202", "Extn203", "Extn204", "Extn205"})
        d.demo.MakeGroupCall(QString::fromLatin1(caller), QString(), QStringLiteral("Main"));
    d.Drain();
    std::vector<TDEMOCALL> calls = d.demo.Calls();
    ASSERT_EQ(calls.size(), 4u);
    std::vector<QString> ids;
    for (const TDEMOCALL &call : calls)
        ids.push_back(call.CallId);
    ASSERT_EQ(d.Call(ids[0])->State, TDEMOCALL::InRinging);
    // Answer the first, hold it; the second rings, is answered; Complete joins the two.
    ASSERT_TRUE(d.Request(CMConnect));
    // The hold frees the operator, and the second caller is offered within this request. The
    // connect that follows names no call and therefore answers the second caller.
    ASSERT_TRUE(d.Request(CMLocalHold));
    ASSERT_EQ(d.Call(ids[1])->State, TDEMOCALL::InRinging);
    ASSERT_TRUE(d.Request(CMConnect));
    d.Drain();
    // Joins the held first caller with the current second one. Both leave the list, which frees
    // the operator, and the third caller is offered as part of the same request; the fourth is
    // then alone in the queue.
    ASSERT_TRUE(d.Request(CMTransferComplete, 100, ids[0]));
    std::vector<Answer> answers = d.After(d.Drain());
    EXPECT_EQ(d.Call(ids[0]), nullptr);
    EXPECT_EQ(d.Call(ids[1]), nullptr);
    ASSERT_NE(d.Call(ids[2]), nullptr);
    EXPECT_EQ(d.Call(ids[2])->State, TDEMOCALL::InRinging) << "the next caller rings";
    EXPECT_EQ(d.demo.DemoData().Groups[0].Queue, std::vector<QString>{ids[3]});
    ASSERT_FALSE(answers.empty());

    // The queue pick-up names the waiting call: it is connected, the ringing one waits again.
    ASSERT_TRUE(d.Request(CMConnect, 0, ids[3]));
    answers = d.After(d.Drain());
    EXPECT_EQ(d.Call(ids[3])->State, TDEMOCALL::Connected);
    EXPECT_EQ(d.Call(ids[2])->State, TDEMOCALL::Queued);
    EXPECT_EQ(d.demo.DemoData().Groups[0].Queue, std::vector<QString>{ids[2]});
    // The picked-up call had been queued and not yet set up at the console, so a set-up must be
    // sent before the connect acknowledgement can mean anything. The search allows for the
    // messages about the caller who stops ringing.
    const auto setup = std::find_if(answers.begin(), answers.end(), [&](const Answer &a) {
        return a.Command() == CMSetup && a.CallId() == ids[3].toStdString();
    });
    EXPECT_NE(setup, answers.end()) << "the console learns of the call";
    EXPECT_EQ(answers.back().Command(), CMConnectAck);
    // A pick-up of a call that is not waiting does nothing.
    ASSERT_TRUE(d.Request(CMConnect, 0, QStringLiteral("0.999.0")));
    EXPECT_TRUE(d.After(d.Drain()).empty());
}

TEST(DemoEngine, PanelActionsNeedASessionAndADemoCaller) {
    DemoDriver d;
    d.demo.MakeCall(QStringLiteral("Extn202"), QString(), QString(), QString());
    d.demo.MakeGroupCall(QStringLiteral("Extn202"), QString(), QStringLiteral("Main"));
    EXPECT_TRUE(d.demo.Calls().empty());
    ASSERT_TRUE(d.Open());
    // Three reasons for making no call, now with a session open: an unknown caller, none at all,
    // and an unknown group. None of them may leave a call or a message behind.
    d.demo.MakeCall(QStringLiteral("Extn299"), QString(), QString(), QString());
    d.demo.MakeCall(QString(), QString(), QString(), QString());
    d.demo.MakeGroupCall(QStringLiteral("Extn202"), QString(), QStringLiteral("Nowhere"));
    EXPECT_TRUE(d.demo.Calls().empty());
    EXPECT_TRUE(d.Drain().empty());
    // The caller must be a demo user, and the number is completed to the user name Extn205. The
    // called side is not checked in this way: a number and name given here are taken over as they
    // are, where an empty one stands for the logged-in operator.
    d.demo.MakeCall(QStringLiteral("205"), QString(), QStringLiteral("999"), QStringLiteral("Someone"));
    ASSERT_EQ(d.demo.Calls().size(), 1u);
    EXPECT_EQ(d.demo.Calls()[0].CallerUserName, QStringLiteral("Extn205"));
    EXPECT_EQ(d.demo.Calls()[0].CalledNumber, QStringLiteral("999"));
    EXPECT_EQ(d.demo.Calls()[0].CalledName, QStringLiteral("Someone"));
}

TEST(DemoEngine, CallIdentifiersAreUniqueAndSkipTheInternalNumber) {
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    d.Offer();
    d.Offer();
    const std::vector<TDEMOCALL> calls = d.demo.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // Each call uses up two numbers, one for CallId and the next for InternalId. If the first call
    // is 0.10.0, its internal identifier is 0.11.0 and the second call is 0.12.0; a step of one
    // would make the second call share the first one's internal number.
    int first = 0;
    int second = 0;
    ASSERT_EQ(std::sscanf(calls[0].CallId.toLatin1().constData(), "0.%d.0", &first), 1);
    ASSERT_EQ(std::sscanf(calls[1].CallId.toLatin1().constData(), "0.%d.0", &second), 1);
    EXPECT_EQ(second, first + 2);
    EXPECT_EQ(calls[0].InternalId, QStringLiteral("0.%1.0").arg(first + 1));
}

TEST(DemoEngine, EveryQueuedAnswerSetsTheSessionsEvent) {
    DemoDriver d;
    TEventObject event(true);
    d.demo.SetAnswerEvent(&event);
    ASSERT_TRUE(d.Open());
    // Opening the session queued its answers and so set the event. It is reset here so that the
    // next check sees the effect of the panel's call alone.
    event.ResetEvent();
    // Between two packets of the session: a call from the panel.
    d.demo.MakeCall(QStringLiteral("Extn202"), QString(), QString(), QString());
    EXPECT_TRUE(event.IsSet());
    event.ResetEvent();
    d.Drain();
    d.demo.MakeCall(QStringLiteral("Extn203"), QString(), QString(), QString());
    EXPECT_FALSE(event.IsSet()) << "not offered while the first one rings: nothing queued";
    // Answers that are waiting when the event is handed over are signalled at once.
    d.demo.SetAnswerEvent(nullptr);
    // With the event taken away the drop still queues its messages, but nobody is signalled.
    // Handing the event over again must make up for that, or these messages would wait until
    // something else is queued.
    d.demo.DropCall(d.demo.Calls()[0].CallId);
    EXPECT_FALSE(event.IsSet());
    d.demo.SetAnswerEvent(&event);
    EXPECT_TRUE(event.IsSet());
    // The event is declared after the driver and so is destroyed first. Detaching it keeps the
    // simulator from holding a pointer to an event that no longer exists.
    d.demo.SetAnswerEvent(nullptr);
}

// ---- Busy lamps and data files ----

class Client {
public:
    // Records what a registered client receives. The callback captures this, so a Client must stay
    // where it was created; the tests keep it as a local variable or behind a unique_ptr.
    explicit Client(bool receive) : korvo(std::make_unique<TKorvo>()) {
        korvo->SetReceiveBLFBroadcast(receive);
        korvo->OnBLFBroadcast = [this](TKorvo *, const std::uint8_t *data, int len) {
            // Copies the bytes out of the callback's buffer, so that the tests can compare them
            // later and count the broadcasts.
            broadcasts.emplace_back(data, data + len);
        };
    }
    std::unique_ptr<TKorvo> korvo;
    std::vector<Bytes> broadcasts;
};

TEST(DemoEngine, BusyLampBytes) {
    struct Case {
        bool Busy, DND, DivertAll, Voicemail;
        std::uint8_t Byte;
    };
    // The flags are bits of one byte: busy 0x01, do not disturb 0x02, divert all 0x04 and
    // voicemail 0x10. All four together give 0x17; 0x08 is not used by any of them.
    for (const Case &c : {Case{false, false, false, false, 0x00}, Case{true, true, false, false, 0x03},
                          Case{false, false, true, false, 0x04}, Case{false, false, false, true, 0x10},
                          Case{true, true, true, true, 0x17}}) {
        TDemoEngine demo;
        demo.SetUserStatus(2, c.Busy, c.DND, c.DivertAll, c.Voicemail);
        // One byte for each of the seven demo users. Index 2 is the user whose status is set, and
        // comparing the whole list shows that the other six bytes stay 0.
        Bytes expected(7, 0);
        expected[2] = c.Byte;
        EXPECT_EQ(demo.BLFStatus(), expected) << int(c.Byte);
    }
}

TEST(DemoEngine, BroadcastReachesEachRegisteredClientOnce) {
    TDemoEngine demo;
    Client listening(true);
    Client deaf(false);
    auto gone = std::make_unique<Client>(true);
    // The first client is registered twice and must still get a single broadcast. The second is
    // registered but has receiving switched off.
    demo.RegisterKorvo(listening.korvo.get());
    demo.RegisterKorvo(listening.korvo.get());
    demo.RegisterKorvo(deaf.korvo.get());
    demo.RegisterKorvo(gone->korvo.get());
    // Destroys a client that is still registered. The broadcast below must skip it, so the
    // simulator may not keep using the pointer it was given.
    gone.reset();
    demo.SetUserStatus(1, false, true, false, false);
    demo.DoBLFBroadcast();
    ASSERT_EQ(listening.broadcasts.size(), 1u);
    EXPECT_EQ(listening.broadcasts[0], (Bytes{0, 0x02, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(deaf.broadcasts.empty());
}

TEST(DemoEngine, DemoData) {
    TDemoEngine demo;
    const TDemoData data = demo.DemoData();
    EXPECT_EQ(data.SystemName, QStringLiteral("Hollex Demo 403"));
    ASSERT_EQ(data.Users.size(), 7u);
    EXPECT_EQ(data.Users[6].UserName, QStringLiteral("Extn207"));
    EXPECT_EQ(data.Users[6].FullName, QStringLiteral("Extension 207"));
    ASSERT_EQ(data.Groups.size(), 4u);
    EXPECT_EQ(data.Groups[0].Members, (QStringList{QStringLiteral("Extn201"), QStringLiteral("Extn202")}));
    EXPECT_EQ(data.Groups[3].Name, QStringLiteral("Dispatch"));
    EXPECT_EQ(data.Groups[3].Number, QStringLiteral("130"));
    EXPECT_EQ(data.AccountCodes.size(), 8);
    // A user is found by number or by user name, and the result is the index from 0 to 6. The full
    // name and a number with a leading blank give -1, so the text has to match exactly and is not
    // trimmed.
    EXPECT_EQ(demo.LocateUser(QStringLiteral("203")), 2);
    EXPECT_EQ(demo.LocateUser(QStringLiteral("Extn203")), 2);
    EXPECT_EQ(demo.LocateUser(QStringLiteral("Extension 203")), -1);
    EXPECT_EQ(demo.LocateUser(QStringLiteral(" 203")), -1);
}

// ---- Control panel ----

class DemoPanel : public ::testing::Test {
protected:
    // Opens the panel the way a press on the tray icon does. No session is opened, so a panel test
    // starts without an operator and has to call d.Open() before it can make calls.
    DemoPanel() {
        d.demo.TrayIconCB(nullptr);
        panel = d.demo.Panel();
    }
    // Gives null for a row that does not exist. The rows are brought up to date through the event
    // loop, so tests wait for the row count before they use this.
    QTreeWidgetItem *CallRow(int i) { return panel->ListView1->topLevelItem(i); }

    DemoDriver d;
    // Not owned here: the panel comes from the simulator inside d and is just looked up once for
    // short.
    TFormDemoEngine *panel = nullptr;
};

TEST_F(DemoPanel, LaidOutAndFilledAtCreation) {
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Hollex Demo"));
    EXPECT_EQ(panel->size(), QSize(553, 307));
    EXPECT_EQ(panel->objectName(), QStringLiteral("FormDemoEngine"));
    EXPECT_EQ(panel->ListView1->columnCount(), 5);
    EXPECT_EQ(panel->ListView1->headerItem()->text(4), QStringLiteral("Group Call"));
    EXPECT_EQ(panel->GroupComboBox->count(), 4);
    EXPECT_EQ(panel->GroupComboBox->currentText(), QStringLiteral("Main"));
    // No operator is logged in at this point. With one, the preset caller is chosen so that it
    // differs from the operator.
    EXPECT_EQ(panel->edtCLI->text(), QStringLiteral("Extn202"));
    EXPECT_FALSE(panel->RadioButton1->isChecked());
    EXPECT_TRUE(panel->btnMakeCall->isEnabled());
    EXPECT_FALSE(panel->btnMakeGroupCall->isEnabled());
    EXPECT_FALSE(panel->btnDropCall->isEnabled());
    ASSERT_EQ(panel->UserStatusListView->topLevelItemCount(), 7);
    EXPECT_EQ(panel->UserStatusListView->topLevelItem(1)->text(0), QStringLiteral("Extn202"));
    EXPECT_EQ(panel->VoiceMailPopupItem->text(), QStringLiteral("VoiceMail "));
    // A second press shows the same panel.
    panel->hide();
    d.demo.TrayIconCB(nullptr);
    EXPECT_EQ(d.demo.Panel(), panel);
    EXPECT_TRUE(panel->isVisible());
}

// The radio button works as a switch here: a second click turns it off again, which a lone radio
// button would not normally do. Exactly one of the two make buttons is enabled in each state, and
// choosing a group call requires at least one group to call.
TEST_F(DemoPanel, GroupCallSwitchesTheMakeButtons) {
    panel->RadioButton1->click();
    EXPECT_FALSE(panel->btnMakeCall->isEnabled());
    EXPECT_TRUE(panel->btnMakeGroupCall->isEnabled());
    panel->RadioButton1->click();
    EXPECT_TRUE(panel->btnMakeCall->isEnabled());
    EXPECT_FALSE(panel->btnMakeGroupCall->isEnabled());
    // Without groups "Make Call" stays.
    panel->GroupComboBox->clear();
    panel->RadioButton1->click();
    EXPECT_TRUE(panel->btnMakeCall->isEnabled());
    EXPECT_FALSE(panel->btnMakeGroupCall->isEnabled());
}

TEST_F(DemoPanel, MakeAndDropCallRows) {
    ASSERT_TRUE(d.Open());
    panel->edtCLI->clear();
    panel->btnMakeCall->click();
    EXPECT_TRUE(d.demo.Calls().empty()) << "an empty caller does nothing";
    panel->edtCLI->setText(QStringLiteral("Extn203"));
    panel->edtTag->setText(QStringLiteral("tag"));
    panel->btnMakeCall->click();
    ASSERT_EQ(d.demo.Calls().size(), 1u);
    // The call exists as soon as the click returns, but its row appears through the event loop, so
    // the test pumps events until the row is there. The columns are identifier, caller's number,
    // called number, state and group.
    ASSERT_TRUE(PumpEventsUntil([&] { return panel->ListView1->topLevelItemCount() == 1; }, 2000));
    const QString id = d.demo.Calls()[0].CallId;
    EXPECT_EQ(CallRow(0)->text(0), id);
    EXPECT_EQ(CallRow(0)->text(1), QStringLiteral("203"));
    EXPECT_EQ(CallRow(0)->text(2), QStringLiteral("201"));
    EXPECT_EQ(CallRow(0)->text(3), QStringLiteral("InRinging"));
    EXPECT_EQ(CallRow(0)->text(4), QString());

    panel->RadioButton1->click();
    panel->GroupComboBox->setCurrentIndex(2);
    panel->btnMakeGroupCall->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return panel->ListView1->topLevelItemCount() == 2; }, 2000));
    // The direct call still rings, so the group call waits and its row says so. The group column
    // is filled for this row and empty for the direct call.
    EXPECT_EQ(CallRow(1)->text(3), QStringLiteral("Queued"));
    EXPECT_EQ(CallRow(1)->text(4), QStringLiteral("Sales"));

    // The call-control thread's changes reach the rows through the GUI thread.
    d.Request(CMConnect);
    ASSERT_TRUE(PumpEventsUntil([&] { return CallRow(0)->text(3) == QStringLiteral("Connected"); }, 2000));

    EXPECT_FALSE(panel->btnDropCall->isEnabled());
    // Dropping needs a selected row, and the drop button follows the selection.
    panel->ListView1->setCurrentItem(CallRow(0));
    EXPECT_TRUE(panel->btnDropCall->isEnabled());
    panel->btnDropCall->click();
    // The group call is offered once the dropped call is gone.
    ASSERT_TRUE(PumpEventsUntil([&] { return panel->ListView1->topLevelItemCount() == 1; }, 2000));
    EXPECT_EQ(CallRow(0)->text(3), QStringLiteral("InRinging"));
    EXPECT_EQ(d.demo.Calls().size(), 1u);
}

TEST_F(DemoPanel, ACallThatIsNotMadeSaysWhy) {
    struct Case {
        const char *Caller;
        bool Session;
        QString Message;
    };
    // The order counts. The first case needs the simulator without a session; the loop opens one
    // for the second case and leaves it open for the rest, so a case without a session cannot be
    // added further down.
    const Case cases[] = {
        {"Extn203", false, QStringLiteral("No call: no operator is logged in to the demo.")},
        {"", true, QStringLiteral("No call: type a caller (201 to 207, Extn201 to Extn207).")},
        {"7a!#", true, QStringLiteral("No call: \"7a!#\" is no demo user (201 to 207, Extn201 to Extn207).")},
        {"Extn203", true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Caller);
        if (c.Session && d.demo.SessionUser() < 0) {
            ASSERT_TRUE(d.Open());
        }
        panel->edtCLI->setText(QString::fromLatin1(c.Caller));
        for (QPushButton *button : {panel->btnMakeCall, panel->btnMakeGroupCall}) {
            // setChecked() does not emit clicked(), so the handler that switches the make buttons
            // is called by hand on the next line. Without it the group button would stay disabled
            // and the assertion below would fail.
            panel->RadioButton1->setChecked(button == panel->btnMakeGroupCall);
            panel->RadioButton1Click();
            ASSERT_TRUE(button->isEnabled());
            // A text from before the click shows that each attempt rewrites the label. For the
            // case that succeeds the label has to be emptied, and without this line an unchanged
            // label might pass unnoticed.
            panel->MessageLabel->setText(QStringLiteral("stale"));
            button->click();
            EXPECT_EQ(panel->MessageLabel->text(), c.Message);
            EXPECT_TRUE(panel->MessageLabel->isVisible());
        }
    }
    EXPECT_EQ(d.demo.Calls().size(), 2u) << "the last caller's call and group call";
}

TEST_F(DemoPanel, UserStatusMenuSetsTheFlagsAndBroadcasts) {
    Client client(true);
    d.demo.RegisterKorvo(client.korvo.get());
    panel->UserStatusListView->setCurrentItem(panel->UserStatusListView->topLevelItem(1));
    // No menu is really opened in the test, so the handler that sets the check marks from the
    // selected user is called directly. It has to run after each change of selection, since
    // triggering an item switches its mark and the new mark becomes the user's flag.
    panel->UserStatusPopupMenuPopup();
    EXPECT_FALSE(panel->DNDPopupItem->isChecked());
    panel->DNDPopupItem->trigger();
    EXPECT_EQ(panel->UserStatusListView->topLevelItem(1)->text(2), QStringLiteral("X"));
    EXPECT_EQ(panel->UserStatusListView->topLevelItem(1)->text(1), QString());
    ASSERT_EQ(client.broadcasts.size(), 1u);
    EXPECT_EQ(client.broadcasts[0], (Bytes{0, 0x02, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(d.demo.DemoData().Users[1].DND);

    panel->UserStatusListView->setCurrentItem(panel->UserStatusListView->topLevelItem(4));
    panel->UserStatusPopupMenuPopup();
    EXPECT_FALSE(panel->DNDPopupItem->isChecked()) << "the checks follow the selected user";
    panel->VoiceMailPopupItem->trigger();
    ASSERT_EQ(client.broadcasts.size(), 2u);
    // A broadcast carries the lamps of all users, not just the change: the 0x02 set for user 1
    // before is still there beside the new 0x10 for user 4.
    EXPECT_EQ(client.broadcasts[1], (Bytes{0, 0x02, 0, 0, 0x10, 0, 0}));
    EXPECT_EQ(panel->UserStatusListView->topLevelItem(4)->text(4), QStringLiteral("X"));
}

TEST(DemoPanelStates, StatusTexts) {
    // Pins the number of each listed state along with its text, so renumbering the states would
    // show up here. A value outside the known ones is shown with its number and must not be used
    // as an index.
    const std::vector<std::pair<int, const char *>> cases{
        {0, "Idle"},       {1, "InComing"},  {2, "InRinging"}, {3, "Connected"}, {4, "OutGoing"},
        {5, "OutRinging"}, {6, "Busy"},      {7, "OnHold"},    {8, "Parked"},    {9, "Disconnected"},
        {10, "Queued"},    {12, "??? (12)"}, {-1, "??? (-1)"}};
    for (const auto &[state, text] : cases)
        EXPECT_EQ(TFormDemoEngine::StateText(state), QString::fromLatin1(text)) << state;
}

TEST(DemoEngine, PanelOpensWithTheSessionWithoutANotificationArea) {
    ASSERT_FALSE(TTrayIcon::IsAvailable()) << "offscreen has none";
    DemoDriver d;
    ASSERT_TRUE(d.Open());
    // The panel is not created inside the session request but later through the event loop, so it
    // has to be waited for.
    ASSERT_TRUE(PumpEventsUntil([&] { return d.demo.Panel() != nullptr; }, 2000));
    EXPECT_TRUE(d.demo.Panel()->isVisible());
}

TEST(DemoEngine, PanelsCallerStartsAsAUserOtherThanTheOperator) {
    // Extn202 is the usual preset. When the operator is Extn202, the preset moves to Extn201, so
    // that the first press on the button does not make the operator call himself.
    for (const auto &[user, caller] : {std::pair{"Extn201", "Extn202"}, std::pair{"Extn202", "Extn201"}}) {
        DemoDriver d;
        ASSERT_TRUE(d.Open(user));
        ASSERT_TRUE(PumpEventsUntil([&] { return d.demo.Panel() != nullptr; }, 2000));
        EXPECT_EQ(d.demo.Panel()->edtCLI->text(), QString::fromLatin1(caller)) << user;
    }
}

// ---- Tray icon ----

TEST(DemoEngine, FirstLookUpSetsUpTheTrayIcon) {
    // The look-up finds the engine that exists, without being given it, and creates the tray icon
    // on the way. Before the first look-up there is no icon, and a second look-up must keep the
    // one already made.
    TDemoEngine demo;
    EXPECT_EQ(demo.TrayIcon(), nullptr);
    EXPECT_EQ(TDemoEngine::GetDemoEngine(nullptr), &demo);
    TqzTrayIcon *icon = demo.TrayIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Hint(), "Demo Control Panel");
    EXPECT_TRUE(icon->PlaceOnTray());
    EXPECT_EQ(TDemoEngine::GetDemoEngine(nullptr), &demo);
    EXPECT_EQ(demo.TrayIcon(), icon);
    // A press of either button opens the panel; the next one shows the same.
    TMessage press;
    press.Msg = TqzTrayIcon::kCallbackMessage;
    press.LParam = TqzTrayIcon::kWmRButtonDown;
    icon->NotifyMessage(press);
    TFormDemoEngine *panel = demo.Panel();
    ASSERT_NE(panel, nullptr);
    panel->hide();
    icon->Tray()->Activate(TTrayActivation::Click);
    EXPECT_EQ(demo.Panel(), panel);
    EXPECT_TRUE(panel->isVisible());
}

TEST(TrayIcon, MouseMessagesRaiseTheirEvents) {
    TqzTrayIcon icon(nullptr);
    std::vector<std::string> events;
    // Takes the event by reference to install a handler that notes its name. The handler also
    // checks the sender, which has to be the icon itself and not its inner tray object.
    const auto bind = [&](TNotifyEvent &event, const char *name) {
        event = [&events, name, &icon](QObject *sender) {
            EXPECT_EQ(sender, &icon);
            events.push_back(name);
        };
    };
    bind(icon.OnMouseMove, "move");
    bind(icon.OnLeftBtnDown, "ldown");
    bind(icon.OnLeftBtnUp, "lup");
    bind(icon.OnLeftBtnDblClick, "ldbl");
    bind(icon.OnRightBtnDown, "rdown");
    bind(icon.OnRightBtnUp, "rup");
    bind(icon.OnRightBtnDblClick, "rdbl");
    const std::vector<std::pair<UINT, const char *>> messages{{512, "move"}, {513, "ldown"}, {514, "lup"},
                                                              {515, "ldbl"}, {516, "rdown"}, {517, "rup"},
                                                              {518, "rdbl"}};
    for (const auto &[mouse, name] : messages) {
        events.clear();
        TMessage message;
        message.Msg = 1025;
        message.LParam = static_cast<LPARAM>(mouse);
        icon.NotifyMessage(message);
        EXPECT_EQ(events, std::vector<std::string>{name}) << mouse;
    }
    // The desktop's clicks.
    const std::vector<std::pair<TTrayActivation, std::vector<std::string>>> clicks{
        {TTrayActivation::Click, {"ldown", "lup"}},
        {TTrayActivation::ContextClick, {"rdown", "rup"}},
        {TTrayActivation::DoubleClick, {"ldbl"}},
        {TTrayActivation::MiddleClick, {}}};
    for (const auto &[click, expected] : clicks) {
        events.clear();
        icon.Tray()->Activate(click);
        EXPECT_EQ(events, expected);
    }
    // Other messages and unbound events do nothing.
    events.clear();
    TMessage other;
    other.Msg = 1024;
    // A valid mouse message behind a Msg that is not the callback number, so it has to be ignored
    // although the left-button handler is still bound.
    other.LParam = 513;
    icon.NotifyMessage(other);
    icon.OnLeftBtnDown = nullptr;
    // Now the callback number is right, but the handler was removed on the line before; the press
    // must pass without trying to call it.
    other.Msg = 1025;
    icon.NotifyMessage(other);
    EXPECT_TRUE(events.empty());
}

TEST(TrayIcon, PopupMenuOpensOnTheReleaseOfItsButton) {
    TqzTrayIcon icon(nullptr);
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("Item"));
    icon.SetPopupMenu(menu.get());
    // The menu belongs to one button at a time. Each setting is tested with the wrong button
    // first, so that a menu left open by the right one cannot hide a mistake.
    icon.Tray()->Activate(TTrayActivation::ContextClick);
    EXPECT_FALSE(menu->isVisible()) << "left button by default";
    icon.Tray()->Activate(TTrayActivation::Click);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    icon.SetPopupButton(pbRight);
    icon.Tray()->Activate(TTrayActivation::Click);
    EXPECT_FALSE(menu->isVisible());
    icon.Tray()->Activate(TTrayActivation::ContextClick);
    EXPECT_TRUE(menu->isVisible());
    // The icon does not own the menu, which may go away first. The last click, on the button that
    // is still set for the menu, must then find nothing to open.
    menu.reset();
    EXPECT_EQ(icon.PopupMenu(), nullptr) << "a freed menu is forgotten";
    icon.Tray()->Activate(TTrayActivation::ContextClick);
}

TEST(TrayIcon, AnimationStepsThroughTheImageList) {
    TqzTrayIcon icon(nullptr);
    // Whether the animation is switched on and whether the timer runs are two things. The timer
    // needs both the switch and at least one image, so the icon can report Animating() while its
    // timer stands still.
    EXPECT_TRUE(icon.Animating()) << "running from construction";
    auto *timer = icon.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive()) << "no images, nothing to step: the idle icon wakes nobody";
    icon.Animate();
    EXPECT_EQ(icon.ImageIndex(), 0) << "nothing without images";
    int modified = 0;
    icon.OnModifyIcon = [&](QObject *) { ++modified; };
    std::vector<QIcon> images;
    for (QColor colour : {Qt::red, Qt::green, Qt::blue}) {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        images.emplace_back(pixmap);
    }
    // Supplying images is enough to start the timer, because the animation was already switched
    // on. The count of modifications stays at 0 here; the six counted below all come from the
    // steps.
    icon.SetImageList(images);
    EXPECT_TRUE(timer->isActive());
    std::vector<int> shown;
    // Steps by hand, so the result does not depend on the timer; no event loop runs in between to
    // let it fire. With three images the index goes 1, 2 and back to 0, and after six steps it is
    // 0 again, the red image.
    for (int i = 0; i < 6; ++i) {
        icon.Animate();
        shown.push_back(icon.ImageIndex());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(modified, 6);
    EXPECT_EQ(icon.CurrentIcon().pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::red));
    icon.EndAnimate();
    EXPECT_FALSE(icon.Animating());
    icon.StartAnimate(0);
    EXPECT_TRUE(icon.Animating());
    EXPECT_TRUE(timer->isActive());
    // Taking the images away stops the timer but leaves the animation switched on, so that a later
    // image list would start it again without a call of StartAnimate().
    icon.SetImageList({});
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(icon.Animating());
}

TEST(TrayIcon, HintIsCutAndTheIconWorksWithoutANotificationArea) {
    TqzTrayIcon icon(nullptr);
    // 200 characters are shortened to the first 127, and Hint() returns the shortened text, not
    // the one that was set.
    icon.SetHint(std::string(200, 'h'));
    EXPECT_EQ(icon.Hint(), std::string(127, 'h'));
    EXPECT_FALSE(icon.CurrentIcon().isNull()) << "a plain icon without the application's";
    // The wish to be on the tray is kept even where there is no tray: PlaceOnTray() says true
    // while Placed() on the inner tray object says false. Code that needs to know whether the icon
    // can be seen has to ask the latter.
    icon.SetPlaceOnTray(true);
    EXPECT_TRUE(icon.PlaceOnTray());
    EXPECT_FALSE(icon.TrayMessage(TqzTrayIcon::NimModify)) << "offscreen has no notification area";
    EXPECT_FALSE(icon.Tray()->Placed());
    TMessage close;
    close.Msg = TqzTrayIcon::kWmClose;
    icon.NotifyMessage(close);
}

TEST(TrayIcon, HideShowsAndHidesTheMainForm) {
    // The main window is not handed to the icon, which has to find it by itself. SetHide(true)
    // hides that window, not the icon, and SetHide(false) brings it back.
    QMainWindow main;
    main.show();
    TqzTrayIcon icon(nullptr);
    icon.SetHide(true);
    EXPECT_TRUE(icon.Hide());
    EXPECT_FALSE(main.isVisible());
    icon.SetHide(false);
    EXPECT_TRUE(main.isVisible());
}

} // namespace
