#pragma once
// What the data-file router reads of the main window's areas, answered from the areas the window
// owns at the time of each read: an area not made yet, or already freed, reads null, zero or false.
#include "console/mainform/datafiles/DataFileRouter.h"

#include <memory>

class TBLFArea;
class TCallCommands;
class TCallPresenter;
class TDirectorySources;
class TDirectoryViewController;
class TProfileController;
class TSessionController;
class TUpgradeController;

// The window's slots for its areas; each is read when a step asks, never kept.
struct TWindowReplyAreas {
    const std::unique_ptr<TSessionController> &Session;
    const std::unique_ptr<TProfileController> &Profile;
    const std::unique_ptr<TCallPresenter> &Calls;
    const std::unique_ptr<TCallCommands> &Commands;
    const std::unique_ptr<TDirectorySources> &DirectorySources;
    const std::unique_ptr<TUpgradeController> &Upgrade;
    const std::unique_ptr<TDirectoryViewController> &DirectoryView;
    const std::unique_ptr<TBLFArea> &Lamps;
};

class TWindowReplyReads final : public TDataFileRouterReads {
public:
    explicit TWindowReplyReads(const TWindowReplyAreas &areas) : m_Areas(areas) {}

    TReplySearchView *ReplySearchView() override;
    TBLFManager *ReplyLampField() const override;
    LoginInfo_t *ReplyLoginInfo() override;
    bool ReplyFirstBLFBroadcast() const override;
    void SetReplyFirstBLFBroadcast(bool on) override;
    TCall *ReplyCurrentCall() const override;
    int ReplyDirectoryViewMode() const override;
    int ReplyPhoneDirectorySortMode() const override;
    bool ReplyUserListStored(bool changed, TDirectoryEntries *built) override;
    bool ReplyHuntListStored(TDirectoryEntries *built) override;
    bool ReplyDirectoryListStored(TDirectoryEntries *built) override;
    bool ReplyStartUpgradeCheck() override;
    TMakeCallForm *ReplyMakeCallForm() const override;
    TCallDialogHost *ReplyDialogHost() const override;
    TStringList *ReplyUserProfilesList() override;

private:
    const TWindowReplyAreas m_Areas;
};
