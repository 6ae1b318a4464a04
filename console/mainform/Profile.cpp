// Profile folder, profile save and the operator's own data.
#include "console/mainform/PultraForm.h"

#include "console/Browseutilunit.h"
#include "console/Localeutil.h"
#include "console/MessageBox.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
#include "console/settings/UserProfile.h"
#include "engine/TelephonyEngine.h"
#include "platform/Folders.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>

namespace {

// RunFirstLogin in PultraForm.cpp tests for the same key: while it is missing, start-up browses
// for a system instead of opening the usual login dialog.
const QString ProgramKey = QStringLiteral("Software\\Ovarn\\Korvo\\Pultra");
const char *const AdminTemplates[] = {"AdminTemplate1.pfs", "AdminTemplate2.pfs", "AdminTemplate3.pfs"};

} // namespace

// Makes the shared or sub-folder profile directory and refreshes the admin templates in it.
// Without a documents folder, or with a refused name, it returns before touching the disk.
void TPultraForm::PrepareProfileFolder(const QString &subFolder) {
    const QString documents = DocumentsFolder();
    if (documents.isEmpty())
        return;
    QString folder = documents + QStringLiteral("/Ovarn/Korvo/Pultra/Profiles");
    if (!subFolder.isEmpty()) {
        // A sub-folder is one plain segment; anything else stays in the shared folder.
        if (!IsPlainFolderName(subFolder)) {
            Trace("PrepareProfileFolder: sub-folder refused: %s", qUtf8Printable(subFolder));
            return;
        }
        folder += QLatin1Char('/') + subFolder;
    }
    // Tested before ForceDirectories, since afterwards the folder would be found even when it is
    // new. The flag is only ever set here, not cleared.
    if (!QFileInfo(folder).isDir())
        m_NewProfileFolder = true;
    ForceDirectories(folder);
    const QString source = ProgramFolder() + QStringLiteral("/Profiles/");
    for (const char *name : AdminTemplates) {
        const QString from = source + QLatin1String(name);
        // A template the program folder lacks leaves the copy in the profile folder as it is.
        if (!QFile::exists(from))
            continue;
        const QString to = folder + QLatin1Char('/') + QLatin1String(name);
        // QFile::copy does not overwrite, so without this removal an existing template would keep
        // its old content.
        QFile::remove(to);
        QFile::copy(from, to);
    }
}

// Leaves value untouched on every early return, so the caller's default stands. That includes the
// run that creates the file: the line just written is not read back.
void TPultraForm::ReadSettingsValue(const QString &key, QString &value) {
    const QString folder = GetUserDataPath(QStringLiteral("/Profiles"));
    ForceDirectories(folder);
    QFile file(folder + QStringLiteral("/Settings.txt"));
    if (!file.exists()) {
        if (file.open(QIODevice::WriteOnly))
            file.write("TFTPConfigTimeout=5\r\n");
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Only the first line is searched. For "TFTPConfigTimeout=5" and that key, the equals sign is
    // found at 17 and value becomes "5".
    QString line = QString::fromUtf8(file.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return;
    const qsizetype equals = line.indexOf(QLatin1Char('='), at + key.size());
    if (equals < 0)
        return;
    value = line.mid(equals + 1);
}

// Takes the operator's twinning and forwarding state out of the reply by field position, counted
// from 0.
void TPultraForm::ProcessOwnUserInfo(const std::string &reply) {
    // Every comma becomes a line break; the lines are then read as a string list reads text.
    QString text = QString::fromUtf8(reply.data(), static_cast<qsizetype>(reply.size()));
    text.replace(QLatin1Char(','), QLatin1Char('\n'));
    // Pairs go before lone carriage returns; the other way round each pair would become two
    // breaks, and the extra empty line would shift every later index.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final break ends the last line and starts no new one: "a,b," splits into three pieces but
    // counts as two lines.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    if (lines.size() <= 47)
        return;
    // Each field has its own size check, so a shorter reply fills what it has and the remaining
    // members keep their earlier values. Index 67 needs at least 68 lines.
    if (lines.size() > 67)
        m_UserForwarding.MobileTwinningNumber = lines[67];
    if (lines.size() > 68)
        m_UserForwarding.MobileTwinning = lines[68] == QLatin1String("1");
    if (lines.size() > 69)
        m_UserForwarding.IntFwdUnconditional = lines[69] == QLatin1String("1");
    if (lines.size() > 70)
        m_UserForwarding.IntFwdBusyNoAnswer = lines[70] == QLatin1String("1");
}

void TPultraForm::UpdateCaption() {
    QString caption = TranslateMessage(QStringLiteral("Hollex Pultra"));
    if (TelephonyEngine && TelephonyEngine->Connected() && gp_UserList && gp_UserList->Ready()) {
        const TUserListEntry *own = gp_UserList->FindByName(m_Session->LoginInfo().UserName);
        // The login name may be an extension instead of a user name, so it is looked up both ways.
        // With no match the caption stays plain and m_OwnUserName keeps its value.
        if (!own)
            own = gp_UserList->FindByExtension(m_Session->LoginInfo().UserName);
        if (own) {
            caption += QStringLiteral(" / ") + (own->FullName().isEmpty() ? own->UserName() : own->FullName());
            m_OwnUserName = own->UserName();
        }
    }
    setWindowTitle(caption);
}

// Copies the sizes into the settings object only; SaveProfile calls it before SaveSettingsObjects
// so that the current sizes are in place by then.
void TPultraForm::SaveWindowGeometry() {
    TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return;
    // Qt's geometry() excludes the title bar and borders, so these are client-area bounds.
    const QRect frame = geometry();
    settings->SetMainFormBounds(frame.left(), frame.top(), frame.width(), frame.height());
    // The Normal heights change only in view mode 1; saving in another mode keeps the last ones
    // recorded there.
    if (settings->ViewMode == 1) {
        settings->NormalMainFormHeight = frame.height();
        settings->NormalCallDetailsPanelHeight = CallDetailsPanel->height();
    }
    settings->CallDetailsPanelHeight = CallDetailsPanel->height();
    settings->HeldCallsBLFPanelHeight = HeldCallsBLFPanel->height();
    // The park-slot layout is the layout area's; until it arranges the panel the settings keep theirs.
}

void TPultraForm::SaveProfile() {
    SaveWindowGeometry();
    SaveSettingsObjects();
    // A failed save is reported but does not stop the method: language and skin still go to the
    // registry.
    if (m_UserProfile && !m_UserProfile->SaveToFile(m_CurrentProfilePath)) {
        MessageBoxInfo_t info;
        info.Owner = this;
        info.Text = TranslateMessage(QStringLiteral("Unable to save profile."));
        info.Caption = TranslateMessage(QStringLiteral("Hollex Pultra"));
        info.Flags = MB_OK | MB_ICONSTOP;
        ShowMessageBox(info);
    }
    WriteLanguageToRegistry();
    const TTemplateSettings *settings = gp_TemplateSettings;
    WriteSkinToRegistry(settings && settings->IsCustomSkinUsable() ? settings->CustomSkin : QString());
}

void TPultraForm::FileSaveProfileClick() {
    // Without a path there is nothing to save to, and a template profile may be overwritten in
    // admin mode only; both cases ask for a new name.
    if (m_CurrentProfilePath.isEmpty() || (m_Session->TemplateProfile() && !m_Session->AdminMode()))
        FileSaveProfileAsClick();
    else
        SaveProfile();
    if (!m_Session->AdminMode() && m_CallHistory)
        SaveCallHistory();
    // Read after the save, so that a path changed by Save As is the one remembered.
    WriteLastProfileUsed(m_CurrentProfilePath);
    m_Session->SetLastProfileUsed(m_CurrentProfilePath);
}

void TPultraForm::WriteLanguageToRegistry() {
    TRegistry registry(TRegistryRoot::CurrentUser);
    if (registry.OpenKey(ProgramKey, true))
        registry.WriteString(QStringLiteral("Language"), g_LocaleExt);
}
