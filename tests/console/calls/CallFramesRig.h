#pragma once
// The call frames' tests: a telephony engine on loopback to the fake phone system, whose call
// scripts bring real engine calls into their states, a stand-in main window, and the console's
// call, user and hunt lists. At the end every call the test met must be gone: no frame, list or
// host may keep a reference.
#include "console/calls/Calllist.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/EngineLoopback.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallFrameHost.h"
#include "tests/support/FakeCallMessage.h"
#include "tests/support/FakeCallScript.h"
#include "tests/support/FakeRecords.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

class CallFramesTest : public ConsoleTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.Open());
        host.Engine = rig.engine.get();
        host.Names.Users = &users;
        host.Names.Hunts = &hunts;
        rig.engine->OnCallInfoChanged = [this](QObject *, TCall *) { ++infoChanges; };
    }

    // The frames go first (FreeFrames), then the host's current call, the call list and the engine.
    void TearDown() override {
        FreeFrames();
        host.SetCurrentCall(nullptr);
        calls.ClearItems();
        rig.DestroyEngine();
        for (const QPointer<TCall> &call : met)
            EXPECT_TRUE(call.isNull()) << "a call kept a reference";
    }
    virtual void FreeFrames() {}

    FakeCallScript Script(const CMCallId &id) { return FakeCallScript(rig.cc, *rig.engine, id); }
    static QString IdText(const CMCallId &id) { return QString::fromStdString(id.Text()); }

    TCall *Find(const CMCallId &id) {
        TCall *call = rig.engine->Find(id);
        if (call)
            met.emplace_back(call);
        return call;
    }

    // The call-information record of a call of the own extension: incoming (the called end) or
    // outgoing (the calling end).
    void ServeInfo(const CMCallId &id, bool incoming, FakeRecords::Fields fields) {
        fields[incoming ? 8 : 1] = IdText(id);
        if (!fields.count(42))
            fields[42] = QStringLiteral("1");
        records.ServeCallInfo(id.Text(), fields);
    }

    // Plays the step, then waits for the call's information record to be applied.
    bool PlayAndWaitInfo(const std::function<bool()> &step) {
        const int before = infoChanges;
        return step() && PumpEventsUntil([&] { return infoChanges > before; });
    }

    // A call ringing at the own extension, with its record applied.
    TCall *Incoming(const CMCallId &id, const FakeRecords::Fields &fields = {}) {
        ServeInfo(id, true, fields);
        FakeCallScript script = Script(id);
        if (!PlayAndWaitInfo([&] { return script.IncomingSetup(); }))
            return nullptr;
        return Find(id);
    }

    // A call the own extension dials, with its record applied.
    TCall *Dialling(const CMCallId &id, const FakeRecords::Fields &fields = {}) {
        ServeInfo(id, false, fields);
        FakeCallScript script = Script(id);
        if (!PlayAndWaitInfo([&] { return script.SetupAck(); }))
            return nullptr;
        return Find(id);
    }

    // The requests the engine sent since the last clear; waits for `count` of them.
    std::vector<std::vector<std::uint8_t>> Requests(std::size_t count) { return rig.Requests(count); }
    // Whether a request carries the text (a call's identifier, a number) in UTF-16 big-endian.
    static bool Names(const std::vector<std::uint8_t> &packet, const QString &text) {
        std::vector<std::uint8_t> bytes;
        for (QChar c : text)
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c.unicode() >> 8),
                                       static_cast<std::uint8_t>(c.unicode())});
        return std::search(packet.begin(), packet.end(), bytes.begin(), bytes.end()) != packet.end();
    }
    static std::uint8_t Command(const std::vector<std::uint8_t> &packet) {
        return packet.size() > 4 ? packet[4] : 0;
    }
    std::vector<std::uint8_t> Commands(std::size_t count) {
        std::vector<std::uint8_t> out;
        for (const auto &packet : Requests(count))
            out.push_back(Command(packet));
        return out;
    }

    EngineLoopback rig;
    FakeRecords records{rig.files};
    FakeCallFrameHost host;
    TCallList calls;
    TUserList users;
    THuntList hunts;
    int infoChanges = 0;
    std::vector<QPointer<TCall>> met;
};
