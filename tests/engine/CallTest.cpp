#include "engine/Call.h"
#include "platform/GuiThread.h"
#include "tests/support/EventPump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace {

// A call made without a session, as the engine would make it, with the fields a test needs.
TCall *NewCall() { return new TCall(nullptr); }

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
    EXPECT_TRUE(call->IsInternal());
    EXPECT_FALSE(call->WasConnected());
    EXPECT_FALSE(call->XferedCall());
    EXPECT_EQ(call->parent(), nullptr);
    EXPECT_EQ(call->RefCount(), 1);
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
    EXPECT_EQ(call->AddRef(), 1);
    EXPECT_EQ(call->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    TCall *const expected = call;
    EXPECT_EQ(call->Release(), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(sender, expected);
}

TEST(Call, ACallIsFreedEvenWhenOnDestroyThrows) {
    TCall *call = NewCall();
    call->OnDestroy = [](QObject *) { throw std::runtime_error("console"); };
    // The sanitizer's leak check tells whether the call went.
    EXPECT_THROW(call->Release(), std::runtime_error);
}

TEST(Call, AHoldGivesItsReferenceBackOnEveryPath) {
    TCall *call = NewCall();
    int destroyed = 0;
    call->OnDestroy = [&](QObject *) { ++destroyed; };
    try {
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
    ASSERT_TRUE(call->IsInternal());
    EXPECT_EQ(call->ExtractDisplayNumber(), "");
    EXPECT_TRUE(call->HandsetDisplayNumber().isEmpty());
    call->Release();
}

struct IdCase {
    const char *text;
    bool ok;
    CMCallId id;
};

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
    call->SetTag(QStringLiteral("note"));
    EXPECT_TRUE(call->Tag().isEmpty());
    call->Release();
}

TEST(Call, RecallWaitsWithoutRunningTheEventLoop) {
    TCall *call = NewCall();
    bool ran = false;
    // Anything the event loop would deliver meanwhile (an engine event among them) must wait.
    PostToGuiThread([&] { ran = true; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(call->Recall());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(TCall::kRecallWaitMs));
    EXPECT_FALSE(ran);
    call->Release();
    EXPECT_TRUE(PumpEventsUntil([&] { return ran; }, 2000));
}

} // namespace
