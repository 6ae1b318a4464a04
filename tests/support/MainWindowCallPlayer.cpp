/*
 * Plays call steps against the engine and uses its information-changed event as the sign that a
 * step is complete. The constructor puts a counting handler in front of the engine's own, and the
 * destructor puts the old one back. Each step builds or reuses the call's record, serves it, sends
 * its message through FakeCallScript and then pumps events until the counter has moved. A step
 * that fails reports a test failure and returns false.
 */
#include "tests/support/MainWindowCallPlayer.h"

#include "tests/support/EventPump.h"

#include <gtest/gtest.h>

MainWindowCallPlayer::MainWindowCallPlayer(ScriptedEngine &engine, FakeCallControl &control,
                                           FakeDataFiles &files)
    : m_Engine(engine), m_Control(control), m_Records(files), m_Original(engine.OnCallInfoChanged) {
    m_Engine.OnCallInfoChanged = [this](QObject *sender, TCall *call) {
        // The earlier handler runs before the count goes up, so a wait that sees the new count
        // knows the window has finished with the event.
        if (m_Original)
            m_Original(sender, call);
        ++m_InfoChanges;
    };
}

MainWindowCallPlayer::~MainWindowCallPlayer() {
    m_Engine.OnCallInfoChanged = m_Original;
}

bool MainWindowCallPlayer::Call::WithInfo(const std::function<bool()> &step) {
    m_Player.m_Records.ServeCallInfo(Id().Text(), m_Record);
    // The target is taken before the step because the event may already run while the step waits
    // for its message. Read afterwards, the count would include that event and the wait would look
    // for one more.
    const int target = m_Player.m_InfoChanges + 1;
    if (!step()) {
        ADD_FAILURE() << "the engine did not handle the step of call " << Id().Text();
        return false;
    }
    if (PumpEventsUntil([&] { return m_Player.m_InfoChanges >= target; }, kStepTimeoutMs))
        return true;
    ADD_FAILURE() << "no information-changed event for call " << Id().Text();
    return false;
}

bool MainWindowCallPlayer::Call::Ringing(const QString &calling, int cause) {
    // The operator's end is the called end.
    m_Record = {{0, QStringLiteral("caller")},
                {7, QStringLiteral("operator")},
                {8, IdText()},
                {18, QStringLiteral("201")},
                {23, calling},
                {42, QStringLiteral("1")}};
    return WithInfo([&] { return IncomingSetup(cause, calling); });
}

bool MainWindowCallPlayer::Call::Dialled(const QString &called) {
    m_Record = {{0, QStringLiteral("operator")},
                {1, IdText()},
                {17, called},
                {18, called},
                {23, QStringLiteral("201")},
                {42, QStringLiteral("1")}};
    return WithInfo([&] { return SetupAck(); });
}

bool MainWindowCallPlayer::Call::AlertingWithInfo() {
    return WithInfo([&] { return Alerting(); });
}

bool MainWindowCallPlayer::Call::ConnectWithInfo() {
    // Connect asks for nothing; the phone system's call status that follows does.
    if (!Connect())
        return false;
    return WithInfo([&] { return CallStatus(3); });
}
