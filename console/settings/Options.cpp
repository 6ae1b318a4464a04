#include "console/settings/Options.h"

#include "console/Browseutilunit.h"
#include "console/Editutil.h"
#include "console/Listviewutil.h"
#include "console/Localeutil.h"
#include "console/MessageBox.h"
#include "console/calls/Doorentry.h"
#include "console/calls/Parkslot.h"
#include "console/calls/Parkslotsettingslist.h"
#include "console/calls/Queuemode.h"
#include "console/calls/Queuesettingslist.h"
#include "console/collab/Conferencing.h"
#include "console/SharedLists.h"
#include "console/people/BLFGroup.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/Directory.h"
#include "console/people/HuntList.h"
#include "console/settings/ColorBox.h"
#include "console/settings/Keymapping.h"
#include "console/settings/ListViewColumns.h"
#include "console/settings/LocalDirectoryModel.h"
#include "console/settings/OptionsListPage.h"
#include "console/settings/OptionsListRules.h"
#include "console/settings/Templatesettings.h"
#include "engine/HHComp.h"
#include "engine/Lang.h"
#include "platform/Component.h"
#include "platform/StringList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

struct PageInfo {
    const char *Name;
    const char *Caption;
    int HelpContext;
};

constexpr std::array<PageInfo, TOptionsForm::PageCount> PageTable{{
    {"IncomingCallsSheet", "Incoming Calls", 1100},
    {"QueueModeTabSheet", "Queue Mode", 1300},
    {"ParkSlotsTabSheet", "Park Slots", 1400},
    {"BLFGroupsTabSheet", "BLF Groups", 1500},
    {"DoorEntrySheet", "Door Release", 1600},
    {"DirectoriesSheet", "Directories", 1700},
    {"ConferencingTabSheet", "Conferencing", 1800},
    {"KeyMappingTabSheet", "Keyboard Mapping", 1900},
    {"KeyboardActionsTabSheet", "Keyboard Actions", 2000},
    {"AppearanceSheet", "Appearance", 2100},
    {"SaveTabSheet", "Pultra", 2200},
    {"IMConfigSheet", "Instant Messaging", 0},
}};

struct DirectoryBoxInfo {
    const char *Name;
    const char *Caption;
    bool TDirectory::*Setting;
};

// The three sources first, then the fifteen display fields.
constexpr std::array<DirectoryBoxInfo, TOptionsForm::DirectoryBoxCount> DirectoryBoxTable{{
    {"LocalDirectoryCheckBox", "Hollex Pultra &Local Directory", &TDirectory::LocalDirectory},
    {"HollexDirectoryCheckBox", "&Hollex Directory", &TDirectory::HollexDirectory},
    {"MicrosoftOutlookCheckBox", "Microsoft &Outlook Contacts Folder", &TDirectory::OutlookContactsFolder},
    {"NameCheckBox", "Name", &TDirectory::DisplayUserName},
    {"ExtensionCheckBox", "Extension", &TDirectory::DisplayExtension},
    {"DDICheckBox", "&Phone Number", &TDirectory::DisplayPhoneNumber},
    {"StatusCheckBox", "B&usy Status", &TDirectory::DisplayBusyStatus},
    {"DNDStatusCheckBox", "Do No&t Disturb Status", &TDirectory::DisplayDNDStatus},
    {"ForwardingStatusCheckBox", "&Forwarding Status", &TDirectory::DisplayDivertStatus},
    {"ForwardingDestinationCheckBox", "Fo&rwarding Destination", &TDirectory::DisplayDivertDestination},
    {"ForwardingDestinationStatusCheckBox", "For&warding Destination Status",
     &TDirectory::DisplayDivertDestinationStatus},
    {"MobileNumberCheckBox", "&Mobile Number", &TDirectory::DisplayMobileNumber},
    {"FaxNumberCheckBox", "Fa&x Number", &TDirectory::DisplayFaxNumber},
    {"EmailAddressCheckBox", "&Email Address", &TDirectory::DisplayEmailAddress},
    {"LoginStatusCheckBox", "Logi&n Status", &TDirectory::DisplayLoginStatus},
    {"GroupStatusCheckBox", "&Group Status", &TDirectory::DisplayGroupStatus},
    {"AbsentMessageCheckBox", "&Absent Message", &TDirectory::DisplayAbsentMessage},
    {"VoiceMailMessagesCheckBox", "New &Voice Mail Messages", &TDirectory::DisplayNewMessageCount},
}};

struct ColorInfo {
    const char *Name;
    const char *Caption;
    int TTemplateSettings::*Setting;
};

constexpr std::array<ColorInfo, 5> CallStatusColorTable{{
    {"IdleColorBox", "&Idle:", &TTemplateSettings::IdleCallColor},
    {"IncomingAlertingColorBox", "&Alerting - Incoming:", &TTemplateSettings::IncomingAlertingCallColor},
    {"OutgoingAlertingColorBox", "Alerting - &Outgoing:", &TTemplateSettings::OutgoingAlertingCallColor},
    {"ConnectedColorBox", "Co&nnected:", &TTemplateSettings::ConnectedCallColor},
    {"ReturnCallColorBox", "&Return Call:", &TTemplateSettings::ReturnCallColor},
}};

constexpr std::size_t SourceBoxCount = 3;
constexpr int DefaultGridRowHeight = 18;
constexpr int GridDropDownRows = 13;

QString Padded(const QString &caption) {
    return QStringLiteral("   ") + caption + QStringLiteral("   ");
}

// The shortcut column's editor: a drop-down of the selectable texts that cannot be typed into.
class TShortCutPickDelegate : public QStyledItemDelegate {
public:
    TShortCutPickDelegate(const TStringList *texts, QObject *parent)
        : QStyledItemDelegate(parent), m_Texts(texts) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
        auto *combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(GridDropDownRows);
        // A list that drops down: the style's own popup would ignore the row count.
        combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        combo->addItems(m_Texts->ToQStringList());
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        auto *combo = static_cast<QComboBox *>(editor);
        combo->setCurrentIndex(combo->findText(index.data().toString(), Qt::MatchExactly));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        const QString text = static_cast<QComboBox *>(editor)->currentText();
        if (text != index.data().toString())
            model->setData(index, text);
    }

private:
    const TStringList *m_Texts;
};

void SelectFirstRow(QTreeWidget *view) {
    if (view->topLevelItemCount() > 0)
        view->setCurrentItem(view->topLevelItem(0));
}

} // namespace

int TOptionsForm::PageHelpContext(int page) {
    return page >= 0 && page < PageCount ? PageTable[static_cast<std::size_t>(page)].HelpContext : 0;
}

TComponent *TOptionsForm::AddControl(const QString &name, QObject *object) {
    return new TComponent(m_Component, name, object);
}

TOptionsForm::TOptionsForm(QWidget *owner, const TSkinData *skinData, TBLFManager *blfManager,
                           const TOptionsContext &context)
    : QDialog(owner),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("OptionsForm"), this)),
      m_ChildSkinData(skinData), m_BLFManager(blfManager), m_Context(context),
      m_QueueList(std::make_unique<TQueueSettingsList>()), m_QueueNames(std::make_unique<TStringList>()),
      m_ParkSlotList(std::make_unique<TParkSlotSettingsList>()),
      m_BLFGroupList(std::make_unique<TBLFGroupSettingsList>()),
      m_LocalDirectoryLines(std::make_unique<TStringList>()),
      m_ShortCutTexts(std::make_unique<TStringList>()), m_CategoryNames(std::make_unique<TStringList>()),
      m_CategoryItems(std::make_unique<TStringList>()) {
    setWindowTitle(QStringLiteral("Configure Preferences"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_QueueNames->SetCaseSensitive(true);
    // Sorted with case ignored; the same entry twice stays twice.
    m_LocalDirectoryLines->SetCaseSensitive(false);
    m_LocalDirectoryLines->SetDuplicates(TDuplicates::dupAccept);
    m_LocalDirectoryLines->SetSorted(true);
    OptionsLang = new TLanguage(m_Component, QStringLiteral("OptionsLang"));
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));

    OptionsPageControl = new QTabWidget(this);
    AddControl(QStringLiteral("OptionsPageControl"), OptionsPageControl);
    for (int page = 0; page < PageCount; ++page) {
        QWidget *sheet = nullptr;
        switch (page) {
        case IncomingCallsPage:
            sheet = BuildIncomingCallsPage();
            break;
        case QueueModePage:
        case ParkSlotsPage:
        case BLFGroupsPage:
            sheet = BuildListPage(page);
            break;
        case DoorEntryPage:
            sheet = BuildDoorEntryPage();
            break;
        case DirectoriesPage:
            sheet = BuildDirectoriesPage();
            break;
        case ConferencingPage:
            sheet = BuildConferencingPage();
            break;
        case KeyMappingPage:
            sheet = BuildKeyMappingPage();
            break;
        case KeyboardActionsPage:
            sheet = BuildKeyboardActionsPage();
            break;
        case AppearancePage:
            sheet = BuildAppearancePage();
            break;
        case SavePage:
            sheet = BuildSavePage();
            break;
        default:
            sheet = BuildIMConfigPage();
            break;
        }
        const PageInfo &info = PageTable[static_cast<std::size_t>(page)];
        Pages[static_cast<std::size_t>(page)] = sheet;
        OptionsPageControl->addTab(sheet, QString::fromLatin1(info.Caption));
        AddControl(QString::fromLatin1(info.Name), sheet);
    }

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    AddControl(QStringLiteral("OKButton"), OKButton);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    AddControl(QStringLiteral("CancelButton"), CancelButton);
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    AddControl(QStringLiteral("HelpButton"), HelpButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {OKButton, CancelButton, HelpButton})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(OptionsPageControl);
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

    FillPages(skinData);
}

void TOptionsForm::FillPages(const TSkinData *skinData) {
    TTemplateSettings *settings = gp_TemplateSettings;
    TKeyMapping *keys = GetKeyMapping();
    TDirectory *directory = gp_Directory;

    // 1. Translation.
    OptionsLang->OnAfterTranslation = [this](QObject *) { OptionsLangAfterTranslation(); };
    OptionsLang->SetLanguageFile(g_LanguageFile);
    OptionsLang->Translate();
    OptionsLangAfterTranslation();
    setWindowTitle(OptionsLang->TranslateUserMessage(QStringLiteral("Configure Preferences")));
    m_RecallQueueText = OptionsLang->TranslateUserMessage(QStringLiteral("Recall Queue"));

    // 2. The data folder; a failure is not reported.
    m_DataPath = GetUserDataPath(QStringLiteral("\\Data"));
    QDir().mkpath(m_DataPath);

    // 3. Incoming Calls.
    OptionsPageControl->setCurrentIndex(IncomingCallsPage);
    if (directory) {
        m_LocalDirectoryPath = directory->LocalDirectoryFile;
        ScriptFileEdit->setText(directory->OtherIncomingCallsScriptFile);
        MediaFileEdit->setText(directory->OtherIncomingCallsMediaFile);
    }
    LoadLocalDirectoryFile();
    UpdateIncomingCallButtons();

    // 4, 5. Queues, park parkSlots, BLF groups, alarm handling.
    FillQueuePage();
    FillParkSlotPage();
    FillBLFGroupPage();
    const int alarmHandling = settings ? settings->AlarmHandling : 1;
    (alarmHandling == 2   ? AskRadioButton
     : alarmHandling == 3 ? IgnoreAlarmRadioButton
                          : RestoreRadioButton)
        ->setChecked(true);

    // 6. Doors: the codes are shown, never edited here.
    TDoorEntry *doors = GetDoorEntry();
    for (int door = 0; door < TDoorEntry::DoorCount; ++door) {
        DoorNameEdits[static_cast<std::size_t>(door)]->setText(doors->GetName(door));
        DoorEntryCodeEdits[static_cast<std::size_t>(door)]->setText(doors->GetEntryCode(door));
        DoorEntryCodeEdits[static_cast<std::size_t>(door)]->setEnabled(false);
    }

    // 7. Conference rooms.
    for (int room = 0; room < TConferencing::RoomCount; ++room)
        ConfRoomNameEdits[static_cast<std::size_t>(room)]->setText(ConferencingSettings()->GetRoomName(room));

    // 8. Directories.
    for (std::size_t i = 0; i < DirectoryBoxTable.size(); ++i)
        DirectoryCheckBoxes[i]->setChecked(directory ? directory->*DirectoryBoxTable[i].Setting : false);
    ForwardingStatusCheckBoxClick();

    // 9. Keyboard Mapping.
    m_GridFilled = false;
    keys->GetShortCutTexts(m_ShortCutTexts.get());
    keys->GetCategoryNames(m_CategoryNames.get());
    KeyMappingCategoryComboBox->addItems(m_CategoryNames->ToQStringList());
    if (g_LocaleExt == QStringLiteral("rus")) {
        KeyMappingCategoryLabel->move(52, KeyMappingCategoryLabel->y());
        KeyMappingCategoryComboBox->setGeometry(110, KeyMappingCategoryComboBox->y(), 465,
                                                KeyMappingCategoryComboBox->height());
    }
    KeyMappingEditor->setItemDelegateForColumn(
        1, new TShortCutPickDelegate(m_ShortCutTexts.get(), KeyMappingEditor));
    KeyMappingCategoryComboBox->setCurrentIndex(0);
    KeyMappingCategoryComboBoxChange();

    // 10. Keyboard Actions.
    if (settings) {
        (settings->AlphabeticKeyAction == 1 ? AlphabeticNotesRadioButton : AlphabeticSearchRadioButton)
            ->setChecked(true);
        (settings->NumericKeyAction == 1 ? NumericDialPadRadioButton : NumericSearchRadioButton)
            ->setChecked(true);
        CallNotesSpinEdit->setValue(settings->CallNotesMaximumLength);
    }
    for (QWidget *widget :
         std::initializer_list<QWidget *>{CallNotesGroupBox, CallNotesLabel, CallNotesSpinEdit})
        widget->setVisible(m_Context.AdminMode);

    // 11. Appearance.
    if (settings) {
        FontComboBox->setCurrentFont(QFont(settings->FontName));
        UseSystemColorsCheckBox->setChecked(settings->UseSystemColors);
        CustomSkinCheckBox->setChecked(settings->ApplyCustomSkin);
        CustomSkinEdit->setText(settings->CustomSkin);
        for (std::size_t i = 0; i < CallStatusColorTable.size(); ++i)
            CallStatusColors[i]->SetValue(settings->*CallStatusColorTable[i].Setting);
    }
    m_ShownFontFamily = FontComboBox->currentFont().family();
    CustomSkinCheckBoxClick();

    // 12. Pultra and Instant Messaging.
    if (settings) {
        PopPultraCheckBox->setChecked(settings->PopPultra);
        HideOnCloseCheckBox->setChecked(settings->HideOnClose);
        (settings->SaveOption == 1 ? AutoSaveRadioButton : PromptSaveRadioButton)->setChecked(true);
        AutoDirectoryRefreshCheckBox->setChecked(settings->AutoDirectoryRefresh);
        IMEnabledCheckBox->setChecked(settings->EnabledInstantMessaging);
    }
    // Taken off the strip, not hidden: a hidden last tab leaves the strip's scroll arrows disabled
    // and its scrolling at the first tab.
    if (!m_Context.PortalPrimaryConfigured && !m_Context.CloudAccountEnabled)
        OptionsPageControl->removeTab(IMConfigPage);

    // 13. Default buttons.
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    for (QPushButton *button : {CancelButton, HelpButton}) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }

    // 14. Skin.
    if (settings && settings->IsCustomSkinUsable()) {
        std::vector<QPushButton *> skinned{OpenLocalDirectoryFileButton, BrowseForScriptFileButton,
                                           BrowseForMediaFileButton};
        for (TOptionsListPage *page :
             {LocalDirectoryListPage, QueueListPage, ParkSlotListPage, BLFGroupListPage})
            for (int command = 0; command < TOptionsListPage::CommandCount; ++command)
                if (QPushButton *button = page->Button(static_cast<TOptionsListPage::Command>(command)))
                    skinned.push_back(button);
        skinned.push_back(ResetAllButton);
        skinned.push_back(BrowseForSkinButton);
        for (QPushButton *button : skinned)
            button->setProperty("SkinDataName", QStringLiteral("button"));
        settings->ApplyAppearance(this, &SkinForm, skinData);
    } else if (settings) {
        settings->ApplyAppearance(this, &SkinForm, &SkinData);
    }

    // 15. Grid rows and list columns.
    const double scale = settings ? settings->GetFontScale() : 1.0;
    KeyMappingEditor->verticalHeader()->setDefaultSectionSize(static_cast<int>(DefaultGridRowHeight * scale));
    adjustSize();
    FitListViewColumns(QueueListView);
    FitListViewColumns(BLFGroupListView);
    for (QTreeView *view : {static_cast<QTreeView *>(QueueListView),
                            static_cast<QTreeView *>(BLFGroupListView), LocalDirectoryListView})
        view->installEventFilter(this);

    // 16 is the retention group's layout; 17. Help.
    HHComp->SetHelpFile(g_HelpFile.toStdString());
    connect(OptionsPageControl, &QTabWidget::currentChanged, this, [this] { OptionsPageControlChange(); });
    OptionsPageControl->tabBar()->installEventFilter(this);
    m_HelpContext = FormHelpContext;
}

QString TOptionsForm::DirectoryBoxName(int index) {
    return index >= 0 && index < DirectoryBoxCount
               ? QString::fromLatin1(DirectoryBoxTable[static_cast<std::size_t>(index)].Name)
               : QString();
}

QString TOptionsForm::DirectoryBoxCaption(int index) {
    return index >= 0 && index < DirectoryBoxCount
               ? QString::fromLatin1(DirectoryBoxTable[static_cast<std::size_t>(index)].Caption)
               : QString();
}

QString TOptionsForm::CallStatusColorName(int index) {
    return index >= 0 && index < static_cast<int>(CallStatusColorTable.size())
               ? QString::fromLatin1(CallStatusColorTable[static_cast<std::size_t>(index)].Name)
               : QString();
}

QString TOptionsForm::CallStatusColorCaption(int index) {
    return index >= 0 && index < static_cast<int>(CallStatusColorTable.size())
               ? QString::fromLatin1(CallStatusColorTable[static_cast<std::size_t>(index)].Caption)
               : QString();
}

TOptionsForm::~TOptionsForm() {
    FormDestroy();
}

void TOptionsForm::FormDestroy() {
    // The model reads the lines until it is gone.
    if (m_LocalDirectoryModel) {
        LocalDirectoryListView->setModel(nullptr);
        delete m_LocalDirectoryModel;
        m_LocalDirectoryModel = nullptr;
    }
    m_LocalDirectoryLines.reset();
    m_QueueList.reset();
    m_ParkSlotList.reset();
    m_BLFGroupList.reset();
}

void TOptionsForm::FillQueuePage() {
    TKeyMapping *keys = GetKeyMapping();
    if (TQueueMode *queues = gp_QueueMode) {
        for (int i = 0; i < queues->Count(); ++i) {
            m_QueueList->Add(new TQueueSettingsListEntry(
                queues->GetQueueName(i), keys->GetQueueShortCut(i), queues->GetCallsInQueueAlarm(i),
                queues->GetWaitingTimeAlarm(i), queues->GetCallThreshold(i),
                queues->GetWaitingTimeThreshold(i), queues->GetMediaFile(i)));
            new QTreeWidgetItem(QueueListView);
            WriteQueueRow(i);
        }
        NormalQueueColor->SetValue(queues->NormalQueueColor);
        AlarmQueueColor->SetValue(queues->AlarmQueueColor);
    } else {
        NormalQueueColor->SetValue(TQueueMode::DefaultNormalQueueColor);
        AlarmQueueColor->SetValue(TQueueMode::DefaultAlarmQueueColor);
    }
    SelectFirstRow(QueueListView);
    FillSelectableQueueNames();
    UpdateQueueButtons();
}

void TOptionsForm::FillSelectableQueueNames() {
    QStringList flagged;
    if (const THuntList *groups = gp_HuntList)
        for (int i = 0; i < groups->Count(); ++i)
            if (groups->GetEntry(i)->QueueFlag())
                flagged << groups->GetEntry(i)->Name();
    QStringList used;
    for (int i = 0; i < m_QueueList->Count(); ++i)
        used << m_QueueList->GetItem(i)->QueueName;
    m_QueueNames->Clear();
    for (const QString &name : SelectableQueueNames(flagged, m_RecallQueueText, used))
        m_QueueNames->Add(name);
}

void TOptionsForm::FillParkSlotPage() {
    TKeyMapping *keys = GetKeyMapping();
    if (const TParkSlot *parkSlots = gp_ParkSlot)
        for (int i = 0; i < parkSlots->Count(); ++i) {
            m_ParkSlotList->Add(
                new TParkSlotSettingsListEntry(parkSlots->GetSlotID(i), keys->GetParkSlotShortCut(i)));
            new QTreeWidgetItem(ParkSlotListView);
            WriteParkSlotRow(i);
        }
    SelectFirstRow(ParkSlotListView);
    UpdateParkSlotButtons();
}

void TOptionsForm::FillBLFGroupPage() {
    // Without a busy-lamp manager the page lists nothing.
    for (int i = 0; m_BLFManager && i < m_BLFManager->GetBLFGroupCount(); ++i) {
        const TBLFGroup *group = m_BLFManager->GetBLFGroup(i);
        if (!group)
            continue;
        auto names = std::make_unique<TStringList>();
        auto numbers = std::make_unique<TStringList>();
        group->GetMembers(names.get(), numbers.get());
        const int row = m_BLFGroupList->AddEntry(
            new TBLFGroupSettingsListEntry(group->Name(), names.release(), numbers.release()));
        new QTreeWidgetItem(BLFGroupListView);
        WriteBLFGroupRow(row);
    }
    SelectFirstRow(BLFGroupListView);
    UpdateBLFGroupButtons();
}

void TOptionsForm::SetPage(int page) {
    if (page >= 0 && page < PageCount)
        OptionsPageControl->setCurrentIndex(page);
    OptionsPageControlChange();
}

void TOptionsForm::SetRetentionPeriod(int days) {
    UpDown1->setValue(days);
    RetentionEdit->setText(QString::number(UpDown1->value()));
}

int TOptionsForm::RetentionPeriod() const {
    return UpDown1->value();
}

void TOptionsForm::UpDown1ChangingEx(int position) {
    if (position < 0 || position > MaxRetentionPeriod)
        return;
    RetentionEdit->setText(QString::number(position));
}

void TOptionsForm::OptionsPageControlChange() {
    m_HelpContext = PageHelpContext(OptionsPageControl->currentIndex());
    switch (OptionsPageControl->currentIndex()) {
    case IncomingCallsPage:
        IncomingCallsSheetShow();
        break;
    case QueueModePage:
        QueueModeTabSheetShow();
        break;
    case ParkSlotsPage:
        ParkSlotsTabSheetShow();
        break;
    case BLFGroupsPage:
        BLFGroupsTabSheetShow();
        break;
    case KeyMappingPage:
        KeyMappingTabSheetShow();
        break;
    default:
        break;
    }
}

void TOptionsForm::HelpButtonClick() {
    const int context = PageHelpContext(OptionsPageControl->currentIndex());
    HHComp->HelpContext(context != 0 ? context : DefaultHelpContext);
}

void TOptionsForm::OptionsLangAfterTranslation() {
    // The translator has set the captions; a second run pads nothing twice.
    for (int page = 0; page < PageCount; ++page)
        OptionsPageControl->setTabText(page, Padded(OptionsPageControl->tabText(page).trimmed()));
    const auto columns = [](QTreeView *view, std::initializer_list<const char *> captions) {
        int column = 0;
        for (const char *caption : captions)
            TranslateListViewColumn(view, column++, QString::fromLatin1(caption));
    };
    columns(LocalDirectoryListView, {"Name", "Number", "Script File", "Media File"});
    columns(QueueListView, {"Name", "Number", "Alarm Thresholds", "Short Cut"});
    columns(ParkSlotListView, {"Park Slot ID", "Short Cut"});
    columns(BLFGroupListView, {"Group Name", "Group Members"});
    KeyMappingEditor->setHorizontalHeaderLabels(
        {OptionsLang->TranslateUserMessage(QStringLiteral("Function")),
         OptionsLang->TranslateUserMessage(QStringLiteral("Short Cut or Hot Key"))});
    for (QCheckBox *box : DirectoryCheckBoxes)
        if (!box->text().startsWith(QLatin1Char(' ')))
            box->setText(QLatin1Char(' ') + box->text());
}

void TOptionsForm::KeyMappingCategoryComboBoxChange() {
    m_GridFilled = false;
    GetKeyMapping()->GetCategoryItems(m_CategoryItems.get(), KeyMappingCategoryComboBox->currentIndex());
    KeyMappingEditor->setRowCount(0);
    KeyMappingEditor->setRowCount(m_CategoryItems->Count());
    for (int row = 0; row < m_CategoryItems->Count(); ++row) {
        auto *name = new QTableWidgetItem(m_CategoryItems->Names(row));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        KeyMappingEditor->setItem(row, 0, name);
        KeyMappingEditor->setItem(row, 1, new QTableWidgetItem(m_CategoryItems->ValueFromIndex(row)));
    }
    m_GridFilled = true;
}

void TOptionsForm::KeyMappingEditorSetEditText(int row, const QString &text) {
    if (!m_GridFilled)
        return;
    TKeyMapping *keys = GetKeyMapping();
    if (keys->SetShortCutText(KeyMappingCategoryComboBox->currentIndex(), row, text))
        ShowConflict(TKeyMapping::TextToShortCut(text));
    else
        ShowConflict(keys->FindConflict());
}

void TOptionsForm::ShowConflict(int shortCut) {
    if (shortCut == 0) {
        ShortCutConflictLabel->clear();
        return;
    }
    ShortCutConflictLabel->setText(
        QLatin1Char(' ') +
        OptionsLang->TranslateUserMessage(
            QStringLiteral("Warning: The following Short Cut is assigned to more than one function:")) +
        QLatin1Char(' ') + TKeyMapping::ShortCutToText(static_cast<TShortCut>(shortCut)));
}

void TOptionsForm::KeyMappingTabSheetShow() {
    KeyMappingCategoryComboBoxChange();
    ShowConflict(GetKeyMapping()->FindConflict());
}

void TOptionsForm::ResetAllButtonClick() {
    GetKeyMapping()->RestoreDefaults();
    KeyMappingCategoryComboBoxChange();
    ShowConflict(GetKeyMapping()->FindConflict());
}

void TOptionsForm::ForwardingStatusCheckBoxClick() {
    const bool status = ForwardingStatusCheckBox->isChecked();
    ForwardingDestinationCheckBox->setEnabled(status);
    if (!status)
        ForwardingDestinationCheckBox->setChecked(false);
    ForwardingDestinationCheckBoxClick();
}

void TOptionsForm::ForwardingDestinationCheckBoxClick() {
    const bool both = ForwardingStatusCheckBox->isChecked() && ForwardingDestinationCheckBox->isChecked();
    ForwardingDestinationStatusCheckBox->setEnabled(both);
    if (!both)
        ForwardingDestinationStatusCheckBox->setChecked(false);
}

void TOptionsForm::ConfRoomNameEditChange(QLineEdit *edit) {
    CheckEditForbiddenChars(edit, FileNameForbiddenCharacters);
}

void TOptionsForm::CustomSkinCheckBoxClick() {
    const bool on = CustomSkinCheckBox->isChecked();
    for (QWidget *widget :
         std::initializer_list<QWidget *>{CustomSkinLabel, CustomSkinEdit, BrowseForSkinButton})
        widget->setEnabled(on);
}

void TOptionsForm::BrowseForSkinButtonClick() {
    CustomSkinEdit->setText(BrowseForSkinFile(this, CustomSkinEdit->text()));
}

void TOptionsForm::BrowseForScriptFileButtonClick() {
    ScriptFileEdit->setText(BrowseForScriptFile(this, ScriptFileEdit->text()));
}

void TOptionsForm::BrowseForMediaFileButtonClick() {
    MediaFileEdit->setText(BrowseForMediaFile(this, MediaFileEdit->text()));
}

void TOptionsForm::FitListViewColumns(QTreeView *listView) {
    auto design = std::find_if(m_DesignWidths.begin(), m_DesignWidths.end(),
                               [listView](const auto &entry) { return entry.first == listView; });
    if (!listView || !listView->model() || design == m_DesignWidths.end())
        return;
    const QFontMetrics metrics(listView->header()->font());
    std::vector<int> captions;
    for (int column = 0; column < listView->model()->columnCount(); ++column)
        captions.push_back(metrics.horizontalAdvance(
            listView->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()));
    const double scale = gp_TemplateSettings ? gp_TemplateSettings->GetFontScale() : 1.0;
    const std::vector<int> widths =
        ::FitListViewColumns(design->second, captions, scale, listView->viewport()->width());
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const int caption = column < captions.size() ? captions[column] : 0;
        // An automatic column that was not resized shows its caption.
        listView->setColumnWidth(static_cast<int>(column), widths[column] > 0
                                                               ? widths[column]
                                                               : caption + static_cast<int>(12 * scale));
    }
}

void TOptionsForm::OKButtonClick() {
    TKeyMapping *keys = GetKeyMapping();
    // 1. A shared shortcut keeps the dialog open with nothing written.
    if (keys->FindConflict() != 0) {
        MessageBoxInfo_t box;
        box.Owner = this;
        box.Text = OptionsLang->TranslateUserMessage(
            QStringLiteral("A Short Cut or Hot Key is currently assigned to more than one function."));
        box.Caption = OptionsLang->TranslateUserMessage(QStringLiteral("Keyboard Mapping Conflict"));
        box.Flags = MB_OK | MB_ICONEXCLAMATION;
        ShowMessageBox(box);
        OptionsPageControl->setCurrentIndex(KeyMappingPage);
        return;
    }
    // The edited local directory is written before any setting, so that a failed save keeps the
    // dialog open with nothing written and nothing lost.
    if (m_LocalDirectoryModified && !SaveLocalDirectoryFile()) {
        ShowLocalDirectorySaveFailure();
        return;
    }
    TTemplateSettings *settings = gp_TemplateSettings;
    TDirectory *directory = gp_Directory;

    // 2. Default call handling.
    if (directory) {
        directory->OtherIncomingCallsScriptFile = ScriptFileEdit->text();
        directory->OtherIncomingCallsMediaFile = MediaFileEdit->text();
    }

    // 3. Queues and their colours.
    if (TQueueMode *queues = gp_QueueMode) {
        int recallIndex = -1;
        for (int i = 0; i < m_QueueList->Count() && recallIndex < 0; ++i)
            if (m_QueueList->GetItem(i)->QueueName == m_RecallQueueText)
                recallIndex = i;
        queues->Assign(m_QueueList.get(), recallIndex);
        queues->NormalQueueColor = NormalQueueColor->Value();
        queues->AlarmQueueColor = AlarmQueueColor->Value();
    }

    // 4. Alarm handling.
    if (settings)
        settings->AlarmHandling = AskRadioButton->isChecked()           ? 2
                                  : IgnoreAlarmRadioButton->isChecked() ? 3
                                                                        : 1;

    // 5. Busy-lamp groups and park slots.
    if (m_BLFManager)
        m_BLFManager->ApplyGroupSettings(m_BLFGroupList.get());
    if (TParkSlot *parkSlots = gp_ParkSlot)
        parkSlots->Assign(m_ParkSlotList.get());

    // 6, 7. Doors and conference rooms, trimmed.
    TDoorEntry *doors = GetDoorEntry();
    for (int door = 0; door < TDoorEntry::DoorCount; ++door) {
        doors->SetName(door, DoorNameEdits[static_cast<std::size_t>(door)]->text().trimmed());
        doors->SetEntryCode(door, DoorEntryCodeEdits[static_cast<std::size_t>(door)]->text().trimmed());
    }
    for (int room = 0; room < TConferencing::RoomCount; ++room)
        ConferencingSettings()->SetRoomName(
            room, ConfRoomNameEdits[static_cast<std::size_t>(room)]->text().trimmed());

    // 8, 9. Directory sources and display fields; the local directory file, saved above.
    if (directory) {
        directory->LocalDirectory = DirectoryCheckBoxes[0]->isChecked();
        directory->HollexDirectory = DirectoryCheckBoxes[1]->isChecked();
        if (DirectoryCheckBoxes[2]->isChecked()) {
            if (m_Context.ConnectOutlook)
                m_Context.ConnectOutlook();
            directory->OutlookContactsFolder = true;
        } else {
            directory->OutlookContactsFolder = false;
        }
        for (std::size_t i = SourceBoxCount; i < DirectoryBoxTable.size(); ++i)
            directory->*DirectoryBoxTable[i].Setting = DirectoryCheckBoxes[i]->isChecked();
        directory->LocalDirectoryFile = m_LocalDirectoryPath;
    }

    // 10. The key mapping.
    keys->Commit();

    if (settings) {
        // 11, 12. Key actions and call notes (written back while hidden too).
        settings->AlphabeticKeyAction =
            AlphabeticNotesRadioButton->isChecked() && !AlphabeticSearchRadioButton->isChecked() ? 1 : 2;
        settings->NumericKeyAction =
            NumericDialPadRadioButton->isChecked() && !NumericSearchRadioButton->isChecked() ? 1 : 2;
        settings->CallNotesMaximumLength = CallNotesSpinEdit->value();

        // 13. Appearance. A font box left alone keeps the stored name, even one this desktop lacks.
        const QString family = FontComboBox->currentFont().family();
        if (family != m_ShownFontFamily)
            settings->FontName = family;
        settings->UseSystemColors = UseSystemColorsCheckBox->isChecked();
        settings->ApplyCustomSkin = CustomSkinCheckBox->isChecked();
        settings->CustomSkin = CustomSkinEdit->text();
        for (std::size_t i = 0; i < CallStatusColorTable.size(); ++i)
            settings->*CallStatusColorTable[i].Setting = CallStatusColors[i]->Value();

        // 14. The Pultra and messaging pages.
        settings->PopPultra = PopPultraCheckBox->isChecked();
        settings->HideOnClose = HideOnCloseCheckBox->isChecked();
        settings->EnabledInstantMessaging = IMEnabledCheckBox->isChecked();
        settings->AutoDirectoryRefresh = AutoDirectoryRefreshCheckBox->isChecked();
        settings->SaveOption = AutoSaveRadioButton->isChecked() ? 1 : 2;
    }
    done(OkResult);
}

void TOptionsForm::CancelButtonClick() {
    GetKeyMapping()->Revert();
    done(CancelResult);
}

void TOptionsForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_Shown)
        return;
    m_Shown = true;
    // The pages have their real size only now: the columns are fitted to it once more.
    for (QWidget *page : {Pages[IncomingCallsPage], Pages[QueueModePage], Pages[BLFGroupsPage]}) {
        page->setGeometry(OptionsPageControl->currentWidget()->geometry());
        if (page->layout())
            page->layout()->activate();
    }
    FitListViewColumns(QueueListView);
    FitListViewColumns(BLFGroupListView);
    FitListViewColumns(LocalDirectoryListView);
    for (QTreeView *view : {static_cast<QTreeView *>(QueueListView),
                            static_cast<QTreeView *>(BLFGroupListView), LocalDirectoryListView})
        if (view->isVisible())
            m_FittedViews.insert(view);
}

bool TOptionsForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == OptionsPageControl->tabBar() && event->type() == QEvent::Wheel)
        return TabStripWheel(static_cast<QWheelEvent *>(event));
    // A page that was hidden at the first showing gets its width only when it is first shown.
    auto *view = qobject_cast<QTreeView *>(watched);
    const bool shown =
        event->type() == QEvent::Show || (event->type() == QEvent::Resize && view && view->isVisible());
    if (view && shown && !m_FittedViews.contains(view)) {
        m_FittedViews.insert(view);
        FitListViewColumns(view);
    }
    return QDialog::eventFilter(watched, event);
}

bool TOptionsForm::TabStripWheel(QWheelEvent *event) {
    // A touchpad's pixel scrolling already moves the strip; a wheel would change the page instead.
    if (!event->pixelDelta().isNull())
        return false;
    const QPoint delta = event->angleDelta();
    m_TabStripWheel += std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x();
    QTabBar *bar = OptionsPageControl->tabBar();
    for (; m_TabStripWheel <= -QWheelEvent::DefaultDeltasPerStep;
         m_TabStripWheel += QWheelEvent::DefaultDeltasPerStep)
        if (auto *arrow = bar->findChild<QToolButton *>(QStringLiteral("ScrollRightButton")))
            arrow->click();
    for (; m_TabStripWheel >= QWheelEvent::DefaultDeltasPerStep;
         m_TabStripWheel -= QWheelEvent::DefaultDeltasPerStep)
        if (auto *arrow = bar->findChild<QToolButton *>(QStringLiteral("ScrollLeftButton")))
            arrow->click();
    event->accept();
    return true;
}

void TOptionsForm::reject() {
    // Escape and the window's close answer Cancel.
    CancelButtonClick();
}
