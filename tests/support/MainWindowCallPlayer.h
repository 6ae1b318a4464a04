#pragma once
// Plays calls against the main window's engine (a ScriptedEngine the window was made with): each step
// goes through FakeCallScript and waits until the engine has handled its message; for the steps after
// which the engine asks for the call's information, the fake serves the call's information record
// first and the step also waits until the information-changed event has run, as with a phone system.
#include "tests/support/FakeCallScript.h"
#include "tests/support/FakeRecords.h"

#include <QString>

class TTelephonyEngine;

class MainWindowCallPlayer {
public:
    MainWindowCallPlayer(ScriptedEngine &engine, FakeCallControl &control, FakeDataFiles &files);
    // Puts the engine's information-changed event back as it was.
    ~MainWindowCallPlayer();
    MainWindowCallPlayer(const MainWindowCallPlayer &) = delete;
    MainWindowCallPlayer &operator=(const MainWindowCallPlayer &) = delete;

    // Information-changed events run since the player was made.
    int InfoChanges() const { return m_InfoChanges; }

    class Call : public FakeCallScript {
    public:
        Call(MainWindowCallPlayer &player, const CMCallId &id)
            : FakeCallScript(player.m_Control, player.m_Engine, id), m_Player(player) {}
        // A call ringing at the operator's extension 201 from that number.
        bool Ringing(const QString &calling, int cause = CallCauses::NewCall);
        // The operator's own call to that number, dialled (set-up acknowledge).
        bool Dialled(const QString &called);
        // Alerting, connect and call status ask for the information again.
        bool AlertingWithInfo();
        bool ConnectWithInfo();

    private:
        bool WithInfo(const std::function<bool()> &step);
        MainWindowCallPlayer &m_Player;
        FakeRecords::Fields m_Record;
    };

private:
    ScriptedEngine &m_Engine;
    FakeCallControl &m_Control;
    FakeRecords m_Records;
    int m_InfoChanges = 0;
    std::function<void(QObject *, TCall *)> m_Original;
};
