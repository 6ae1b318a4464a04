/*
 * Turns each step of a call into one message with the script's call id and hands it to Play(),
 * which sends it and waits for the engine. The steps keep no call state and check no order, so a
 * test may play them in any sequence.
 */
#include "tests/support/FakeCallScript.h"

#include "tests/support/EventPump.h"

FakeCallScript::FakeCallScript(FakeCallControl &control, ScriptedEngine &engine, const CMCallId &id)
    : m_Control(control), m_Engine(engine), m_Id(id) {}

bool FakeCallScript::Play(const FakeCallMessage &message) {
    // Read before sending, so that a message handled before the wait begins still counts: with 4
    // handled so far, the wait ends at 5. A failed send returns at once, without waiting.
    const int target = m_Engine.Handled() + 1;
    if (!m_Control.SendMessage(message.Builder()))
        return false;
    return PumpEventsUntil([&] { return m_Engine.Handled() >= target; }, kStepTimeoutMs);
}

bool FakeCallScript::IncomingSetup(int cause, const QString &calling, const QString &display) {
    return Play(Own(CMSetup).Cause(cause).Calling(calling).Display(display));
}

bool FakeCallScript::SetupAck() {
    return Play(Own(CMSetupAck));
}
bool FakeCallScript::Alerting(int cause) {
    return Play(Own(CMAlerting).Cause(cause));
}
bool FakeCallScript::Connect() {
    return Play(Own(CMConnect));
}
bool FakeCallScript::ConnectAck(int cause) {
    return Play(Own(CMConnectAck).Cause(cause));
}
bool FakeCallScript::Hold() {
    return Play(Own(CMLocalHold));
}
bool FakeCallScript::PartialConnect() {
    return Play(Own(CMPartialConnect));
}
bool FakeCallScript::CallStatus(int value) {
    return Play(Own(CMCallStatus).Cause(value));
}
bool FakeCallScript::Disconnect(int cause) {
    return Play(Own(CMDisconnect).Cause(cause));
}
bool FakeCallScript::Release(int cause) {
    return Play(Own(CCMRelease).Cause(cause));
}
bool FakeCallScript::ReleaseComplete(int cause) {
    return Play(Own(CMReleaseComp).Cause(cause));
}
