// Profile folder, profile save and the operator's own data.
#include "console/mainform/profile/ProfileController.h"

#include "console/SharedLists.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/profile/TemplateRules.h"
#include "console/mainform/session/SessionController.h"
#include "console/mainform/session/StartUpRules.h"

#include "console/Browseutilunit.h"
#include "console/Localeutil.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Queuemode.h"
#include "console/people/UserList.h"
#include "console/settings/KeyMode.h"
#include "console/settings/Keymapping.h"
#include "console/settings/ProfileHeader.h"
#include "console/settings/Templatesettings.h"
#include "console/settings/UserProfile.h"
#include "console/widgets/MessageBox.h"
#include "engine/TelephonyEngine.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/StringList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {

const QString ProgramKey = QStringLiteral("Software\\Ovarn\\Korvo\\Pultra");
// The shipped templates; each is copied only where the site keeps no template of the same name.
const char *const AdminTemplates[] = {"AdminTemplate1.pfs", "AdminTemplate2.pfs", "AdminTemplate3.pfs"};

} // namespace

TProfileController::TProfileController(TProfileHost &host, const TProfileControls &ui,
                                       TSessionController &session)
    : m_Host(host), m_Ui(ui), m_Session(session), m_UserProfiles(std::make_unique<TStringList>()) {}

// Defined here, where the types the unique_ptr members delete are complete.
TProfileController::~TProfileController() = default;

void TProfileController::OpenUserProfile(LoginInfo_t *login, bool adminMode) {
    // The snapshot belongs to the profile before; until the new one is remembered,
    // UnchangedSinceRemembered answers false.
    m_SavedHeader.reset();
    m_UserProfile = std::make_unique<TUserProfile>(m_ProfileSections, login, adminMode);
    // The offline administrator mode asks for an address it never uses: a template saved there keeps
    // the one its file carried (the site's), not the one typed only to get in.
    if (adminMode && login && m_UserProfile->IsTemplate()) {
        TProfileHeader file;
        // When the file cannot be read, the typed address stays.
        if (file.LoadFromFile(login->ProfilePath))
            m_UserProfile->SetPBXAddress(file.PBXAddress());
    }
}

void TProfileController::CloseUserProfile() {
    m_SavedHeader.reset();
    m_UserProfile.reset();
}

void TProfileController::RememberSavedFormSoon() {
    // After the window's first layout, which sets the panel heights a save writes.
    QTimer::singleShot(0, m_Host.Window(), [this] { RememberSavedForm(); });
}

// Takes the state a later close is compared with. The live settings are first written into the
// sections, so the snapshot holds what a save would write now, and a mere difference in how the
// file was written does not count as a change.
void TProfileController::RememberSavedForm() {
    // Settings taken back from a lost session are not in the file: the file decides at close.
    if (!m_UserProfile || std::exchange(m_RestoredLostSession, false))
        return;
    SaveWindowGeometry();
    SaveSettingsObjects();
    CopySavedForm();
}

void TProfileController::CopySavedForm() {
    if (!m_UserProfile) {
        m_SavedHeader.reset();
        return;
    }
    // Only the header part of the profile is copied; the sections are kept separately as text
    // below.
    m_SavedHeader = static_cast<const TProfileHeader &>(*m_UserProfile);
    for (int i = 0; i < TProfileSections::Count; ++i) {
        const TStringList *list = m_ProfileSections.List(i);
        // A section without a list is kept as an empty text, and UnchangedSinceRemembered maps it
        // the same way, so both sides compare alike.
        m_SavedSections[static_cast<std::size_t>(i)] = list ? list->CommaText() : QString();
    }
}

// Compares the header and the sections as they stand, not the live settings objects:
// SaveSettingsObjects has to run first for their latest changes to be seen. Without a snapshot the
// answer is false. Ignoring credentials affects the header only.
bool TProfileController::UnchangedSinceRemembered(bool ignoreCredentials) const {
    if (!m_UserProfile || !m_SavedHeader ||
        !m_UserProfile->TProfileHeader::IsSame(*m_SavedHeader, ignoreCredentials))
        return false;
    for (int i = 0; i < TProfileSections::Count; ++i) {
        const TStringList *list = m_ProfileSections.List(i);
        if ((list ? list->CommaText() : QString()) != m_SavedSections[static_cast<std::size_t>(i)])
            return false;
    }
    return true;
}

void TProfileController::SetUserProfile(std::unique_ptr<TUserProfile> profile) {
    m_UserProfile = std::move(profile);
}

// Creates the operator's profile folder and brings its templates up to date. Without a documents
// folder, or with a refused sub-folder name, it returns before anything is created or copied.
void TProfileController::PrepareProfileFolder(const QString &subFolder) {
    const QString documents = DocumentsFolder();
    if (documents.isEmpty())
        return;
    QString folder = documents + QStringLiteral("/Ovarn/Korvo/Pultra/Profiles");
    if (!subFolder.isEmpty()) {
        // A sub-folder is one plain segment; anything else stays in the shared folder.
        if (!IsPlainFolderName(subFolder)) {
            m_Host.Trace("PrepareProfileFolder: sub-folder refused: %s", qUtf8Printable(subFolder));
            return;
        }
        folder += QLatin1Char('/') + subFolder;
    }
    // Has to be asked before ForceDirectories, after which the folder would no longer look new.
    if (!QFileInfo(folder).isDir())
        m_NewProfileFolder = true;
    ForceDirectories(folder);
    // The site's templates first (every template it keeps), then the shipped ones it does not replace.
    QStringList taken;
    const QString site = SiteFolder() + QStringLiteral("/Profiles/");
    for (const QString &name : QDir(site).entryList({QStringLiteral("*.pfs")}, QDir::Files, QDir::Name))
        if (IsTemplateProfile(site + name)) {
            CopyTemplate(site + name, folder + QLatin1Char('/') + name);
            // Noted even when CopyTemplate leaves a newer local copy in place, so that the shipped
            // template of that name is not tried against it.
            taken << name;
        }
    const QString shipped = ProgramFolder() + QStringLiteral("/Profiles/");
    for (const char *name : AdminTemplates)
        if (!taken.contains(QLatin1String(name)) && QFile::exists(shipped + QLatin1String(name)))
            CopyTemplate(shipped + QLatin1String(name), folder + QLatin1Char('/') + QLatin1String(name));
}

void TProfileController::CopyTemplate(const QString &from, const QString &to) {
    // The copy takes its source's time: one newer than its source was saved here since, and stays.
    const QDateTime source = QFileInfo(from).lastModified();
    const QFileInfo copy(to);
    // Equal times count as up to date. With a source of 10:00, a copy of 10:00 stays and so does
    // one saved here at 11:00; once the source is replaced at 12:00, both give way.
    if (copy.exists() && copy.lastModified() >= source)
        return;
    // QFile::copy does not overwrite, so the old copy has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        m_Host.Trace("PrepareProfileFolder: %s not copied", qUtf8Printable(from));
        return;
    }
    QFile file(to);
    // Without this the copy would carry the time of copying and look like one saved here. A
    // failure is only traced; the copy itself stays.
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(source, QFileDevice::FileModificationTime))
        m_Host.Trace("PrepareProfileFolder: %s keeps the time of its copy", qUtf8Printable(to));
}

// Changes value only when the key and an equals sign are found, so the caller passes its default
// in. A missing file is created with one setting for later calls, and this call still leaves the
// default.
void TProfileController::ReadSettingsValue(const QString &key, QString &value) {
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
    // Only the first line is read: from "TFTPConfigTimeout=5" the key TFTPConfigTimeout gives "5",
    // once the line break is cut off.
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

void TProfileController::ProcessOwnUserInfo(const std::string &reply) {
    // Every comma becomes a line break; the lines are then read as a string list reads text.
    QString text = QString::fromUtf8(reply.data(), static_cast<qsizetype>(reply.size()));
    text.replace(QLatin1Char(','), QLatin1Char('\n'));
    // Pairs go before single carriage returns; the other way round each pair would become two
    // breaks and shift the fields after it.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A closing break would otherwise count as one more, empty field.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    // A reply of 47 fields or fewer is ignored as a whole.
    if (lines.size() <= 47)
        return;
    // From here each field is taken only if the reply reaches it, and the others keep their
    // earlier values. A reply of 68 fields sets the number alone; one of 69 also sets the twinning
    // switch, which is on only for "1".
    if (lines.size() > 67)
        m_UserForwarding.MobileTwinningNumber = lines[67];
    if (lines.size() > 68)
        m_UserForwarding.MobileTwinning = lines[68] == QLatin1String("1");
    if (lines.size() > 69)
        m_UserForwarding.IntFwdUnconditional = lines[69] == QLatin1String("1");
    if (lines.size() > 70)
        m_UserForwarding.IntFwdBusyNoAnswer = lines[70] == QLatin1String("1");
}

// The title is the program's name alone until the engine is connected and the user list is ready,
// so it has to be called again after that.
void TProfileController::UpdateCaption() {
    QString caption = TranslateMessage(QStringLiteral("Hollex Pultra"));
    TTelephonyEngine *engine = m_Host.Engine();
    if (engine && engine->Connected() && gp_UserList && gp_UserList->Ready()) {
        const QString user = m_Session.LoginInfo().UserName;
        // The login name may be a user name or an extension, and is tried in that order.
        const TUserListEntry *own = gp_UserList->FindByName(user);
        if (!own)
            own = gp_UserList->FindByExtension(user);
        if (own) {
            caption +=
                QStringLiteral(" / ") + (own->FullName().isEmpty() ? own->UserName() : own->FullName());
            // Kept as a side effect: the listed user name, which can differ from what was typed at
            // login.
            m_OwnUserName = own->UserName();
        }
    }
    m_Host.Window()->setWindowTitle(caption);
}

// Copies the window's place and panel heights into the settings object only. They reach the
// profile once SaveSettingsObjects has run.
void TProfileController::SaveWindowGeometry() {
    TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return;
    // geometry() leaves out the title bar and border, so the stored bounds are those of the client
    // area.
    const QRect frame = m_Host.Window()->geometry();
    settings->SetMainFormBounds(frame.left(), frame.top(), frame.width(), frame.height());
    // The normal heights are written in this view mode only, so that saving in another mode does
    // not replace them with its own.
    if (settings->ViewMode == 1) {
        settings->NormalMainFormHeight = frame.height();
        settings->NormalCallDetailsPanelHeight = m_Ui.CallDetailsPanel->height();
    }
    settings->CallDetailsPanelHeight = m_Ui.CallDetailsPanel->height();
    settings->HeldCallsBLFPanelHeight = m_Ui.HeldCallsBLFPanel->height();
    // The park-slot panel writes its rows and columns into the settings as it arranges itself.
}

// Data moves in three steps: the window into the settings, the settings objects into the sections,
// the sections into the file. Each step reads what the one before it wrote, so the order matters.
void TProfileController::SaveProfile() {
    SaveWindowGeometry();
    SaveSettingsObjects();
    const bool asTemplate = m_Session.TemplateProfile();
    // Has to come after the settings objects have written their lines and before the file is
    // written, as it works on the sections.
    if (asTemplate)
        DropPersonalValues(m_ProfileSections,
                           {QDir::homePath(), DocumentsFolder(), GetUserDataPath(QString())});
    if (m_UserProfile && m_UserProfile->SaveToFile(m_CurrentProfilePath)) {
        // What the file holds now is what a change back is measured against at close.
        CopySavedForm();
        if (asTemplate && m_Session.AdminMode()) {
            const QString saved = TemplateSavedText(
                QDir::toNativeSeparators(m_CurrentProfilePath), SiteFolder() + QStringLiteral("/Profiles"),
                [](const QString &text) { return TranslateMessage(text); });
            ShowMessageBox(m_Host.Window(), saved, TranslateMessage(QStringLiteral("Hollex Pultra")),
                           MB_OK | MB_ICONINFORMATION);
        }
    } else if (m_UserProfile) {
        // Closing waits for a save that worked, so that Yes never loses the changes.
        m_ProfileSaveFailed = true;
        ShowMessageBox(m_Host.Window(), TranslateMessage(QStringLiteral("Unable to save profile.")),
                       TranslateMessage(QStringLiteral("Hollex Pultra")), MB_OK | MB_ICONSTOP);
    }
    // The language and skin go to the registry whether or not the file could be saved; no usable
    // custom skin is written as an empty text.
    WriteLanguageToRegistry();
    const TTemplateSettings *settings = gp_TemplateSettings;
    WriteSkinToRegistry(settings && settings->IsCustomSkinUsable() ? settings->CustomSkin : QString());
}

void TProfileController::FileSaveProfileClick() {
    // Without a path there is nothing to write to, and outside administrator mode a template is
    // not written in place; both cases ask for a file.
    if (m_CurrentProfilePath.isEmpty() || (m_Session.TemplateProfile() && !m_Session.AdminMode()))
        FileSaveProfileAsClick();
    else
        SaveProfile();
    if (!m_Session.AdminMode())
        emit ProfileSavedByOperator();
    WriteLastProfileUsed(m_CurrentProfilePath);
    m_Session.SetLastProfileUsed(m_CurrentProfilePath);
}

void TProfileController::WriteLanguageToRegistry() {
    TRegistry registry(TRegistryRoot::CurrentUser);
    if (registry.OpenKey(ProgramKey, true))
        registry.WriteString(QStringLiteral("Language"), g_LocaleExt);
}

void TProfileController::ShowProfileStatus() {
    // Only the last extension is dropped: "Front.Desk.pfs" is shown as "Front.Desk".
    m_Ui.ProfileStatusPanel->setText(
        TranslateMessage(m_Session.TemplateProfile() ? QStringLiteral("Template:")
                                                     : QStringLiteral("Profile:")) +
        QLatin1Char(' ') + QFileInfo(m_CurrentProfilePath).completeBaseName() + QLatin1Char(' '));
}

// The one table of the profile's settings objects, walked by the post-login start (load) and by the
// profile save. Each area adds its object here when it is built; a section without an object keeps
// the lines it was read with, so a save never loses it.
#include "console/SharedLists.h"
#include "console/calls/Doorentry.h"
#include "console/collab/Conferencing.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/Directory.h"
#include "console/settings/Templatesettings.h"
#include "platform/StringList.h"

// Built anew for each walk, because the objects come and go. The functions hold plain pointers to
// them, so the table is to be used at once and not kept.
std::vector<TSettingsObject> TProfileController::SettingsObjects() {
    std::vector<TSettingsObject> table;
    if (TTemplateSettings *settings = gp_TemplateSettings)
        table.push_back({TProfileSections::TemplateSettings,
                         [settings](const TStringList *list) { settings->Load(list); },
                         [settings](TStringList *list) { settings->Save(list); }});
    if (TKeyMode *keyMode = gp_KeyMode)
        table.push_back({TProfileSections::KeyMode,
                         [keyMode](const TStringList *list) { keyMode->Load(list); },
                         [keyMode](TStringList *list) { keyMode->Save(list); }});
    TKeyMapping *keyMapping = GetKeyMapping();
    table.push_back({TProfileSections::KeyboardMapping,
                     [keyMapping](const TStringList *list) { keyMapping->Load(list); },
                     [keyMapping](TStringList *list) { keyMapping->Save(list); }});
    if (TQueueMode *queueMode = gp_QueueMode)
        table.push_back({TProfileSections::QueueMode,
                         [queueMode](const TStringList *list) { queueMode->Load(list); },
                         [queueMode](TStringList *list) { queueMode->Save(list); }});
    if (TParkSlot *parkSlot = gp_ParkSlot)
        table.push_back({TProfileSections::ParkSlots,
                         [parkSlot](const TStringList *list) { parkSlot->Load(list); },
                         [parkSlot](TStringList *list) { parkSlot->Save(list); }});
    TDoorEntry *doors = GetDoorEntry();
    table.push_back({TProfileSections::DoorEntry, [doors](const TStringList *list) { doors->Load(list); },
                     [doors](TStringList *list) { doors->Save(list); }});
    if (TDirectory *directory = gp_Directory)
        table.push_back({TProfileSections::Directories,
                         [directory](const TStringList *list) { directory->LoadSettings(list); },
                         [directory](TStringList *list) { directory->SaveSettings(list); }});
    TConferencing *rooms = ConferencingSettings();
    table.push_back({TProfileSections::Conferencing, [rooms](const TStringList *list) { rooms->Load(list); },
                     [rooms](TStringList *list) { rooms->Save(list); }});
    if (TBLFManager *lamps = m_Host.BLFManager())
        table.push_back({TProfileSections::BLFGroups,
                         [lamps](const TStringList *list) { lamps->LoadSettings(list); },
                         [lamps](TStringList *list) { lamps->SaveSettings(list); }});
    // Voicemail transfer joins with its area.
    return table;
}

// The sections have to hold their final lines by now: settings taken back from a lost session
// after this call would not reach the objects.
void TProfileController::LoadSettingsObjects() {
    for (const TSettingsObject &object : SettingsObjects())
        object.Load(m_ProfileSections.List(object.Section));
}

void TProfileController::KeepSettingsOfLostSession() {
    // The first loss keeps them; a later event of the same loss finds the session already reset.
    if (m_LostSessionSettings || !m_UserProfile || !m_ProfileSections.List(0))
        return;
    // The window keeps its place and size too, as the close query takes them.
    SaveWindowGeometry();
    // Brings the unsaved changes into the sections before they are copied.
    SaveSettingsObjects();
    auto kept = std::make_unique<TProfileSections>();
    kept->Renew();
    // The lines are copied into lists of their own, so resetting the session's sections does not
    // touch them.
    for (int i = 0; i < TProfileSections::Count; ++i)
        kept->List(i)->Assign(*m_ProfileSections.List(i));
    m_LostSessionSettings = std::move(kept);
    m_LostSessionProfilePath = m_CurrentProfilePath;
    m_Host.Trace("Settings kept for the next login to %s", qUtf8Printable(m_CurrentProfilePath));
}

void TProfileController::RestoreSettingsOfLostSession() {
    // Moved out before the checks, so one login uses the settings up: after a login to another
    // profile they are gone, not waiting for a later one.
    const std::unique_ptr<TProfileSections> kept = std::move(m_LostSessionSettings);
    if (!kept || m_LostSessionProfilePath != m_CurrentProfilePath || !m_ProfileSections.List(0))
        return;
    m_Host.Trace("Settings of the lost session taken back");
    // Makes the next RememberSavedForm skip its snapshot once, so the close does not take settings
    // that are missing from the file for saved ones.
    m_RestoredLostSession = true;
    // Overwrites the lines just read from the file; LoadSettingsObjects then has to run for the
    // objects to see them.
    for (int i = 0; i < TProfileSections::Count; ++i)
        m_ProfileSections.List(i)->Assign(*kept->List(i));
}

// Afterwards a restore does nothing, and the next loss can be kept again, which
// KeepSettingsOfLostSession refuses while an earlier one is held.
void TProfileController::ForgetSettingsOfLostSession() {
    m_LostSessionSettings.reset();
}

void TProfileController::SaveSettingsObjects() {
    // A record no profile has filled yet gets its lists now.
    if (!m_ProfileSections.List(0))
        m_ProfileSections.Renew();
    // Only sections with an object are rewritten; the others pass into the next save as they were
    // read.
    for (const TSettingsObject &object : SettingsObjects())
        object.Save(m_ProfileSections.List(object.Section));
}
