/*
 * Runs a real telephony engine against a loopback phone system and checks what it makes of each
 * call message. A test plays messages through a script or directly; the engine updates its call
 * list and active call, raises callbacks and sends requests, and the test compares all of these.
 * The fixture records call events in a log and, for watched calls, their destruction. Reference
 * counts matter throughout: the list, the active-call slot and the console can each hold a call,
 * and it is destroyed when the last reference goes. The log is usually cleared just before the
 * message under test, so that only its events are compared.
 */
#include "engine/TelephonyEngine.h"
#include "engine/CallCauses.h"
#include "engine/Korvo.h"
#include "engine/WebSocketConnection.h"
#include "tests/support/EngineLoopback.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallMessage.h"
#include "tests/support/FakeCallScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One raised call event, with the call as it was at that moment.
struct Raised {
    std::string event;
    QString id;
    // State and cause are copied when the event is raised, because the engine may change them
    // again before the test looks.
    ConnState state;
    CallCause cause;
    // For comparing identity only: the call may already be destroyed when the log is read.
    TCall *call;
};

// An identifier's text is its three numbers joined by dots, so this one is "12.34.5". Tests that
// need several calls count part2 up from here.
const CMCallId kA{12, 34, 5};
const CMCallId kB{12, 35, 6};
const CMCallId kC{12, 36, 7};

class TelephonyEngineTest : public ::testing::Test {
protected:
    // The client check holds only if no engine is left from an earlier test, since a second engine
    // gets no client. Handlers are bound before the session opens, so no event is missed.
    void SetUp() override {
        ASSERT_EQ(gp_Korvo, rig.engine->Korvo()) << "the first engine makes the data-file client";
        Bind();
        ASSERT_TRUE(rig.Open());
    }

    // Handlers write to the log and the destroyed list, and as members those two would go before
    // the rig. Destroying the engine here ends it while both still exist. Some tests have
    // destroyed the engine already, so the call has to work twice.
    void TearDown() override {
        rig.DestroyEngine();
        EXPECT_EQ(gp_Korvo, nullptr);
        EXPECT_FALSE(WebSocketConnection::Current()) << "the link outlived its holders";
    }

    // Binds one recording handler to each listed callback through a pointer to member. A test that
    // assigns its own handler replaces the recording one, and that event no longer reaches the
    // log.
    void Bind() {
        TTelephonyEngine &e = *rig.engine;
        const std::pair<CCCallback TTelephonyEngine::*, const char *> events[] = {
            {&TTelephonyEngine::OnCallParked, "OnCallParked"},
            {&TTelephonyEngine::OnCallRecall, "OnCallRecall"},
            {&TTelephonyEngine::OnCallSetup, "OnCallSetup"},
            {&TTelephonyEngine::OnCallSetupAck, "OnCallSetupAck"},
            {&TTelephonyEngine::OnCallAlerting, "OnCallAlerting"},
            {&TTelephonyEngine::OnCallConnected, "OnCallConnected"},
            {&TTelephonyEngine::OnCallHeld, "OnCallHeld"},
            {&TTelephonyEngine::OnPartialConnect, "OnPartialConnect"},
            {&TTelephonyEngine::OnCallStatus, "OnCallStatus"},
            {&TTelephonyEngine::OnCallRelease, "OnCallRelease"},
            {&TTelephonyEngine::OnCallReleaseComp, "OnCallReleaseComp"},
        };
        for (const auto &[member, name] : events) {
            // The handler owns a copy of the name, as it outlives the loop and its table.
            e.*member = [this, name = std::string(name)](QObject *sender, TCall *call) {
                EXPECT_EQ(sender, rig.engine.get());
                log.push_back({name, call->Id(), call->ConnectionState(), call->Cause(), call});
            };
        }
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Raised &r : log)
            names.push_back(r.event);
        return names;
    }

    FakeCallScript Script(const CMCallId &id) { return FakeCallScript(rig.cc, *rig.engine, id); }
    bool Play(const FakeCallMessage &m) { return Script(kA).Play(m); }

    // The call-information files asked for since Open, waiting for `count`.
    std::vector<std::string> CallInfoRequests(std::size_t count) {
        std::vector<std::string> out;
        // Each poll counts again from nothing, since the request list may have grown. If the wait
        // runs out, whatever was found is returned and the caller's comparison shows the
        // difference.
        PumpEventsUntil([&] {
            out.clear();
            for (const std::string &f : rig.files.Requests())
                if (f.rfind("nasystemw/call_info/", 0) == 0)
                    out.push_back(f);
            return out.size() >= count;
        });
        return out;
    }

    // Counts destroyed calls by identifier.
    void WatchDestroy(TCall *call) {
        // The identifier is copied now, so that the handler need not touch a call that is being
        // destroyed.
        const QString id = call->Id();
        call->OnDestroy = [this, id](QObject *) { destroyed.push_back(id); };
    }

    // A held, B connected and active, C ringing, each watched to its end; the console shows B and keeps
    // its reference.
    void ThreeCallsTheConsoleShowingB(TCall *&shown) {
        // A must connect before B: it is B's connect that puts A on hold. The pointer comes back
        // through a parameter because the fatal assertions need a void function; callers wrap the
        // call to stop when one of them fails.
        auto a = Script(kA);
        auto b = Script(kB);
        ASSERT_TRUE(a.IncomingSetup());
        ASSERT_TRUE(a.Connect());
        ASSERT_TRUE(b.IncomingSetup());
        ASSERT_TRUE(b.Connect());
        ASSERT_TRUE(Script(kC).IncomingSetup());
        ASSERT_EQ(rig.engine->Find(kA)->ConnectionState(), CSOnHold);
        ASSERT_EQ(rig.engine->ActiveCall(), rig.engine->Find(kB));
        for (int i = 0; i < 3; ++i)
            WatchDestroy(rig.engine->Calls(i));
        shown = rig.engine->Find(kB);
        // B now has three references: the list's, the active-call slot's and this one, which the
        // test has to release itself.
        shown->AddRef();
    }
    // The session's end has emptied the list and the active call: A and C are gone, B lives on in the
    // console's hands alone.
    void ExpectOnlyBLeft(TCall *shown) {
        EXPECT_EQ(rig.engine->CallCount(), 0);
        EXPECT_EQ(rig.engine->ActiveCall(), nullptr);
        // The order in which the calls are freed is not part of the rule, so the identifiers are
        // sorted first.
        std::sort(destroyed.begin(), destroyed.end());
        EXPECT_EQ(destroyed, (std::vector<QString>{Script(kA).IdText(), Script(kC).IdText()}));
        // The list and the active-call slot must both have given up B, which leaves the reference
        // added by the test.
        EXPECT_EQ(shown->RefCount(), 1);
    }

    EngineLoopback rig;
    std::vector<Raised> log;
    std::vector<QString> destroyed;
};

// Does without the fixture because it needs its own open handler and its own user name before the
// session opens.
TEST(TelephonyEngineSession, OpenAsksForTheUserRecordAndTheSystemInformation) {
    EngineLoopback rig;
    std::vector<int> opens;
    rig.engine->OnSessionOpen = [&](QObject *sender, int reason) {
        EXPECT_EQ(sender, rig.engine.get());
        opens.push_back(reason);
    };
    rig.engine->ConnectTo(rig.phone.Port(), "operator", "secret");
    ASSERT_TRUE(rig.engine->OpenAndWait());
    EXPECT_EQ(opens, std::vector<int>{SRNone});
    // The first packet opens the session and is checked by its type alone; the second is compared
    // whole.
    const auto packets = rig.Requests(2);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0][0], CMVeskoPktOpenExtended);
    // CMShortCode :GetSystemInfo, no texts.
    EXPECT_EQ(packets[1],
              (Bytes{7, 0, 0, 0, 0x1F, 0, 100, 99, 100, 100, 4, 0, 100, 100, 100, 100, 4, 0, 0, 0}));
    // The file name ends in the user name given to ConnectTo.
    EXPECT_EQ(rig.FileRequests(1), std::vector<std::string>{"nasystemw/user_info3/operator"});
}

// The phone system stops reading: the link's reader hangs in a pong, the data-file thread waits for
// the send lock behind it. Destroying the engine must not wait for the peer.
TEST(TelephonyEngineSession, PeerThatStopsReadingDoesNotHoldUpDestruction) {
    FakePhoneSystemOptions options;
    // A small receive buffer makes the connection fill up sooner once reading stops.
    options.ReceiveBufferBytes = 4096;
    EngineLoopback rig(options);
    ASSERT_TRUE(rig.Open());
    // So long that a write that is not given up would keep the test past its time-out.
    WebSocketConnection::SetWriteTimeoutMs(10 * 60 * 1000);
    rig.phone.SetReading(false);
    // The link answers pings with pongs that nobody reads, until its own writing is stuck as well.
    ASSERT_TRUE(rig.phone.SendPingsUntilBlocked(60000));
    // Succeeds although nothing can be sent now: the request only has to be accepted, and its
    // sending is left to the data-file thread.
    ASSERT_TRUE(rig.engine->Korvo()->TFTPUserList());
    rig.DestroyEngine();
    // The time-out is static and would otherwise stay at ten minutes for the tests that follow.
    WebSocketConnection::SetWriteTimeoutMs(10000);
    EXPECT_FALSE(WebSocketConnection::Current());
}

TEST(TelephonyEngineSession, OnlyTheEngineThatMadeTheDataFileClientFreesIt) {
    auto first = std::make_unique<TTelephonyEngine>();
    TKorvo *client = first->Korvo();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(gp_Korvo, client);
    auto second = std::make_unique<TTelephonyEngine>();
    EXPECT_EQ(second->Korvo(), nullptr);
    // The second engine goes first, to show that an engine without a client leaves the shared
    // pointer alone.
    second.reset();
    EXPECT_EQ(gp_Korvo, client);
    first.reset();
    EXPECT_EQ(gp_Korvo, nullptr);
}

TEST_F(TelephonyEngineTest, AnIncomingCallRaisesOnCallSetupOnceAndAsksForItsInformation) {
    auto call = Script(kA);
    ASSERT_TRUE(
        call.IncomingSetup(CallCauses::NewCall, QStringLiteral("201"), QStringLiteral("Reception>201")));
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallSetup"});
    TCall *c = rig.engine->Find(QStringLiteral("12.34.5"));
    ASSERT_NE(c, nullptr);
    // The event must hand over the very object that is in the list, not a copy.
    EXPECT_EQ(log[0].call, c);
    EXPECT_EQ(c->ConnectionState(), CSIncoming);
    EXPECT_EQ(c->Direction(), INCOMING_CALL);
    EXPECT_EQ(c->Cause(), CallCauses::NewCall);
    EXPECT_EQ(c->Display(), QStringLiteral("Reception>201"));
    EXPECT_EQ(c->RefCount(), 1) << "only the list holds it once the handling is over";
    EXPECT_EQ(rig.engine->CallCount(), 1);
    EXPECT_EQ(CallInfoRequests(1), std::vector<std::string>{"nasystemw/call_info/12.34.5"});
}

// A set-up with one of these causes is a call coming back. It raises a different event and, unlike
// a new call, leaves the direction unknown.
TEST_F(TelephonyEngineTest, ARecallCauseRaisesOnCallRecallInstead) {
    const int causes[] = {CallCauses::Recall, CallCauses::RecallWhenFree, CallCauses::RecallNoAnswer,
                          CallCauses::RecallTimeout, CallCauses::RecallNoAnswerReturn};
    CMCallId id = kA;
    for (int cause : causes) {
        log.clear();
        // A fresh identifier for each cause, so that each set-up makes its own call and does not
        // meet the previous one.
        ++id.part2;
        auto call = Script(id);
        ASSERT_TRUE(call.IncomingSetup(cause));
        EXPECT_EQ(Names(), std::vector<std::string>{"OnCallRecall"}) << cause;
        TCall *c = rig.engine->Find(id);
        ASSERT_NE(c, nullptr) << cause;
        EXPECT_EQ(c->ConnectionState(), CSIncoming) << cause;
        EXPECT_EQ(c->Direction(), UNKNOWN) << cause;
    }
    EXPECT_EQ(CallInfoRequests(5).size(), 5u);
}

// A set-up with a cause that is neither new nor a recall still puts a call in the list, but with
// no state and no event. A repeated set-up must not turn a connected call back into an incoming
// one.
TEST_F(TelephonyEngineTest, OtherSetupCausesAndSetupsOfConnectedCallsRaiseNothing) {
    auto call = Script(kA);
    ASSERT_TRUE(call.IncomingSetup(CallCauses::Busy));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rig.engine->Find(kA)->ConnectionState(), CSNone);
    ASSERT_TRUE(call.Connect());
    log.clear();
    ASSERT_TRUE(call.IncomingSetup(CallCauses::NewCall));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rig.engine->Find(kA)->ConnectionState(), CSConnected);
}

// Only one call can be active. The engine first puts the old one on hold and reports it, then
// reports the new one, so a console never sees two connected calls.
TEST_F(TelephonyEngineTest, ConnectingASecondCallPutsTheActiveOneOnHold) {
    auto a = Script(kA);
    auto b = Script(kB);
    ASSERT_TRUE(a.IncomingSetup());
    ASSERT_TRUE(a.Connect());
    TCall *callA = rig.engine->Find(kA);
    EXPECT_EQ(rig.engine->ActiveCall(), callA);
    EXPECT_EQ(callA->RefCount(), 2) << "the list and the active-call slot";
    ASSERT_TRUE(b.IncomingSetup());
    // Cleared after B's set-up, so that only the events of its connect are counted.
    log.clear();
    ASSERT_TRUE(b.Connect());
    TCall *callB = rig.engine->Find(kB);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].event, "OnCallHeld");
    EXPECT_EQ(log[0].call, callA);
    EXPECT_EQ(log[0].state, CSOnHold);
    // A connect holds the other call with the cause NewCall; a set-up acknowledgement uses
    // HeldByNewCall instead.
    EXPECT_EQ(log[0].cause, CallCauses::NewCall);
    EXPECT_EQ(log[1].event, "OnCallConnected");
    EXPECT_EQ(log[1].call, callB);
    EXPECT_EQ(rig.engine->ActiveCall(), callB);
    // The slot's reference has moved to B, and A is held by the list alone.
    EXPECT_EQ(callA->RefCount(), 1);
    EXPECT_EQ(callB->ConnectionState(), CSConnected);
}

TEST_F(TelephonyEngineTest, HoldAndPartialConnectPutTheCallOnHold) {
    auto a = Script(kA);
    ASSERT_TRUE(a.IncomingSetup());
    ASSERT_TRUE(a.Connect());
    log.clear();
    ASSERT_TRUE(a.Hold());
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallHeld"});
    EXPECT_EQ(rig.engine->Find(kA)->ConnectionState(), CSOnHold);
    auto b = Script(kB);
    ASSERT_TRUE(b.IncomingSetup());
    log.clear();
    // A partial connect has its own event, yet leaves the call in the same state as a hold.
    ASSERT_TRUE(b.PartialConnect());
    EXPECT_EQ(Names(), std::vector<std::string>{"OnPartialConnect"});
    EXPECT_EQ(rig.engine->Find(kB)->ConnectionState(), CSOnHold);
    // A held own call keeps its state at a release complete.
    log.clear();
    ASSERT_TRUE(a.ReleaseComplete(CallCauses::NewCall));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rig.engine->Find(kA)->ConnectionState(), CSOnHold);
}

// What a release complete with this cause must raise, and whether the call is still in the list
// afterwards.
struct ReleaseCase {
    int cause;
    std::vector<std::string> events;
    bool stays;
};

// The cause decides how a connected call ends. Busy and Refused keep it and report a status, so
// the console can show why; the others remove it, SilentRelease without any event.
TEST_F(TelephonyEngineTest, ReleaseCompleteByCause) {
    // With Busy and Refused the engine writes these two into the call: own extension as calling
    // number, last dialled number as called number.
    rig.engine->SetExtnNumber(QStringLiteral("200"));
    rig.engine->SetLastDialledNumber(QStringLiteral("301"));
    const ReleaseCase cases[] = {
        {CallCauses::NewCall, {"OnCallReleaseComp"}, false},
        {CallCauses::Busy, {"OnCallStatus"}, true},
        {CallCauses::Refused, {"OnCallStatus"}, true},
        {CallCauses::SilentRelease, {}, false},
        {31, {"OnCallReleaseComp"}, false},
    };
    CMCallId id = kA;
    for (const ReleaseCase &c : cases) {
        ++id.part2;
        auto call = Script(id);
        ASSERT_TRUE(call.IncomingSetup());
        ASSERT_TRUE(call.Connect());
        TCall *made = rig.engine->Find(id);
        WatchDestroy(made);
        // Connecting raises events of its own, and may also put on hold a call that an earlier
        // case kept.
        log.clear();
        destroyed.clear();
        ASSERT_TRUE(call.ReleaseComplete(c.cause));
        EXPECT_EQ(Names(), c.events) << c.cause;
        EXPECT_EQ(rig.engine->Find(id) != nullptr, c.stays) << c.cause;
        // Only a call that stays may be read through its pointer; in the other branch it has been
        // destroyed.
        if (c.stays) {
            EXPECT_EQ(made->CallingNumber(), QStringLiteral("200")) << c.cause;
            EXPECT_EQ(made->CalledNumber(), QStringLiteral("301")) << c.cause;
        } else {
            EXPECT_EQ(destroyed, std::vector<QString>{call.IdText()}) << c.cause;
            EXPECT_EQ(rig.engine->ActiveCall(), nullptr) << c.cause;
            // The state is reset before the event goes out, so the handler already sees CSNone.
            // Without an event there is nothing to compare and the check passes.
            EXPECT_EQ(log.empty() ? CSNone : log[0].state, CSNone) << c.cause;
        }
    }
}

// Release and release complete are separate steps: the first only reports, and the call stays in
// the list.
TEST_F(TelephonyEngineTest, ReleaseRaisesOnCallReleaseAndKeepsTheCall) {
    auto a = Script(kA);
    ASSERT_TRUE(a.IncomingSetup());
    log.clear();
    ASSERT_TRUE(a.Release());
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallRelease"});
    EXPECT_NE(rig.engine->Find(kA), nullptr);
}

// For a status value: the state the call must get, and whether it becomes the active call.
struct StatusCase {
    int value;
    ConnState state;
    bool active;
};

// A status message can be the first sign of a call, so the engine makes the call from it and asks
// for its information. Of the values here only 9 and 16 connect the call, and with that make it
// active and mark it as once connected.
TEST_F(TelephonyEngineTest, CallStatusSetsTheStateByItsValue) {
    const StatusCase cases[] = {
        {4, CSOutRing, false}, {6, CSIncoming, false}, {91, CSIncoming, false},
        {90, CSOnHold, false}, {9, CSConnected, true}, {16, CSConnected, true},
    };
    CMCallId id = kA;
    for (const StatusCase &c : cases) {
        ++id.part2;
        auto call = Script(id);
        // The previous case may have left its call active. Emptying the slot, the file requests
        // and the log lets each value start from the same point.
        rig.engine->MakeActiveCall(nullptr);
        rig.files.ClearRequests();
        log.clear();
        ASSERT_TRUE(call.CallStatus(c.value));
        TCall *made = rig.engine->Find(id);
        ASSERT_NE(made, nullptr) << c.value;
        EXPECT_EQ(made->ConnectionState(), c.state) << c.value;
        EXPECT_EQ(rig.engine->ActiveCall() == made, c.active) << c.value;
        EXPECT_EQ(made->WasConnected(), c.state == CSConnected) << c.value;
        EXPECT_EQ(Names(), std::vector<std::string>{"OnCallStatus"}) << c.value;
        EXPECT_EQ(CallInfoRequests(1), std::vector<std::string>{"nasystemw/call_info/" + id.Text()})
            << c.value;
    }
}

// Without a usable identifier no call is made. Value 4, which would give an identified call the
// state CSOutRing, does nothing here; value 90 holds the active call and raises OnCallHeld, not
// OnCallStatus.
TEST_F(TelephonyEngineTest, CallStatusWithoutIdentifierOnlyHoldsTheActiveCall) {
    auto a = Script(kA);
    ASSERT_TRUE(a.IncomingSetup());
    ASSERT_TRUE(a.Connect());
    log.clear();
    // A part of -1 makes the identifier count as missing, although the other two parts are set.
    const CMCallId none{12, -1, 5};
    ASSERT_TRUE(Play(FakeCallMessage::Own(CMCallStatus, none).Cause(4)));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rig.engine->Find(kA)->ConnectionState(), CSConnected);
    ASSERT_TRUE(Play(FakeCallMessage::Own(CMCallStatus, none).Cause(90)));
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallHeld"});
    EXPECT_EQ(rig.engine->Find(kA)->ConnectionState(), CSOnHold);
}

TEST_F(TelephonyEngineTest, AConnectingCallStatusEndsTheDisconnectedCopiedCalls) {
    // Another extension's call, released while not found through the active call.
    auto copied = Script(kB);
    ASSERT_TRUE(copied.Play(copied.Copied(CMSetup).Display(QStringLiteral("Sales"))));
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallSetup"});
    // With no active call to match, the copied call is only marked disconnected and stays in the
    // list, without a release event. The next own call that connects clears it away.
    ASSERT_TRUE(copied.Play(copied.Copied(CMReleaseComp).Cause(CallCauses::NewCall)));
    TCall *b = rig.engine->Find(kB);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ConnectionState(), CSDisconnected);
    WatchDestroy(b);
    log.clear();

    auto own = Script(kA);
    // Value 16 connects the own call, and that triggers the sweep. The release of the old call is
    // reported before the status of the new one.
    ASSERT_TRUE(own.CallStatus(16));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].event, "OnCallReleaseComp");
    // Compared by identifier, because the call behind the pointer has been destroyed by now.
    EXPECT_EQ(log[0].id, copied.IdText());
    EXPECT_EQ(log[0].state, CSNone);
    EXPECT_EQ(log[0].cause, CallCauses::NewCall);
    EXPECT_EQ(log[1].event, "OnCallStatus");
    EXPECT_EQ(rig.engine->Find(kB), nullptr);
    EXPECT_EQ(destroyed, std::vector<QString>{copied.IdText()});
}

// The cause makes the difference: with Parked, a copied release complete gives the call the state
// CSParked and reports it at once, where NewCall leaves it disconnected.
TEST_F(TelephonyEngineTest, ACopiedCallEndingParkedStaysParked) {
    auto copied = Script(kB);
    ASSERT_TRUE(copied.Play(copied.Copied(CMSetup)));
    log.clear();
    ASSERT_TRUE(copied.Play(copied.Copied(CMReleaseComp).Cause(CallCauses::Parked)));
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallParked"});
    ASSERT_NE(rig.engine->Find(kB), nullptr);
    EXPECT_EQ(rig.engine->Find(kB)->ConnectionState(), CSParked);
}

// A secondary connect must neither change the call's state nor mark the call as secondary; a
// release complete is the one kind here that has an effect.
TEST_F(TelephonyEngineTest, SecondaryMessagesOtherThanReleaseCompleteChangeNothing) {
    auto a = Script(kA);
    ASSERT_TRUE(a.IncomingSetup());
    log.clear();
    ASSERT_TRUE(a.Play(a.Own(CMConnect).Secondary()));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rig.engine->Find(kA)->ConnectionState(), CSIncoming);
    EXPECT_FALSE(rig.engine->Find(kA)->Secondary());
    // A secondary release complete acts on the active call, whatever identifier it carries.
    ASSERT_TRUE(a.Connect());
    log.clear();
    // Carries C's identifier while A is active: A is ended and removed, although the message never
    // names it.
    ASSERT_TRUE(Play(FakeCallMessage::Own(CMReleaseComp, kC).Cause(CallCauses::NewCall).Secondary()));
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallReleaseComp"});
    EXPECT_EQ(rig.engine->Find(kA), nullptr);
    EXPECT_NE(rig.engine->Find(kC), nullptr) << "the call made for the identifier stays";
}

// With all parts zero the active call stands in for the missing identifier. Without one the
// message is dropped, and no call with the text "0.0.0" may appear in the list.
TEST_F(TelephonyEngineTest, AMessageWithoutIdentifierActsOnTheActiveCall) {
    const CMCallId none{0, 0, 0};
    // No active call and no outgoing call: ignored, nothing made.
    ASSERT_TRUE(Play(FakeCallMessage::Own(CMLocalHold, none)));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rig.engine->CallCount(), 0);

    auto a = Script(kA);
    ASSERT_TRUE(a.IncomingSetup());
    ASSERT_TRUE(a.Connect());
    log.clear();
    // The same message as before now finds A in the active-call slot and holds it, without adding
    // a call.
    ASSERT_TRUE(Play(FakeCallMessage::Own(CMLocalHold, none)));
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallHeld"});
    EXPECT_EQ(log[0].id, a.IdText());
    EXPECT_EQ(rig.engine->CallCount(), 1);
}

// A set-up is the exception among messages without identifier: it makes a call, and makes it
// active while it is still ringing.
TEST_F(TelephonyEngineTest, ASetupWithoutIdentifierMakesAReturningCall) {
    rig.engine->SetExtnNumber(QStringLiteral("200"));
    // The zero makes this count as no identifier, yet the call is filed under these numbers as
    // "7.0.1" and can be found by them.
    const CMCallId none{7, 0, 1};
    ASSERT_TRUE(Play(FakeCallMessage::Own(CMSetup, none)
                         .Cause(CallCauses::RecallTimeout)
                         .Calling(QStringLiteral("301"))
                         .Display(QStringLiteral("Back"))));
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallRecall"});
    TCall *c = rig.engine->Find(QStringLiteral("7.0.1"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(rig.engine->ActiveCall(), c);
    EXPECT_EQ(c->RefCount(), 2) << "the list's and the active-call slot's";
    EXPECT_EQ(c->ConnectionState(), CSIncoming);
    // Unlike a recall with a full identifier, whose direction stays unknown, this one is marked as
    // incoming.
    EXPECT_EQ(c->Direction(), INCOMING_CALL);
    EXPECT_EQ(c->CallingNumber(), QStringLiteral("301"));
    // The message carries no called number; the own extension is filled in.
    EXPECT_EQ(c->CalledNumber(), QStringLiteral("200"));
    EXPECT_EQ(c->Display(), QStringLiteral("Back"));
    EXPECT_EQ(c->Cause(), CallCauses::RecallTimeout);
    EXPECT_EQ(CallInfoRequests(1), std::vector<std::string>{"nasystemw/call_info/7.0.1"});
}

// Follows one outgoing call from the acknowledged set-up through ringing to a busy end, with
// another call active at the start.
TEST_F(TelephonyEngineTest, AnOutgoingCallGoesFromSetupAckToAlerting) {
    auto held = Script(kA);
    ASSERT_TRUE(held.IncomingSetup());
    ASSERT_TRUE(held.Connect());
    log.clear();
    auto out = Script(kB);
    ASSERT_TRUE(out.SetupAck());
    // The acknowledgement already puts the active call on hold, before the new call is reported
    // and long before it connects.
    ASSERT_EQ(Names(), (std::vector<std::string>{"OnCallHeld", "OnCallSetupAck"}));
    EXPECT_EQ(log[0].cause, CallCauses::HeldByNewCall);
    TCall *b = rig.engine->Find(kB);
    EXPECT_EQ(b->ConnectionState(), CSOutgoing);
    EXPECT_EQ(b->Direction(), OUTGOING_CALL);
    log.clear();
    ASSERT_TRUE(out.Alerting());
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallAlerting"});
    EXPECT_EQ(b->ConnectionState(), CSOutRing);
    // A busy far end.
    rig.engine->SetExtnNumber(QStringLiteral("200"));
    rig.engine->SetLastDialledNumber(QStringLiteral("301"));
    log.clear();
    // A busy disconnect is reported as a status and keeps the call, as a busy release complete
    // does. The called number comes from the last dialled one.
    ASSERT_TRUE(out.Disconnect(CallCauses::Busy));
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallStatus"});
    EXPECT_EQ(b->CalledNumber(), QStringLiteral("301"));
}

// Cause 0 does not overwrite a recall cause, and the reminder number that comes with it is dropped
// too. With cause 3 both are taken over.
TEST_F(TelephonyEngineTest, AlertingKeepsARecallCause) {
    auto a = Script(kA);
    ASSERT_TRUE(a.IncomingSetup(CallCauses::RecallTimeout));
    ASSERT_TRUE(a.Play(a.Own(CMAlerting).Cause(0).Reminder(QStringLiteral("205"))));
    TCall *c = rig.engine->Find(kA);
    EXPECT_EQ(c->Cause(), CallCauses::RecallTimeout);
    EXPECT_TRUE(c->ReminderNumber().isEmpty());
    ASSERT_TRUE(a.Play(a.Own(CMAlerting).Cause(3).Reminder(QStringLiteral("205"))));
    EXPECT_EQ(c->Cause(), 3);
    EXPECT_EQ(c->ReminderNumber(), QStringLiteral("205"));
}

struct ListingCase {
    QString step;
    int type; // 0: no event
    // Whether the event passes on time, duration and number; otherwise these three arrive empty.
    bool details;
    QString keyword; // empty: no answer
    // Whether the answer names the message it follows on from.
    bool answerWithId;
};

// The listing is a dialogue: each step is answered with the keyword for the next one. New and old
// messages are reported and answered with ListNext, MsgNone moves on to the saved ones, and
// MsgSavedNone is reported without an answer, which ends it.
TEST_F(TelephonyEngineTest, TheVoicemailListingIsAnsweredStepByStep) {
    struct Reported {
        int type;
        QString msgId, time, duration, number;
    };
    std::vector<Reported> reported;
    rig.engine->OnGetVMMessages = [&](QObject *, int type, const QString &msgId, const QString &time,
                                      const QString &duration, const QString &number) {
        reported.push_back({type, msgId, time, duration, number});
    };
    // Each row is a step, the event type it raises, whether details go with it, and the expected
    // answer. The last row shows that step names are matched with their case.
    const ListingCase cases[] = {
        {QStringLiteral("Summary"), 0, false, QStringLiteral("ListFirst"), false},
        {QStringLiteral("MsgNew"), 1, true, QStringLiteral("ListNext"), true},
        {QStringLiteral("MsgOld"), 2, true, QStringLiteral("ListNext"), true},
        {QStringLiteral("MsgNone"), 0, false, QStringLiteral("ListFirstSaved"), false},
        {QStringLiteral("MsgSaved"), 3, true, QStringLiteral("ListNextSaved"), true},
        {QStringLiteral("MsgSavedNone"), 4, false, QString(), false},
        {QStringLiteral("Delete"), 5, false, QString(), false},
        {QStringLiteral("MsgPlaying"), 6, false, QString(), false},
        {QStringLiteral("msgnew"), 0, false, QString(), false},
    };
    for (const ListingCase &c : cases) {
        reported.clear();
        // Packets add up over the session, so the answer to the previous step would otherwise be
        // taken for this one's.
        rig.cc.ClearRecords();
        ASSERT_TRUE(Play(FakeCallMessage::VoicemailListing(kA, c.step, QStringLiteral("7"), "10:02", "35",
                                                           QStringLiteral("301"))));
        // All steps belong to the same call, which the first message makes and marks as a
        // voicemail call.
        EXPECT_TRUE(rig.engine->Find(kA)->VoicemailCall());
        if (c.type == 0) {
            EXPECT_TRUE(reported.empty()) << c.step.toStdString();
        } else {
            ASSERT_EQ(reported.size(), 1u) << c.step.toStdString();
            EXPECT_EQ(reported[0].type, c.type);
            EXPECT_EQ(reported[0].msgId, QStringLiteral("7"));
            EXPECT_EQ(reported[0].time, c.details ? QStringLiteral("10:02") : QString());
            EXPECT_EQ(reported[0].duration, c.details ? QStringLiteral("35") : QString());
            EXPECT_EQ(reported[0].number, c.details ? QStringLiteral("301") : QString());
        }
        if (c.keyword.isEmpty()) {
            // There is nothing to wait for when no answer is due, so events run for a short while
            // before the check.
            PumpEventsFor(50);
            EXPECT_TRUE(rig.cc.Packets().empty()) << c.step.toStdString();
            continue;
        }
        const auto packets = rig.Requests(1);
        ASSERT_EQ(packets.size(), 1u) << c.step.toStdString();
        // CMVoiceMailMsg, short code 0, the keyword, the message identifier as UTF-8 when there is one.
        Bytes expected{7,
                       0,
                       0,
                       0,
                       CMVoiceMailMsg,
                       0,
                       100,
                       0,
                       100,
                       100,
                       4,
                       static_cast<std::uint8_t>(c.keyword.size() * 2)};
        // Each character goes out as two bytes, high byte first. The zero is right only while the
        // keywords are plain ASCII.
        for (QChar ch : c.keyword)
            expected.insert(expected.end(), {0, static_cast<std::uint8_t>(ch.unicode())});
        expected.insert(expected.end(), {100, 100, 100, 100, 4, 0, 0, 0});
        if (c.answerWithId)
            expected.insert(expected.end(), {1, 1, '7'});
        EXPECT_EQ(packets[0], expected) << c.step.toStdString();
    }
}

// A reply that carries no status must still be reported, as an empty extension with 0 messages, so
// a console isn't left waiting for it.
TEST_F(TelephonyEngineTest, AVoicemailStatusReplyWithoutStatusReportsNothingWaiting) {
    std::vector<std::pair<QString, int>> statuses;
    rig.engine->OnVoicemailStatus = [&](QObject *, const QString &extn, int msgs) {
        statuses.emplace_back(extn, msgs);
    };
    // Also without any call to go with it.
    ASSERT_TRUE(Play(FakeCallMessage::VoicemailStatus({0, 0, 0}, QStringLiteral("MailBoxReply"))));
    EXPECT_EQ(statuses, (std::vector<std::pair<QString, int>>{{QString(), 0}}));
    EXPECT_EQ(rig.engine->CallCount(), 0);
}

// Copied process messages report changes of group membership or act on the active call. Short code
// 76 switches the membership on, 77 switches it off, and 31 raises neither event.
TEST_F(TelephonyEngineTest, CopiedProcessMessages) {
    std::vector<std::string> groups;
    rig.engine->OnGroupMemberEnabled = [&](QObject *, const QString &g) {
        groups.push_back("on:" + g.toStdString());
    };
    rig.engine->OnGroupMemberDisabled = [&](QObject *, const QString &g) {
        groups.push_back("off:" + g.toStdString());
    };
    ASSERT_TRUE(
        Play(FakeCallMessage::ShortCode(76, QStringLiteral("5")).PacketType(CMVeskoPktSeqCopyProcessCM)));
    ASSERT_TRUE(Play(FakeCallMessage::ShortCode(77).PacketType(CMVeskoPktSeqCopyProcessCM)));
    ASSERT_TRUE(Play(FakeCallMessage::ShortCode(31).PacketType(CMVeskoPktSeqCopyProcessCM)));
    // The group comes out empty in both cases; the "5" sent with code 76 is not passed on as its
    // name.
    EXPECT_EQ(groups, (std::vector<std::string>{"on:", "off:"}));

    // Copied call processing acts on the active call, whatever identifier it carries.
    auto a = Script(kA);
    ASSERT_TRUE(a.IncomingSetup());
    ASSERT_TRUE(a.Connect());
    log.clear();
    ASSERT_TRUE(Play(FakeCallMessage::CopyProcess(CMLocalHold, kC)));
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallHeld"});
    EXPECT_EQ(log[0].id, a.IdText());
    // No call may be made for the identifier carried, unlike a secondary release complete, which
    // leaves one behind.
    EXPECT_EQ(rig.engine->Find(kC), nullptr);
    // Other copied process commands are ignored.
    log.clear();
    ASSERT_TRUE(Play(FakeCallMessage::CopyProcess(CMConnect, kA)));
    EXPECT_TRUE(log.empty());
}

// The request for a code goes straight to the console with the display text and the identifier as
// text. No call is made for it, even though the message carries an identifier.
TEST_F(TelephonyEngineTest, ACopiedProgressAsksForACode) {
    std::vector<std::pair<QString, QString>> asked;
    // Callbacks are optional, so the engine has to check for an empty one before it raises the
    // event.
    ASSERT_TRUE(Play(FakeCallMessage::CopyCall(CMProgress, kA).Display(QStringLiteral("Enter code"))))
        << "unbound: nothing happens";
    rig.engine->OnCodeRequestToMakeCall = [&](QObject *, const QString &display, const QString &id) {
        asked.emplace_back(display, id);
    };
    // A negative part keeps its sign in the text, since the console gets the identifier in that
    // form alone.
    ASSERT_TRUE(
        Play(FakeCallMessage::CopyCall(CMProgress, {1, 2, -56}).Display(QStringLiteral("Enter code"))));
    EXPECT_EQ(asked, (std::vector<std::pair<QString, QString>>{
                         {QStringLiteral("Enter code"), QStringLiteral("1.2.-56")}}));
    EXPECT_EQ(rig.engine->CallCount(), 0);
}

// A dropped conference call has to leave both the list and the active-call slot. If the slot kept
// its reference, the call would not be destroyed.
TEST_F(TelephonyEngineTest, DroppedConferenceCallIsNoLongerActive) {
    ASSERT_TRUE(Play(FakeCallMessage::CopyConf(CMSetup, kA).Info1(QStringLiteral("301"))));
    TCall *c = rig.engine->Find(kA);
    ASSERT_NE(c, nullptr);
    // Made active by hand, so that the drop meets a call held in both places.
    rig.engine->MakeActiveCall(c);
    WatchDestroy(c);
    ASSERT_TRUE(Play(FakeCallMessage::CopyConf(CMReleaseComp, kA).Cause(CallCauses::NewCall)));
    EXPECT_EQ(rig.engine->ActiveCall(), nullptr);
    EXPECT_EQ(destroyed, std::vector<QString>{QStringLiteral("12.34.5")});
}

TEST_F(TelephonyEngineTest, ConferenceCallsJoinAndDrop) {
    rig.engine->SetExtnNumber(QStringLiteral("200"));
    std::vector<std::pair<std::string, QString>> conf;
    rig.engine->OnConferenceCallAdd = [&](QObject *, const QString &extn, TCall *) {
        conf.emplace_back("add", extn);
    };
    rig.engine->OnConferenceCallDrop = [&](QObject *, const QString &extn, TCall *) {
        conf.emplace_back("drop", extn);
    };
    // The own extension, 200, is in the calling field, so the other party, 301, becomes the
    // calling number and 200 the called one.
    ASSERT_TRUE(Play(
        FakeCallMessage::CopyConf(CMSetup, kA).Info1(QStringLiteral("301")).Calling(QStringLiteral("200"))));
    TCall *c = rig.engine->Find(kA);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->ConferenceCall());
    EXPECT_EQ(c->CallingNumber(), QStringLiteral("301"));
    EXPECT_EQ(c->CalledNumber(), QStringLiteral("200"));
    // The acknowledgement connects the call, sets the cause to Conference and has its information
    // fetched.
    ASSERT_TRUE(Play(FakeCallMessage::CopyConf(CMConnectAck, kA)));
    EXPECT_EQ(c->ConnectionState(), CSConnected);
    EXPECT_EQ(c->Cause(), CallCauses::Conference);
    EXPECT_EQ(CallInfoRequests(1), std::vector<std::string>{"nasystemw/call_info/12.34.5"});
    WatchDestroy(c);
    ASSERT_TRUE(Play(FakeCallMessage::CopyConf(CMReleaseComp, kA).Cause(CallCauses::NewCall)));
    // Joining is reported with the other party's number, dropping with the own extension.
    EXPECT_EQ(conf, (std::vector<std::pair<std::string, QString>>{{"add", QStringLiteral("301")},
                                                                  {"drop", QStringLiteral("200")}}));
    EXPECT_EQ(rig.engine->Find(kA), nullptr);
    EXPECT_EQ(destroyed, std::vector<QString>{QStringLiteral("12.34.5")});
    // Own extension first: the parties the other way round.
    ASSERT_TRUE(Play(
        FakeCallMessage::CopyConf(CMSetup, kB).Info1(QStringLiteral("200")).Calling(QStringLiteral("302"))));
    // Here 200 comes first and 302 is in the calling field; the result still has the other party
    // calling and the own extension called.
    EXPECT_EQ(rig.engine->Find(kB)->CallingNumber(), QStringLiteral("302"));
    EXPECT_EQ(rig.engine->Find(kB)->CalledNumber(), QStringLiteral("200"));
}

TEST_F(TelephonyEngineTest, ACloseEmptiesTheListAndFreesTheCallsNobodyHolds) {
    std::vector<int> closes;
    rig.engine->OnSessionClosed = [&](QObject *, int reason) { closes.push_back(reason); };
    TCall *shown = nullptr;
    ASSERT_NO_FATAL_FAILURE(ThreeCallsTheConsoleShowingB(shown));

    ASSERT_TRUE(rig.engine->CloseAndWait());
    EXPECT_EQ(closes, std::vector<int>{SRNone});
    ExpectOnlyBLeft(shown);
    // The console may still use a call after its session has ended. The action is refused with
    // false and must not reach for a session that is gone.
    EXPECT_FALSE(shown->Answer()) << "no session any more";
    // Release returns the references left. At 0 the call destroys itself, so the pointer is dead
    // from here on.
    EXPECT_EQ(shown->Release(), 0);
    EXPECT_EQ(destroyed.size(), 3u);
}

// A lost link brings no close from the phone system: the console's reset of the session ends it, and
// the calls of that session go with it, so that the next one neither holds the old active call at its
// first set-up nor finds an old call by its identifier.
TEST_F(TelephonyEngineTest, TheResetAfterALostLinkEmptiesTheListAsACloseDoes) {
    TCall *shown = nullptr;
    ASSERT_NO_FATAL_FAILURE(ThreeCallsTheConsoleShowingB(shown));

    // The drop alone is not relied on to end the session; the reset that follows is what has to
    // empty the list.
    rig.phone.DropConnection();
    rig.engine->ResetVesko();
    ExpectOnlyBLeft(shown);
    EXPECT_EQ(shown->Release(), 0);
}

// The engine gives up its own references at its end and cuts the call's tie to the session. What
// remains is a call that can be read and released but no longer acted on.
TEST_F(TelephonyEngineTest, ACallTheConsoleHoldsOutlivesTheEngine) {
    auto a = Script(kA);
    ASSERT_TRUE(a.IncomingSetup());
    ASSERT_TRUE(a.Connect());
    TCall *shown = rig.engine->Find(kA);
    shown->AddRef();
    WatchDestroy(shown);
    rig.DestroyEngine();
    EXPECT_TRUE(destroyed.empty());
    // Were this pointer left set, the Hold below would run into a destroyed engine.
    EXPECT_EQ(shown->Session(), nullptr);
    EXPECT_FALSE(shown->Hold());
    EXPECT_EQ(shown->Release(), 0);
    EXPECT_EQ(destroyed.size(), 1u);
}

// The engine holds an extra reference while a handler runs. It must be given back when the handler
// throws, or the call would never be destroyed, and the exception must not stop the handling of
// messages.
TEST_F(TelephonyEngineTest, AThrowingHandlerGivesTheEngineReferenceBack) {
    rig.engine->OnCallSetup = [](QObject *, TCall *) { throw std::runtime_error("console"); };
    auto a = Script(kA);
    ASSERT_TRUE(a.IncomingSetup());
    TCall *c = rig.engine->Find(kA);
    ASSERT_NE(c, nullptr);
    // One reference, the list's: the one taken for the handler is gone.
    EXPECT_EQ(c->RefCount(), 1);
    // The engine goes on with the next message.
    ASSERT_TRUE(a.Connect());
    EXPECT_EQ(c->ConnectionState(), CSConnected);
}

// A handler may delete the call it was given. The engine's own reference keeps the call alive
// until the handling is done, so the steps after the event still work on a living object.
TEST_F(TelephonyEngineTest, AHandlerMayDropTheCallItIsToldAbout) {
    // The console takes the returning call out of the list while it is being made active.
    rig.engine->OnCallRecall = [&](QObject *, TCall *call) { rig.engine->Delete(call->Id()); };
    ASSERT_TRUE(Play(FakeCallMessage::Own(CMSetup, {7, 0, 1}).Cause(CallCauses::RecallTimeout)));
    EXPECT_EQ(rig.engine->CallCount(), 0);
    ASSERT_NE(rig.engine->ActiveCall(), nullptr);
    // The list's reference went with the delete; the active-call slot took its own afterwards and
    // is now the only holder.
    EXPECT_EQ(rig.engine->ActiveCall()->RefCount(), 1);
    // And a release-complete handler that removes the call itself.
    rig.engine->OnCallReleaseComp = [&](QObject *, TCall *call) { rig.engine->Delete(call->Id()); };
    auto b = Script(kB);
    ASSERT_TRUE(b.IncomingSetup());
    ASSERT_TRUE(b.ReleaseComplete(CallCauses::NewCall));
    EXPECT_EQ(rig.engine->Find(kB), nullptr);
}

// The identifier becomes part of a file name, so only three whole numbers joined by dots are
// accepted.
TEST_F(TelephonyEngineTest, CallInformationIsAskedForCallIdentifiersOnly) {
    // Refused are path parts, a missing third number, a leading zero, a trailing space, a number
    // too large for a signed 32-bit part, and the empty text.
    const char *refused[] = {"1.2.3/../x", "../../etc/passwd", "1.2", "01.2.3",
                             "1.2.3 ",     "1.4294967295.3",   ""};
    for (const char *id : refused)
        rig.engine->RequestCallInfo(QString::fromLatin1(id));
    // Minus signs are allowed, as the parts of an identifier are signed.
    rig.engine->RequestCallInfo(QStringLiteral("-1.2.-56"));
    rig.engine->RequestCallInfo(CMCallId{4, 5, 6});
    EXPECT_EQ(CallInfoRequests(2),
              (std::vector<std::string>{"nasystemw/call_info/-1.2.-56", "nasystemw/call_info/4.5.6"}));
    // The wait above ends at two requests, so a late third one gets time to arrive. The total
    // covers files of all names, not just call information.
    PumpEventsFor(50);
    EXPECT_EQ(rig.files.Requests().size(), 2u);
}

// Passes when the engine can be destroyed with messages at different stages: no hang, no crash,
// and the tear-down checks still hold.
TEST_F(TelephonyEngineTest, DestructionWithMessagesStillOnTheirWay) {
    for (int i = 0; i < 20; ++i) {
        CMCallId id = kA;
        id.part2 += i;
        // Sent directly and not through Play, whose callers count on the message having been
        // handled when it returns.
        ASSERT_TRUE(
            rig.cc.SendMessage(FakeCallMessage::Own(CMSetup, id).Cause(CallCauses::NewCall).Builder()));
    }
    // Five of the twenty acknowledged means that the engine is in the middle of the work when it
    // is destroyed.
    ASSERT_TRUE(rig.cc.WaitForAcks(5, 5000));
    // Some messages are handled, others wait in the callback thread or the channel.
    PumpEventsFor(5);
    rig.DestroyEngine();
}

} // namespace
