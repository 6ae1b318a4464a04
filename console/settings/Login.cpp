/*
 * Runs the login dialog: it collects user, password, address and profile, writes them into the
 * caller's LoginInfo_t and has the host connect. SetLoginData or SetDefaultLoginData must supply
 * that record first, since DoLogin does nothing without one. Edits to the user name or address
 * pass through LoginDataChange, which picks the profile folder and then rebuilds and reselects the
 * profile list. OK or the end of the reconnect countdown leads to DoLogin, which may wait for a
 * name lookup before ContinueLogin. Replies from the engine arrive through two callbacks and can
 * also move the dialog to another profile folder.
 */
#include "console/settings/Login.h"

#include "console/Browseutilunit.h"
#include "console/FolderName.h"
#include "console/Localeutil.h"
#include "console/people/UserList.h"
#include "console/people/UserListForm.h"
#include "console/settings/HostAddress.h"
#include "console/settings/LoginHost.h"
#include "console/settings/LoginRules.h"
#include "console/settings/ProfileHeader.h"
#include "console/settings/SectionValues.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "engine/CommaFieldReader.h"
#include "engine/HHComp.h"
#include "engine/Korvo.h"
#include "engine/Lang.h"
#include "engine/TraceLog.h"
#include "platform/Component.h"
#include "platform/Folders.h"
#include "platform/StringList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <pugixml.hpp>

#include <cstring>

namespace {

constexpr int HelpContext = 7;
// Handed to done() in place of QDialog's own Rejected, which is 0, so callers can recognise a
// cancelled login by the value 2.
constexpr int CancelResult = 2;
constexpr int MaxUserListField = 63;
constexpr int UserListWaitMs = 2000;
const QString MessageTail = QString(19, QLatin1Char(' '));

QString Tr(TLanguage *language, const char *english) {
    return language->TranslateUserMessage(QString::fromUtf8(english));
}

// An empty text passes as digits too, which lets LoginDataChange skip the profile lookup for an
// empty user name.
bool IsDigitsOnly(const QString &text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Registers the object under its name in the component tree and hands it back, so creation and
// registration fit in one expression. A later FindComponent with the same name depends on this
// having run.
template <typename T> T *Named(TComponent *owner, T *object, const char *name) {
    new TComponent(owner, QString::fromUtf8(name), object);
    return object;
}

} // namespace

TLoginForm::TLoginForm(QWidget *owner, const TSkinData *skinData, TLoginHost *host)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("LoginForm"), this)),
      m_SkinData(skinData), m_Host(host) {
    setWindowTitle(QStringLiteral("Hollex Pultra / Login"));
    setFixedWidth(468);
    LoginLang = new TLanguage(m_Component, QStringLiteral("LoginLang"));
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));

    FormPanel = Named(m_Component, new QFrame(this), "FormPanel");
    FormPanel->setGeometry(0, 0, 468, 332);

    LoginGroupBox =
        Named(m_Component, new QGroupBox(QStringLiteral("Pultra Login"), FormPanel), "LoginGroupBox");
    LoginGroupBox->setGeometry(8, 4, 452, 176);
    // Builds one labelled input row. The label goes out through the reference because the return
    // value is the edit itself. Named has to register the edit before FindComponent looks it up to
    // attach the label.
    const auto edit = [&](const char *name, const char *label, int top, QLabel *&labelOut) {
        auto *line = Named(m_Component, new QLineEdit(LoginGroupBox), name);
        line->setGeometry(160, top, 200, 22);
        labelOut = new QLabel(QString::fromUtf8(label), LoginGroupBox);
        // Plain text keeps a label containing angle brackets from being taken for rich text.
        labelOut->setTextFormat(Qt::PlainText);
        labelOut->setGeometry(12, top, 140, 22);
        labelOut->setBuddy(line);
        m_Component->FindComponent(QString::fromUtf8(name))->AddEditLabel(labelOut);
        return line;
    };
    UserNameEdit = edit("UserNameEdit", "&User Name:", 24, UserNameLabel);
    UserPasswordEdit = edit("UserPasswordEdit", "Pass&word:", 56, UserPasswordLabel);
    UserPasswordEdit->setEchoMode(QLineEdit::Password);
    PBXAddressEdit = edit("PBXAddressEdit", "Unit Name\\&IP Address:", 88, PBXAddressLabel);
    btnUserList =
        Named(m_Component, new QPushButton(QStringLiteral("UserList..."), LoginGroupBox), "btnUserList");
    btnUserList->setGeometry(368, 24, 75, 22);
    btnUserList->hide();
    BrowseButton =
        Named(m_Component, new QPushButton(QStringLiteral("&Browse..."), LoginGroupBox), "BrowseButton");
    BrowseButton->setGeometry(368, 88, 75, 22);
    BrowseButton->hide();
    checkUseSecureCommunication =
        Named(m_Component, new QCheckBox(QStringLiteral("Use secure communication"), LoginGroupBox),
              "checkUseSecureCommunication");
    checkUseSecureCommunication->setGeometry(160, 120, 240, 22);

    ProfileSettingsGroupBox = Named(m_Component, new QGroupBox(QStringLiteral("Profile Settings"), FormPanel),
                                    "ProfileSettingsGroupBox");
    // Tall enough that the combo box sits below the box's title, inside its frame.
    ProfileSettingsGroupBox->setGeometry(8, 184, 452, 50);
    ProfileComboBox = Named(m_Component, new QComboBox(ProfileSettingsGroupBox), "ProfileComboBox");
    ProfileComboBox->setGeometry(160, 20, 200, 22);
    ProfileLabel = new QLabel(QStringLiteral("&Profile:"), ProfileSettingsGroupBox);
    ProfileLabel->setTextFormat(Qt::PlainText);
    ProfileLabel->setGeometry(12, 20, 140, 22);
    ProfileLabel->setBuddy(ProfileComboBox);
    m_Component->FindComponent(QStringLiteral("ProfileComboBox"))->AddEditLabel(ProfileLabel);

    TelephonyGroupBox =
        Named(m_Component, new QGroupBox(QStringLiteral("Telephony"), FormPanel), "TelephonyGroupBox");
    TelephonyGroupBox->setGeometry(8, 238, 452, 90);
    CallWaitingCheckBox =
        Named(m_Component, new QCheckBox(QStringLiteral("&Call Waiting"), TelephonyGroupBox),
              "CallWaitingCheckBox");
    CallWaitingCheckBox->setGeometry(12, 20, 200, 20);
    OffHookStationCheckBox =
        Named(m_Component, new QCheckBox(QStringLiteral("&Off-hook Station"), TelephonyGroupBox),
              "OffHookStationCheckBox");
    OffHookStationCheckBox->setGeometry(12, 42, 200, 20);
    ShowTemplatesCheckBox =
        Named(m_Component, new QCheckBox(QStringLiteral("Show &Templates"), TelephonyGroupBox),
              "ShowTemplatesCheckBox");
    ShowTemplatesCheckBox->setGeometry(12, 64, 200, 20);

    // A child of the dialog and not of FormPanel, so it stays visible when the panel shrinks;
    // CompExpBtnClick has to move it along with the panel's lower edge.
    ErrorMessage = Named(m_Component, new QLabel(this), "ErrorMessage");
    ErrorMessage->setTextFormat(Qt::PlainText);
    ErrorMessage->setWordWrap(true);
    ErrorMessage->setGeometry(8, 342, 452, 27);
    ErrorMessage->hide();

    // Fills the four button members through their addresses, so no code before this call may use
    // them.
    AddDialogButtons(this, m_Component,
                     {{&CompExpBtn, "CompExpBtn", "Compact"},
                      {&OKButton, "OKButton", "OK"},
                      {&CancelButton, "CancelButton", "Cancel"},
                      {&HelpButton, "HelpButton", "&Help"}});
    OKButton->setDefault(true);
    // Here the focused button takes Enter, as the login has always done.
    for (QPushButton *button : {CompExpBtn, OKButton, CancelButton, HelpButton}) {
        button->setAutoDefault(true);
        button->setFixedSize(75, 25);
    }

    ReconnectTimer = new QTimer(this);
    ReconnectTimer->setObjectName(QStringLiteral("ReconnectTimer"));

    connect(UserNameEdit, &QLineEdit::textChanged, this, [this] { LoginDataChange(); });
    connect(PBXAddressEdit, &QLineEdit::textChanged, this, [this] { LoginDataChange(); });
    // clicked reports only the user's action, so the setChecked calls in this class do not start
    // another list refresh. The secure box below uses toggled, which also follows a setChecked
    // that changes the state.
    connect(ShowTemplatesCheckBox, &QCheckBox::clicked, this, [this] { ShowTemplatesCheckBoxClick(); });
    connect(checkUseSecureCommunication, &QCheckBox::toggled, this,
            [this] { checkUseSecureCommunicationClick(); });
    connect(CompExpBtn, &QPushButton::clicked, this, [this] { CompExpBtnClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    connect(btnUserList, &QPushButton::clicked, this, [this] { btnUserListClick(); });
    connect(ReconnectTimer, &QTimer::timeout, this, [this] { ReconnectTimerTimer(); });

    LoginLang->SetLanguageFile(g_LanguageFile);
    LoginLang->Translate();
    if (gp_TemplateSettings && gp_TemplateSettings->IsCustomSkinUsable())
        ApplyCustomSkin(m_SkinData);
    else
        ApplyDefaultSkin();
    HHComp->SetHelpFile(g_HelpFile.toStdString());
    // CompExpBtnClick acts on the button's text, where "Compact" means that the dialog is expanded
    // now. Setting that text and calling the handler makes the dialog start compact. The skin
    // comes earlier because it may change the button height that the layout there uses.
    CompExpBtn->setText(Tr(LoginLang, "Compact"));
    CompExpBtnClick();
    m_Countdown = CountdownStart();

    // Both callbacks capture this dialog, so the destructor has to clear them. Without an engine
    // at this point, no user list or user record reaches the dialog.
    if (TKorvo *korvo = gp_Korvo) {
        korvo->OnTFTPUserInfo3 = [this](TKorvo *, const std::uint8_t *data, int len) {
            ProcessUserInfo3(data, len);
        };
        korvo->OnTFTPUserList2 = [this](TKorvo *, const std::uint8_t *data, int len) {
            ProcessUserList2(data, len);
        };
    }
}

TLoginForm::~TLoginForm() {
    ReconnectTimer->stop();
    if (TKorvo *korvo = gp_Korvo) {
        // The slots would call into a freed dialog.
        korvo->OnTFTPUserList2 = nullptr;
        korvo->OnTFTPUserInfo3 = nullptr;
    }
}

// The number of timer ticks before the automatic login: an interval of 5000 gives 5 * 60 = 300. A
// start of 0 would make the first tick log in at once.
int TLoginForm::CountdownStart() const {
    return m_ReconnectInterval / 1000 * 60;
}

// Ends in a slash, and callers append a file or folder name directly.
QString TLoginForm::ProfilesFolder() const {
    return GetUserDataPath(QStringLiteral("/Profiles/"));
}

// Empty when there is no documents folder; callers test for that before they search or move files.
QString TLoginForm::OlderProfilesFolder() const {
    const QString documents = DocumentsFolder();
    return documents.isEmpty() ? QString() : documents + QStringLiteral("/Ovarn/Korvo/Pultra/Profiles/");
}

// The flag is kept in the host's profile object, so without a host it reads false and setting it
// has no effect. While it is on, RefreshProfileList searches the older folder and ContinueLogin
// moves the chosen profile over.
bool TLoginForm::NewProfileFolder() const {
    return Profile() && Profile()->NewProfileFolder();
}

void TLoginForm::SetNewProfileFolder(bool on) {
    if (Profile())
        Profile()->SetNewProfileFolder(on);
}

// Fills the dialog in layers: folder and list first, then the selected profile's header, then the
// values of the record, which win over the header. The final LoginDataChange brings address,
// folder and list into line with what the boxes show. A null record is accepted and leaves the
// header's values.
void TLoginForm::SetLoginData(LoginInfo_t *loginInfo, bool selectRecordProfile) {
    m_LoginInfo = loginInfo;
    m_SelectRecordProfile = selectRecordProfile;
    m_DefaultProfile.clear();
    m_BroadcastAddress = QStringLiteral("255.255.255.255");

    // Splits the remembered path at its last slash and leaves the slash with the folder:
    // "Profiles/204/Desk" gives "Profiles/204/" and "Desk". A text without a slash, or an empty
    // one, is taken whole as the name, and the host supplies the folder.
    const auto fromLastProfile = [this] {
        QString last;
        GetLastProfileUsed(last);
        Tracer().Trace("Setting m_DefaultProfile = %s", qUtf8Printable(last));
        const qsizetype slash = last.lastIndexOf(QLatin1Char('/'));
        if (!last.isEmpty() && slash >= 0) {
            m_ProfileDir = last.left(slash + 1);
            m_DefaultProfile = last.mid(slash + 1);
            Tracer().Trace("Setting m_ProfileDir 4 = %s", qUtf8Printable(m_ProfileDir));
        } else if (m_Host) {
            m_DefaultProfile = last;
            m_ProfileDir = m_Host->GetProfileDirPath();
            Tracer().Trace("Setting m_ProfileDir 5 = %s", qUtf8Printable(m_ProfileDir));
        }
    };
    fromLastProfile();
    if (m_ProfileDir.isEmpty()) {
        m_ProfileDir = ProfilesFolder();
        Tracer().Trace("Setting m_ProfileDir 1 = %s", qUtf8Printable(m_ProfileDir));
        // The flag has to be set while the folder is still known to be missing. It makes the
        // refresh below search the older folder instead of the one just created.
        if (!QFileInfo(m_ProfileDir).isDir()) {
            SetNewProfileFolder(true);
            ForceDirectories(m_ProfileDir);
        }
    }
    {
        const QSignalBlocker block(ShowTemplatesCheckBox);
        ShowTemplatesCheckBox->setChecked(loginInfo && loginInfo->ShowTemplates);
    }
    RefreshProfileList();
    // Only the last extension is cut, so "Desk.v2.pfs" becomes "Desk.v2", the same form in which
    // the combo box holds its names.
    if (m_SelectRecordProfile && loginInfo)
        m_DefaultProfile = QFileInfo(loginInfo->ProfilePath).completeBaseName();
    else
        fromLastProfile();
    SelectDefaultProfile();
    // Must come before the record's values are put in, because loading a header overwrites the
    // same boxes.
    ProfileComboBoxChange();

    if (loginInfo && !loginInfo->UserName.isEmpty()) {
        // Blocked so that LoginDataChange does not run on half-filled boxes; the call further down
        // does that work once.
        const QSignalBlocker block(UserNameEdit);
        UserNameEdit->setText(loginInfo->UserName);
        QString password = loginInfo->Password.Text();
        UserPasswordEdit->setText(password);
        // The readable copy goes to WipeSecret as soon as the box has its text.
        WipeSecret(password);
        CallWaitingCheckBox->setChecked(loginInfo->CallWaiting);
        OffHookStationCheckBox->setChecked(loginInfo->OffhookStation);
    }
    if (loginInfo) {
        const QSignalBlocker block(PBXAddressEdit);
        // The typed text goes first because Address holds the result of a lookup after a login by
        // name. The user gets back the name that was entered, not the number it led to.
        if (!loginInfo->TypedAddress.isEmpty())
            PBXAddressEdit->setText(loginInfo->TypedAddress);
        else if (!loginInfo->Address.isEmpty())
            PBXAddressEdit->setText(loginInfo->Address);
        if (!loginInfo->BroadcastAddress.isEmpty())
            m_BroadcastAddress = loginInfo->BroadcastAddress;
    }
    if (loginInfo && !loginInfo->StatusText.isEmpty()) {
        if (loginInfo->ErrorInBox) {
            // The flag works once: it is cleared before the modal box opens, so the next call does
            // not show the same error in a box again.
            loginInfo->ErrorInBox = false;
            ShowStatus(QString(), false);
            ShowMessageBox(this, loginInfo->StatusText, Tr(LoginLang, "Hollex Pultra"), MB_OK | MB_ICONSTOP);
        } else {
            ShowStatus(loginInfo->StatusText, !(gp_TemplateSettings && gp_TemplateSettings->UseSystemColors));
        }
    } else {
        ShowStatus(QString(), false);
    }
    LoginDataChange();
    if (gp_TemplateSettings)
        gp_TemplateSettings->ApplyFont(this);
}

// The variant for a start without remembered login data: it goes straight to the shared profile
// folder and takes only the address from the selected profile's header. User name, password and
// check boxes are left as they are.
void TLoginForm::SetDefaultLoginData(LoginInfo_t *loginInfo) {
    m_LoginInfo = loginInfo;
    m_BroadcastAddress = QStringLiteral("255.255.255.255");
    m_ProfileDir = ProfilesFolder();
    Tracer().Trace("Setting m_ProfileDir 2 = %s", qUtf8Printable(m_ProfileDir));
    if (!QFileInfo(m_ProfileDir).isDir()) {
        SetNewProfileFolder(true);
        ForceDirectories(m_ProfileDir);
    }
    RefreshProfileList();
    SelectDefaultProfile();
    {
        // A first start offers the site's address too; a phone system found on the network goes first.
        // The profile's header is read only when no address was found.
        QString address = loginInfo ? loginInfo->Address : QString();
        if (address.isEmpty()) {
            TProfileHeader header;
            header.LoadFromFile(m_ProfileDir + ProfileComboBox->currentText() + QStringLiteral(".pfs"));
            address = ProfileOrSiteAddress(header.PBXAddress());
        }
        const QSignalBlocker block(PBXAddressEdit);
        PBXAddressEdit->setText(address);
    }
    LoginDataChange();
    if (gp_TemplateSettings)
        gp_TemplateSettings->ApplyFont(this);
}

void TLoginForm::ShowStatus(const QString &text, bool error) {
    ErrorMessage->setText(text);
    ErrorMessage->setVisible(!text.isEmpty());
    // The red style also serves as the record that an error is showing: ReconnectTimerTimer looks
    // for "255" in the style sheet to keep the colour. Changing this colour means changing that
    // test.
    ErrorMessage->setStyleSheet(error ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
}

// Derives everything that depends on the user name and address: host, instance, profile folder,
// list and selection. A user name "front" that UserProfiles maps to 204 leads to "Profiles/204/"
// when that folder exists. Otherwise the shared folder is used and the new-folder flag is set. An
// empty name uses the shared folder with the flag off.
void TLoginForm::LoginDataChange() {
    // ProfileComboBoxChange sets several boxes in a row; reacting to each would rebuild the list
    // and could switch the folder in the middle of filling.
    if (m_Filling)
        return;
    const TAddressSplit split = SplitAddress(PBXAddressEdit->text());
    m_PBXAddress = split.Host;
    m_PBXInstance = split.Instance;
    // Cleared first, so a flag left from an earlier name does not outlast a name whose folder
    // exists.
    SetNewProfileFolder(false);

    QString key = UserNameEdit->text();
    // A name of digits is used as the folder name directly; another name is first looked up, and
    // stays as typed when the lookup finds nothing.
    if (!IsDigitsOnly(key) && Profile() && Profile()->UserProfiles()) {
        const QString mapped = ReadStringValue(Profile()->UserProfiles(), key, QString());
        if (!mapped.isEmpty())
            key = mapped;
    }
    const QString shared = ProfilesFolder();
    QString folder = shared;
    if (!key.isEmpty()) {
        const QString candidate = shared + key + QLatin1Char('/');
        // The key becomes one segment of a path: anything but a plain name stays in the shared folder.
        if (IsPlainFolderName(key) && QFileInfo(candidate).isDir())
            folder = candidate;
        else
            SetNewProfileFolder(true);
    }
    m_ProfileDir = folder;
    // The refresh reads both the flag and the folder, so it has to follow both assignments. The
    // selection in turn needs the refreshed list.
    RefreshProfileList();
    SelectDefaultProfile();
}

// Rebuilds the combo box without signals: ordinary profiles first, then templates when their box
// is ticked. Index 0, the fallback of SelectDefaultProfile, is therefore an ordinary profile
// whenever there is one.
void TLoginForm::RefreshProfileList() {
    const QSignalBlocker block(ProfileComboBox);
    ProfileComboBox->clear();
    const QString searched = NewProfileFolder() ? OlderProfilesFolder() : m_ProfileDir;
    QStringList files;
    if (!searched.isEmpty())
        files = QDir(searched).entryList({QStringLiteral("*.pfs")}, QDir::Files, QDir::NoSort);
    const auto isTemplate = [this](const QString &file) { return IsTemplateProfile(m_ProfileDir + file); };
    for (const QString &file : files)
        if (!isTemplate(file))
            ProfileComboBox->addItem(QFileInfo(file).completeBaseName());
    // With no ordinary profile to offer, templates are switched on and the box is greyed, so the
    // user cannot untick it and be left with an empty list.
    if (ProfileComboBox->count() == 0 && !ShowTemplatesCheckBox->isChecked()) {
        const QSignalBlocker checkBlock(ShowTemplatesCheckBox);
        ShowTemplatesCheckBox->setChecked(true);
        ShowTemplatesCheckBox->setEnabled(false);
    }
    if (ShowTemplatesCheckBox->isChecked())
        for (const QString &file : files)
            if (isTemplate(file))
                ProfileComboBox->addItem(QFileInfo(file).completeBaseName());
}

// Selects the wanted profile if its file exists in the current folder and the list has it, else
// the first entry, or nothing in an empty list. The result replaces m_DefaultProfile, so after a
// fallback the earlier wish is forgotten.
void TLoginForm::SelectDefaultProfile() {
    int index = 0;
    if (!m_DefaultProfile.isEmpty() &&
        QFile::exists(m_ProfileDir + m_DefaultProfile + QStringLiteral(".pfs"))) {
        const int found = ProfileComboBox->findText(m_DefaultProfile);
        // The file can exist and still be missing from the list, for instance a template while
        // templates are hidden.
        index = found < 0 ? 0 : found;
    }
    const QSignalBlocker block(ProfileComboBox);
    ProfileComboBox->setCurrentIndex(ProfileComboBox->count() > 0 ? index : -1);
    m_DefaultProfile = ProfileComboBox->currentText();
    if (m_LoginInfo)
        m_LoginInfo->Type = IsTemplateProfile(m_ProfileDir + m_DefaultProfile + QStringLiteral(".pfs"))
                                ? ProfileTypeTemplate
                                : ProfileTypeProfile;
}

// Loads the selected profile's header into the boxes. The load is skipped when the selection is
// the very file the record came from and SetLoginData asked for it, so the record's values are
// kept.
void TLoginForm::ProfileComboBoxChange() {
    const QString path = m_ProfileDir + ProfileComboBox->currentText() + QStringLiteral(".pfs");
    if (!m_SelectRecordProfile || !m_LoginInfo || path != m_LoginInfo->ProfilePath) {
        TProfileHeader header;
        header.LoadFromFile(path);
        m_Filling = true;
        UserNameEdit->setText(header.UserName());
        // A template for the administrator name, in any letter case, does not prefill its
        // password; the user has to type it.
        const bool adminTemplate = header.UserName().compare(AdminUserName, Qt::CaseInsensitive) == 0 &&
                                   header.Type() == ProfileTypeTemplate;
        UserPasswordEdit->setText(adminTemplate ? QString() : header.UserPassword());
        PBXAddressEdit->setText(ProfileOrSiteAddress(header.PBXAddress()));
        CallWaitingCheckBox->setChecked(header.CallWaiting());
        OffHookStationCheckBox->setChecked(header.OffhookStation());
        m_Filling = false;
        checkUseSecureCommunication->setChecked(header.UseSecureCommunication());
        // setChecked emits toggled only when the state changes. The direct call passes the value
        // on to the record and the template settings even when the box already had it.
        checkUseSecureCommunicationClick();
        if (m_LoginInfo) {
            m_LoginInfo->Type = header.Type().isEmpty() ? ProfileTypeProfile : header.Type();
            m_LoginInfo->Port = header.PBXPort();
            m_LoginInfo->SecurePort = header.PBXPortSecured();
        }
        m_BroadcastAddress = header.BroadcastAddress();
        // Keeping the record's values applies to the first selection only; once a header has been
        // loaded, later calls load again.
        m_SelectRecordProfile = false;
    }
    LoginDataChange();
}

// Null without a host, and possibly null with one, so callers test the result before using it.
TLoginProfileHost *TLoginForm::Profile() const {
    return m_Host ? m_Host->LoginProfile() : nullptr;
}

// Falls back to the silent tracer, so trace calls need no test for a missing host.
const TTraced &TLoginForm::Tracer() const {
    return m_Host ? m_Host->Tracer() : SilentTracer();
}

// Looks up the site's default address. Each failure ends in an empty string, which callers treat
// as having no address to offer.
QString TLoginForm::ReadConfigServerAddress() const {
    // The site's file; an older installation kept it in the folder above the program folder.
    QString path = SiteFolder() + QStringLiteral("/PultraConfig.xml");
    if (!QFileInfo::exists(path))
        path = QDir::cleanPath(ProgramFolder() + QStringLiteral("/../PultraConfig.xml"));
    Tracer().Trace("PultraConfig.xml file path %s", qUtf8Printable(path));
    QFile file(path);
    if (!file.exists()) {
        Tracer().Trace("PultraConfig.xml file not found");
        return {};
    }
    // A file that gives no address is said in the log whatever the trace level: the address box
    // stays empty without a word.
    const auto unusable = [this, &path](const QString &why) {
        Tracer().TraceForce(
            "Error while reading PultraConfig.xml: %s %s; the login dialog has no default "
            "address (the file's form: <Pultra><HollexServer>address</HollexServer></Pultra>)",
            qUtf8Printable(path), qUtf8Printable(why));
        return QString();
    };
    if (!file.open(QIODevice::ReadOnly))
        return unusable(QStringLiteral("cannot be read: ") + file.errorString());
    const QByteArray bytes = file.readAll();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!parsed)
        return unusable(QStringLiteral("is not well-formed XML (%1 at byte %2)")
                            .arg(QString::fromUtf8(parsed.description()))
                            .arg(parsed.offset));
    if (!document.first_child())
        return unusable(QStringLiteral("holds no element"));
    const pugi::xml_node root = document.document_element();
    // The comparison is exact, so a root element written "pultra" is refused.
    if (std::strcmp(root.name(), "Pultra") != 0)
        return unusable(
            QStringLiteral("has the root element <%1>, not <Pultra>").arg(QString::fromUtf8(root.name())));
    // pugixml yields an empty text for a missing child, so an absent element ends at the same
    // message as an empty one.
    const QString server = QString::fromUtf8(root.child("HollexServer").text().get());
    const qsizetype cut = server.indexOf(QLatin1Char('_'));
    // The address ends before the first underscore: "unit1_main" gives "unit1", and a text without
    // one is kept whole.
    const QString address = cut < 0 ? server : server.left(cut);
    if (address.trimmed().isEmpty())
        return unusable(QStringLiteral("has no address in <HollexServer> under <Pultra>"));
    return address;
}

QString TLoginForm::ProfileOrSiteAddress(const QString &profileAddress) const {
    // The site's file is read only when the profile has no address, so its log messages do not
    // appear for profiles that have one.
    return profileAddress.isEmpty() ? ReadConfigServerAddress() : profileAddress;
}

// Takes the English text and translates it here, so callers pass it untranslated. The focus moves
// after the box has closed and lands on the field to correct; a null field leaves it alone.
void TLoginForm::ShowError(const QString &english, QWidget *focus) {
    ShowMessageBox(this, LoginLang->TranslateUserMessage(english) + MessageTail,
                   Tr(LoginLang, "Hollex Pultra"), MB_OK | MB_ICONSTOP);
    if (focus)
        focus->setFocus();
}

void TLoginForm::OKButtonClick() {
    m_OKPressed = true;
    DoLogin(1);
}

// First half of a login: a dotted or empty address goes on at once, a name goes through the lookup
// first. The trigger is 1 for the OK button and 0 for the countdown, and ends up in LoginTrigger.
void TLoginForm::DoLogin(int trigger) {
    if (!m_LoginInfo)
        return;
    // Kept before the lookup replaces m_PBXAddress, so that SetLoginData can show the entered text
    // again.
    m_LoginInfo->TypedAddress = PBXAddressEdit->text();
    // Numbers each attempt so that a late answer can be told apart. If attempt 3 is waiting and
    // Cancel raises the count to 4, the answer for 3 no longer matches and is dropped.
    const int lookUp = ++m_LookUps;
    if (!IsDottedAddress(m_PBXAddress) && !m_PBXAddress.isEmpty()) {
        // The window keeps running while the name is looked up; Cancel gives the login up.
        EnableControls(false);
        CancelButton->setEnabled(true);
        ResolveHostAddress(m_PBXAddress, this, [this, trigger, lookUp](const QString &address) {
            if (lookUp != m_LookUps || !m_LoginInfo)
                return;
            m_PBXAddress = address;
            // An answer that is not a dotted address counts as unresolved, so ContinueLogin
            // reports it and unlocks the controls.
            ContinueLogin(trigger, IsDottedAddress(m_PBXAddress));
        });
        return;
    }
    ContinueLogin(trigger, false);
}

// Second half of a login: checks the input, brings an older profile over, fills the record and
// hands over to the host. Each refusal turns the controls back on, because the lookup or the
// countdown may have left them off.
void TLoginForm::ContinueLogin(int trigger, bool resolved) {
    if (!resolved && !IsDottedAddress(m_PBXAddress)) {
        ShowStatus(QString(), false);
        ShowError(QStringLiteral("Please enter a valid IP address or Domain Name"), PBXAddressEdit);
        EnableControls(true);
        return;
    }
    if (!resolved) {
        if (UserNameEdit->text().trimmed().isEmpty()) {
            ShowError(QStringLiteral("Please enter User Name."), UserNameEdit);
            EnableControls(true);
            return;
        }
        if (UserPasswordEdit->text().trimmed().isEmpty()) {
            ShowError(QStringLiteral("Please enter User Password."), UserPasswordEdit);
            EnableControls(true);
            return;
        }
    }
    const QString name = ProfileComboBox->currentText();
    const QString older = OlderProfilesFolder();
    // Applies while the user has no folder of their own and the list came from the older folder.
    // The name becomes part of both paths, so only a plain one is accepted.
    if (NewProfileFolder() && !older.isEmpty() && !name.isEmpty() && IsPlainFolderName(name)) {
        const QString from = older + name + QStringLiteral(".pfs");
        const QString to = m_ProfileDir + name + QStringLiteral(".pfs");
        // Both tests guard the removal below: if the two paths were the same file, or the source
        // did not exist, removing the target would lose the only copy.
        if (QFileInfo(from).absoluteFilePath() != QFileInfo(to).absoluteFilePath() && QFile::exists(from)) {
            // QFile::rename refuses to overwrite, so an existing target has to go first.
            QFile::remove(to);
            QFile::rename(from, to);
        }
    }
    m_LoginInfo->ProfilePath = m_ProfileDir + name + QStringLiteral(".pfs");
    m_LoginInfo->UserName = UserNameEdit->text();
    m_LoginInfo->Password.AssignText(UserPasswordEdit->text());
    m_LoginInfo->Address = m_PBXAddress;
    m_LoginInfo->InstancePath = m_PBXInstance;
    m_LoginInfo->BroadcastAddress = m_BroadcastAddress.trimmed();
    m_LoginInfo->CallWaiting = CallWaitingCheckBox->isChecked();
    m_LoginInfo->ShowTemplates = ShowTemplatesCheckBox->isChecked();
    m_LoginInfo->OffhookStation = OffHookStationCheckBox->isChecked();
    // Ports read from a profile header stay; only empty ones get the usual HTTP and HTTPS numbers.
    if (m_LoginInfo->Port.isEmpty())
        m_LoginInfo->Port = QStringLiteral("80");
    if (m_LoginInfo->SecurePort.isEmpty())
        m_LoginInfo->SecurePort = QStringLiteral("443");
    // Determined after the move, when the file is at its final path.
    m_LoginInfo->Type =
        IsTemplateProfile(m_LoginInfo->ProfilePath) ? ProfileTypeTemplate : ProfileTypeProfile;
    m_LoginInfo->LoginTrigger = trigger != 0;

    // The next SetLoginData starts from this path when it picks folder and profile.
    WriteLastProfileUsed(m_LoginInfo->ProfilePath);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_LoginInfo->StatusText = Tr(LoginLang, "Login in progress.  Please wait...");
    ShowStatus(m_LoginInfo->StatusText, false);
    EnableControls(false);
    // EnableControls has just greyed the message along with the rest, and the progress text should
    // stay readable.
    ErrorMessage->setEnabled(true);
    // The wait for the phone system can be given up.
    CancelButton->setEnabled(true);
    // Paints at once instead of waiting for the event loop, so the progress text and greyed
    // controls are on screen before Connect takes over.
    repaint();
    if (HHComp->getHelpIndex() == 15)
        HHComp->HHelp(nullptr, HHComp->HelpFile(), 18, 0);
    QApplication::restoreOverrideCursor();
    if (m_Host)
        m_Host->Connect(m_ConnectArgument);
}

// Switches the input controls together. Turning them off includes Cancel and the message label, so
// a caller that wants those usable has to turn them on again afterwards.
void TLoginForm::EnableControls(bool on) {
    for (QWidget *control :
         {static_cast<QWidget *>(UserNameEdit), static_cast<QWidget *>(UserPasswordEdit),
          static_cast<QWidget *>(PBXAddressEdit), static_cast<QWidget *>(btnUserList),
          static_cast<QWidget *>(BrowseButton), static_cast<QWidget *>(checkUseSecureCommunication),
          static_cast<QWidget *>(ProfileComboBox), static_cast<QWidget *>(CallWaitingCheckBox),
          static_cast<QWidget *>(OffHookStationCheckBox), static_cast<QWidget *>(ErrorMessage),
          static_cast<QWidget *>(CompExpBtn), static_cast<QWidget *>(OKButton),
          static_cast<QWidget *>(CancelButton), static_cast<QWidget *>(HelpButton)})
        control->setEnabled(on);
    // The templates box keeps the state the profile list gave it when the controls come back.
    if (!on)
        ShowTemplatesCheckBox->setEnabled(false);
    else if (ProfileComboBox->count() > 0 || !ShowTemplatesCheckBox->isChecked())
        ShowTemplatesCheckBox->setEnabled(true);
    // During a countdown Cancel is the way to stop it and the label shows the remaining time, so
    // both stay on.
    if (!on && m_LoginInfo && m_LoginInfo->ReconnectPending) {
        CancelButton->setEnabled(true);
        ErrorMessage->setEnabled(true);
    }
}

void TLoginForm::GetLastProfileUsed(QString &path) {
    path = ReadLastProfileUsed();
    Tracer().Trace("GetLastProfileUsed = %s", qUtf8Printable(path));
}

// The member hides the free function of the same name; without the leading :: the call would go
// back to this method without end.
void TLoginForm::WriteLastProfileUsed(const QString &path) {
    ::WriteLastProfileUsed(path);
    Tracer().Trace("WriteLastProfileUsed = %s", qUtf8Printable(path));
}

QString TLoginForm::GetProfileDir() {
    Tracer().Trace("**GetProfileDir as %s", qUtf8Printable(m_ProfileDir));
    return m_ProfileDir;
}

void TLoginForm::UpdateLanguage() {
    LoginLang->SetLanguageFile(g_LanguageFile);
    LoginLang->Translate();
    HHComp->SetHelpFile(g_HelpFile.toStdString());
}

void TLoginForm::ApplyCustomSkin(const TSkinData *skinData) {
    if (gp_TemplateSettings)
        gp_TemplateSettings->ApplySkin(this, &SkinForm, skinData);
}

void TLoginForm::ApplyDefaultSkin() {
    if (!gp_TemplateSettings)
        return;
    // The height has to be set before the buttons are laid out, because CompExpBtnClick computes
    // the dialog height and button row from it.
    const int height = gp_TemplateSettings->GetButtonHeight();
    for (QPushButton *button : {BrowseButton, OKButton, CancelButton, HelpButton})
        button->setFixedHeight(height);
    gp_TemplateSettings->ApplySkin(this, &SkinForm, &SkinData);
}

// Toggles between the two layouts by the button's text and places everything below the panel anew.
// The panel is 176 + 35 = 211 high when compact and 327 + 5 = 332 when expanded. With a 25 pixel
// Help button the dialog becomes 341 or 462 high.
void TLoginForm::CompExpBtnClick() {
    int panelHeight;
    if (CompExpBtn->text() == Tr(LoginLang, "Compact")) {
        ProfileSettingsGroupBox->hide();
        TelephonyGroupBox->hide();
        panelHeight = LoginGroupBox->height() + 35;
        CompExpBtn->setText(Tr(LoginLang, "Expand"));
    } else {
        ProfileSettingsGroupBox->show();
        TelephonyGroupBox->show();
        // Down to the telephony box and a margin below it.
        panelHeight = TelephonyGroupBox->geometry().bottom() + 5;
        CompExpBtn->setText(Tr(LoginLang, "Compact"));
    }
    FormPanel->setFixedHeight(panelHeight);
    ErrorMessage->move(ErrorMessage->x(), panelHeight + 10);
    ErrorMessage->setFixedHeight(27);
    const int height = panelHeight + HelpButton->height() + 105;
    setFixedHeight(height);
    const int top = height - HelpButton->height() - 8;
    int left = width() - 8;
    // Laid out from the right edge with gaps of 6: at a width of 468 and buttons of 75, Help
    // starts at 385, Cancel at 304, OK at 223 and the toggle at 142.
    for (QPushButton *button : {HelpButton, CancelButton, OKButton, CompExpBtn}) {
        left -= button->width();
        button->move(left, top);
        left -= 6;
    }
}

void TLoginForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (gp_TemplateSettings && gp_TemplateSettings->IsCustomSkinUsable())
        ApplyCustomSkin(m_SkinData);
    // The panel's height tells the layout, not the button's text, which a language change may have
    // altered. The 35 has to match the one in CompExpBtnClick, or the next click would toggle the
    // wrong way.
    const bool compact = FormPanel->height() == LoginGroupBox->height() + 35;
    CompExpBtn->setText(Tr(LoginLang, compact ? "Expand" : "Compact"));
    // A user name shown already leaves the password to type.
    (UserNameEdit->text().isEmpty() ? UserNameEdit : UserPasswordEdit)->setFocus();
    // The countdown starts when the dialog is shown, so a pending reconnect begins with the full
    // count on each showing.
    if (m_LoginInfo && m_LoginInfo->ReconnectPending) {
        m_Countdown = CountdownStart();
        ReconnectTimer->start(SessionSeams().CountdownTickMs);
    }
}

// One tick of the countdown. The count is shown before it is lowered, so a start of 300 shows 300
// down to 1, and the tick after that logs in.
void TLoginForm::ReconnectTimerTimer() {
    if (m_Countdown != 0) {
        // Stays -1 when the host knows no time of loss. Otherwise whole minutes count: 195 seconds
        // give 3.
        long long minutes = -1;
        if (m_Host && m_Host->ConnectionLostTime().isValid())
            minutes = m_Host->ConnectionLostTime().secsTo(QDateTime::currentDateTime()) / 60;
        ShowStatus(CountdownText(m_Countdown, minutes, Tr(LoginLang, "Reconnecting after minutes"),
                                 Tr(LoginLang, "Reconnecting after"), Tr(LoginLang, "Disconnected  for")),
                   ErrorMessage->styleSheet().contains(QLatin1String("255")));
        --m_Countdown;
        return;
    }
    ReconnectTimer->stop();
    m_Countdown = CountdownStart();
    // Cleared before the login, so that a later showing of the dialog does not start the countdown
    // again by itself.
    if (m_LoginInfo)
        m_LoginInfo->ReconnectPending = false;
    EnableControls(false);
    DoLogin(0);
}

// Common clean-up for Cancel, Escape and closing the window. Clearing the pending mark keeps the
// next showing from restarting the timer.
void TLoginForm::StopCountdown() {
    ReconnectTimer->stop();
    if (m_LoginInfo)
        m_LoginInfo->ReconnectPending = false;
    if (HHComp->getHelpIndex() == 15)
        HHComp->HHelp(nullptr, HHComp->HelpFile(), 18, 0);
}

void TLoginForm::CancelButtonClick() {
    StopCountdown();
    // A name still being looked up goes no further.
    ++m_LookUps;
    done(CancelResult);
}

// QDialog calls this for Escape. The base version would finish with result 0 and leave the
// countdown running.
void TLoginForm::reject() {
    CancelButtonClick();
}

void TLoginForm::closeEvent(QCloseEvent *event) {
    StopCountdown();
    QDialog::closeEvent(event);
}

void TLoginForm::ShowTemplatesCheckBoxClick() {
    if (!ShowTemplatesCheckBox->isEnabled())
        return;
    RefreshProfileList();
    SelectDefaultProfile();
}

// The choice is kept in two places, the login record and the template settings, and both are
// written here so that they agree.
void TLoginForm::checkUseSecureCommunicationClick() {
    const bool on = checkUseSecureCommunication->isChecked();
    if (m_LoginInfo)
        m_LoginInfo->UseSecureCommunication = on;
    if (gp_TemplateSettings)
        gp_TemplateSettings->SecureCommunication = on;
}

void TLoginForm::HelpButtonClick() {
    HHComp->HelpContext(HelpContext);
}

// Shows the list at once if one has arrived and the engine still points at the same address.
// Otherwise it asks the engine and returns; the list then opens from ProcessUserList2.
void TLoginForm::btnUserListClick() {
    if (!IsDottedAddress(m_PBXAddress)) {
        ShowMessageBox(this, Tr(LoginLang, "Please enter a valid IP address."),
                       Tr(LoginLang, "Hollex Pultra"), MB_OK | MB_ICONSTOP);
        PBXAddressEdit->setFocus();
        return;
    }
    TKorvo *korvo = gp_Korvo;
    if (m_UserListReceived && korvo && korvo->PBXAddress() == m_PBXAddress) {
        ShowUserListOrError();
        return;
    }
    if (UserNameEdit->text().trimmed().isEmpty() || !korvo)
        return;
    korvo->SetPBXAddress(m_PBXAddress);
    QElapsedTimer waited;
    waited.start();
    // Handles events for two seconds so the window stays alive. Other handlers of this dialog can
    // run inside the loop, so values read before it may be out of date after it.
    while (waited.elapsed() < UserListWaitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // Set before the request, so that the answer finds it however soon it comes.
    m_ShowListOnArrival = true;
    korvo->TFTPUserList2();
}

// Takes the user list from the engine: the text ends at the first zero byte or at len, and each
// line gives up to three comma-separated fields. The user's own line, if found, supplies the
// extension that selects the profile folder.
void TLoginForm::ProcessUserList2(const std::uint8_t *pData, int len) {
    m_UserListReceived = true;
    m_UserList = std::make_unique<TUserList>();
    m_Extension.clear();
    int end = 0;
    while (end < len && pData[end] != 0)
        ++end;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(pData), end);
    const QStringList lines = TextLines(text);
    for (const QString &line : lines) {
        QString fields[3];
        TCommaFieldReader reader(line);
        for (QString &field : fields) {
            field = reader.ReadText(MaxUserListField);
            // Reading stops at the first empty field and the rest stay empty. A line "Desk,,x"
            // therefore has no second field and is skipped below.
            if (field.isEmpty())
                break;
        }
        if (fields[0].isEmpty() || fields[1].isEmpty())
            continue;
        m_UserList->AddUser(fields[0], fields[1], fields[2], QString(), QString(), QString(), false);
        // The typed name may match either of the first two fields exactly, and the second is kept:
        // "Desk,204" gives 204 for both "Desk" and "204". With several matches the last one wins.
        if (UserNameEdit->text() == fields[0] || UserNameEdit->text() == fields[1])
            m_Extension = fields[1];
    }
    if (m_ShowListOnArrival) {
        // Cleared before the list opens, because a modal dialog keeps handling events and another
        // arrival would open a second one.
        m_ShowListOnArrival = false;
        ShowUserListOrError();
    }
    // The extension names a folder: it must be a plain name.
    if (!m_Extension.isEmpty() && IsPlainFolderName(m_Extension)) {
        if (TKorvo *korvo = gp_Korvo)
            korvo->TFTPUserInfo3(m_Extension);
        // The folder is prepared before the refresh below lists its profiles.
        if (Profile())
            Profile()->PrepareProfileFolder(m_Extension);
        m_ProfileDir =
            GetUserDataPath(QStringLiteral("/Profiles")) + QLatin1Char('/') + m_Extension + QLatin1Char('/');
        Tracer().Trace("Setting m_ProfileDir 6 = %s", qUtf8Printable(m_ProfileDir));
        if (m_LoginInfo) {
            // Only the folder changes; "Profiles/Desk.pfs" becomes "Profiles/204/Desk.pfs" for
            // extension 204.
            m_LoginInfo->ProfilePath = m_ProfileDir + QFileInfo(m_LoginInfo->ProfilePath).fileName();
            if (Profile())
                Profile()->SetCurrentProfilePath(m_LoginInfo->ProfilePath);
        }
        RefreshProfileList();
        SelectDefaultProfile();
    } else {
        m_ConnectArgument = 0;
    }
}

void TLoginForm::ShowUserListOrError() {
    if (m_UserListReceived)
        ShowUserList();
    else
        ShowUnableToConnect();
}

void TLoginForm::ShowUnableToConnect() {
    ShowMessageBox(this, Tr(LoginLang, "Unable to connect to") + QLatin1Char(' ') + PBXAddressEdit->text(),
                   Tr(LoginLang, "Hollex Pultra"), MB_OK | MB_ICONSTOP);
    UserNameEdit->setFocus();
}

void TLoginForm::ShowUserList() {
    if (m_UserList && m_UserList->Count() > 0) {
        TUserListForm form(this, m_UserList.get(), m_SkinData);
        // The name field: a typed name counts as much as a clicked row.
        if (ShowModalNoShortCut(&form) == 1)
            UserNameEdit->setText(form.NameEdit->text());
        return;
    }
    // An empty list gets the same message as an unreachable phone system.
    ShowUnableToConnect();
}

void TLoginForm::ProcessUserInfo3(const std::uint8_t *pData, int len) {
    // The phone system sends the record as UTF-16 big-endian text, as the engine reads the same file.
    const std::string reply = TCommaFieldReader::FromUtf16BE(pData, len > 0 ? len : 0).toStdString();
    // Fields are the commas plus one, so 47 commas reach the 48 needed; a shorter or empty reply
    // is ignored. Commas inside a field count as well.
    int lines = 1;
    for (const char c : reply)
        lines += c == ',' ? 1 : 0;
    if (lines >= 48 && Profile())
        Profile()->ProcessOwnUserInfo(reply);
}
