#pragma once
// The conference-room window as the conference view keeps it: made once the main window has read its
// start-up state, seeing the main window through the view's neighbours, and freed just before the
// main window ends its areas. Its steps for the other areas (help, reset, skin, language, member
// lists) are defined with it.
#include "console/collab/ConferenceRoomFormUnit.h"

#include <memory>

class QString;
class TBLFManager;
class TCallPresenter;
class TConferenceViewHost;
class TSessionController;
class TSkinData;

class TConferenceRoomWindow final : private TConferenceRoomHost {
public:
    // lamps: the busy lamps whose selection may be dropped on a member list; null without.
    TConferenceRoomWindow(TConferenceViewHost &host, TCallPresenter &calls, const TSessionController &session,
                          TBLFManager *lamps);
    ~TConferenceRoomWindow() override;
    TConferenceRoomWindow(const TConferenceRoomWindow &) = delete;
    TConferenceRoomWindow &operator=(const TConferenceRoomWindow &) = delete;

    TConferenceRoomForm &Form() const { return *m_Form; }

    // Shown and the active window.
    bool Active() const;
    void ShowHelp();
    void ResetRoom(int room);
    // The skin given, or the window's appearance renewed for null.
    void ApplySkin(const TSkinData *skin);
    void UpdateLanguage();
    void ProcessMemberList(int room, const QString &text, int len);
    // The text of a room's host box.
    QString RoomHost(int room) const;

private:
    bool EngineConnected() const override;
    bool HasCurrentCall() const override;
    void MakeCall(const QString &number) override;
    void InviteToConference(const QString &number, const QString &roomName) override;
    bool MailvexSupport() const override;
    QString LookupDisplayName(const QString &name, const QString &number) const override;
    void RequestMemberList(int room) override;
    void RepaintMainWindow() override;
    const TSkinData *ChildSkinData() const override;

    TConferenceViewHost &m_Host;
    TCallPresenter &m_Calls;
    const TSessionController &m_Session;
    std::unique_ptr<TConferenceRoomForm> m_Form;
};
