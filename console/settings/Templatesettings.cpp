/*
 * Holds the template settings of a profile, moves them to and from a section's text list, and
 * applies their font and skin to forms. The Keys table ties each stored name to a member, and Load
 * and Save both walk it, so a setting added there is read and written alike. Construction sets
 * defaults first and then takes over the skin choice of the last profile, or of the registry.
 * Applying a font always scales from design metrics kept as properties on the widgets, so it can
 * be repeated at different sizes without drift.
 */
#include "console/settings/Templatesettings.h"

#include "console/Localeutil.h"
#include "console/settings/SectionValues.h"
#include "console/settings/UserProfile.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <variant>

TTemplateSettings *gp_TemplateSettings = nullptr;

namespace {

const QString ProgramKey = QStringLiteral("Software\\Ovarn\\Korvo\\Pultra");
const QString LanguageFileKey = QStringLiteral("Language File");

using TField = std::variant<int TTemplateSettings::*, bool TTemplateSettings::*, float TTemplateSettings::*,
                            QString TTemplateSettings::*>;

// One row of the table behind Load and Save. Name is the text stored in profiles, so changing it
// makes existing values unreachable; the type of Field selects the conversion.
struct TKey {
    const char *Name;
    TField Field; // null for "Language File", which is not a plain field
};

using T = TTemplateSettings;

// The section's keys in the order they are written and read.
const TKey Keys[] = {
    {"Mode", &T::Mode},
    {"Language File", static_cast<QString T::*>(nullptr)},
    {"Toolbar", &T::Toolbar},
    {"Busy Lamp Fields", &T::BusyLampFields},
    {"Held Calls", &T::HeldCalls},
    {"Park Slots", &T::ParkSlots},
    {"View Mode", &T::ViewMode},
    {"Novice Mode", &T::NoviceMode},
    {"Call Notes Maximum Length", &T::CallNotesMaximumLength},
    {"Main Form Left", &T::MainFormLeft},
    {"Main Form Top", &T::MainFormTop},
    {"Main Form Width", &T::MainFormWidth},
    {"Main Form Height", &T::MainFormHeight},
    {"Normal Main Form Height", &T::NormalMainFormHeight},
    {"Normal Call Details Panel Height", &T::NormalCallDetailsPanelHeight},
    {"Call Details Panel Height", &T::CallDetailsPanelHeight},
    {"Held Calls/BLF Panel Height", &T::HeldCallsBLFPanelHeight},
    {"Call Details Panel Ratio", &T::CallDetailsPanelRatio},
    {"Held Calls/BLF Panel Ratio", &T::HeldCallsBLFPanelRatio},
    {"Park Slot Button Rows", &T::ParkSlotButtonRows},
    {"Park Slot Button Columns", &T::ParkSlotButtonColumns},
    {"Alarm Handling", &T::AlarmHandling},
    {"Alphabetic Key Action", &T::AlphabeticKeyAction},
    {"Numeric Key Action", &T::NumericKeyAction},
    {"Apply Custom Skin", &T::ApplyCustomSkin},
    {"Custom Skin", &T::CustomSkin},
    {"Idle Call Color", &T::IdleCallColor},
    {"Incoming Alerting Call Color", &T::IncomingAlertingCallColor},
    {"Outgoing Alerting Call Color", &T::OutgoingAlertingCallColor},
    {"Connected Call Color", &T::ConnectedCallColor},
    {"Return Call Color", &T::ReturnCallColor},
    {"Font Name", &T::FontName},
    {"Use System Colors", &T::UseSystemColors},
    {"Save Option", &T::SaveOption},
    {"Pop Pultra", &T::PopPultra},
    {"Hide on Close", &T::HideOnClose},
    {"Make Call Show Huntgroups", &T::MakeCallShowHuntgroups},
    {"Make Call Show Users", &T::MakeCallShowUsers},
    {"Make Call Show Directory", &T::MakeCallShowDirectory},
    {"Show Call History", &T::ShowCallHistory},
    {"VM Show Huntgroups", &T::VMShowHuntgroups},
    {"VM Show Users", &T::VMShowUsers},
    {"Forward Show Huntgroups", &T::ForwardShowHuntgroups},
    {"Forward Show Users", &T::ForwardShowUsers},
    {"Forward Show Directory", &T::ForwardShowDirectory},
    {"Enabled Instant Messaging", &T::EnabledInstantMessaging},
    {"Auto Directory Refresh", &T::AutoDirectoryRefresh},
    {"Retention Period", &T::RetentionPeriod},
};

// Both tests are needed: other text settings hold the same variant alternative, but with a member
// pointer that is not null.
bool IsLanguageFileKey(const TKey &key) {
    const auto *field = std::get_if<QString T::*>(&key.Field);
    return field && *field == nullptr;
}

// Properties that remember a form's design metrics, so that scaling always starts from them.
constexpr const char *DesignGeometryProperty = "pultraDesignGeometry";
constexpr const char *DesignFontSizeProperty = "pultraDesignFontSize";

bool IsLaidOut(const QWidget *widget) {
    const QWidget *parent = widget->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget *>(widget)) >= 0;
}

// The casts cut toward zero: a width of 25 at scale 1.25 is 31.25 and becomes 31.
QRect Scaled(const QRect &r, double scale) {
    return QRect(static_cast<int>(r.x() * scale), static_cast<int>(r.y() * scale),
                 static_cast<int>(r.width() * scale), static_cast<int>(r.height() * scale));
}

// The widget's design font size: in points, or negative in pixels.
void RememberDesignFont(QWidget *widget) {
    // Only the first call records anything. A later one would find the already scaled font and
    // take it for the design size.
    if (widget->property(DesignFontSizeProperty).isValid())
        return;
    const QFont font = widget->font();
    // Qt reports a point size of -1 for a font set in pixels. The sign keeps the unit: 9 points is
    // stored as 9, 12 pixels as -12.
    widget->setProperty(DesignFontSizeProperty,
                        font.pointSizeF() > 0 ? font.pointSizeF() : -static_cast<double>(font.pixelSize()));
}

void RememberDesignGeometry(QWidget *widget) {
    // Kept from the first call on, for the same reason as the font size.
    if (!widget->property(DesignGeometryProperty).isValid())
        widget->setProperty(DesignGeometryProperty, widget->geometry());
}

// Works from the remembered size and not the current one: a design size of 10 gives 12.5 at scale
// 1.25, and a later scale of 1.5 gives 15 and not 18.75. Widgets without a remembered size are
// left alone. Pixel sizes stay at 1 or more, since Qt accepts no smaller one.
void ScaleFont(QWidget *widget, double scale) {
    const QVariant design = widget->property(DesignFontSizeProperty);
    if (!design.isValid())
        return;
    QFont font = widget->font();
    const double size = design.toDouble();
    if (size > 0)
        font.setPointSizeF(size * scale);
    else if (size < 0)
        font.setPixelSize(std::max(1, static_cast<int>(-size * scale)));
    widget->setFont(font);
}

void ScaleGeometry(QWidget *widget, double scale) {
    const QVariant design = widget->property(DesignGeometryProperty);
    if (!design.isValid())
        return;
    const QRect scaled = Scaled(design.toRect(), scale);
    // A window keeps its place on the screen and only changes size; a child's position scales too,
    // so that the spacing between controls grows with them.
    if (widget->isWindow())
        widget->resize(scaled.size());
    else
        widget->setGeometry(scaled);
}

} // namespace

// Without a primary screen the size falls back to that of the default window, which puts its left
// and top at 0.
TTemplateSettings::TTemplateSettings(const QString &fontName, int fontSize)
    : TTemplateSettings(fontName, fontSize,
                        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                         : QSize(800, 600)) {}

TTemplateSettings::TTemplateSettings(const QString &fontName, int fontSize, QSize screenSize)
    : m_MainFontName(fontName), m_CurrentFontSize(fontSize), m_ScreenSize(screenSize) {
    // The reset has to come first, because it clears the skin settings that the next call fills
    // in.
    ResetToDefaults();
    TakeCustomSkinOfLastProfile();
}

// Uses m_MainFontName and m_ScreenSize, so both must be set before the call. The window is
// centred: a 1920 x 1080 screen gives left 560 and top 240.
void TTemplateSettings::ResetToDefaults() {
    Mode = 2;
    m_LanguageFile = GetDefaultLanguageFile();
    Toolbar = true;
    BusyLampFields = true;
    HeldCalls = true;
    ParkSlots = true;
    ViewMode = 1;
    NoviceMode = false;
    CallNotesMaximumLength = 16;
    // Integer division rounds toward zero, so a screen narrower than the window gives 0.
    MainFormLeft = (m_ScreenSize.width() - 800) / 2;
    MainFormTop = (m_ScreenSize.height() - 600) / 2;
    MainFormWidth = 800;
    MainFormHeight = 600;
    NormalMainFormHeight = 600;
    NormalCallDetailsPanelHeight = 175;
    CallDetailsPanelHeight = 175;
    HeldCallsBLFPanelHeight = 175;
    CallDetailsPanelRatio = 0.5f;
    HeldCallsBLFPanelRatio = 0.5f;
    ParkSlotButtonRows = 0;
    ParkSlotButtonColumns = 0;
    AlarmHandling = 1;
    AlphabeticKeyAction = 2;
    NumericKeyAction = 2;
    ApplyCustomSkin = false;
    CustomSkin.clear();
    IdleCallColor = 0x3C2B0D;
    IncomingAlertingCallColor = 0x0000FF;
    OutgoingAlertingCallColor = 0x0000FF;
    ConnectedCallColor = 0x008000;
    ReturnCallColor = 0x00FFFF;
    // A profile may replace FontName; m_MainFontName keeps the constructor's font, so a later
    // reset can return to it.
    FontName = m_MainFontName;
    UseSystemColors = false;
    SaveOption = 2;
    PopPultra = false;
    HideOnClose = false;
    MakeCallShowHuntgroups = false;
    MakeCallShowUsers = false;
    MakeCallShowDirectory = false;
    ShowCallHistory = false;
    VMShowHuntgroups = false;
    VMShowUsers = false;
    ForwardShowHuntgroups = false;
    ForwardShowUsers = false;
    ForwardShowDirectory = false;
    EnabledInstantMessaging = false;
    AutoDirectoryRefresh = true;
    RetentionPeriod = 90;
}

// The last profile decides if its file exists; the registry's skin is only the fallback.
void TTemplateSettings::TakeCustomSkinOfLastProfile() {
    const QString lastProfile = ReadLastProfileUsed();
    if (!lastProfile.isEmpty() && QFileInfo(lastProfile).isFile()) {
        // The profile is opened on a local set of sections, so reading two values from it does not
        // disturb the sections in use elsewhere.
        TProfileSections scratch;
        const TUserProfile profile(scratch, lastProfile);
        const TStringList *section = scratch.List(TProfileSections::TemplateSettings);
        // The skin's file is not checked on this path, unlike the registry's below;
        // IsCustomSkinUsable tests it when asked.
        ApplyCustomSkin = ReadBoolValue(section, QStringLiteral("Apply Custom Skin"), false);
        CustomSkin = ReadStringValue(section, QStringLiteral("Custom Skin"), QString());
        // Returns even if the profile names no skin, so the registry cannot override a profile
        // that has none.
        return;
    }
    const QString skin = ReadSkinFromRegistry();
    ApplyCustomSkin = !skin.isEmpty() && QFileInfo(skin).isFile();
    CustomSkin = ApplyCustomSkin ? skin : QString();
}

// Overwrites every setting in the table. What the caller had set before does not survive as a
// fallback.
void TTemplateSettings::Load(const TStringList *list) {
    // A copy carries the same font name and screen size, so resetting it yields this object's own
    // defaults. They are passed as the fallback for each key, which keeps values of a previously
    // loaded profile from leaking into this one.
    TTemplateSettings defaults(*this);
    defaults.ResetToDefaults();
    for (const TKey &key : Keys) {
        const QString name = QString::fromLatin1(key.Name);
        if (IsLanguageFileKey(key)) {
            // The stored file is not read: the language in use decides.
            SetLanguageFile(QString());
            continue;
        }
        // The lambda is instantiated once for each member type in the variant, and the branch for
        // that type picks the matching reader. A new field type needs both a variant alternative
        // and a branch here and in Save.
        std::visit(
            [&](auto field) {
                using V = std::remove_reference_t<decltype(this->*field)>;
                // The branches must be chosen at compile time, since the readers' results do not
                // all convert to every member type.
                if constexpr (std::is_same_v<V, int>)
                    this->*field = ReadIntValue(list, name, defaults.*field);
                else if constexpr (std::is_same_v<V, bool>)
                    this->*field = ReadBoolValue(list, name, defaults.*field);
                else if constexpr (std::is_same_v<V, float>)
                    this->*field = static_cast<float>(ReadFloatValue(list, name, defaults.*field));
                else
                    this->*field = ReadStringValue(list, name, defaults.*field);
            },
            key.Field);
    }
}

void TTemplateSettings::Save(TStringList *list) const {
    if (!list)
        return;
    // The list is rebuilt from nothing, so entries that are not in the table disappear and the
    // order is the table's.
    list->Clear();
    for (const TKey &key : Keys) {
        const QString name = QString::fromLatin1(key.Name);
        if (IsLanguageFileKey(key)) {
            // Written although Load ignores the stored value and works the path out again.
            WriteStringValue(list, name, m_LanguageFile);
            continue;
        }
        // In a const method the member is seen as const, so V must lose that const as well.
        // Otherwise an int setting would match none of the first three tests and land in the text
        // branch.
        std::visit(
            [&](auto field) {
                using V = std::remove_cv_t<std::remove_reference_t<decltype(this->*field)>>;
                if constexpr (std::is_same_v<V, int>)
                    WriteIntValue(list, name, this->*field);
                else if constexpr (std::is_same_v<V, bool>)
                    WriteBoolValue(list, name, this->*field);
                else if constexpr (std::is_same_v<V, float>)
                    WriteFloatValue(list, name, this->*field);
                else
                    WriteStringValue(list, name, this->*field);
            },
            key.Field);
    }
}

// Changes the current bounds only; NormalMainFormHeight keeps its own value.
void TTemplateSettings::SetMainFormBounds(int left, int top, int width, int height) {
    MainFormLeft = left;
    MainFormTop = top;
    MainFormWidth = width;
    MainFormHeight = height;
}

// Converted before dividing, since a division of two integers would lose the fraction. The scale
// is 1 at the design font size.
double TTemplateSettings::GetFontScale() const {
    return static_cast<double>(m_CurrentFontSize) / static_cast<double>(DesignFontSize);
}

// A button is 25 pixels high at scale 1. The fraction is cut off, so a scale of 1.5 gives 37 and
// not 38.
int TTemplateSettings::GetButtonHeight() const {
    return static_cast<int>(std::trunc(25.0 * GetFontScale()));
}

// Looks at the disk on each call, so the answer turns false once the skin file is gone, even with
// the settings unchanged.
bool TTemplateSettings::IsCustomSkinUsable() const {
    return ApplyCustomSkin && !CustomSkin.isEmpty() && QFileInfo(CustomSkin).isFile();
}

// Sets the family on the form, then scales fonts and geometry in two passes over the form and its
// descendants. Calling it again after a size change is fine, as the first call's design metrics
// are reused. A null form is ignored.
void TTemplateSettings::ApplyFont(QWidget *form) const {
    if (!form)
        return;
    QFont font = form->font();
    // Set before scaling: ScaleFont starts from the form's current font and changes only the size,
    // so the family stays.
    font.setFamily(FontName);
    form->setFont(font);
    const double scale = GetFontScale();
    // A form that was never scaled is at its design size already.
    if (m_CurrentFontSize == DesignFontSize && !form->property(DesignFontSizeProperty).isValid())
        return;
    // Design metrics are all taken before anything is scaled, since children inherit their parents'
    // fonts; controls placed by a layout follow it, the others are scaled in place.
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    RememberDesignFont(form);
    // A form with a layout gets no remembered geometry, and ScaleGeometry then leaves its size
    // alone.
    if (!form->layout())
        RememberDesignGeometry(form);
    for (QWidget *child : children) {
        // Windows owned by the form are not scaled with it; they need a call of their own.
        if (child->isWindow())
            continue;
        // Only children with a font of their own are recorded. The others inherit the form's
        // scaled font, and fixing a size on them would cut that link.
        if (child->testAttribute(Qt::WA_SetFont))
            RememberDesignFont(child);
        if (!IsLaidOut(child))
            RememberDesignGeometry(child);
    }
    ScaleFont(form, scale);
    ScaleGeometry(form, scale);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        // Both calls do nothing for a child without the matching remembered value, so the choices
        // made in the first pass hold here without being repeated.
        ScaleFont(child, scale);
        ScaleGeometry(child, scale);
    }
}

// Either skin argument may be null: without skinForm only the style sheet and child fonts are set,
// and without skinData the style sheet is cleared, which removes an earlier skin.
void TTemplateSettings::ApplySkin(QWidget *form, TSkinForm *skinForm, const TSkinData *skinData) const {
    if (!form)
        return;
    if (skinForm) {
        skinForm->SetSkinData(skinData);
        for (QFont *font : {&skinForm->CaptionFont, &skinForm->InactiveCaptionFont, &skinForm->MenuItemFont})
            font->setFamily(FontName);
        skinForm->CaptionFontColor = Qt::black;
    }
    // An empty skin is the default look; a skin that failed to load is empty.
    form->setStyleSheet(skinData ? skinData->StyleSheet() : QString());
    // Controls that chose a font family of their own take the template's, as the others inherit it.
    for (QWidget *child : form->findChildren<QWidget *>()) {
        // Unlike ApplyFont, this loop does not skip child windows, so those with a font of their
        // own take the family too. Only the family changes; sizes stay as scaled.
        if (child->testAttribute(Qt::WA_SetFont)) {
            QFont font = child->font();
            font.setFamily(FontName);
            child->setFont(font);
        }
    }
}

// The two steps complete each other: ApplyFont gives the form its family and scales sizes, and
// ApplySkin carries the family to the children that do not inherit it.
void TTemplateSettings::ApplyAppearance(QWidget *form, TSkinForm *skinForm, const TSkinData *skinData) const {
    if (!form)
        return;
    ApplyFont(form);
    ApplySkin(form, skinForm, skinData);
}

QString TTemplateSettings::GetLanguageFilePath() const {
    return GetLanguageFilePathFor(g_LocaleExt);
}

QString TTemplateSettings::GetDefaultLanguageFile() const {
    const QString code = ReadLanguageCode();
    QString file = GetLanguageFilePathFor(code);
    if (QFileInfo(file).isFile())
        return file;
    return ProgramFolder() + QStringLiteral("/Langs/") + LanguageFolderFor(code) + QStringLiteral("/enu.ini");
}

// The argument is ignored: the path always follows g_LocaleExt, the locale in use.
void TTemplateSettings::SetLanguageFile(const QString &) {
    m_LanguageFile = GetLanguageFilePath();
}

// If the key cannot be opened nothing is written, and the caller is not told.
void WriteSkinToRegistry(const QString &path) {
    TRegistry registry(TRegistryRoot::CurrentUser);
    if (registry.OpenKey(ProgramKey, true))
        registry.WriteString(QStringLiteral("Skin"), path);
}

// Empty when the key cannot be opened, which TakeCustomSkinOfLastProfile treats as having no
// custom skin.
QString ReadSkinFromRegistry() {
    TRegistry registry(TRegistryRoot::CurrentUser);
    return registry.OpenKeyReadOnly(ProgramKey) ? registry.ReadString(QStringLiteral("Skin")) : QString();
}

// Returns the stored path, possibly corrected, without promising that the file exists; the caller
// has to check that.
QString ReadLastProfileUsed() {
    TRegistry registry(TRegistryRoot::CurrentUser);
    if (!registry.OpenKeyReadOnly(ProgramKey))
        return QString();
    QString profile = registry.ReadString(QStringLiteral("Profile"));
    // The value is read into 500 bytes of UTF-16 text, terminator included.
    if (profile.size() >= 250)
        return QString();
    // A path that leads to no file gets a final "s" unless it already ends in one, so "desk.pro"
    // becomes "desk.pros". A path that does exist is never altered.
    if (!profile.isEmpty() && !QFileInfo(profile).isFile() &&
        !profile.endsWith(QLatin1Char('s'), Qt::CaseInsensitive))
        profile += QLatin1Char('s');
    return profile;
}

// Stores the path as given; the length limit and the added "s" apply only when it is read back.
void WriteLastProfileUsed(const QString &path) {
    TRegistry registry(TRegistryRoot::CurrentUser);
    if (registry.OpenKey(ProgramKey, true))
        registry.WriteString(QStringLiteral("Profile"), path);
}
