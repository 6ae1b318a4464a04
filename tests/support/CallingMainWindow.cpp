#include "tests/support/CallingMainWindow.h"

#include "console/mainform/PultraForm.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeRecords.h"

CallingMainWindow::CallingMainWindow() {
    StartUpSeams().MakeTelephonyEngine = [](QObject *) { return new ScriptedEngine(); };
}

CallingMainWindow::~CallingMainWindow() {
    m_Player.reset();
}

ScriptedEngine &CallingMainWindow::Engine() const {
    return static_cast<ScriptedEngine &>(*Form().TelephonyEngine);
}

void CallingMainWindow::FreeForm() {
    m_Player.reset();
    MainWindowSandbox::FreeForm();
}

::testing::AssertionResult CallingMainWindow::LogIn() {
    // The player of a window before goes with it.
    FreeForm();
    ::testing::AssertionResult result = LoggedInMainWindow::LogIn();
    if (!result)
        return result;
    // The answer to the session's system-information request is a message the engine handles: it
    // must be in before a step counts handled messages.
    if (!PumpEventsUntil([this] { return Form().Session().SystemInfo().Version != QStringLiteral("?"); },
                         5000))
        return ::testing::AssertionFailure() << "no system information after the login";
    m_Player = std::make_unique<MainWindowCallPlayer>(Engine(), Phone().CallControl(), Phone().Files());
    return result;
}

std::vector<int> CallingMainWindow::RequestCommands() const {
    std::vector<int> out;
    // A request: packet type 7, the sequence byte, two zero bytes, then the command (16 bits, low first).
    for (const std::vector<std::uint8_t> &packet : Phone().CallControl().Packets())
        if (packet.size() >= 6 && packet[0] == 7)
            out.push_back(packet[4] | packet[5] << 8);
    return out;
}

int CallingMainWindow::RequestCount(CMCommand command) const {
    int count = 0;
    for (int c : RequestCommands())
        count += c == command ? 1 : 0;
    return count;
}

std::vector<CMRequestSummary> CallingMainWindow::Requests(CMCommand command) const {
    std::vector<CMRequestSummary> out;
    for (const std::vector<std::uint8_t> &packet : Phone().CallControl().Packets()) {
        if (packet.size() < 6 || packet[0] != 7)
            continue;
        const CMRequestSummary summary = SummarizeRequest(packet);
        if (summary.Command == command)
            out.push_back(summary);
    }
    return out;
}

bool CallingMainWindow::WaitForRequests(CMCommand command, int count, int timeoutMs) const {
    return PumpEventsUntil([&] { return RequestCount(command) >= count; }, timeoutMs);
}

bool CallingMainWindow::Barrier() const {
    // The phone system answers the system-information request with a message of its own, which the
    // engine handles too: a step's wait must not take that one for its own.
    const std::size_t before = Phone().CallControl().Packets().size();
    const int handled = Engine().Handled();
    if (!Form().TelephonyEngine->GetSystemInfo())
        return false;
    // The window runs meanwhile: a request may wait there for a recall's pause.
    return PumpEventsUntil([&] { return Phone().CallControl().Packets().size() > before; }, 5000) &&
           PumpEventsUntil([&] { return Engine().Handled() > handled; }, 5000);
}

bool CallingMainWindow::QueueNotice(const QString &queue, const QString &callId, bool added, bool recall) {
    FakeCallScript notice(Phone().CallControl(), Engine(), {0, 0, 0});
    return notice.Play(FakeCallMessage::MonitorNotice(queue, "QQQ")
                           .WideText(callId)
                           .Ascii1("7001")
                           .Ascii2(added ? "1" : "0")
                           .Reminder(recall ? QStringLiteral("1") : QStringLiteral("0")));
}

bool CallingMainWindow::ParkNotice(const QString &slot, const QString &callId) {
    FakeRecords(Phone().Files()).ServeCallInfo(callId.toStdString(), FakeRecords::ParkedCall());
    FakeCallScript notice(Phone().CallControl(), Engine(), {0, 0, 0});
    return notice.Play(FakeCallMessage::MonitorNotice(slot, "Park").WideText(callId));
}

bool CallingMainWindow::RideNotice(const QString &slot) {
    FakeCallScript notice(Phone().CallControl(), Engine(), {0, 0, 0});
    return notice.Play(FakeCallMessage::MonitorNotice(slot, "Ride"));
}
