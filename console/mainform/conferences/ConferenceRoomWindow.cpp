#include "console/mainform/conferences/ConferenceRoomWindow.h"

#include "console/collab/ConferenceInfoUnit.h"
#include "console/collab/ConferenceList.h"
#include "console/collab/ConferenceRoomFormUnit.h"
#include "console/mainform/PultraForm.h"
#include "engine/TelephonyEngine.h"

#include <memory>

namespace {

class TConferenceRoomWindowHost final : public TConferenceRoomHost {
public:
    explicit TConferenceRoomWindowHost(TPultraForm &form) : m_Form(form) {}

    bool EngineConnected() const override {
        return m_Form.TelephonyEngine && m_Form.TelephonyEngine->Connected();
    }
    bool HasCurrentCall() const override { return m_Form.Calls().GetCurrentCall() != nullptr; }
    void MakeCall(const QString &number) override {
        if (m_Form.TelephonyEngine)
            m_Form.TelephonyEngine->MakeCall(number);
    }
    void InviteToConference(const QString &number, const QString &roomName) override {
        if (m_Form.TelephonyEngine)
            m_Form.TelephonyEngine->InviteToConference(number, roomName, QString(), 1);
    }
    bool MailvexSupport() const override { return m_Form.Session().SystemInfo().MailvexSupport; }
    QString LookupDisplayName(const QString &name, const QString &number) const override {
        return static_cast<TCallFrameHost &>(m_Form.Calls()).LookupDisplayName(name, number);
    }
    TBLFManager *BLFManager() const override { return m_Form.BLFManager(); }
    void RequestMemberList(int room) override {
        if (const TConferenceRoom *members = ConferenceRoomForm ? ConferenceRoomForm->Room(room) : nullptr)
            RequestConferenceMemberList(room, members->Name());
    }
    void RepaintMainWindow() override { m_Form.update(); }
    const TSkinData *ChildSkinData() const override { return &m_Form.bsChildSkinData; }

private:
    TPultraForm &m_Form;
};

std::unique_ptr<TConferenceRoomWindowHost> &Host() {
    static std::unique_ptr<TConferenceRoomWindowHost> host;
    return host;
}

} // namespace

void CreateConferenceRoomForm(TPultraForm *form) {
    FreeConferenceRoomForm();
    if (!form)
        return;
    Host() = std::make_unique<TConferenceRoomWindowHost>(*form);
    ConferenceRoomForm = new TConferenceRoomForm(form, *Host());
    g_ConferenceRoomHost = [](int room) {
        return ConferenceRoomForm ? ConferenceRoomForm->GetRoomHost(room) : QString();
    };
}

void FreeConferenceRoomForm() {
    g_ConferenceRoomHost = nullptr;
    delete ConferenceRoomForm;
    ConferenceRoomForm = nullptr;
    Host().reset();
}

// ---- The window's steps into the room window ----

bool ConferenceRoomActive() {
    return ConferenceRoomForm && ConferenceRoomForm->isVisible() && ConferenceRoomForm->isActiveWindow();
}

void ShowConferenceRoomHelp() {
    if (ConferenceRoomForm)
        ConferenceRoomForm->HelpButtonClick();
}

void ResetConferenceRoom(int room) {
    if (ConferenceRoomForm)
        ConferenceRoomForm->ResetRoom(room);
}

void ApplyConferenceRoomSkin(const TSkinData *skin) {
    if (!ConferenceRoomForm)
        return;
    if (skin)
        ConferenceRoomForm->SetSkinData(skin);
    else
        ConferenceRoomForm->UpdateAppearance();
}

void UpdateConferenceRoomLanguage() {
    if (ConferenceRoomForm)
        ConferenceRoomForm->UpdateLanguage();
}

void ConferenceRoomProcessMemberList(int room, const QString &text, int len) {
    if (ConferenceRoomForm)
        ConferenceRoomForm->ProcessMemberList(room, text, len);
}
