/*
 * Runs a session against a fake phone system on the local machine and checks what goes over the
 * link and which events come back. A request joins the session's queue, its head is sent with a
 * one-byte sequence number, and the next one follows only after the matching acknowledgement;
 * messages from the fake are numbered on their own, acknowledged and handed to the handlers.
 * Handlers and events run while the test thread pumps events, so tests wait with PumpEventsUntil
 * and not by sleeping. Start has to come before OpenSession, and most requests are accepted only
 * once the session is open. The session must be gone before anything its threads or callbacks use.
 */
#include "engine/Vesko.h"
#include "engine/DemoCallControlHooks.h"
#include "engine/DemoEngineHooks.h"
#include "engine/VeskoThread.h"
#include "engine/WebSocketConnection.h"
#include "tests/support/ConnectionLostCounter.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallControl.h"
#include "tests/support/FakePhoneSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Names the override that a message reached, so that a test can check the routing as well as the
// content.
enum class Handler { CMMsg, CopyCall, CopyProcess, CopyConf, ShortCode };

// A copy of the message together with the logged-out flag as it was while the handler ran; reading
// the flag later could not show whether it was set before or after.
struct Delivery {
    Handler handler;
    CMMessage message;
    bool extnLoggedOut = false;
};

// The session with its handlers recorded, as the engine would override them.
class RecordingVesko : public TVesko {
public:
    // The threads must stop here and not in the base class: by then the overrides and the lists
    // they fill would already be gone.
    ~RecordingVesko() override { StopThreads(); }

    void NotifyCMMsg(const CMMessage &msg, CMMsgType type) override {
        EXPECT_EQ(type, MSG_CMMSG);
        Record(Handler::CMMsg, msg);
    }
    void NotifyCopyCallCMMsg(const CMMessage &msg) override { Record(Handler::CopyCall, msg); }
    void NotifyCopyProcessCMMsg(const CMMessage &msg) override { Record(Handler::CopyProcess, msg); }
    void NotifyCopyConfCallCMMsg(const CMMessage &msg) override { Record(Handler::CopyConf, msg); }
    void NotifyShortCodeCmd(const CMMessage &msg) override { Record(Handler::ShortCode, msg); }

    std::vector<Delivery> deliveries;
    int handlerCalls = 0;
    // Points to a counter owned by the test, so that calls made during destruction can still be
    // read when handlerCalls is gone with the object. Null means that no such counter is wanted.
    int *calls = nullptr;

private:
    // Takes no lock, because the handlers run in the thread that pumps events, which is also the
    // one that reads the lists.
    void Record(Handler h, const CMMessage &msg) {
        ++handlerCalls;
        if (calls != nullptr)
            ++*calls;
        deliveries.push_back({h, msg, ExtnLoggedOut()});
    }
};

class VeskoTest : public ::testing::Test {
protected:
    void SetUp() override {
        vesko = std::make_unique<RecordingVesko>();
        vesko->OnSessionOpen = [this](QObject *sender, int reason) {
            EXPECT_EQ(sender, vesko.get());
            opens.push_back(reason);
        };
        vesko->OnSessionClosed = [this](QObject *, int reason) { closes.push_back(reason); };
        vesko->OnSessionError = [this](QObject *, int reason) { errors.push_back(reason); };
        vesko->OnDisconnected = [this](QObject *, int reason) { disconnects.push_back(reason); };
    }

    void TearDown() override {
        // Destroyed by hand, as the vectors its callbacks write to are declared after it and would
        // otherwise go first. For a test that has already reset it this does nothing.
        vesko.reset();
        TVeskoThread::SetWaitLimitMsForTesting(TVeskoThread::kWaitLimitMs);
        // A test that keeps its own copy of the link has to give it back with ReleaseCurrent, or
        // this check fails.
        EXPECT_FALSE(WebSocketConnection::Current()) << "the link outlived its holders";
    }

    // Starts the threads; the call-control thread opens the link itself.
    void Start(int timeout = 10, int retry = 2) {
        vesko->SetDebug(true);
        vesko->SetTimeout(timeout);
        vesko->SetRetry(retry);
        vesko->PBXPort = std::to_string(phone.Port());
        vesko->SetUsername("operator");
        vesko->SetPassword("secret");
        // Set last, when port, user name and password are in place. The wait below then shows that
        // the link came up without any connect call from the test.
        vesko->SetPBXAddress("127.0.0.1");
        ASSERT_TRUE(phone.WaitForConnections(1, 5000));
    }

    // Fits only the first open of a test, since it waits for exactly one open event. Tests that
    // open again wait for the second event themselves.
    void OpenSession() {
        ASSERT_TRUE(vesko->OpenSession());
        ASSERT_TRUE(PumpEventsUntil([&] { return opens.size() == 1; }));
        ASSERT_TRUE(vesko->Connected());
    }

    // The packet that opens the session counts too, so the first request after it is number 2.
    // Acknowledgements are kept apart in Acks().
    bool WaitPackets(std::size_t n) {
        return PumpEventsUntil([&] { return cc.Packets().size() >= n; });
    }

    // Waits for the exact length. A request that was sent but not yet acknowledged still counts as
    // queued.
    bool WaitQueued(int n) {
        return PumpEventsUntil([&] { return vesko->Queued() == n; });
    }

    bool Send(int shortCode = 31) { return vesko->SendCMMsg(CMShortCode, shortCode, nullptr, nullptr, 0); }

    // The call control is built on the phone system, so the order of these members matters: phone
    // is made first and destroyed after cc.
    FakePhoneSystem phone;
    FakeCallControl cc{phone};
    std::unique_ptr<RecordingVesko> vesko;
    std::vector<int> opens, closes, errors, disconnects;
};

TEST_F(VeskoTest, PropertiesAfterConstruction) {
    EXPECT_FALSE(vesko->DemoMode());
    EXPECT_EQ(vesko->DemoEngine(), nullptr);
    EXPECT_EQ(vesko->PBXAddress(), "");
    EXPECT_FALSE(vesko->Connected());
    EXPECT_EQ(vesko->Timeout(), 10);
    EXPECT_EQ(vesko->KeepAlive(), 60);
    EXPECT_EQ(vesko->Retry(), 6);
    EXPECT_EQ(vesko->Queued(), 0);
    EXPECT_FALSE(vesko->Debug());
    EXPECT_FALSE(vesko->ExtnLoggedOut());
    EXPECT_FALSE(vesko->UseSecureCommunication());
    // Without a thread nothing is queued.
    EXPECT_FALSE(vesko->OpenSession());
    EXPECT_FALSE(vesko->CloseSession());
    EXPECT_FALSE(Send());
    // With no thread running, both resets must simply return.
    vesko->ResetVesko();
    vesko->ResetConnection();
}

TEST_F(VeskoTest, OpensTheSessionOnTheFirstAcknowledgement) {
    Start();
    EXPECT_FALSE(Send()) << "no request before the session is open";
    OpenSession();
    EXPECT_EQ(opens, std::vector<int>{SRNone});
    const auto packets = cc.Packets();
    ASSERT_EQ(packets.size(), 1u);
    // Byte 0 is the packet type and byte 1 the sequence number, which starts at 0 with the open.
    EXPECT_EQ(packets[0], (Bytes{3, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 2, 0}));
    EXPECT_TRUE(WaitQueued(0));

    ASSERT_TRUE(Send(47));
    ASSERT_TRUE(WaitPackets(2));
    // The first request carries sequence number 1, and byte 7 holds the short code: 47 is 0x2F.
    EXPECT_EQ(cc.Packets()[1], (Bytes{0x07, 0x01, 0x00, 0x00, 0x1F, 0x00, 0x64, 0x2F, 0x64, 0x64,
                                      0x04, 0x00, 0x64, 0x64, 0x64, 0x64, 0x04, 0x00, 0x00, 0x00}));
}

TEST_F(VeskoTest, SendsNothingUntilTheAcknowledgement) {
    Start();
    OpenSession();
    cc.SetAckMode(FakeCallControl::AckMode::HoldBack);
    ASSERT_TRUE(Send(1));
    ASSERT_TRUE(Send(2));
    ASSERT_TRUE(Send(3));
    // The open and the first request. The other two requests must wait, and the pause below gives
    // a wrong early send time to show up.
    ASSERT_TRUE(WaitPackets(2));
    PumpEventsFor(100);
    EXPECT_EQ(cc.Packets().size(), 2u);
    // The request already sent stays at the head of the queue until its acknowledgement, so all
    // three are counted.
    EXPECT_EQ(vesko->Queued(), 3);

    // An acknowledgement with another sequence number changes nothing.
    ASSERT_TRUE(cc.SendAck(7));
    PumpEventsFor(100);
    EXPECT_EQ(cc.Packets().size(), 2u);

    // Each acknowledgement releases one request: 1 brings the third packet and 2 the fourth. After
    // 3 the queue is empty, so there is no packet to wait for.
    for (std::uint8_t seq = 1; seq <= 3; ++seq) {
        ASSERT_TRUE(cc.SendAck(seq));
        if (seq < 3) {
            ASSERT_TRUE(WaitPackets(seq + 2u));
        }
    }
    EXPECT_TRUE(WaitQueued(0));
    const auto packets = cc.Packets();
    ASSERT_EQ(packets.size(), 4u);
    // Packet 0 is the open, so index, sequence number and short code are the same from 1 to 3.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(packets[i][1], i) << "sequence number";
        EXPECT_EQ(packets[i][7], i) << "short code";
    }
}

TEST_F(VeskoTest, SkewedAcknowledgementsAreIgnored) {
    // One second of waiting and no resend: the right acknowledgement has to follow within that
    // second, or the session error would come instead. The 100 ms pause leaves enough room for it.
    Start(1, 0);
    cc.SetAckMode(FakeCallControl::AckMode::Skew);
    ASSERT_TRUE(vesko->OpenSession());
    ASSERT_TRUE(WaitPackets(1));
    PumpEventsFor(100);
    EXPECT_TRUE(opens.empty());
    EXPECT_EQ(vesko->Queued(), 1);
    ASSERT_TRUE(cc.SendAck(0));
    ASSERT_TRUE(PumpEventsUntil([&] { return opens.size() == 1; }));
    EXPECT_TRUE(errors.empty());
}

TEST_F(VeskoTest, DuplicateMessageIsAcknowledgedAndNotDelivered) {
    Start();
    OpenSession();
    CMMessageBuilder first;
    first.message.command = CMSetup;
    first.message.callid = CMCallId{10, 20, 30};
    // The numbers are set by hand and sent as they are, because the fake's own numbering would
    // never repeat one.
    first.sequence = 0;
    CMMessageBuilder second = first;
    second.sequence = 1;
    second.message.command = CMConnect;
    ASSERT_TRUE(cc.SendMessageAsIs(first));
    ASSERT_TRUE(cc.SendMessageAsIs(first));
    ASSERT_TRUE(cc.SendMessageAsIs(second));
    ASSERT_TRUE(PumpEventsUntil([&] { return vesko->deliveries.size() >= 2 && cc.Acks().size() >= 3; }));
    // Gives a wrongly delivered duplicate time to arrive before the deliveries are counted.
    PumpEventsFor(50);
    // The repeat is acknowledged as well, though only one copy reaches a handler; the sender may
    // have repeated it because the first acknowledgement was lost.
    EXPECT_EQ(cc.Acks(), (Bytes{0, 0, 1}));
    ASSERT_EQ(vesko->deliveries.size(), 2u);
    EXPECT_EQ(vesko->deliveries[0].message.command, CMSetup);
    EXPECT_EQ(vesko->deliveries[0].message.callid, (CMCallId{10, 20, 30}));
    EXPECT_EQ(vesko->deliveries[1].message.command, CMConnect);
}

TEST_F(VeskoTest, ResendsThenRaisesSessionErrorWithoutASession) {
    // With a timeout of one second and two resends, the packet goes out at about 0, 1 and 2
    // seconds and the error follows at about 3, well inside the limit of 6 seconds.
    Start(1, 2);
    cc.SetAckMode(FakeCallControl::AckMode::HoldBack);
    ASSERT_TRUE(vesko->OpenSession());
    ASSERT_TRUE(PumpEventsUntil([&] { return !errors.empty() && cc.Packets().size() >= 3; }, 6000));
    EXPECT_EQ(errors, std::vector<int>{SRNone});
    EXPECT_TRUE(disconnects.empty());
    const auto packets = cc.Packets();
    ASSERT_EQ(packets.size(), 3u) << "the first send and two resends";
    // A resend is the same packet byte for byte, sequence number included, so the other side can
    // tell it from a new request.
    EXPECT_EQ(packets[1], packets[0]);
    EXPECT_EQ(packets[2], packets[0]);
    EXPECT_FALSE(vesko->Connected());
}

TEST_F(VeskoTest, ResendsThenRaisesDisconnectedWithASession) {
    Start(1, 1);
    OpenSession();
    cc.SetAckMode(FakeCallControl::AckMode::HoldBack);
    ASSERT_TRUE(Send());
    // Three packets: the open, the request and its single resend. With a session open, giving up
    // raises OnDisconnected and not OnSessionError.
    ASSERT_TRUE(PumpEventsUntil([&] { return !disconnects.empty() && cc.Packets().size() >= 3; }, 5000));
    EXPECT_EQ(disconnects, std::vector<int>{SRNone});
    EXPECT_TRUE(errors.empty());
    const auto packets = cc.Packets();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[2], packets[1]);
    EXPECT_EQ(packets[1][1], 1);
}

TEST_F(VeskoTest, ResetVeskoCancelsTheAcknowledgementTimer) {
    // Without resends the first timeout would raise the error after one second, so pumping for
    // 1300 ms shows that the timer was really cancelled.
    Start(1, 0);
    cc.SetAckMode(FakeCallControl::AckMode::HoldBack);
    ASSERT_TRUE(vesko->OpenSession());
    ASSERT_TRUE(WaitPackets(1));
    vesko->ResetVesko();
    EXPECT_EQ(vesko->Queued(), 0);
    PumpEventsFor(1300);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(cc.Packets().size(), 1u);
}

TEST_F(VeskoTest, QueueHoldsAtMost499) {
    Start();
    OpenSession();
    cc.SetAckMode(FakeCallControl::AckMode::HoldBack);
    for (int i = 0; i < 499; ++i)
        ASSERT_TRUE(Send()) << i;
    EXPECT_FALSE(Send());
    // CloseSession returns false even when its packet goes out, as CloseSessionSendsTheClosePacket
    // shows. Only the unchanged queue length tells that the close was not added.
    EXPECT_FALSE(vesko->CloseSession());
    EXPECT_EQ(vesko->Queued(), 499);
    // The head went out and stays queued until it is acknowledged.
    ASSERT_TRUE(WaitPackets(2));
    EXPECT_EQ(vesko->Queued(), 499);
    // Acknowledges the head, which makes room for exactly one more request.
    ASSERT_TRUE(cc.SendAck(1));
    ASSERT_TRUE(WaitQueued(498));
    EXPECT_TRUE(Send());
}

TEST_F(VeskoTest, SequenceNumbersWrapAt255) {
    Start();
    OpenSession();
    vesko->SetDebug(false);
    // More than 256, so the one-byte number wraps in both directions, and less than 499, so the
    // queue takes all requests at once.
    constexpr int kCount = 300;
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(Send());
    ASSERT_TRUE(PumpEventsUntil([&] { return cc.Packets().size() == kCount + 1u; }, 20000));
    const auto packets = cc.Packets();
    // Packet 0 is the open, hence one packet more than requests. The cast wraps the index: 256
    // becomes 0 and 300 becomes 44.
    for (int i = 0; i <= kCount; ++i)
        ASSERT_EQ(packets[i][1], static_cast<std::uint8_t>(i)) << i;

    for (int i = 0; i < kCount; ++i) {
        CMMessageBuilder b;
        b.message.command = CMInformation;
        // The index travels in the message, since sequence numbers repeat after 256 messages and
        // could not prove the order.
        b.message.auxLong = i;
        ASSERT_TRUE(cc.SendMessage(b));
    }
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            return vesko->deliveries.size() == std::size_t(kCount) && cc.Acks().size() >= std::size_t(kCount);
        },
        20000));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(vesko->deliveries[i].message.auxLong, i);
    const auto acks = cc.Acks();
    ASSERT_EQ(acks.size(), std::size_t(kCount));
    // Messages from the phone system count from 0 on their own, so the 256th has number 255 and
    // the one after it 0.
    EXPECT_EQ(acks[255], 255);
    EXPECT_EQ(acks[256], 0);
}

TEST_F(VeskoTest, ErrorPacketWithASessionDropsTheWaitingMessage) {
    Start();
    OpenSession();
    cc.SetAckMode(FakeCallControl::AckMode::HoldBack);
    ASSERT_TRUE(Send(1));
    ASSERT_TRUE(Send(2));
    ASSERT_TRUE(WaitPackets(2));
    // Names the request in flight, number 1. The error drops it, moves the sequence number on to 2
    // and ends the session, but leaves the second request queued.
    ASSERT_TRUE(cc.SendError(1));
    ASSERT_TRUE(PumpEventsUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<int>{SRPhoneSystemError});
    EXPECT_FALSE(vesko->Connected());
    EXPECT_EQ(vesko->Queued(), 1) << "the sent message is dropped, the waiting one kept";
    PumpEventsFor(100);
    EXPECT_EQ(cc.Packets().size(), 2u) << "nothing more until the next acknowledgement";

    // The next acknowledgement carries the advanced sequence number; it must not drop the unsent
    // request but send it.
    ASSERT_TRUE(cc.SendAck(2));
    ASSERT_TRUE(WaitPackets(3));
    const auto packets = cc.Packets();
    EXPECT_EQ(packets[2][7], 2) << "the waiting request";
    // The acknowledgement of 2 moves the number on once more, so the waiting request goes out as
    // 3. It then stays queued until its own acknowledgement.
    EXPECT_EQ(packets[2][1], 3);
    EXPECT_EQ(vesko->Queued(), 1);
}

// An acknowledgement right behind an error packet in one write is taken after it: the error drops the
// sent message, and the acknowledgement then sends the waiting one.
TEST_F(VeskoTest, AcknowledgementBehindAnErrorPacketKeepsItsPlace) {
    Start();
    OpenSession();
    cc.SetAckMode(FakeCallControl::AckMode::HoldBack);
    ASSERT_TRUE(Send(1));
    ASSERT_TRUE(Send(2));
    ASSERT_TRUE(WaitPackets(2));
    // Two complete frames are joined and written at once, so that both can reach the session in a
    // single read.
    Bytes both =
        FakePhoneSystem::EncodeFrame(1, {CMVeskoPktError, 1, 0, 0}, true, 1, FakeLengthForm::Shortest, false);
    const Bytes ack =
        FakePhoneSystem::EncodeFrame(1, BuildAckPacket(2), true, 1, FakeLengthForm::Shortest, false);
    both.insert(both.end(), ack.begin(), ack.end());
    ASSERT_TRUE(phone.SendRaw(both));
    ASSERT_TRUE(WaitPackets(3));
    // The third packet can reach the fake before this thread has pumped the error event, so the
    // event needs a wait of its own.
    ASSERT_TRUE(PumpEventsUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<int>{SRPhoneSystemError});
    const auto packets = cc.Packets();
    EXPECT_EQ(packets[2][7], 2) << "the waiting request";
    EXPECT_EQ(packets[2][1], 3);
}

TEST_F(VeskoTest, ErrorPacketWithoutASessionResets) {
    Start();
    cc.SetAckMode(FakeCallControl::AckMode::HoldBack);
    ASSERT_TRUE(vesko->OpenSession());
    ASSERT_TRUE(WaitPackets(1));
    ASSERT_TRUE(cc.SendError(0));
    ASSERT_TRUE(PumpEventsUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<int>{SRPhoneSystemError});
    // Without a session the error empties the queue, whereas with one it drops just the message in
    // flight.
    EXPECT_EQ(vesko->Queued(), 0);
    EXPECT_TRUE(opens.empty());
    // A fresh open starts at sequence number 0 again.
    cc.SetAckMode(FakeCallControl::AckMode::Acknowledge);
    ASSERT_TRUE(vesko->OpenSession());
    ASSERT_TRUE(PumpEventsUntil([&] { return opens.size() == 1; }));
    // Packet 0 is the open that failed, packet 1 the fresh one.
    EXPECT_EQ(cc.Packets()[1][1], 0);
}

TEST_F(VeskoTest, ClosePacketEndsTheSessionAndLetsGoOfTheLink) {
    Start();
    OpenSession();
    ASSERT_TRUE(cc.SendClose());
    ASSERT_TRUE(PumpEventsUntil([&] { return !closes.empty(); }));
    EXPECT_EQ(closes, std::vector<int>{SRNone});
    EXPECT_FALSE(vesko->Connected());
    // The thread held the only copy of the link.
    EXPECT_TRUE(phone.WaitForClosedConnections(1, 5000));
    // Polled, because the fake seeing the connection closed does not mean that the last holder
    // here has let go yet.
    EXPECT_TRUE(PumpEventsUntil([&] { return !WebSocketConnection::Current(); }));
}

TEST_F(VeskoTest, CloseSessionSendsTheClosePacket) {
    Start();
    OpenSession();
    // False is the result even here, where the close is queued and sent; the packet below is the
    // proof.
    EXPECT_FALSE(vesko->CloseSession());
    ASSERT_TRUE(WaitPackets(2));
    // Type 2 with sequence number 1, the next one after the open.
    EXPECT_EQ(cc.Packets()[1], (Bytes{2, 1, 0, 0}));
    ASSERT_TRUE(PumpEventsUntil([&] { return !closes.empty(); }));
    EXPECT_FALSE(vesko->Connected());
}

TEST_F(VeskoTest, CloseSessionInDemoModeSendsNothingOnTheLink) {
    Start();
    OpenSession();
    // Switched on only after the session was opened over the real link, so a close sent the wrong
    // way would show up as a second packet.
    vesko->SetDemoMode(true);
    EXPECT_FALSE(vesko->CloseSession());
    // The close waits for the simulated phone system; none is present here.
    EXPECT_EQ(vesko->Queued(), 1);
    PumpEventsFor(100);
    EXPECT_EQ(cc.Packets().size(), 1u);
    EXPECT_TRUE(closes.empty());
}

TEST_F(VeskoTest, ExtensionLoggedOutShortCode) {
    Start();
    OpenSession();
    // Secondary: no flag.
    CMMessageBuilder secondary = CMMessageBuilder::ShortCode(kShortCodeExtnLogout);
    // The same short code with the secondary mark still reaches the handler but must leave the
    // flag alone.
    secondary.message.secondary = 1;
    ASSERT_TRUE(cc.SendMessage(secondary));
    ASSERT_TRUE(PumpEventsUntil([&] { return vesko->deliveries.size() == 1; }));
    EXPECT_FALSE(vesko->deliveries[0].extnLoggedOut);
    EXPECT_FALSE(vesko->ExtnLoggedOut());

    ASSERT_TRUE(cc.SendMessage(CMMessageBuilder::ShortCode(kShortCodeExtnLogout)));
    ASSERT_TRUE(PumpEventsUntil([&] { return vesko->deliveries.size() == 2; }));
    EXPECT_EQ(vesko->deliveries[1].handler, Handler::ShortCode);
    EXPECT_TRUE(vesko->deliveries[1].extnLoggedOut) << "set before the handler runs";
    EXPECT_TRUE(vesko->ExtnLoggedOut());

    // The flag is cleared by the call itself: it is checked at once, with no events pumped in
    // between.
    ASSERT_TRUE(vesko->OpenSession());
    EXPECT_FALSE(vesko->ExtnLoggedOut());
}

TEST_F(VeskoTest, MessagesReachTheirHandlers) {
    Start();
    OpenSession();
    struct Case {
        std::uint8_t type;
        int command;
        int secondary;
        bool delivered;
        Handler handler;
    };
    // The rows marked false are acknowledged and use up a sequence number, yet reach no handler;
    // their last column is not looked at.
    const Case cases[] = {
        {CMVeskoPktSeqCM, CMSetup, 0, true, Handler::CMMsg},
        {CMVeskoPktSeqCM, CMSetup, 1, true, Handler::CMMsg},
        {CMVeskoPktSeqCM, CMShortCode, 0, true, Handler::ShortCode},
        {CMVeskoPktSeqCM, CMShortCode, 1, true, Handler::ShortCode},
        {CMVeskoPktSeqCopyCallCM, CMSetup, 0, true, Handler::CopyCall},
        {CMVeskoPktSeqCopyProcessCM, CMAlerting, 0, true, Handler::CopyProcess},
        {CMVeskoPktSeqCopyConfCallCM, CMConnect, 0, true, Handler::CopyConf},
        {CMVeskoPktOpen, CMSetup, 0, false, Handler::CMMsg},
        {CMVeskoPktOpenExtended, CMSetup, 0, false, Handler::CMMsg},
        {CMVeskoPktSeqCopySendCallCM, CMSetup, 0, false, Handler::CMMsg},
        {CMVeskoPktOpenLoginExtended, CMSetup, 0, false, Handler::CMMsg},
    };
    std::size_t delivered = 0;
    int i = 0;
    for (const Case &c : cases) {
        CMMessageBuilder b;
        b.packetType = c.type;
        b.message.command = c.command;
        b.message.secondary = c.secondary;
        // The row number goes along in the message, so a delivery can be traced back to its row.
        b.message.auxLong = i++;
        ASSERT_TRUE(cc.SendMessage(b));
        if (c.delivered)
            ++delivered;
    }
    // An unsequenced message is neither acknowledged nor counted.
    CMMessageBuilder unsequenced;
    unsequenced.packetType = CMVeskoPktUnSeqCM;
    // Takes the number that the next sequenced message will carry, without using it up. If the
    // session counted this packet, the last message would look like a duplicate and be dropped.
    unsequenced.sequence = cc.NextSequence();
    ASSERT_TRUE(cc.SendMessageAsIs(unsequenced));
    // This one is delivered only when every packet above was counted.
    CMMessageBuilder last;
    last.message.command = CMProgress;
    ASSERT_TRUE(cc.SendMessage(last));
    ASSERT_TRUE(PumpEventsUntil([&] {
        // Seven of the eleven rows are delivered, so with the last message this waits for 8
        // deliveries and 12 acknowledgements.
        return vesko->deliveries.size() == delivered + 1 && cc.Acks().size() >= std::size(cases) + 1;
    }));
    ASSERT_EQ(vesko->deliveries.size(), delivered + 1);
    EXPECT_EQ(cc.Acks().size(), std::size(cases) + 1);
    // Counts deliveries while k counts rows; the two drift apart at rows that are not delivered.
    std::size_t d = 0;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        if (!cases[k].delivered)
            continue;
        EXPECT_EQ(vesko->deliveries[d].handler, cases[k].handler) << k;
        EXPECT_EQ(vesko->deliveries[d].message.auxLong, static_cast<int>(k)) << k;
        ++d;
    }
    EXPECT_EQ(vesko->deliveries.back().message.command, CMProgress);
}

TEST_F(VeskoTest, EmptyAndShortMessagesAreDropped) {
    Start();
    OpenSession();
    // A frame with the channel byte alone arrives as a message of length 0: dropped unseen.
    ASSERT_TRUE(phone.SendFrame(1, {}));
    // A sequenced message cut short: acknowledged and counted, but not delivered.
    Bytes cut = CMMessageBuilder{}.Build();
    cut.resize(40);
    ASSERT_TRUE(cc.SendPacket(cut));
    // The type byte alone, with no sequence number to acknowledge or count.
    ASSERT_TRUE(cc.SendPacket({CMVeskoPktSeqCM}));
    CMMessageBuilder good;
    // The cut message used up number 0, so 1 is the one expected next. The acknowledgements 0 and
    // 1 below show that the other two packets had none.
    good.sequence = 1;
    good.message.command = CMConnect;
    ASSERT_TRUE(cc.SendMessageAsIs(good));
    // The acknowledgements reach the fake in its own thread, after the delivery may have come.
    ASSERT_TRUE(PumpEventsUntil([&] { return vesko->deliveries.size() == 1 && cc.Acks().size() >= 2; }));
    EXPECT_EQ(vesko->deliveries[0].message.command, CMConnect);
    EXPECT_EQ(cc.Acks(), (Bytes{0, 1}));
}

TEST_F(VeskoTest, KeepAlivePingsAfterIdleWaits) {
    // Keep-alive counts idle waits. Three waits of 20 ms make a ping due after about 60 ms, so the
    // 200 ms below would show one sent without a session.
    TVeskoThread::SetWaitLimitMsForTesting(20);
    vesko->SetKeepAlive(3);
    Start();
    PumpEventsFor(200);
    EXPECT_EQ(phone.PingsReceived(), 0) << "no ping without a session";
    OpenSession();
    ASSERT_TRUE(PumpEventsUntil([&] { return phone.PingsReceived() >= 2; }));
    EXPECT_TRUE(vesko->Connected());
}

// The phone system goes quiet with TCP kept open: the keep-alive that finds its ping unanswered ends
// the link as a dropped TCP connection would, and the session is no longer open.
TEST_F(VeskoTest, SilentPhoneSystemIsNoticedAtTheNextKeepAlive) {
    ConnectionLostCounter window;
    SetApplicationMainWindow(window.Handle());
    TVeskoThread::SetWaitLimitMsForTesting(50);
    // Shorter than the twelve pings below take, about 600 ms at 50 ms each, so a missed answer
    // would already have ended the link in the first part.
    WebSocketConnection::SetPongWaitMs(500);
    vesko->SetKeepAlive(1);
    Start();
    OpenSession();
    // A ping every idle wait, each answered: the session stays.
    ASSERT_TRUE(PumpEventsUntil([&] { return phone.PingsReceived() >= 12; }));
    EXPECT_TRUE(vesko->Connected());
    EXPECT_EQ(window.Count, 0);
    phone.SetSilent(true);
    ASSERT_TRUE(PumpEventsUntil([&] { return window.Count == 1; }));
    EXPECT_FALSE(vesko->Connected());
    EXPECT_TRUE(phone.WaitForClosedConnections(1, 5000));
    // Destroying the session after the loss must not report the loss a second time.
    vesko.reset();
    PumpEventsFor(20);
    EXPECT_EQ(window.Count, 1);
    // The window is a local of this test and the wait for an answer is shared by all links, and
    // TearDown resets neither, so both are put back here.
    SetApplicationMainWindow(0);
    WebSocketConnection::SetPongWaitMs(5000);
}

TEST_F(VeskoTest, ResetConnectionTakesTheNewLink) {
    Start();
    OpenSession();
    ASSERT_TRUE(cc.SendClose());
    ASSERT_TRUE(PumpEventsUntil([&] { return !closes.empty(); }));
    ASSERT_TRUE(phone.WaitForClosedConnections(1, 5000));

    // The next connect: another worker opens the link, the session attaches to it.
    std::shared_ptr<WebSocketConnection> link = WebSocketConnection::OpenCurrent(
        "127.0.0.1", std::to_string(phone.Port()), "", true, WEBSOCKET_TCP, "operator", "secret");
    // First take the link that is current now, then reset the numbering and the queue, and only
    // then open: the open has to go out on the new link with number 0.
    vesko->ResetConnection();
    vesko->ResetVesko();
    ASSERT_TRUE(vesko->OpenSession());
    ASSERT_TRUE(PumpEventsUntil([&] { return opens.size() == 2; }));
    ASSERT_TRUE(cc.SendMessage(CMMessageBuilder::ShortCode(10)));
    ASSERT_TRUE(PumpEventsUntil([&] { return vesko->deliveries.size() == 1; }));
    // The session goes first and the test's own copy of the link after it, so that TearDown finds
    // no current link.
    vesko.reset();
    WebSocketConnection::ReleaseCurrent(link);
}

TEST_F(VeskoTest, ResetConnectionWhileMessagesArrive) {
    Start();
    OpenSession();
    vesko->SetDebug(false);
    std::shared_ptr<WebSocketConnection> link = WebSocketConnection::Current();
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        for (int i = 0; i < 400 && !stop; ++i)
            cc.SendMessage(CMMessageBuilder::ShortCode(i % 100));
    });
    for (int i = 0; i < 100; ++i) {
        // Replaces the connection while the other thread keeps sending, to have resets and
        // arriving messages meet at as many points as possible.
        vesko->ResetConnection();
        PumpEventsFor(1);
    }
    // The sender is stopped and joined before this thread uses the fake's numbering again.
    stop = true;
    sender.join();
    PumpEventsFor(100);
    // Whatever was in a list that was replaced is gone; the session goes on.
    vesko->ResetVesko();
    // The reset session expects number 0 again, while the fake has counted on through all it sent,
    // including what was lost.
    cc.SetNextSequence(0);
    ASSERT_TRUE(vesko->OpenSession());
    ASSERT_TRUE(PumpEventsUntil([&] { return opens.size() == 2; }));
    // The sender used short code 10 as well, so older deliveries have to go before the wait below
    // can prove anything.
    vesko->deliveries.clear();
    ASSERT_TRUE(cc.SendMessage(CMMessageBuilder::ShortCode(10)));
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return !vesko->deliveries.empty() && vesko->deliveries.back().message.info1.value1 == 10; }));
    vesko.reset();
    WebSocketConnection::ReleaseCurrent(link);
}

TEST_F(VeskoTest, DestroyingARunningSessionDoesNotDeadlock) {
    Start();
    OpenSession();
    // Hold the GUI thread in a handler so that the callback thread waits in Synchronize while the
    // GUI thread destroys the session.
    for (int i = 0; i < 200; ++i)
        cc.SendMessage(CMMessageBuilder::ShortCode(i % 100));
    // Five of the 200 messages have been handled, so the session is likely to be destroyed while
    // others still arrive or wait.
    ASSERT_TRUE(PumpEventsUntil([&] { return vesko->deliveries.size() >= 5; }));
    ASSERT_TRUE(Send());
    // Copied first, as the counter is destroyed with the session.
    const int seen = vesko->handlerCalls;
    vesko.reset();
    EXPECT_GE(seen, 5);
    EXPECT_TRUE(phone.WaitForClosedConnections(1, 5000));
}

TEST_F(VeskoTest, DestroyedWhileTheCallbackThreadWaitsInSynchronize) {
    Start();
    OpenSession();
    int calls = 0;
    vesko->calls = &calls;
    // The test thread does not run the event loop here, so the callback thread ends up waiting in
    // Synchronize; the destructor has to serve it (and drop the hand-over) while it waits.
    ASSERT_TRUE(cc.SendMessage(CMMessageBuilder::ShortCode(1)));
    ASSERT_TRUE(cc.SendMessage(CMMessageBuilder::ShortCode(2)));
    // Waits without pumping events: both messages have been received, but no handler can have run
    // yet.
    ASSERT_TRUE(cc.WaitForAcks(2, 5000));
    vesko.reset();
    // The counter lives in the test and so can be read after the destruction. Zero means that the
    // waiting message was dropped and not handed to an object being torn down.
    EXPECT_EQ(calls, 0);
}

// The simulated phone system of demo mode, as far as the session sees it.
class FakeDemoEngine : public TDemoEngineHooks, public TDemoCallControlHooks {
public:
    void RegisterKorvo(TKorvo *) override {}
    void HandleTFTPRequest(const std::string &, std::vector<uint8_t> &, uint32_t &, bool &notFound) override {
        notFound = true;
    }
    // Notes each packet and answers only the open. The acknowledgement repeats the packet's
    // sequence number and is queued before the short code, so the session is open when the message
    // arrives.
    bool HandleCMMsg(const std::uint8_t *packet, int length) override {
        // The session's threads call in here while the test thread reads through Handled(), so the
        // lists are touched only under this lock.
        std::lock_guard<std::mutex> lock(m_Lock);
        handled.emplace_back(packet, packet + length);
        if (packet[0] != CMVeskoPktOpenExtended)
            return false;
        m_Answers.push_back(BuildAckPacket(packet[1]));
        CMMessageBuilder hello = CMMessageBuilder::ShortCode(10);
        m_Answers.push_back(hello.Build());
        return true;
    }
    bool GetNextMessage(std::vector<std::uint8_t> &packet) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Answers.empty())
            return false;
        packet = std::move(m_Answers.front());
        m_Answers.pop_front();
        return true;
    }
    // Returns a copy made under the lock, which the caller can read while more packets come in.
    std::vector<Bytes> Handled() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return handled;
    }

private:
    std::mutex m_Lock;
    std::vector<Bytes> handled;
    std::deque<Bytes> m_Answers;
};

TEST_F(VeskoTest, DemoModeTalksToTheSimulatedPhoneSystem) {
    FakeDemoEngine demo;
    // Engine and mode are set before Start, so that the very first packet already goes to the
    // simulated phone system. The link itself is still opened, as Start waits for it.
    vesko->SetDemoEngine(&demo);
    vesko->SetDemoMode(true);
    Start();
    OpenSession();
    ASSERT_TRUE(PumpEventsUntil([&] { return vesko->deliveries.size() == 1; }));
    EXPECT_EQ(vesko->deliveries[0].handler, Handler::ShortCode);
    ASSERT_EQ(demo.Handled().size(), 1u);
    EXPECT_EQ(demo.Handled()[0], (Bytes{3, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 2, 0}));
    // Nothing but acknowledgements went to the link.
    PumpEventsFor(50);
    EXPECT_TRUE(cc.Packets().empty());
    // The simulated phone system is a local and would be gone before TearDown runs, so the session
    // using it has to end here.
    vesko.reset();
}

TEST_F(VeskoTest, RequestsThatDoNotFitAreRefused) {
    Start();
    OpenSession();
    const QString a(127, QChar('a'));
    // Four texts of 127 characters together are too much for one request, while a single one fits,
    // as the two calls below show.
    EXPECT_FALSE(vesko->SendCMMsg(CMSetup, 0, &a, &a, &a, &a, 0));
    CMCallId id{1, 2, 3};
    EXPECT_TRUE(vesko->SendCMMsg(CMHold, 0, &a, id, nullptr, 0));
    EXPECT_TRUE(vesko->SendCMMsg(CMSetup, 0, &a, nullptr, nullptr, nullptr, 0));
    // The open and the two accepted requests; the refused one left no packet.
    ASSERT_TRUE(WaitPackets(3));
    EXPECT_EQ(cc.Packets()[1].back(), 3) << "the call identifier ends the second form";
}

} // namespace
