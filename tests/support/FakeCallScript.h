#pragma once
// Plays one call from the phone system's side: each step sends the message of that step through the
// fake call-control session and runs the event loop until the engine has handled it, so that a test
// reads like the scenario it checks:
//
//     FakeCallScript call(cc, engine, {12, 34, 5});
//     ASSERT_TRUE(call.IncomingSetup(CallCauses::NewCall, "201"));
//     ASSERT_TRUE(call.Connect());
//     ASSERT_TRUE(call.Hold());
//     ASSERT_TRUE(call.ReleaseComplete(CallCauses::NewCall));
#include "engine/CallCauses.h"
#include "tests/support/FakeCallControl.h"
#include "tests/support/FakeCallMessage.h"
#include "tests/support/ScriptedEngine.h"

class FakeCallScript {
public:
    FakeCallScript(FakeCallControl &control, ScriptedEngine &engine, const CMCallId &id);

    const CMCallId &Id() const { return m_Id; }
    QString IdText() const { return QString::fromStdString(m_Id.Text()); }

    // The steps of a call of the own extension; each is false when the engine did not handle its
    // message in time.
    bool IncomingSetup(int cause = CallCauses::NewCall, const QString &calling = QString(),
                       const QString &display = QString());
    bool SetupAck();
    bool Alerting(int cause = 0);
    bool Connect();
    bool ConnectAck(int cause = 0);
    bool Hold();
    bool PartialConnect();
    bool CallStatus(int value);
    bool Disconnect(int cause);
    bool Release(int cause = CallCauses::NewCall);
    bool ReleaseComplete(int cause = CallCauses::NewCall);

    // Any message about the call (or about none), with the same wait.
    bool Play(const FakeCallMessage &message);
    // The message of a step, for a test that changes a field before playing it.
    FakeCallMessage Own(CMCommand command) const { return FakeCallMessage::Own(command, m_Id); }
    FakeCallMessage Copied(CMCommand command) const { return FakeCallMessage::CopyCall(command, m_Id); }

    static constexpr int kStepTimeoutMs = 5000;

private:
    FakeCallControl &m_Control;
    ScriptedEngine &m_Engine;
    CMCallId m_Id;
};
