#pragma once
// The options dialog "Configure Preferences": twelve pages that edit copies of the console's
// preferences and write them back only at OK. The key mapping is the exception: its current
// shortcuts are edited in place and committed at OK or reverted at Cancel.
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QWheelEvent;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeView;
class TBLFGroupSettingsList;
struct CustomCallEntry_t;
class TBLFManager;
class TLocalDirectoryModel;
class TOptionsListPage;
class TColorBox;
class TComponent;
class TDirectory;
class THHComp;
class TLanguage;
class TParkSlotSettingsList;
class TQueueSettingsList;
class TStringList;

// What the dialog needs of the main window.
struct TOptionsContext {
    bool AdminMode = false;
    bool PortalPrimaryConfigured = false;
    bool CloudAccountEnabled = false;
    // Switches the Outlook source on; its result is not looked at.
    std::function<bool()> ConnectOutlook;
};

class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int OkResult = 1;
    static constexpr int CancelResult = 2;
    static constexpr int FormHelpContext = 1100;
    static constexpr int DefaultHelpContext = 10;
    static constexpr int MaxRetentionPeriod = 365;

    enum Page {
        IncomingCallsPage,
        QueueModePage,
        ParkSlotsPage,
        BLFGroupsPage,
        DoorEntryPage,
        DirectoriesPage,
        ConferencingPage,
        KeyMappingPage,
        KeyboardActionsPage,
        AppearancePage,
        SavePage,
        IMConfigPage,
        PageCount
    };
    static constexpr int DirectoryBoxCount = 18;

    // The BLF manager may be null: the BLF page then lists nothing and OK leaves the groups alone. The
    // skin data is the window's child skin, which the entry dialogs wear too.
    TOptionsForm(QWidget *owner, const TSkinData *skinData, TBLFManager *blfManager,
                 const TOptionsContext &context);
    ~TOptionsForm() override;

    // The page's help context; 0 for none.
    static int PageHelpContext(int page);
    // The directory check boxes and call-status colour boxes: name and caption by position.
    static QString DirectoryBoxName(int index);
    static QString DirectoryBoxCaption(int index);
    static QString CallStatusColorName(int index);
    static QString CallStatusColorCaption(int index);
    // The help context F1 uses: the page control's and the form's.
    int HelpContext() const { return m_HelpContext; }
    void SetPage(int page);
    void SetRetentionPeriod(int days);
    int RetentionPeriod() const;

    void OKButtonClick();
    void CancelButtonClick();
    // Frees the local directory lines and the three copies.
    void FormDestroy();
    void HelpButtonClick();
    void OptionsPageControlChange();
    void OptionsLangAfterTranslation();
    void KeyMappingTabSheetShow();
    void KeyMappingCategoryComboBoxChange();
    void KeyMappingEditorSetEditText(int row, const QString &text);
    void ResetAllButtonClick();
    void ForwardingStatusCheckBoxClick();
    void ForwardingDestinationCheckBoxClick();
    void ConfRoomNameEditChange(QLineEdit *edit);
    void CustomSkinCheckBoxClick();
    void BrowseForSkinButtonClick();
    void BrowseForScriptFileButtonClick();
    void BrowseForMediaFileButtonClick();
    void UpDown1ChangingEx(int position);
    // Fits the view's design widths to its width.
    void FitListViewColumns(QTreeView *listView);

    // Queue Mode, Park Slots and BLF Groups.
    void QueueModeTabSheetShow();
    void QueueListViewSelectItem();
    void QueueListViewDblClick();
    void NewQueueEntryButtonClick();
    void EditQueueEntryButtonClick();
    void DeleteQueueEntryButtonClick();
    void MoveQueueUpButtonClick();
    void MoveQueueDownButtonClick();
    void ParkSlotsTabSheetShow();
    void ParkSlotListViewSelectItem();
    void ParkSlotListViewDblClick();
    void NewParkSlotEntryButtonClick();
    void EditParkSlotEntryButtonClick();
    void DeleteParkSlotEntryButtonClick();
    void MoveParkSlotUpButtonClick();
    void MoveParkSlotDownButtonClick();
    void BLFGroupsTabSheetShow();
    void BLFGroupListViewSelectItem();
    void BLFGroupListViewDblClick();
    void NewBLFGroupButtonClick();
    void EditBLFGroupButtonClick();
    void DeleteBLFGroupButtonClick();
    void MoveBLFGroupUpButtonClick();
    void MoveBLFGroupDownButtonClick();

    // The local directory of Incoming Calls.
    void IncomingCallsSheetShow();
    void LocalDirectoryListViewSelectItem();
    void LocalDirectoryListViewDblClick();
    void NewLocalDirectoryEntryButtonClick();
    void EditLocalDirectoryEntryButtonClick();
    void DeleteLocalDirectoryEntryButtonClick();
    void OpenLocalDirectoryFileButtonClick();
    void UpdateIncomingCallButtons();
    void LoadLocalDirectoryFile();
    // false when the file could not be written; the lines stay modified then.
    bool SaveLocalDirectoryFile();
    void AddLocalDirectoryLine(const QString &name, const QString &number, const QString &mediaFile,
                               const QString &scriptFile, bool select);
    // false when the open is to stop: Cancel, or a save after Yes that failed.
    bool ConfirmSaveLocalDirectory();
    QString LocalDirectoryPath() const { return m_LocalDirectoryPath; }
    bool LocalDirectoryModified() const { return m_LocalDirectoryModified; }
    const TStringList *LocalDirectoryLines() const { return m_LocalDirectoryLines.get(); }
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The wheel over the tab strip scrolls it by its arrows and keeps the page.
    bool TabStripWheel(QWheelEvent *event);

public:
    TSkinForm SkinForm;
    TSkinData SkinData; // the dialog's own look
    TLanguage *OptionsLang;
    THHComp *HHComp;
    QTabWidget *OptionsPageControl;
    std::array<QWidget *, PageCount> Pages{};
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;
    QMenu *LocalDirectoryPopupMenu;
    QMenu *QueuePopupMenu;
    QMenu *ParkSlotPopupMenu;
    QMenu *BLFGroupPopupMenu;

    // Incoming Calls.
    QTreeView *LocalDirectoryListView;
    TOptionsListPage *LocalDirectoryListPage;
    QPushButton *OpenLocalDirectoryFileButton;
    QLineEdit *ScriptFileEdit;
    QPushButton *BrowseForScriptFileButton;
    QLineEdit *MediaFileEdit;
    QPushButton *BrowseForMediaFileButton;
    // Queue Mode, Park Slots, BLF Groups.
    QTreeWidget *QueueListView;
    QTreeWidget *ParkSlotListView;
    QTreeWidget *BLFGroupListView;
    TOptionsListPage *QueueListPage;
    TOptionsListPage *ParkSlotListPage;
    TOptionsListPage *BLFGroupListPage;
    TColorBox *NormalQueueColor;
    TColorBox *AlarmQueueColor;
    QRadioButton *IgnoreAlarmRadioButton;
    QRadioButton *RestoreRadioButton;
    QRadioButton *AskRadioButton;
    // Door Release.
    std::array<QLineEdit *, 2> DoorNameEdits{};
    std::array<QLineEdit *, 2> DoorEntryCodeEdits{};
    // Directories, in the order of their settings.
    std::array<QCheckBox *, DirectoryBoxCount> DirectoryCheckBoxes{};
    QCheckBox *ForwardingStatusCheckBox;
    QCheckBox *ForwardingDestinationCheckBox;
    QCheckBox *ForwardingDestinationStatusCheckBox;
    // Conferencing.
    std::array<QLineEdit *, 2> ConfRoomNameEdits{};
    // Keyboard Mapping.
    QLabel *KeyMappingCategoryLabel;
    QComboBox *KeyMappingCategoryComboBox;
    QTableWidget *KeyMappingEditor;
    QLabel *ShortCutConflictLabel;
    QPushButton *ResetAllButton;
    // Keyboard Actions.
    QRadioButton *NumericDialPadRadioButton;
    QRadioButton *NumericSearchRadioButton;
    QRadioButton *AlphabeticNotesRadioButton;
    QRadioButton *AlphabeticSearchRadioButton;
    QGroupBox *CallNotesGroupBox;
    QLabel *CallNotesLabel;
    QSpinBox *CallNotesSpinEdit;
    // Appearance.
    QFontComboBox *FontComboBox;
    QCheckBox *UseSystemColorsCheckBox;
    QCheckBox *CustomSkinCheckBox;
    QLabel *CustomSkinLabel;
    QLineEdit *CustomSkinEdit;
    QPushButton *BrowseForSkinButton;
    std::array<TColorBox *, 5> CallStatusColors{};
    // Pultra.
    QRadioButton *AutoSaveRadioButton;
    QRadioButton *PromptSaveRadioButton;
    QCheckBox *PopPultraCheckBox;
    QCheckBox *HideOnCloseCheckBox;
    QCheckBox *AutoDirectoryRefreshCheckBox;
    QLabel *RetentionLabel;
    QLineEdit *RetentionEdit;
    QSpinBox *UpDown1;
    // Instant Messaging.
    QCheckBox *IMEnabledCheckBox;

private:
    TComponent *AddControl(const QString &name, QObject *object);
    QWidget *BuildIncomingCallsPage();
    QWidget *BuildListPage(int page);
    QWidget *BuildDoorEntryPage();
    QWidget *BuildDirectoriesPage();
    QWidget *BuildConferencingPage();
    QWidget *BuildKeyMappingPage();
    QWidget *BuildKeyboardActionsPage();
    QWidget *BuildAppearancePage();
    QWidget *BuildSavePage();
    QWidget *BuildIMConfigPage();
    void FillQueuePage();
    void FillSelectableQueueNames();
    void FillParkSlotPage();
    void FillBLFGroupPage();
    void UpdateQueueButtons();
    void UpdateParkSlotButtons();
    void UpdateBLFGroupButtons();
    // The list pages' rows, written from their entries.
    void WriteQueueRow(int row);
    void WriteParkSlotRow(int row);
    void WriteBLFGroupRow(int row);
    // Deletes the selected row of the page below the limit, after removeEntry took its entry from
    // the copy; selects the row that follows the rule. The deleted position, -1 for none.
    int DeleteSelectedRow(TOptionsListPage *page, int limit, const std::function<void(int)> &removeEntry);
    // Moves the selected row below the limit by one, after moveEntry(from, to) moved its entry; the
    // old position, -1 when nothing moved.
    int MoveSelectedRow(TOptionsListPage *page, int step, int limit,
                        const std::function<void(int, int)> &moveEntry);
    // The list focused when a row is selected, then New active while it is enabled.
    void FocusAfterNew(TOptionsListPage *page, bool added);
    void ShowLocalDirectorySaveFailure();
    // The local directory's entry dialog on the entry; true when confirmed.
    bool ShowEntryDialog(CustomCallEntry_t &entry, bool isNew);
    void FillPages(const TSkinData *skinData);
    void ShowConflict(int shortCut);

    TComponent *m_Component;
    // The opener's child skin data, worn by the entry dialogs.
    const TSkinData *m_ChildSkinData;
    TBLFManager *m_BLFManager;
    TOptionsContext m_Context;
    std::unique_ptr<TQueueSettingsList> m_QueueList;
    std::unique_ptr<TStringList> m_QueueNames;
    std::unique_ptr<TParkSlotSettingsList> m_ParkSlotList;
    std::unique_ptr<TBLFGroupSettingsList> m_BLFGroupList;
    QString m_RecallQueueText;
    QString m_DataPath;
    QString m_LocalDirectoryPath;
    std::unique_ptr<TStringList> m_LocalDirectoryLines;
    TLocalDirectoryModel *m_LocalDirectoryModel = nullptr;
    bool m_LocalDirectoryModified = false;
    bool m_GridFilled = false;
    std::unique_ptr<TStringList> m_ShortCutTexts;
    std::unique_ptr<TStringList> m_CategoryNames;
    std::unique_ptr<TStringList> m_CategoryItems;
    // The design widths of each list view, 0 or below for an automatic one.
    std::vector<std::pair<QTreeView *, std::vector<int>>> m_DesignWidths;
    // The fitted views that have been fitted at their real width.
    QSet<QTreeView *> m_FittedViews;
    // The family the font box showed at construction: an untouched box keeps the stored name.
    QString m_ShownFontFamily;
    int m_HelpContext = FormHelpContext;
    bool m_Shown = false;
    // The wheel's turn over the tab strip not yet spent on a step.
    int m_TabStripWheel = 0;
};
