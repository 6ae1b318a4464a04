/*
 * Lets a test wait for engine events by counting them. The overrides run the base class's handling
 * first and then raise a counter; OpenAndWait and CloseAndWait pump events until their counter
 * passes its earlier value. The message handlers share one nesting depth, so a message handed from
 * one to another counts once. ConnectTo comes first, as it sets the address and the login.
 */
#include "tests/support/ScriptedEngine.h"

#include "engine/Korvo.h"
#include "tests/support/EventPump.h"

ScriptedEngine::ScriptedEngine() = default;

ScriptedEngine::~ScriptedEngine() {
    // Done here because the overrides and their counters are gone once this destructor has ended.
    StopThreads();
}

void ScriptedEngine::ConnectTo(std::uint16_t port, const std::string &userName, const std::string &password) {
    const std::string portText = std::to_string(port);
    if (TKorvo *korvo = Korvo()) {
        korvo->PBXPort = portText;
        korvo->SetUserName(QString::fromStdString(userName));
        korvo->SetPassword(QString::fromStdString(password));
        korvo->SetPBXAddress(QStringLiteral("127.0.0.1"));
    }
    PBXPort = portText;
    SetUsername(userName);
    SetPassword(password);
    SetPBXAddress("127.0.0.1");
    ResetConnection();
}

bool ScriptedEngine::OpenAndWait(int timeoutMs) {
    // Read before the request, so that an open handled during OpenSession counts too: from 2, the
    // wait ends at 3.
    const int opens = m_SessionOpens;
    if (!OpenSession())
        return false;
    return PumpEventsUntil([&] { return m_SessionOpens > opens; }, timeoutMs);
}

bool ScriptedEngine::CloseAndWait(int timeoutMs) {
    const int closes = m_SessionCloses;
    CloseSession();
    return PumpEventsUntil([&] { return m_SessionCloses > closes; }, timeoutMs);
}

void ScriptedEngine::NotifySessionOpen(int reason) {
    TTelephonyEngine::NotifySessionOpen(reason);
    // Raised after the base handling, so that a waiting test finds its effects in place.
    ++m_SessionOpens;
}

void ScriptedEngine::NotifySessionClosed(int reason) {
    TTelephonyEngine::NotifySessionClosed(reason);
    ++m_SessionCloses;
}

void ScriptedEngine::NotifyCMMsg(const CMMessage &msg, CMMsgType type) {
    // If the base handling calls another counted override, the depth goes 1, 2, 1, 0 and m_Handled
    // rises by one, at 0.
    Counted counted(*this);
    TTelephonyEngine::NotifyCMMsg(msg, type);
}

void ScriptedEngine::NotifyCopyCallCMMsg(const CMMessage &msg) {
    Counted counted(*this);
    TTelephonyEngine::NotifyCopyCallCMMsg(msg);
}

void ScriptedEngine::NotifyCopyProcessCMMsg(const CMMessage &msg) {
    Counted counted(*this);
    TTelephonyEngine::NotifyCopyProcessCMMsg(msg);
}

void ScriptedEngine::NotifyCopyConfCallCMMsg(const CMMessage &msg) {
    Counted counted(*this);
    TTelephonyEngine::NotifyCopyConfCallCMMsg(msg);
}

void ScriptedEngine::NotifyShortCodeCmd(const CMMessage &msg) {
    Counted counted(*this);
    TTelephonyEngine::NotifyShortCodeCmd(msg);
}
