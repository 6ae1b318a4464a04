#pragma once
// The call dialogs' host for form tests: an engine (usually an EngineLoopback's), a current call the
// test chooses, the voicemail flag, and lists the test fills; a list left null does not exist.
#include "console/calls/CallDialogHost.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"

#include <memory>
#include <optional>
#include <vector>

class FakeCallDialogHost : public TCallDialogHost {
public:
    TTelephonyEngine *Engine() const override { return engine; }
    TCall *CurrentCall() const override { return currentCall; }
    bool VoicemailSupport() const override { return voicemailSupport; }
    TUserList *Users() const override { return users.get(); }
    THuntList *HuntGroups() const override { return groups.get(); }
    THuntList *GlobalHuntGroups() const override { return groups.get(); }
    bool DirectoryEntries(std::vector<TDialogEntry> &entries) const override;
    TKorvo *Korvo() const override { return korvo; }

    // The fake phone system's users (PhoneSystemFixtures::Users), each with its busy-lamp byte.
    void UseFixtureUsers();
    // Its hunt groups and directory: "Main" 200, "Support" 110; "Reception" 100, "Taxi" 01632960999.
    void UseFixtureGroups();
    void UseFixtureDirectory();

    TTelephonyEngine *engine = nullptr;
    TCall *currentCall = nullptr;
    bool voicemailSupport = false;
    std::unique_ptr<TUserList> users;
    std::unique_ptr<THuntList> groups;
    std::optional<std::vector<TDialogEntry>> directory;
    TKorvo *korvo = nullptr;
};
