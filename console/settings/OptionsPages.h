#pragma once
// The options dialog's pages of single settings: doors, directories, conference rooms, the key
// mapping, the keyboard actions, the appearance, the Pultra page and instant messaging.
#include "console/settings/OptionsPage.h"
#include "console/settings/ShortCutText.h"

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class TColorBox;
class TStringList;

class TDoorEntryPage : public TOptionsPage {
public:
    explicit TDoorEntryPage(TOptionsPageHost &host);
    // The codes are shown, never edited here.
    void Fill() override;
    // Names and codes, trimmed.
    void Apply() override;

    std::array<QLineEdit *, 2> DoorNameEdits{};
    std::array<QLineEdit *, 2> DoorEntryCodeEdits{};
};

class TDirectoriesPage : public TOptionsPage {
public:
    static constexpr int DirectoryBoxCount = 18;

    // connectOutlook switches the Outlook source on at OK; its result is not looked at.
    TDirectoriesPage(TOptionsPageHost &host, std::function<bool()> connectOutlook);
    void Fill() override;
    // The sources, then the display fields.
    void Apply() override;
    void AfterTranslation() override;

    void ForwardingStatusCheckBoxClick();
    void ForwardingDestinationCheckBoxClick();

    // In the order of their settings: the three sources, then the fifteen display fields.
    std::array<QCheckBox *, DirectoryBoxCount> DirectoryCheckBoxes{};
    QCheckBox *ForwardingStatusCheckBox;
    QCheckBox *ForwardingDestinationCheckBox;
    QCheckBox *ForwardingDestinationStatusCheckBox;

private:
    std::function<bool()> m_ConnectOutlook;
};

class TConferencingPage : public TOptionsPage {
public:
    explicit TConferencingPage(TOptionsPageHost &host);
    void Fill() override;
    // The room names, trimmed.
    void Apply() override;

    void ConfRoomNameEditChange(QLineEdit *edit);

    std::array<QLineEdit *, 2> ConfRoomNameEdits{};
};

// The current shortcuts are edited in place: OK commits them, Cancel reverts them.
class TKeyMappingPage : public TOptionsPage {
public:
    explicit TKeyMappingPage(TOptionsPageHost &host);
    ~TKeyMappingPage() override;
    void Fill() override;
    void Apply() override;
    void Shown() override;
    void AfterTranslation() override;
    void SkinnedButtons(std::vector<QPushButton *> &buttons) const override;
    // The grid's rows as high as the font asks.
    void FitRowsToFont(double scale);

    void KeyMappingTabSheetShow();
    void KeyMappingCategoryComboBoxChange();
    void KeyMappingEditorSetEditText(int row, const QString &text);
    void ResetAllButtonClick();

    QLabel *KeyMappingCategoryLabel;
    QComboBox *KeyMappingCategoryComboBox;
    QTableWidget *KeyMappingEditor;
    QLabel *ShortCutConflictLabel;
    QPushButton *ResetAllButton;

private:
    void ShowConflict(int shortCut);
    // The first conflict, else the first key the desktop takes, else nothing.
    void ShowWarnings();
    void ShowTakenByDesktop(TShortCut shortCut);

    bool m_GridFilled = false;
    std::unique_ptr<TStringList> m_ShortCutTexts;
    std::unique_ptr<TStringList> m_CategoryNames;
    std::unique_ptr<TStringList> m_CategoryItems;
};

// The call notes are the administrator's: hidden otherwise, and written back while hidden too.
class TKeyboardActionsPage : public TOptionsPage {
public:
    TKeyboardActionsPage(TOptionsPageHost &host, bool adminMode);
    void Fill() override;
    void Apply() override;

    QRadioButton *NumericDialPadRadioButton;
    QRadioButton *NumericSearchRadioButton;
    QRadioButton *AlphabeticNotesRadioButton;
    QRadioButton *AlphabeticSearchRadioButton;
    QGroupBox *CallNotesGroupBox;
    QLabel *CallNotesLabel;
    QSpinBox *CallNotesSpinEdit;

private:
    bool m_AdminMode;
};

class TAppearancePage : public TOptionsPage {
public:
    explicit TAppearancePage(TOptionsPageHost &host);
    void Fill() override;
    // A font box left alone keeps the stored name, even one this desktop lacks.
    void Apply() override;
    void SkinnedButtons(std::vector<QPushButton *> &buttons) const override;

    // The call-status colour boxes: name and caption by position.
    static QString CallStatusColorName(int index);
    static QString CallStatusColorCaption(int index);
    void CustomSkinCheckBoxClick();
    void BrowseForSkinButtonClick();

    QFontComboBox *FontComboBox;
    QCheckBox *UseSystemColorsCheckBox;
    QCheckBox *CustomSkinCheckBox;
    QLabel *CustomSkinLabel;
    QLineEdit *CustomSkinEdit;
    QPushButton *BrowseForSkinButton;
    std::array<TColorBox *, 5> CallStatusColors{};

private:
    // The family the font box showed when filled.
    QString m_ShownFontFamily;
};

// "Pultra": saving the profile, the window's general behaviour and the call history's retention,
// which the opener passes in and reads back.
class TSavePage : public TOptionsPage {
public:
    static constexpr int MaxRetentionPeriod = 365;

    explicit TSavePage(TOptionsPageHost &host);
    void Fill() override;
    void Apply() override;

    void SetRetentionPeriod(int days);
    int RetentionPeriod() const;
    void UpDown1ChangingEx(int position);

    QRadioButton *AutoSaveRadioButton;
    QRadioButton *PromptSaveRadioButton;
    QCheckBox *PopPultraCheckBox;
    QCheckBox *HideOnCloseCheckBox;
    QCheckBox *AutoDirectoryRefreshCheckBox;
    QLabel *RetentionLabel;
    QLineEdit *RetentionEdit;
    QSpinBox *UpDown1;
};

class TIMConfigPage : public TOptionsPage {
public:
    explicit TIMConfigPage(TOptionsPageHost &host);
    void Fill() override;
    void Apply() override;

    QCheckBox *IMEnabledCheckBox;
};
