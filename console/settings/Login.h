#pragma once
// The modal login dialog: the operator picks a profile, types user name, password and the phone
// system's address and presses OK; the dialog checks the entries, fills the main window's login
// record, remembers the profile and calls the main window's connect action. It stays open, disabled,
// while the connection is made; the main window ends it when the session opens or brings it back
// with an error text or a reconnect countdown. One instance, kept by the main window.
#include "console/settings/LoginInfo.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class THHComp;
class TComponent;
class TLanguage;
class TTraced;
class TUserList;

class TLoginHost;
class TLoginProfileHost;

class TLoginForm : public QDialog {
    Q_OBJECT
public:
    // host may be null: the dialog then only edits its record.
    TLoginForm(QWidget *owner, const TSkinData *skinData, TLoginHost *host = nullptr);
    ~TLoginForm() override;

    void SetLoginData(LoginInfo_t *loginInfo, bool selectRecordProfile);
    void SetDefaultLoginData(LoginInfo_t *loginInfo);
    void EnableControls(bool on);
    void GetLastProfileUsed(QString &path);
    void WriteLastProfileUsed(const QString &path);
    QString GetProfileDir();
    QString GetPBXAddress() const { return m_PBXAddress; }
    QString GetPBXInstance() const { return m_PBXInstance; }
    void UpdateLanguage();
    void ApplyCustomSkin(const TSkinData *skinData);
    void ApplyDefaultSkin();

    // The reconnect countdown: the interval the main window sets (ms), the ticks left, and the timer
    // that ticks once a second (the time shown is the time waited).
    void SetReconnectInterval(int ms) { m_ReconnectInterval = ms; }
    void SetCountdown(int ticks) { m_Countdown = ticks; }
    int CountdownStart() const;
    QTimer *ReconnectTimer = nullptr;
    // The operator pressed OK (the main window reads it on a session error, clears it on open).
    bool m_OKPressed = false;

    // Handlers, public for the main window and tests.
    void OKButtonClick();
    void CancelButtonClick();
    // A host name is looked up off the GUI thread; the login goes on once the answer is in.
    void DoLogin(int trigger);
    void LoginDataChange();
    void RefreshProfileList();
    void SelectDefaultProfile();
    void ProfileComboBoxChange();
    void ShowTemplatesCheckBoxClick();
    void CompExpBtnClick();
    void ReconnectTimerTimer();
    void btnUserListClick();
    void ShowUserListOrError();
    void ShowUserList();
    void ProcessUserList2(const std::uint8_t *pData, int len);
    void ProcessUserInfo3(const std::uint8_t *pData, int len);
    void checkUseSecureCommunicationClick();
    void HelpButtonClick();
    QString ReadConfigServerAddress() const;
    // The address a profile carries, or the site's default where it carries none.
    QString ProfileOrSiteAddress(const QString &profileAddress) const;
    TUserList *UserList() const { return m_UserList.get(); }
    QString RememberedExtension() const { return m_Extension; }

    // Controls.
    TComponent *m_Component;
    TLanguage *LoginLang;
    THHComp *HHComp;
    TSkinForm SkinForm;
    TSkinData SkinData;
    QFrame *FormPanel;
    QGroupBox *LoginGroupBox;
    QLabel *UserNameLabel;
    QLineEdit *UserNameEdit;
    QLabel *UserPasswordLabel;
    QLineEdit *UserPasswordEdit;
    QLabel *PBXAddressLabel;
    QLineEdit *PBXAddressEdit;
    QPushButton *btnUserList;
    QPushButton *BrowseButton;
    QCheckBox *checkUseSecureCommunication;
    QGroupBox *ProfileSettingsGroupBox;
    QLabel *ProfileLabel;
    QComboBox *ProfileComboBox;
    QGroupBox *TelephonyGroupBox;
    QCheckBox *CallWaitingCheckBox;
    QCheckBox *OffHookStationCheckBox;
    QCheckBox *ShowTemplatesCheckBox;
    QLabel *ErrorMessage;
    QPushButton *CompExpBtn;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // The host's trace; silent without a host.
    const TTraced &Tracer() const;
    TLoginProfileHost *Profile() const;
    void ShowError(const QString &english, QWidget *focus);
    void ShowUnableToConnect();
    void ShowStatus(const QString &text, bool error);
    void StopCountdown();
    QString ProfilesFolder() const;
    QString OlderProfilesFolder() const;
    bool NewProfileFolder() const;
    void SetNewProfileFolder(bool on);

    LoginInfo_t *m_LoginInfo = nullptr;
    bool m_SelectRecordProfile = false;
    QString m_ProfileDir;
    QString m_DefaultProfile;
    QString m_BroadcastAddress = QStringLiteral("255.255.255.255");
    QString m_PBXAddress;
    QString m_PBXInstance;
    QString m_Extension;
    int m_ConnectArgument = 0;
    bool m_UserListReceived = false;
    bool m_ShowListOnArrival = false;
    int m_ReconnectInterval = 3000;
    int m_Countdown = 0;
    const TSkinData *m_SkinData;
    TLoginHost *m_Host = nullptr;
    std::unique_ptr<TUserList> m_UserList;
    bool m_Filling = false;
    // Counts the logins started, so that a host name's late answer is dropped when another came.
    int m_LookUps = 0;
    void ContinueLogin(int trigger, bool resolved);
};
