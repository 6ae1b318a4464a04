/*
 * Joins the conference-room form to the rest of the console in both directions. The form asks its
 * host for calls, lookups, skins and member lists, and this class answers from the telephony
 * engine, the call presenter and the session. Other areas reach the form through the short
 * forwarding methods at the end. The engine is fetched anew for each request, so it may be absent,
 * and the request is then dropped.
 */
#include "console/mainform/conferences/ConferenceRoomWindow.h"

#include "console/collab/ConferenceInfoUnit.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/conferences/ConferenceView.h"
#include "console/mainform/session/SessionController.h"
#include "engine/TelephonyEngine.h"

// The form is the last member and so is built last: it receives this object as its host, and the
// references behind the host's answers must already be set.
TConferenceRoomWindow::TConferenceRoomWindow(TConferenceViewHost &host, TCallPresenter &calls,
                                             const TSessionController &session, TBLFManager *lamps)
    : m_Host(host), m_Calls(calls), m_Session(session),
      m_Form(std::make_unique<TConferenceRoomForm>(host.Window(), static_cast<TConferenceRoomHost &>(*this),
                                                   lamps)) {}

// The form goes before the host it sees the main window through.
TConferenceRoomWindow::~TConferenceRoomWindow() {
    m_Form.reset();
}

bool TConferenceRoomWindow::EngineConnected() const {
    TTelephonyEngine *engine = m_Host.Engine();
    return engine && engine->Connected();
}

bool TConferenceRoomWindow::HasCurrentCall() const {
    return m_Calls.GetCurrentCall() != nullptr;
}

void TConferenceRoomWindow::MakeCall(const QString &number) {
    if (TTelephonyEngine *engine = m_Host.Engine())
        engine->MakeCall(number);
}

void TConferenceRoomWindow::InviteToConference(const QString &number, const QString &roomName) {
    if (TTelephonyEngine *engine = m_Host.Engine())
        engine->InviteToConference(number, roomName, QString(), 1);
}

bool TConferenceRoomWindow::MailvexSupport() const {
    return m_Session.SystemInfo().MailvexSupport;
}

QString TConferenceRoomWindow::LookupDisplayName(const QString &name, const QString &number) const {
    // The lookup is called through the presenter's TCallFrameHost interface, hence the cast.
    return static_cast<TCallFrameHost &>(m_Calls).LookupDisplayName(name, number);
}

void TConferenceRoomWindow::RequestMemberList(int room) {
    // m_Form is still null while the form is being constructed, and null again while reset
    // destroys it, so a request made then is dropped instead of reaching a half-built form.
    if (const TConferenceRoom *members = m_Form ? m_Form->Room(room) : nullptr)
        RequestConferenceMemberList(room, members->Name());
}

void TConferenceRoomWindow::RepaintMainWindow() {
    m_Host.Window()->update();
}

const TSkinData *TConferenceRoomWindow::ChildSkinData() const {
    return &m_Host.ChildSkinData();
}

// ---- The other areas' steps into the room window ----

bool TConferenceRoomWindow::Active() const {
    return m_Form->isVisible() && m_Form->isActiveWindow();
}

void TConferenceRoomWindow::ShowHelp() {
    m_Form->HelpButtonClick();
}

void TConferenceRoomWindow::ResetRoom(int room) {
    m_Form->ResetRoom(room);
}

// Null does not mean "no change": it makes the form renew its own appearance without a given skin.
void TConferenceRoomWindow::ApplySkin(const TSkinData *skin) {
    if (skin)
        m_Form->SetSkinData(skin);
    else
        m_Form->UpdateAppearance();
}

void TConferenceRoomWindow::UpdateLanguage() {
    m_Form->UpdateLanguage();
}

void TConferenceRoomWindow::ProcessMemberList(int room, const QString &text, int len) {
    m_Form->ProcessMemberList(room, text, len);
}

QString TConferenceRoomWindow::RoomHost(int room) const {
    return m_Form->GetRoomHost(room);
}
