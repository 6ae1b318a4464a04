#pragma once
// The main window logged in to the in-process small phone system with an engine that counts the
// messages it has handled, and a call player on that engine: a test plays calls at the operator's
// extension and each step waits until the window has handled it,
//     CallingMainWindow window;
//     ASSERT_TRUE(window.LogIn());
//     auto call = window.Call({12, 34, 5});
//     ASSERT_TRUE(call.Ringing("301"));
#include "tests/support/CMRequestSummary.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/MainWindowCallPlayer.h"

#include <memory>
#include <vector>

class CallingMainWindow : public LoggedInMainWindow {
public:
    CallingMainWindow();
    // The player goes before the window it plays to.
    ~CallingMainWindow() override;

    // Logs in again after FreeForm, as the next program start does.
    ::testing::AssertionResult LogIn();
    // Frees the window as closing the program does, the player first.
    void FreeForm();

    ScriptedEngine &Engine() const;
    MainWindowCallPlayer &Player() const { return *m_Player; }
    MainWindowCallPlayer::Call Call(const CMCallId &id) { return MainWindowCallPlayer::Call(*m_Player, id); }

    // The phone system's notices of monitored items, each waiting until the engine has handled it: a
    // call added to or taken from a queue ("QQQ"), a call parked in a slot ("Park"; the parked call's
    // record, caller 01632960123 and tag "VIP", is served first) and a slot freed ("Ride").
    bool QueueNotice(const QString &queue, const QString &callId, bool added, bool recall = false);
    bool ParkNotice(const QString &slot, const QString &callId);
    bool RideNotice(const QString &slot);

    // The commands of the call-control requests the console sent, in order.
    std::vector<int> RequestCommands() const;
    int RequestCount(CMCommand command) const;
    // What the requests with that command carried, in order.
    std::vector<CMRequestSummary> Requests(CMCommand command) const;
    // Waits until the phone system has received `count` requests with that command.
    bool WaitForRequests(CMCommand command, int count, int timeoutMs = 5000) const;
    // Sends a request of its own and waits for it and for the phone system's answer to it, so that every
    // request sent before has arrived.
    bool Barrier() const;

private:
    std::unique_ptr<MainWindowCallPlayer> m_Player;
};
