// The options dialog, Save Profile As and the list of user profiles.
#include "console/mainform/messaging/InstantMessaging.h"
#include "console/mainform/profile/ProfileController.h"

#include "console/mainform/statusbar/ServerAddresses.h"

#include "console/Browseutilunit.h"
#include "console/Localeutil.h"
#include "console/MessageBox.h"
#include "console/settings/ProfileHeader.h"
#include "console/settings/Templatesettings.h"
#include "console/settings/UserProfile.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

#include <QFileInfo>

#include <exception>

namespace {

constexpr int OkResult = 1;

} // namespace

void TProfileController::ShowOptionsDialog(int page) {
    const QString remembered = m_Host.TakeLocalFileSelection();
    TTemplateSettings *settings = gp_TemplateSettings;
    int retention = settings ? settings->RetentionPeriod : 0;
    if (m_Host.RunOptionsDialog(page, retention) == OkResult) {
        SaveWindowGeometry();
        m_Host.ApplyLayoutSettings();
        if (settings) {
            settings->RetentionPeriod = retention;
            const ServerAddresses_t &addresses = m_Host.ServerAddresses();
            if (!settings->EnabledInstantMessaging)
                m_Host.Messaging().DeInitIMAdaptor(false);
            else if ((addresses.PortalPrimaryConfigured && !(m_Host.Messaging().PortalAdaptorExists() &&
                                                             m_Host.Messaging().PortalAdaptorLoggedIn())) ||
                     (addresses.CloudAccountEnabled && !(m_Host.Messaging().CloudAdaptorExists() &&
                                                         m_Host.Messaging().CloudAdaptorLoggedIn())))
                m_Host.Messaging().InitIMAdaptor();
        }
    }
    m_Host.RefreshSearchView();
    if (!remembered.isEmpty())
        m_Host.SelectLocalFileItem(remembered);
}

void TProfileController::FileSaveProfileAsClick() {
    const bool adminMode = m_Host.AdminMode();
    const bool personalFromTemplate = m_Host.TemplateProfile() && !adminMode;
    TOpenFileRequest request;
    request.Owner = m_Host.Window();
    request.Title = TranslateMessage(QStringLiteral("Save Profile As"));
    request.DefaultExtension = QStringLiteral("pfs");
    request.Filter = OpenFileFilter(QStringLiteral("Pultra Profile Files (*.pfs)|*.pfs"));
    const QFileInfo current(m_CurrentProfilePath);
    if (!m_CurrentProfilePath.isEmpty() && current.isFile()) {
        request.Folder = current.absolutePath();
        // A template is not offered for overwriting outside administrator mode.
        if (!personalFromTemplate)
            request.FileName = current.fileName();
    } else if (const QString folder = m_Host.GetProfileDirPath(); QFileInfo(folder).isDir()) {
        request.Folder = folder;
    }
    QString chosen;
    if (!BrowseForSaveFile(request, chosen)) {
        m_ProfileSaveFailed = true;
        return;
    }
    if (!adminMode && IsTemplateProfile(chosen)) {
        MessageBoxInfo_t box;
        box.Owner = m_Host.Window();
        box.Caption = TranslateMessage(QStringLiteral("Hollex Pultra"));
        box.Text = TranslateMessage(QStringLiteral("AdminTemplate cannot be modified")) +
                   QStringLiteral("\r\n") +
                   TranslateMessage(
                       QStringLiteral("Please select an existing personal profile or create new profile"));
        box.Flags = MB_OK | MB_ICONSTOP;
        ShowMessageBox(box);
        m_ProfileSaveFailed = true;
        return;
    }
    m_ProfileSaveFailed = false;
    m_CurrentProfilePath = chosen;
    if (personalFromTemplate) {
        if (m_UserProfile)
            m_UserProfile->SetType(ProfileTypeProfile);
        m_Host.SetTemplateProfile(false);
    }
    SaveProfile();
    m_Host.UpdateCallControls();
    ShowProfileStatus();
    m_Host.SetLoginProfilePath(m_CurrentProfilePath);
}

void TProfileController::ReadUserProfiles() {
    // Where the user list's reply writes the file.
    const QString folder = GetUserDataPath(QStringLiteral("/Profiles"));
    ForceDirectories(folder);
    const QString file = folder + QStringLiteral("/UserProfiles.ini");
    if (!QFileInfo::exists(file))
        return;
    try {
        const TMemIniFile ini(file);
        m_UserProfiles->Clear();
        ini.ReadSectionValues(QStringLiteral("User Profiles"), *m_UserProfiles);
    } catch (const std::exception &e) {
        m_Host.Trace("ReadUserProfiles: %s", e.what());
    }
}
