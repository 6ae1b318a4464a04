#pragma once
// The profile area of the main window: the per-user profiles folder, the profile in use with its
// settings objects, its save, the caption and the operator's own record from the phone system.
#include "console/mainform/AreaHost.h"
#include "console/settings/LoginHost.h"
#include "console/settings/LoginInfo.h"
#include "console/settings/ProfileSections.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TInstantMessaging;
class TBLFManager;
class TStringList;
class TUserProfile;
struct ServerAddresses_t;

// The operator's own forwarding values from the login dialog's "user_info3" reply.
struct UserForwardingInfo_t {
    QString MobileTwinningNumber;
    bool MobileTwinning = false;
    bool IntFwdUnconditional = false;
    bool IntFwdBusyNoAnswer = false;
};

// One settings object of the profile: its section and how it loads from and saves into it.
struct TSettingsObject {
    int Section; // TProfileSections::Index
    std::function<void(const TStringList *list)> Load;
    std::function<void(TStringList *list)> Save;
};

// What the profile needs of the window and of the other areas.
class TProfileHost : public virtual TAreaHost {
public:
    virtual bool AdminMode() const = 0;
    virtual bool TemplateProfile() const = 0;
    // The user name of the login in use.
    virtual QString LoginUserName() const = 0;
    virtual void SetLastProfileUsed(const QString &path) = 0;
    // The call history's own save, when there is a history.
    virtual void SaveCallHistory() = 0;
    // The profile commands' steps into the session and the other areas.
    virtual QString GetProfileDirPath() = 0;
    virtual void SetTemplateProfile(bool on) = 0;
    // The profile path of the login record and of its saved copy.
    virtual void SetLoginProfilePath(const QString &path) = 0;
    virtual void UpdateCallControls() = 0;
    virtual void ApplyLayoutSettings() = 0;
    virtual const ServerAddresses_t &ServerAddresses() const = 0;
    // The options dialog at a page, its retention period in and out; the modal result.
    virtual int RunOptionsDialog(int page, int &retentionPeriod) = 0;
    // The search list's selected item of the local-file directory, its selection cleared; empty when
    // none. Then the search view's refresh, and the item selected again by its caption.
    virtual QString TakeLocalFileSelection() = 0;
    virtual void RefreshSearchView() = 0;
    virtual void SelectLocalFileItem(const QString &caption) = 0;
    // The messaging neighbour.
    // Messaging's steps (logging in and out, the status texts, the chat window).
    virtual TInstantMessaging &Messaging() = 0;
    // The busy-lamp field, whose groups are a settings object; null while there is none.
    virtual TBLFManager *BLFManager() const { return nullptr; }
};

class TProfileController : public TLoginProfileHost {
public:
    explicit TProfileController(TProfileHost &host);
    ~TProfileController() override;
    TProfileController(const TProfileController &) = delete;
    TProfileController &operator=(const TProfileController &) = delete;

    // The session's start: the profile of the login, its settings objects loaded.
    void OpenUserProfile(LoginInfo_t *login, bool adminMode);
    void CloseUserProfile();
    void FileSaveProfileClick();
    // Sets ProfileSaveFailed when the file could not be written.
    void SaveProfile();
    void SaveWindowGeometry();
    void UpdateCaption();
    void ShowProfileStatus();
    void WriteLanguageToRegistry();
    void ReadSettingsValue(const QString &key, QString &value);
    // The profile's settings objects; every section without one is written back as it was read.
    std::vector<TSettingsObject> SettingsObjects();
    void LoadSettingsObjects();
    void SaveSettingsObjects();

    // The profile commands (ProfileCommands.cpp).
    void ShowOptionsDialog(int page);
    void ToolsOptionsClick() { ShowOptionsDialog(0); }
    void OptionsToolButtonClick() { ShowOptionsDialog(0); }
    // The page of the item's index under "Preferences - C&onfigure".
    void OptionsSubMenuItemClick(int index) { ShowOptionsDialog(index); }
    void ViewPreferencesClick() { ShowOptionsDialog(5); }
    void FileSaveProfileAsClick();
    // "User Profiles" of the profiles folder's "UserProfiles.ini", at start-up.
    void ReadUserProfiles();
    // The last Save Profile As or profile write did not complete: closing is refused.
    bool ProfileSaveFailed() const { return m_ProfileSaveFailed; }
    void SetProfileSaveFailed(bool failed) { m_ProfileSaveFailed = failed; }

    // The login dialog's part.
    bool NewProfileFolder() const override { return m_NewProfileFolder; }
    void SetNewProfileFolder(bool on) override { m_NewProfileFolder = on; }
    void PrepareProfileFolder(const QString &subFolder) override;
    void SetCurrentProfilePath(const QString &path) override { m_CurrentProfilePath = path; }
    const TStringList *UserProfiles() const override { return m_UserProfiles.get(); }
    void ProcessOwnUserInfo(const std::string &reply) override;

    const QString &CurrentProfilePath() const { return m_CurrentProfilePath; }
    // "User Profiles", as the profile list reader fills it.
    TStringList &UserProfilesList() { return *m_UserProfiles; }
    TUserProfile *UserProfile() const { return m_UserProfile.get(); }
    // Puts a profile in place, as a login would (tests and the profile commands).
    void SetUserProfile(std::unique_ptr<TUserProfile> profile);
    TProfileSections &ProfileSections() { return m_ProfileSections; }
    const UserForwardingInfo_t &UserForwarding() const { return m_UserForwarding; }
    // The own user's name as the user list has it, once the caption found it.
    const QString &OwnUserName() const { return m_OwnUserName; }

private:
    TProfileHost &m_Host;
    QString m_CurrentProfilePath;
    std::unique_ptr<TUserProfile> m_UserProfile;
    TProfileSections m_ProfileSections;
    bool m_NewProfileFolder = false;
    bool m_ProfileSaveFailed = false;
    QString m_OwnUserName;
    UserForwardingInfo_t m_UserForwarding;
    // "User Profiles": user name = sub-folder; empty until the profile list reader fills it.
    std::unique_ptr<TStringList> m_UserProfiles;
};
