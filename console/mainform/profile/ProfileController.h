#pragma once
// The profile area of the main window: the per-user profiles folder, the profile in use with its
// settings objects, its save, the caption and the operator's own record from the phone system.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/session/SessionReads.h"
#include "console/settings/LoginInfo.h"
#include "console/settings/ProfileHeader.h"
#include "console/settings/ProfileSections.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TBLFManager;
class TSessionController;
class TSkinData;
class TStringList;
class TUserProfile;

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

// What the profile needs of the window.
class TProfileHost : public virtual TAreaHost {
public:
    virtual TSkinData &ChildSkinData() = 0;
    // The busy-lamp field, whose groups are a settings object; null while there is none.
    virtual TBLFManager *BLFManager() const = 0;
    // The search view's local-file item, taken before the options dialog (empty when none is
    // selected); OptionsClosed hands it back.
    virtual QString TakeLocalFileSelection() = 0;
    // The options dialog's connect to the contacts store.
    virtual bool ConnectOutlook() = 0;
};

// The main-window controls the profile uses, each under its name in the widget tree.
struct TProfileControls {
    PULTRA_AREA_CONTROLS(TProfileControls, CallDetailsPanel, HeldCallsBLFPanel, ProfileStatusPanel)
};

class TProfileController : public QObject, public TSessionProfile {
    Q_OBJECT

public:
    // The session holds the login record, the profile's mode and the server-address record.
    TProfileController(TProfileHost &host, const TProfileControls &ui, TSessionController &session);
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
    void ReadSettingsValue(const QString &key, QString &value) override;
    // The profile's settings objects; every section without one is written back as it was read.
    std::vector<TSettingsObject> SettingsObjects();
    void LoadSettingsObjects();
    void SaveSettingsObjects();
    // A session lost without the operator asking keeps what the operator has set since the last
    // save; the automatic login that follows to the same profile takes it back after reading the
    // file (RestoreSettingsOfLostSession), so that nothing unsaved is lost with the link. The
    // operator's own login forgets it: the file decides, after the close query.
    void KeepSettingsOfLostSession();
    void RestoreSettingsOfLostSession();
    void ForgetSettingsOfLostSession();
    // What a save writes, remembered once the session's start has settled (the window shown) and
    // after each save: a profile file that holds only some keys still closes without a question
    // when nothing changed since.
    void RememberSavedFormSoon();
    // The header and every section as a save now writes them are those remembered.
    bool UnchangedSinceRemembered(bool ignoreCredentials) const;
    bool SavedFormRemembered() const { return m_SavedHeader.has_value(); }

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

signals:
    // The profile was saved under a new path; it may be a personal one now.
    void ProfileSavedAs();
    // The options dialog's OK, its retention period taken: the areas apply the settings, in the order
    // connected (the layout first).
    void SettingsApplied();
    // The options dialog was cancelled: its edits to the local directory file may have been saved.
    void OptionsCancelled();
    // The options dialog is closed, whatever its result; localFileItem is the search view's item
    // taken before it opened (empty when there was none).
    void OptionsClosed(const QString &localFileItem);
    // Save Profile outside administrator mode went through: the areas with files of their own save them.
    void ProfileSavedByOperator();

private:
    // A template into the per-user folder, unless the copy there is newer than its source.
    void CopyTemplate(const QString &from, const QString &to);
    // The options dialog at a page, its retention period in and out; the modal result.
    int RunOptionsDialog(int page, int &retentionPeriod);
    void RememberSavedForm();
    void CopySavedForm();

    TProfileHost &m_Host;
    const TProfileControls m_Ui;
    TSessionController &m_Session;
    QString m_CurrentProfilePath;
    std::unique_ptr<TUserProfile> m_UserProfile;
    TProfileSections m_ProfileSections;
    std::unique_ptr<TProfileSections> m_LostSessionSettings;
    QString m_LostSessionProfilePath;
    bool m_RestoredLostSession = false;
    // The remembered form: none until the session's start settled.
    std::optional<TProfileHeader> m_SavedHeader;
    std::array<QString, TProfileSections::Count> m_SavedSections;
    bool m_NewProfileFolder = false;
    bool m_ProfileSaveFailed = false;
    QString m_OwnUserName;
    UserForwardingInfo_t m_UserForwarding;
    // "User Profiles": user name = sub-folder; empty until the profile list reader fills it.
    std::unique_ptr<TStringList> m_UserProfiles;
};
