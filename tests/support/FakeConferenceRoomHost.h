#pragma once
// The main window and the engine as the conference-room window sees them: the answers a test sets,
// and a record of the calls, invitations and member-list requests the window makes.
#include "console/collab/ConferenceRoomFormUnit.h"

#include <QString>
#include <QStringList>

#include <vector>

class FakeConferenceRoomHost : public TConferenceRoomHost {
public:
    bool Connected = true;
    bool CurrentCall = false;
    bool Mailvex = true;
    TSkinData Skin;
    // Names the main window would find for a number; empty by default.
    QString DisplayName;

    QStringList Calls;
    // "number@room" per invitation.
    QStringList Invitations;
    std::vector<int> MemberListRequests;
    int Repaints = 0;

    bool EngineConnected() const override { return Connected; }
    bool HasCurrentCall() const override { return CurrentCall; }
    void MakeCall(const QString &number) override { Calls.append(number); }
    void InviteToConference(const QString &number, const QString &roomName) override {
        Invitations.append(number + QLatin1Char('@') + roomName);
    }
    bool MailvexSupport() const override { return Mailvex; }
    QString LookupDisplayName(const QString &, const QString &) const override { return DisplayName; }
    void RequestMemberList(int room) override { MemberListRequests.push_back(room); }
    void RepaintMainWindow() override { ++Repaints; }
    const TSkinData *ChildSkinData() const override { return &Skin; }
};
