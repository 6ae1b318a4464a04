#pragma once
// The console's appearance and behaviour settings (profile section "Template Settings"), with the
// font and skin helpers that every form calls once it is created. One instance exists for the run,
// gp_TemplateSettings, created by the main window with its own font.
#include "platform/StringList.h"

#include <QSize>
#include <QString>

class QWidget;
class TSkinData;
class TSkinForm;

class TTemplateSettings {
public:
    static constexpr int DesignFontSize = 8;

    // Every key at its default, then the custom skin of the last profile used (or of the registry
    // value "Skin"), so that the login dialog already wears it.
    TTemplateSettings(const QString &fontName, int fontSize);
    // The same with the screen size given instead of the primary screen's.
    TTemplateSettings(const QString &fontName, int fontSize, QSize screenSize);

    // Every key in table order, a missing or unreadable one taking its default. "Language File" has
    // no effect: the language in use stays in force.
    void Load(const TStringList *list);
    // Clears the list, then writes every key in table order.
    void Save(TStringList *list) const;

    void SetMainFormBounds(int left, int top, int width, int height);
    // Current font size / 8, and the button height of the default look, trunc(25 x that).
    double GetFontScale() const;
    int GetButtonHeight() const;
    // "Apply Custom Skin" is on and the "Custom Skin" file exists.
    bool IsCustomSkinUsable() const;

    // Template font on the form; scaled by the font scale from the form's design size, so that
    // repeated calls (language changes, re-skins) never scale twice.
    void ApplyFont(QWidget *form) const;
    // The skin on the form and its controls; an empty or null skin gives the default look.
    void ApplySkin(QWidget *form, TSkinForm *skinForm, const TSkinData *skinData) const;
    void ApplyAppearance(QWidget *form, TSkinForm *skinForm, const TSkinData *skinData) const;

    // program folder + "/Langs/" + the language in use + "/Data/Pultra.ini".
    QString GetLanguageFilePath() const;
    // The file of the registry's language when it exists, else ".../Langs/<code>/enu.ini".
    QString GetDefaultLanguageFile() const;
    // Sets the language file to GetLanguageFilePath; the text given is not used.
    void SetLanguageFile(const QString &ignored);
    QString LanguageFile() const { return m_LanguageFile; }

    // Stored keys, in the order of the section.
    int Mode;
    bool Toolbar;
    bool BusyLampFields;
    bool HeldCalls;
    bool ParkSlots;
    int ViewMode;
    bool NoviceMode;
    int CallNotesMaximumLength;
    int MainFormLeft;
    int MainFormTop;
    int MainFormWidth;
    int MainFormHeight;
    int NormalMainFormHeight;
    int NormalCallDetailsPanelHeight;
    int CallDetailsPanelHeight;
    int HeldCallsBLFPanelHeight;
    float CallDetailsPanelRatio;
    float HeldCallsBLFPanelRatio;
    int ParkSlotButtonRows;
    int ParkSlotButtonColumns;
    int AlarmHandling;
    int AlphabeticKeyAction;
    int NumericKeyAction;
    bool ApplyCustomSkin;
    QString CustomSkin;
    int IdleCallColor;
    int IncomingAlertingCallColor;
    int OutgoingAlertingCallColor;
    int ConnectedCallColor;
    int ReturnCallColor;
    QString FontName;
    bool UseSystemColors;
    int SaveOption;
    bool PopPultra;
    bool HideOnClose;
    bool MakeCallShowHuntgroups;
    bool MakeCallShowUsers;
    bool MakeCallShowDirectory;
    bool ShowCallHistory;
    bool VMShowHuntgroups;
    bool VMShowUsers;
    bool ForwardShowHuntgroups;
    bool ForwardShowUsers;
    bool ForwardShowDirectory;
    bool EnabledInstantMessaging;
    bool AutoDirectoryRefresh;
    int RetentionPeriod;

    // Not stored: the character set of the language in use (1, the default set), and the login
    // dialog's secure-communication box.
    int FontCharset = 1;
    bool SecureCommunication = false;

private:
    void ResetToDefaults();
    void TakeCustomSkinOfLastProfile();

    QString m_MainFontName;
    int m_CurrentFontSize;
    QSize m_ScreenSize;
    QString m_LanguageFile;
};

// The program's one instance; null until the main window creates it.
extern TTemplateSettings *gp_TemplateSettings;

// Current user "Software\Ovarn\Korvo\Pultra": "Skin", the skin file in use at the last save.
void WriteSkinToRegistry(const QString &path);
QString ReadSkinFromRegistry();
// The value "Profile"; when no such file exists, the text with an "s" put behind unless it ends in
// "s" or "S". Empty when the key cannot be opened.
QString ReadLastProfileUsed();
// Writes the value "Profile".
void WriteLastProfileUsed(const QString &path);
