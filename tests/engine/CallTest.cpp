/*
 * Tests TCall in two settings: bare calls without a session, which check the starting values,
 * reference counting, text parsing and refusals, and calls inside a loopback engine, whose
 * requests are compared byte for byte with packets built here. Head, Block, Middle, Utf8 and
 * IdBytes each give one section of a packet, and Cat joins them in wire order. In the fixture a
 * script first brings the call into the wanted state, then Check runs each operation and waits for
 * its packet. The cases of a table share one call, so their order matters: a tag set by one case
 * shows in a later Answer.
 */
#include "engine/Call.h"
#include "engine/CallCauses.h"
#include "engine/VeskoThread.h"
#include "platform/GuiThread.h"
#include "tests/support/CMMessageBuilder.h"
#include "tests/support/EngineLoopback.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallMessage.h"
#include "tests/support/FakeCallScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

// A call made without a session, as the engine would make it, with the fields a test needs.
TCall *NewCall() {
    // The call starts with one reference, which belongs to the test. The Release that gives it
    // back frees the object, so no test deletes a call itself.
    return new TCall(nullptr);
}

TEST(Call, StartsWithTheInitialValues) {
    TCall *call = NewCall();
    EXPECT_EQ(call->Duration(), 0);
    EXPECT_FALSE(call->Secondary());
    EXPECT_FALSE(call->VoicemailCall());
    EXPECT_FALSE(call->PagingCall());
    EXPECT_FALSE(call->ConferenceCall());
    EXPECT_FALSE(call->CallingNumberWithheld());
    EXPECT_EQ(call->Direction(), UNKNOWN);
    EXPECT_EQ(call->MsgType(), MSG_CMMSG);
    EXPECT_EQ(call->Cause(), 0);
    EXPECT_EQ(call->ConnectionState(), CSNone);
    EXPECT_TRUE(call->Id().isEmpty());
    EXPECT_TRUE(call->Tag().isEmpty());
    EXPECT_TRUE(call->HandsetDisplayNumber().isEmpty());
    // Unlike the other flags here this one starts out true, and ExtractDisplayNumber leaves a call
    // alone while it holds.
    EXPECT_TRUE(call->IsInternal());
    EXPECT_FALSE(call->WasConnected());
    EXPECT_FALSE(call->XferedCall());
    // Without a QObject parent the reference count alone decides how long the call lives; a parent
    // would delete it regardless of the count.
    EXPECT_EQ(call->parent(), nullptr);
    EXPECT_EQ(call->RefCount(), 1);
    // Release returns the count that is left, so 0 means the call is gone and the pointer must not
    // be used again.
    EXPECT_EQ(call->Release(), 0);
}

TEST(Call, TheLastReleaseRaisesOnDestroyOnceAndFreesTheCall) {
    TCall *call = NewCall();
    int destroyed = 0;
    QObject *sender = nullptr;
    call->OnDestroy = [&](QObject *s) {
        ++destroyed;
        sender = s;
    };
    // AddRef returns the count before it adds, Release the count after it subtracts. The count
    // goes 1, 2, 1, 0 while the three results are 1, 1 and 0.
    EXPECT_EQ(call->AddRef(), 1);
    EXPECT_EQ(call->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    // Only the address is compared after the last Release; the object behind it no longer exists
    // by then.
    TCall *const expected = call;
    EXPECT_EQ(call->Release(), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(sender, expected);
}

TEST(Call, ACallIsFreedEvenWhenOnDestroyThrows) {
    TCall *call = NewCall();
    // The handler throws in the middle of Release, so the call has to be freed while the exception
    // is on its way out. The pointer is not touched afterwards.
    call->OnDestroy = [](QObject *) { throw std::runtime_error("console"); };
    // The sanitizer's leak check tells whether the call went.
    EXPECT_THROW(call->Release(), std::runtime_error);
}

TEST(Call, AHoldGivesItsReferenceBackOnEveryPath) {
    TCall *call = NewCall();
    int destroyed = 0;
    call->OnDestroy = [&](QObject *) { ++destroyed; };
    try {
        // The hold adds a reference for its scope, and its destructor gives it back while the
        // exception unwinds. The count goes 1, 2, 1, so OnDestroy stays silent until the explicit
        // Release below.
        TCall::THold hold(call);
        EXPECT_EQ(call->RefCount(), 2);
        throw std::runtime_error("handler");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(call->RefCount(), 1);
    call->Release();
    EXPECT_EQ(destroyed, 1);
}

struct DisplayCase {
    const char *name;
    QString display;
    QString expected;
};

// The number runs from the last > to the next ( or to the end. "A>1>22" starts over at the second
// > and leaves 22, and in "(x>9" the ( comes too early to end anything. Without a > there is no
// number.
TEST(Call, DisplayNumberOf) {
    const DisplayCase cases[] = {
        {"the text after >", QStringLiteral("Reception>201"), QStringLiteral("201")},
        {"( ends the number", QStringLiteral("Reception>201(Sales"), QStringLiteral("201")},
        {"the last > starts afresh", QStringLiteral("A>1>22"), QStringLiteral("22")},
        {"no >", QStringLiteral("Reception"), QString()},
        {"> after ( still starts a number", QStringLiteral("(x>9"), QStringLiteral("9")},
        {"> at the end", QStringLiteral("Reception>"), QString()},
        {"empty", QString(), QString()},
    };
    for (const DisplayCase &c : cases)
        EXPECT_EQ(TCall::DisplayNumberOf(c.display), c.expected) << c.name;
}

TEST(Call, ExtractDisplayNumberLeavesAnInternalCallAlone) {
    TCall *call = NewCall();
    // The test would prove nothing on an external call, so the starting value it depends on is
    // checked first.
    ASSERT_TRUE(call->IsInternal());
    EXPECT_EQ(call->ExtractDisplayNumber(), "");
    EXPECT_TRUE(call->HandsetDisplayNumber().isEmpty());
    call->Release();
}

// The id is compared only for accepted texts. For refused ones it is a filler, and the table
// promises nothing about what ParseId leaves in its output.
struct IdCase {
    const char *text;
    bool ok;
    CMCallId id;
};

// Three parts separated by dots, with no blanks, plus signs or empty parts. The third part must
// fit a signed byte, so 127 passes and 128 does not. The second part also takes the unsigned
// spelling of a negative number, 4294967295 for -1, whereas 2147483648 is refused in the first.
// The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
TEST(Call, ParseId) {
    const IdCase cases[] = {
        {"12.34.5", true, {12, 34, 5}},
        {"-1.0.-56", true, {-1, 0, -56}},
        {"0.-1.0", true, {0, -1, 0}},
        {"2147483647.-2147483648.127", true, {2147483647, -2147483647 - 1, 127}},
        {"1.4294967295.0", true, {1, -1, 0}},
        {"1.2.128", false, {}},
        {"2147483648.1.1", false, {}},
        {"1.2", false, {}},
        {"1.2.3.4", false, {}},
        {"1..3", false, {}},
        {"1.2.3/", false, {}},
        {"../1.2", false, {}},
        {" 1.2.3", false, {}},
        {"1.+2.3", false, {}},
        {"-.1.2", false, {}},
        {"", false, {}},
    };
    for (const IdCase &c : cases) {
        // No accepted case expects 7.7.7, so a ParseId that returned true without writing the
        // result would be noticed.
        CMCallId id{7, 7, 7};
        EXPECT_EQ(TCall::ParseId(QString::fromLatin1(c.text), id), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

TEST(Call, WithoutASessionNothingIsSent) {
    TCall *call = NewCall();
    const QString n = QStringLiteral("201");
    EXPECT_FALSE(call->Answer());
    EXPECT_FALSE(call->Hold());
    EXPECT_FALSE(call->HoldAgainst(n));
    EXPECT_FALSE(call->Transfer(n, QString()));
    EXPECT_FALSE(call->TransferComplete(QStringLiteral("1.2.3")));
    EXPECT_FALSE(call->TransferToVM(n));
    EXPECT_FALSE(call->TransferToEnhancedConference(n, n));
    EXPECT_FALSE(call->TransferToSimpleConference(n));
    EXPECT_FALSE(call->Park(n));
    EXPECT_FALSE(call->ReleaseCall());
    EXPECT_FALSE(call->ReleaseComp());
    EXPECT_FALSE(call->Record());
    EXPECT_FALSE(call->PlayVoicemailMsg(n));
    EXPECT_FALSE(call->NextVoicemailMsg());
    // Here the refusal shows only in the tag staying empty. With a session, even a closed one, the
    // text would be stored.
    call->SetTag(QStringLiteral("note"));
    EXPECT_TRUE(call->Tag().isEmpty());
    call->Release();
}

} // namespace

// ---- Requests on the wire ----

namespace {

using Bytes = std::vector<std::uint8_t>;

// The six opening bytes of a packet, of which only the fifth, the command, differs between
// requests.
Bytes Head(std::uint8_t command) {
    return {7, 0, 0, 0, command, 0};
}

// The first information block: 100, short code, 100, 100, 4, then the text as UTF-16 big-endian.
Bytes Block(std::uint8_t shortCode, const QString &text = QString()) {
    // The last byte is the length in bytes, two for each UTF-16 unit: "201" gives 6, followed by 0
    // '2' 0 '0' 0 '1'. As it is a single byte, a text may have at most 127 units, which give 254;
    // 128 units would wrap round to 0.
    Bytes out{100, shortCode, 100, 100, 4, static_cast<std::uint8_t>(text.size() * 2)};
    for (QChar c : text)
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(c.unicode() >> 8), static_cast<std::uint8_t>(c.unicode())});
    return out;
}

// The second block (empty), field 3 (empty) and the flag byte.
Bytes Middle(std::uint8_t flag = 0) {
    // The flag is 121 in the expected transfers from the wait list and 0 in the other requests.
    return {100, 100, 100, 100, 4, 0, 0, flag};
}

// A byte 1, a length byte and the text: "VIP" becomes 1, 3, 'V', 'I', 'P'. The length counts UTF-8
// bytes, not characters. Where an identifier follows and no text is sent, the cases put 0, 0 in
// this place.
Bytes Utf8(const std::string &text) {
    Bytes out;
    out.reserve(2 + text.size());
    out.push_back(1);
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Nine bytes: the first two parts as 32 bits each, highest byte first, then the third as one byte.
// 12.34.5 becomes 0 0 0 12, 0 0 0 34, 5.
Bytes IdBytes(const CMCallId &id) {
    // Unsigned values keep the shifts well defined for negative parts; -1 gives four bytes of
    // 0xFF.
    const auto p1 = static_cast<std::uint32_t>(id.part1);
    const auto p2 = static_cast<std::uint32_t>(id.part2);
    return {static_cast<std::uint8_t>(p1 >> 24), static_cast<std::uint8_t>(p1 >> 16),
            static_cast<std::uint8_t>(p1 >> 8),  static_cast<std::uint8_t>(p1),
            static_cast<std::uint8_t>(p2 >> 24), static_cast<std::uint8_t>(p2 >> 16),
            static_cast<std::uint8_t>(p2 >> 8),  static_cast<std::uint8_t>(p2),
            static_cast<std::uint8_t>(id.part3)};
}

const CMCallId kCall{12, 34, 5};
// The same identifier as text, which is how Recall sends it. The two constants must be changed
// together.
const QString kCallText = QStringLiteral("12.34.5");

// An operation and the whole packet it must queue. The operation returns true when the request was
// accepted; the tag case returns a check of its own instead, through Tag.
struct RequestCase {
    const char *name;
    std::function<bool(TCall *)> operation;
    Bytes expected;
};

class CallRequests : public ::testing::Test {
protected:
    // GoogleTest does not run the test body after a fatal failure in SetUp, so the tests can rely
    // on an open session.
    void SetUp() override { ASSERT_TRUE(rig.Open()); }

    // The script plays its messages for kCall, so the call it creates is the one that Call finds.
    FakeCallScript Script() { return FakeCallScript(rig.cc, *rig.engine, kCall); }
    // Finding the call adds no reference. A test that keeps the pointer beyond the end of the
    // session has to call AddRef itself.
    TCall *Call() { return rig.engine->Find(kCall); }

    // Each operation queues exactly the one request expected.
    void Check(TCall *call, const std::vector<RequestCase> &cases) {
        // A fatal failure leaves only this function; the test that called it goes on with its next
        // statement.
        ASSERT_NE(call, nullptr);
        for (const RequestCase &c : cases) {
            // Drops the packets of the case before, so that the count below belongs to this
            // operation. The call itself is not reset, and what one case changes in it stays for
            // the next.
            rig.cc.ClearRecords();
            ASSERT_TRUE(c.operation(call)) << c.name;
            const auto packets = rig.Requests(1);
            // The expected packet has arrived by now. Pumping a little longer gives a surplus
            // second one the time to show up and fail the count.
            PumpEventsFor(20);
            ASSERT_EQ(rig.cc.Packets().size(), 1u) << c.name;
            EXPECT_EQ(packets[0], c.expected) << c.name;
        }
    }

    // Refused operations queue nothing.
    void CheckRefused(TCall *call,
                      const std::vector<std::pair<const char *, std::function<bool(TCall *)>>> &cases) {
        for (const auto &[name, operation] : cases) {
            rig.cc.ClearRecords();
            EXPECT_FALSE(operation(call)) << name;
        }
        // Waits once for the whole table, so a packet that arrives here fails the test without
        // naming its case.
        PumpEventsFor(50);
        EXPECT_TRUE(rig.cc.Packets().empty());
    }

    // GoogleTest builds a new fixture for each test, so no session, call or recorded packet passes
    // from one test to the next.
    EngineLoopback rig;
};

// The table runs in order on one ringing call. Answer comes once before the tag is set and once
// after, when "VIP" ends its packet. The transfer that follows Recall has to sit out the pause
// which Recall starts. The longest mailbox has 126 digits, since the # before it makes up the 127
// units a block can carry.
TEST_F(CallRequests, OfARingingCall) {
    auto script = Script();
    ASSERT_TRUE(script.IncomingSetup());
    const QString n = QStringLiteral("201");
    Check(Call(),
          {
              {"Answer without tag", [](TCall *c) { return c->Answer(); },
               Cat({Head(CMConnect), Block(0), Middle()})},
              {"Tag",
               [](TCall *c) {
                   // The tag is sent as a short code and also kept in the call, where the next
                   // Answer picks it up.
                   c->SetTag(QStringLiteral("VIP"));
                   return c->Tag() == "VIP";
               },
               Cat({Head(CMShortCode), Block(54, QStringLiteral("VIP")), Middle()})},
              {"Answer with the tag", [](TCall *c) { return c->Answer(); },
               Cat({Head(CMConnect), Block(0), Middle(), Utf8("VIP")})},
              {"Hold", [](TCall *c) { return c->Hold(); }, Cat({Head(CMLocalHold), Block(0), Middle()})},
              {"HoldAgainst", [&](TCall *c) { return c->HoldAgainst(n); },
               Cat({Head(CMHold), Block(0, n), Middle()})},
              {"Recall", [](TCall *c) { return c->Recall(); },
               Cat({Head(CMRecall), Block(0, kCallText), Middle()})},
              {"Transfer without option", [&](TCall *c) { return c->Transfer(n, QString()); },
               Cat({Head(CMTransfer), Block(100, n), Middle()})},
              {"Transfer with an option", [&](TCall *c) { return c->Transfer(n, QStringLiteral("opt")); },
               Cat({Head(CMTransfer), Block(100, n), Middle(), Utf8("opt")})},
              {"Transfer from the wait list",
               [&](TCall *c) { return c->Transfer(n, QStringLiteral("TransferFromCallWaitList")); },
               Cat({Head(CMTransfer), Block(100, n), Middle(121), {0, 0}, IdBytes(kCall)})},
              {"TransferComplete", [](TCall *c) { return c->TransferComplete(QStringLiteral("12.35.6")); },
               Cat({Head(CMTransferComplete), Block(100, QStringLiteral("12.35.6")), Middle()})},
              {"TransferToVM", [](TCall *c) { return c->TransferToVM(QStringLiteral("201")); },
               Cat({Head(CMTransfer), Block(102, QStringLiteral("#201")), Middle()})},
              {"TransferToVM, longest mailbox",
               [](TCall *c) { return c->TransferToVM(QString(126, QLatin1Char('9'))); },
               Cat({Head(CMTransfer), Block(102, QLatin1Char('#') + QString(126, QLatin1Char('9'))),
                    Middle()})},
              {"TransferToEnhancedConference",
               [](TCall *c) {
                   // The conference field is 34 bytes long: room for 16 units and an ending zero
                   // unit. "C1" fills 4 of them and 30 zeros make up the rest.
                   return c->TransferToEnhancedConference(QStringLiteral("C1"), QStringLiteral("H2"));
               },
               // The conference and its ending zero unit, little-endian; the channel does not travel.
               Cat({Head(CMTransfer), {100, 114, 100, 100, 4, 34, 'C', 0, '1', 0}, Bytes(30, 0), Middle()})},
              {"TransferToEnhancedConference, 16 characters",
               [](TCall *c) {
                   // The longest conference that fits: 32 bytes of text and 2 for the ending zero,
                   // with no padding.
                   return c->TransferToEnhancedConference(QString(16, QLatin1Char('7')), QStringLiteral("H"));
               },
               [] {
                   // A lambda called on the spot builds this packet, as the sixteen pairs need a
                   // loop. The low byte comes first here, the other way round from Block.
                   Bytes b = Cat({Head(CMTransfer), {100, 114, 100, 100, 4, 34}});
                   for (int i = 0; i < 16; ++i)
                       b.insert(b.end(), {'7', 0});
                   return Cat({b, {0, 0}, Middle()});
               }()},
              {"TransferToSimpleConference",
               [](TCall *c) { return c->TransferToSimpleConference(QStringLiteral("55")); },
               Cat({Head(CMTransfer), Block(116, QStringLiteral("55")), Middle()})},
              {"Park", [](TCall *c) { return c->Park(QStringLiteral("3")); },
               Cat({Head(CMShortCode), Block(48, QStringLiteral("3")), Middle()})},
              {"ReleaseCall", [](TCall *c) { return c->ReleaseCall(); },
               Cat({Head(CCMRelease), Block(0), Middle()})},
              {"ReleaseComp", [](TCall *c) { return c->ReleaseComp(); },
               Cat({Head(CMReleaseComp), Block(0), Middle()})},
              {"Record", [](TCall *c) { return c->Record(); }, Cat({Head(CMShortCode), Block(82), Middle()})},
          });
}

TEST_F(CallRequests, TooLongTextsAreRefusedNotCut) {
    auto script = Script();
    ASSERT_TRUE(script.IncomingSetup());
    // One more than the 16 units the conference field can hold.
    const QString long17(17, QLatin1Char('7'));
    // One more than the 127 units whose byte length still fits a block. A mailbox is refused at
    // 127 already, because the # takes one unit.
    const QString long128(128, QLatin1Char('9'));
    CheckRefused(
        Call(),
        {
            {"conference of 17", [&](TCall *c) { return c->TransferToEnhancedConference(long17, "1"); }},
            {"channel of 17", [&](TCall *c) { return c->TransferToEnhancedConference("1", long17); }},
            {"mailbox of 127", [](TCall *c) { return c->TransferToVM(QString(127, QLatin1Char('9'))); }},
            {"transfer number", [&](TCall *c) { return c->Transfer(long128, QString()); }},
            {"transfer option", [](TCall *c) { return c->Transfer("201", QString(200, QLatin1Char('o'))); }},
            {"hold against", [&](TCall *c) { return c->HoldAgainst(long128); }},
            {"park slot", [&](TCall *c) { return c->Park(long128); }},
            {"voicemail control off a voicemail call", [](TCall *c) { return c->PlayVoicemailMsg("7"); }},
        });
}

// On hold, Transfer ends with the nine identifier bytes whatever the option. On a ringing call
// only the transfer from the wait list does so.
TEST_F(CallRequests, OfAHeldCall) {
    auto script = Script();
    ASSERT_TRUE(script.IncomingSetup());
    ASSERT_TRUE(script.Connect());
    ASSERT_TRUE(script.Hold());
    // The expected packets hold only in this state, so the script's effect is confirmed before the
    // table runs.
    ASSERT_EQ(Call()->ConnectionState(), CSOnHold);
    const QString n = QStringLiteral("201");
    Check(Call(), {
                      {"Transfer from the wait list",
                       [&](TCall *c) { return c->Transfer(n, QStringLiteral("TransferFromCallWaitList")); },
                       Cat({Head(CMTransfer), Block(100, n), Middle(121), {0, 0}, IdBytes(kCall)})},
                      {"Transfer with an option: the option and the identifier",
                       [&](TCall *c) { return c->Transfer(n, QStringLiteral("opt")); },
                       Cat({Head(CMTransfer), Block(100, n), Middle(), Utf8("opt"), IdBytes(kCall)})},
                      {"Transfer without option", [&](TCall *c) { return c->Transfer(n, QString()); },
                       Cat({Head(CMTransfer), Block(100, n), Middle(), {0, 0}, IdBytes(kCall)})},
                  });
}

TEST_F(CallRequests, ReleaseOfADisconnectedCall) {
    // Another extension's call that ended without the console: it stays, disconnected.
    auto script = Script();
    ASSERT_TRUE(script.Play(script.Copied(CMSetup)));
    ASSERT_TRUE(script.Play(script.Copied(CMReleaseComp).Cause(CallCauses::NewCall)));
    // ReleaseCall picks its command by the state: CCMRelease for the ringing call above,
    // CMReleaseComp for one that is already disconnected.
    ASSERT_EQ(Call()->ConnectionState(), CSDisconnected);
    Check(Call(), {{"ReleaseCall", [](TCall *c) { return c->ReleaseCall(); },
                    Cat({Head(CMReleaseComp), Block(0), Middle()})}});
}

TEST_F(CallRequests, VoicemailControlsOfAVoicemailCall) {
    auto script = Script();
    ASSERT_TRUE(script.Play(FakeCallMessage::VoicemailListing(kCall, QStringLiteral("MsgPlaying"), "7")));
    // The controls depend on this flag; on an ordinary call PlayVoicemailMsg is refused.
    ASSERT_TRUE(Call()->VoicemailCall());
    // An empty id stands for the controls that name no message. Their packet stops after the
    // middle part, without even an empty text.
    auto control = [](const char *keyword, const std::string &id) {
        Bytes b = Cat({Head(CMVoiceMailMsg), Block(0, QString::fromLatin1(keyword)), Middle()});
        return id.empty() ? b : Cat({b, Utf8(id)});
    };
    // The keywords do not follow the method names: NextVoicemailMsg sends "Forward", while
    // ForwardCurrentMsg sends "SkipForward".
    Check(Call(),
          {
              {"Play", [](TCall *c) { return c->PlayVoicemailMsg("7"); }, control("Play", "7")},
              {"Delete", [](TCall *c) { return c->DeleteVoicemailMsg("7"); }, control("Delete", "7")},
              {"Save", [](TCall *c) { return c->SaveVoicemailMsg("7"); }, control("Save", "7")},
              {"Next", [](TCall *c) { return c->NextVoicemailMsg(); }, control("Forward", "")},
              {"Previous", [](TCall *c) { return c->PreviousVoicemailMsg(); }, control("Backward", "")},
              {"Forward", [](TCall *c) { return c->ForwardCurrentMsg(); }, control("SkipForward", "")},
              {"Rewind", [](TCall *c) { return c->RewindCurrentMsg(); }, control("SkipBackward", "")},
          });
}

TEST_F(CallRequests, NothingIsQueuedOnceTheSessionIsClosed) {
    auto script = Script();
    ASSERT_TRUE(script.IncomingSetup());
    TCall *call = Call();
    // The engine gives up its own reference when the session closes. This one keeps the call alive
    // for the checks that follow.
    call->AddRef();
    ASSERT_TRUE(rig.engine->CloseAndWait());
    // Cleared only after the close, so that anything the closing itself sent is not counted.
    rig.cc.ClearRecords();
    EXPECT_FALSE(call->Answer());
    EXPECT_FALSE(call->Record());
    call->SetTag(QStringLiteral("kept"));
    EXPECT_EQ(call->Tag(), QStringLiteral("kept")) << "stored with a session, even a closed one";
    PumpEventsFor(50);
    EXPECT_TRUE(rig.cc.Packets().empty());
    // A result of 0 shows that the test held the last reference.
    EXPECT_EQ(call->Release(), 0);
}

// The phone system takes the call back before the next request reaches it, while the window runs on.
TEST_F(CallRequests, TheRequestAfterARecallWaitsForThePauseWhileTheWindowRuns) {
    auto script = Script();
    ASSERT_TRUE(script.IncomingSetup());
    TCall *call = Call();
    rig.cc.ClearRecords();
    ASSERT_TRUE(call->Recall());
    ASSERT_TRUE(call->Hold());
    // Stays empty until the posted function has run, which keeps "not run yet" apart from "ran and
    // found no pause".
    std::optional<bool> pausedWhenRun;
    // The function runs on the GUI thread once events are pumped. Finding the pause still on shows
    // that the pause does not block that thread.
    PostToGuiThread([&] { pausedWhenRun = rig.engine->RequestsPaused(); });
    ASSERT_TRUE(PumpEventsUntil([&] { return pausedWhenRun.has_value(); }, 5000));
    EXPECT_TRUE(*pausedWhenRun);
    const auto packets = rig.Requests(2);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0], Cat({Head(CMRecall), Block(0, kCallText), Middle()}));
    EXPECT_EQ(packets[1], Cat({Head(CMLocalHold), Block(0), Middle()}));
    // The held request has gone out by now, so the pause must be over.
    EXPECT_FALSE(rig.engine->RequestsPaused());
}

// What the pause holds back is sent when it ends; what the queue could not take then is refused at
// once, as a request to a full queue is, and not reported queued and lost.
TEST_F(CallRequests, ARequestThePauseCannotHoldIsRefusedAndEveryAcceptedOneIsSent) {
    auto script = Script();
    ASSERT_TRUE(script.IncomingSetup());
    TCall *call = Call();
    rig.cc.ClearRecords();
    ASSERT_TRUE(call->Recall());
    int accepted = 0;
    // More requests than the queue has slots, made without pumping events in between, so that some
    // have to be refused.
    for (int i = 0; i < TVeskoThread::kQueueSlots + 20; ++i)
        accepted += call->Hold() ? 1 : 0;
    // The exact number is left open. The test needs only that some requests were taken and some
    // refused.
    EXPECT_LT(accepted, TVeskoThread::kQueueSlots);
    EXPECT_GT(accepted, 0);
    // The 1 is the Recall itself. Comparing the arrivals with the number of true results shows
    // that no accepted request was lost.
    const auto packets = rig.Requests(static_cast<std::size_t>(1 + accepted), 30000);
    EXPECT_EQ(packets.size(), static_cast<std::size_t>(1 + accepted));
}

} // namespace
