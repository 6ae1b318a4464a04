// The options dialog, Save Profile As and the list of user profiles.
#include "console/mainform/profile/ProfileController.h"
#include "console/mainform/session/SessionController.h"

#include "console/Browseutilunit.h"
#include "console/Localeutil.h"
#include "console/settings/ProfileHeader.h"
#include "console/settings/Templatesettings.h"
#include "console/settings/UserProfile.h"
#include "console/widgets/MessageBox.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

#include <QFileInfo>

#include <exception>

namespace {

constexpr int OkResult = 1;

// The profile name of a file name: without the extension.
QString ProfileNameOf(QString fileName) {
    if (fileName.endsWith(QLatin1String(".pfs"), Qt::CaseInsensitive))
        fileName.chop(4);
    return fileName;
}

// A profile name becomes a file name in the profile folder and a line of the login dialog's list;
// the file dialog takes a quoted part of a typed name for one of several names.
bool IsProfileName(const QString &name) {
    if (name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('"') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0) ||
            c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    return true;
}

// False, after saying which characters a profile name cannot hold, when the name holds one.
bool TakesProfileName(QWidget *owner, const QString &name) {
    if (IsProfileName(name))
        return true;
    ShowMessageBox(
        owner,
        TranslateMessage(QStringLiteral("A profile name cannot hold a quotation mark (\"), a slash "
                                        "(/), a backslash (\\), two dots (..) or a line break.")),
        TranslateMessage(QStringLiteral("Hollex Pultra")), MB_OK | MB_ICONSTOP);
    return false;
}

} // namespace

void TProfileController::ShowOptionsDialog(int page) {
    const QString remembered = m_Host.TakeLocalFileSelection();
    TTemplateSettings *settings = gp_TemplateSettings;
    int retention = settings ? settings->RetentionPeriod : 0;
    if (RunOptionsDialog(page, retention) == OkResult) {
        SaveWindowGeometry();
        if (settings)
            settings->RetentionPeriod = retention;
        emit SettingsApplied();
    }
    emit OptionsClosed(remembered);
}

void TProfileController::FileSaveProfileAsClick() {
    const bool adminMode = m_Session.AdminMode();
    const bool personalFromTemplate = m_Session.TemplateProfile() && !adminMode;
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
    } else if (const QString folder = m_Session.GetProfileDirPath(); QFileInfo(folder).isDir()) {
        request.Folder = folder;
    }
    request.TakesTypedName = [](QWidget *dialog, const QString &typed) {
        return TakesProfileName(dialog, ProfileNameOf(typed));
    };
    QString chosen;
    if (!BrowseForSaveFile(request, chosen) ||
        !TakesProfileName(m_Host.Window(), ProfileNameOf(QFileInfo(chosen).fileName()))) {
        m_ProfileSaveFailed = true;
        return;
    }
    if (!adminMode && IsTemplateProfile(chosen)) {
        const QString caption = TranslateMessage(QStringLiteral("Hollex Pultra"));
        const QString text =
            TranslateMessage(QStringLiteral("AdminTemplate cannot be modified")) + QStringLiteral("\r\n") +
            TranslateMessage(
                QStringLiteral("Please select an existing personal profile or create new profile"));
        ShowMessageBox(m_Host.Window(), text, caption, MB_OK | MB_ICONSTOP);
        m_ProfileSaveFailed = true;
        return;
    }
    m_ProfileSaveFailed = false;
    m_CurrentProfilePath = chosen;
    if (personalFromTemplate) {
        if (m_UserProfile)
            m_UserProfile->SetType(ProfileTypeProfile);
        m_Session.SetTemplateProfile(false);
    }
    SaveProfile();
    emit ProfileSavedAs();
    ShowProfileStatus();
    m_Session.SetLoginProfilePath(m_CurrentProfilePath);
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
