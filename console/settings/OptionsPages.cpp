// The options dialog's pages of single settings.
#include "console/settings/OptionsPages.h"

#include "console/Browseutilunit.h"
#include "console/Localeutil.h"
#include "console/SharedLists.h"
#include "console/calls/Doorentry.h"
#include "console/collab/Conferencing.h"
#include "console/people/Directory.h"
#include "console/settings/ColorBox.h"
#include "console/settings/Keymapping.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Editutil.h"
#include "platform/Component.h"
#include "platform/StringList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int RoomNameLength = 10;
constexpr std::size_t SourceBoxCount = 3;
constexpr int MinCallNotesLength = 5;
constexpr int MaxCallNotesLength = 128;
constexpr int RetentionLabelGap = 15;
constexpr int DefaultGridRowHeight = 18;
constexpr int GridDropDownRows = 13;

struct DirectoryBoxInfo {
    const char *Name;
    const char *Caption;
    bool TDirectory::*Setting;
};

// The three sources first, then the fifteen display fields.
constexpr std::array<DirectoryBoxInfo, TDirectoriesPage::DirectoryBoxCount> DirectoryBoxTable{{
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

} // namespace

// Door Release.

TDoorEntryPage::TDoorEntryPage(TOptionsPageHost &host) : TOptionsPage(host) {
    auto *page = new QWidget;
    m_Sheet = page;
    auto *layout = new QVBoxLayout(page);
    const std::array<std::array<const char *, 3>, 2> captions{{
        {"Door 1", "&Name:", "&Entry Code:"},
        {"Door 2", "Na&me:", "Entry &Code:"},
    }};
    for (std::size_t door = 0; door < captions.size(); ++door) {
        auto *group = new QGroupBox(QString::fromLatin1(captions[door][0]), page);
        m_Host.AddControl(QStringLiteral("Door%1GroupBox").arg(door + 1), group);
        DoorNameEdits[door] = new QLineEdit(group);
        m_Host.AddControl(QStringLiteral("Door%1NameEdit").arg(door + 1), DoorNameEdits[door]);
        DoorEntryCodeEdits[door] = new QLineEdit(group);
        m_Host.AddControl(QStringLiteral("Door%1EntryCodeEdit").arg(door + 1), DoorEntryCodeEdits[door]);
        auto *grid = new QGridLayout(group);
        grid->addWidget(BuddyLabel(QString::fromLatin1(captions[door][1]), DoorNameEdits[door], group), 0, 0);
        grid->addWidget(DoorNameEdits[door], 0, 1);
        grid->addWidget(BuddyLabel(QString::fromLatin1(captions[door][2]), DoorEntryCodeEdits[door], group),
                        1, 0);
        grid->addWidget(DoorEntryCodeEdits[door], 1, 1);
        layout->addWidget(group);
    }
    layout->addStretch();
}

void TDoorEntryPage::Fill() {
    TDoorEntry *doors = GetDoorEntry();
    for (int door = 0; door < TDoorEntry::DoorCount; ++door) {
        DoorNameEdits[static_cast<std::size_t>(door)]->setText(doors->GetName(door));
        DoorEntryCodeEdits[static_cast<std::size_t>(door)]->setText(doors->GetEntryCode(door));
        DoorEntryCodeEdits[static_cast<std::size_t>(door)]->setEnabled(false);
    }
}

void TDoorEntryPage::Apply() {
    TDoorEntry *doors = GetDoorEntry();
    for (int door = 0; door < TDoorEntry::DoorCount; ++door) {
        doors->SetName(door, DoorNameEdits[static_cast<std::size_t>(door)]->text().trimmed());
        doors->SetEntryCode(door, DoorEntryCodeEdits[static_cast<std::size_t>(door)]->text().trimmed());
    }
}

// Directories.

TDirectoriesPage::TDirectoriesPage(TOptionsPageHost &host, std::function<bool()> connectOutlook)
    : TOptionsPage(host), m_ConnectOutlook(std::move(connectOutlook)) {
    auto *page = new QWidget;
    m_Sheet = page;
    auto *access = new QGroupBox(QStringLiteral("Directory Access"), page);
    m_Host.AddControl(QStringLiteral("DirectoryAccessGroupBox"), access);
    auto *fields = new QGroupBox(QStringLiteral("Display Fields for Search Results"), page);
    m_Host.AddControl(QStringLiteral("DisplayFieldsGroupBox"), fields);
    auto *accessLayout = new QVBoxLayout(access);
    auto *fieldsLayout = new QGridLayout(fields);
    for (std::size_t i = 0; i < DirectoryCheckBoxes.size(); ++i) {
        const bool source = i < SourceBoxCount;
        auto *box =
            new QCheckBox(QString::fromLatin1(DirectoryBoxTable[i].Caption), source ? access : fields);
        m_Host.AddControl(QString::fromLatin1(DirectoryBoxTable[i].Name), box);
        DirectoryCheckBoxes[i] = box;
        if (source) {
            accessLayout->addWidget(box);
        } else {
            const int field = static_cast<int>(i - SourceBoxCount);
            fieldsLayout->addWidget(box, field % 8, field / 8);
        }
    }
    DirectoryCheckBoxes[3]->setEnabled(false);
    DirectoryCheckBoxes[4]->setEnabled(false);
    ForwardingStatusCheckBox = DirectoryCheckBoxes[8];
    ForwardingDestinationCheckBox = DirectoryCheckBoxes[9];
    ForwardingDestinationStatusCheckBox = DirectoryCheckBoxes[10];
    connect(ForwardingStatusCheckBox, &QCheckBox::clicked, this, [this] { ForwardingStatusCheckBoxClick(); });
    connect(ForwardingDestinationCheckBox, &QCheckBox::clicked, this,
            [this] { ForwardingDestinationCheckBoxClick(); });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(access);
    layout->addWidget(fields);
    layout->addStretch();
}

void TDirectoriesPage::Fill() {
    const TDirectory *directory = gp_Directory;
    for (std::size_t i = 0; i < DirectoryBoxTable.size(); ++i)
        DirectoryCheckBoxes[i]->setChecked(directory ? directory->*DirectoryBoxTable[i].Setting : false);
    ForwardingStatusCheckBoxClick();
}

void TDirectoriesPage::Apply() {
    TDirectory *directory = gp_Directory;
    if (!directory)
        return;
    directory->LocalDirectory = DirectoryCheckBoxes[0]->isChecked();
    directory->HollexDirectory = DirectoryCheckBoxes[1]->isChecked();
    if (DirectoryCheckBoxes[2]->isChecked()) {
        if (m_ConnectOutlook)
            m_ConnectOutlook();
        directory->OutlookContactsFolder = true;
    } else {
        directory->OutlookContactsFolder = false;
    }
    for (std::size_t i = SourceBoxCount; i < DirectoryBoxTable.size(); ++i)
        directory->*DirectoryBoxTable[i].Setting = DirectoryCheckBoxes[i]->isChecked();
}

void TDirectoriesPage::AfterTranslation() {
    for (QCheckBox *box : DirectoryCheckBoxes)
        if (!box->text().startsWith(QLatin1Char(' ')))
            box->setText(QLatin1Char(' ') + box->text());
}

void TDirectoriesPage::ForwardingStatusCheckBoxClick() {
    const bool status = ForwardingStatusCheckBox->isChecked();
    ForwardingDestinationCheckBox->setEnabled(status);
    if (!status)
        ForwardingDestinationCheckBox->setChecked(false);
    ForwardingDestinationCheckBoxClick();
}

void TDirectoriesPage::ForwardingDestinationCheckBoxClick() {
    const bool both = ForwardingStatusCheckBox->isChecked() && ForwardingDestinationCheckBox->isChecked();
    ForwardingDestinationStatusCheckBox->setEnabled(both);
    if (!both)
        ForwardingDestinationStatusCheckBox->setChecked(false);
}

// Conferencing.

TConferencingPage::TConferencingPage(TOptionsPageHost &host) : TOptionsPage(host) {
    auto *page = new QWidget;
    m_Sheet = page;
    auto *layout = new QVBoxLayout(page);
    auto *text =
        new QLabel(QStringLiteral("Enter a name for each Conference Room. This name will appear on telephone "
                                  "displays of users participating in the conference. The names you select "
                                  "must be unique."),
                   page);
    m_Host.AddControl(QStringLiteral("ConferencingLabel"), text);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    for (std::size_t room = 0; room < ConfRoomNameEdits.size(); ++room) {
        auto *group = new QGroupBox(QStringLiteral("Conference Room %1").arg(room + 1), page);
        m_Host.AddControl(QStringLiteral("ConfRoom%1GroupBox").arg(room + 1), group);
        QLineEdit *edit = new QLineEdit(group);
        m_Host.AddControl(QStringLiteral("ConfRoom%1NameEdit").arg(room + 1), edit);
        edit->setMaxLength(RoomNameLength);
        ConfRoomNameEdits[room] = edit;
        (new QVBoxLayout(group))->addWidget(edit);
        layout->addWidget(group);
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { ConfRoomNameEditChange(edit); });
    }
    layout->addStretch();
}

void TConferencingPage::Fill() {
    for (int room = 0; room < TConferencing::RoomCount; ++room)
        ConfRoomNameEdits[static_cast<std::size_t>(room)]->setText(ConferencingSettings()->GetRoomName(room));
}

void TConferencingPage::Apply() {
    for (int room = 0; room < TConferencing::RoomCount; ++room)
        ConferencingSettings()->SetRoomName(
            room, ConfRoomNameEdits[static_cast<std::size_t>(room)]->text().trimmed());
}

void TConferencingPage::ConfRoomNameEditChange(QLineEdit *edit) {
    CheckEditForbiddenChars(edit, FileNameForbiddenCharacters);
}

// Keyboard Mapping.

TKeyMappingPage::TKeyMappingPage(TOptionsPageHost &host)
    : TOptionsPage(host), m_ShortCutTexts(std::make_unique<TStringList>()),
      m_CategoryNames(std::make_unique<TStringList>()), m_CategoryItems(std::make_unique<TStringList>()) {
    auto *page = new QWidget;
    m_Sheet = page;
    // The category row keeps fixed positions: one language moves them.
    auto *top = new QWidget(page);
    top->setFixedHeight(30);
    KeyMappingCategoryComboBox = new QComboBox(top);
    m_Host.AddControl(QStringLiteral("KeyMappingCategoryComboBox"), KeyMappingCategoryComboBox);
    KeyMappingCategoryComboBox->setMaxVisibleItems(10);
    KeyMappingCategoryComboBox->setGeometry(70, 4, 505, 22);
    KeyMappingCategoryLabel = BuddyLabel(QStringLiteral("&Category:"), KeyMappingCategoryComboBox, top);
    m_Host.AddControl(QStringLiteral("KeyMappingCategoryLabel"), KeyMappingCategoryLabel);
    KeyMappingCategoryLabel->setGeometry(8, 6, 60, 18);
    top->setMinimumWidth(585);

    KeyMappingEditor = new QTableWidget(0, 2, page);
    m_Host.AddControl(QStringLiteral("KeyMappingEditor"), KeyMappingEditor);
    KeyMappingEditor->setHorizontalHeaderLabels(
        {QStringLiteral("Function"), QStringLiteral("Short Cut or Hot Key")});
    KeyMappingEditor->verticalHeader()->hide();
    KeyMappingEditor->setColumnWidth(0, 277);
    KeyMappingEditor->setColumnWidth(1, 357);
    // Both columns in sight beside the row scroll bar: a grid narrower than them scrolls sideways
    // as soon as a value's editor opens, and the function names are cut.
    KeyMappingEditor->setMinimumWidth(
        277 + 357 + 2 * KeyMappingEditor->frameWidth() +
        KeyMappingEditor->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, KeyMappingEditor));
    KeyMappingEditor->setSelectionMode(QAbstractItemView::SingleSelection);
    KeyMappingEditor->setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(KeyMappingEditor, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 1)
            KeyMappingEditorSetEditText(item->row(), item->text());
    });

    ShortCutConflictLabel = new QLabel(page);
    m_Host.AddControl(QStringLiteral("ShortCutConflictLabel"), ShortCutConflictLabel);
    ShortCutConflictLabel->setTextFormat(Qt::PlainText);
    ResetAllButton = new QPushButton(QStringLiteral("&Reset All"), page);
    m_Host.AddControl(QStringLiteral("ResetAllButton"), ResetAllButton);
    ResetAllButton->setAutoDefault(false);
    connect(ResetAllButton, &QPushButton::clicked, this, [this] { ResetAllButtonClick(); });
    connect(KeyMappingCategoryComboBox, &QComboBox::activated, this,
            [this] { KeyMappingCategoryComboBoxChange(); });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ShortCutConflictLabel, 1);
    bottom->addWidget(ResetAllButton);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(top);
    layout->addWidget(KeyMappingEditor);
    layout->addLayout(bottom);
}

TKeyMappingPage::~TKeyMappingPage() = default;

void TKeyMappingPage::Fill() {
    TKeyMapping *keys = GetKeyMapping();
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
}

void TKeyMappingPage::Apply() {
    GetKeyMapping()->Commit();
}

void TKeyMappingPage::Shown() {
    KeyMappingTabSheetShow();
}

void TKeyMappingPage::AfterTranslation() {
    KeyMappingEditor->setHorizontalHeaderLabels({m_Host.Translate(QStringLiteral("Function")),
                                                 m_Host.Translate(QStringLiteral("Short Cut or Hot Key"))});
}

void TKeyMappingPage::SkinnedButtons(std::vector<QPushButton *> &buttons) const {
    buttons.push_back(ResetAllButton);
}

void TKeyMappingPage::FitRowsToFont(double scale) {
    KeyMappingEditor->verticalHeader()->setDefaultSectionSize(static_cast<int>(DefaultGridRowHeight * scale));
}

void TKeyMappingPage::KeyMappingCategoryComboBoxChange() {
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

void TKeyMappingPage::KeyMappingEditorSetEditText(int row, const QString &text) {
    if (!m_GridFilled)
        return;
    TKeyMapping *keys = GetKeyMapping();
    const bool inUse = keys->SetShortCutText(KeyMappingCategoryComboBox->currentIndex(), row, text);
    const TShortCut chosen = TKeyMapping::TextToShortCut(text);
    if (TKeyMapping::IsTakenByDesktop(chosen))
        ShowTakenByDesktop(chosen);
    else if (inUse)
        ShowConflict(chosen);
    else
        ShowWarnings();
}

void TKeyMappingPage::ShowWarnings() {
    TKeyMapping *keys = GetKeyMapping();
    if (const TShortCut conflict = keys->FindConflict())
        ShowConflict(conflict);
    else if (const TShortCut taken = keys->FindTakenByDesktop())
        ShowTakenByDesktop(taken);
    else
        ShortCutConflictLabel->clear();
}

void TKeyMappingPage::ShowTakenByDesktop(TShortCut shortCut) {
    ShortCutConflictLabel->setText(
        QLatin1Char(' ') +
        m_Host.Translate(
            QStringLiteral("Warning: The desktop takes this Short Cut before Hollex Pultra sees it:")) +
        QLatin1Char(' ') + TKeyMapping::ShortCutToText(shortCut));
}

void TKeyMappingPage::ShowConflict(int shortCut) {
    if (shortCut == 0) {
        ShortCutConflictLabel->clear();
        return;
    }
    ShortCutConflictLabel->setText(
        QLatin1Char(' ') +
        m_Host.Translate(
            QStringLiteral("Warning: The following Short Cut is assigned to more than one function:")) +
        QLatin1Char(' ') + TKeyMapping::ShortCutToText(static_cast<TShortCut>(shortCut)));
}

void TKeyMappingPage::KeyMappingTabSheetShow() {
    KeyMappingCategoryComboBoxChange();
    ShowWarnings();
}

void TKeyMappingPage::ResetAllButtonClick() {
    GetKeyMapping()->RestoreDefaults();
    KeyMappingCategoryComboBoxChange();
    ShowWarnings();
}

// Keyboard Actions.

TKeyboardActionsPage::TKeyboardActionsPage(TOptionsPageHost &host, bool adminMode)
    : TOptionsPage(host), m_AdminMode(adminMode) {
    auto *page = new QWidget;
    m_Sheet = page;
    auto *layout = new QVBoxLayout(page);
    auto radioGroup = [&](const char *name, const char *caption, const char *first, const char *second,
                          QRadioButton *&one, QRadioButton *&two) {
        auto *group = new QGroupBox(QString::fromLatin1(caption), page);
        m_Host.AddControl(QString::fromLatin1(name), group);
        one = new QRadioButton(QString::fromLatin1(first), group);
        two = new QRadioButton(QString::fromLatin1(second), group);
        auto *groupLayout = new QVBoxLayout(group);
        groupLayout->addWidget(one);
        groupLayout->addWidget(two);
        layout->addWidget(group);
    };
    radioGroup("NumericKeyGroupBox", "Default Action for Numeric Keystrokes", "Open &Pop-up Dial Pad",
               "Begin Directory &Search", NumericDialPadRadioButton, NumericSearchRadioButton);
    m_Host.AddControl(QStringLiteral("NumericDialPadRadioButton"), NumericDialPadRadioButton);
    m_Host.AddControl(QStringLiteral("NumericSearchRadioButton"), NumericSearchRadioButton);
    radioGroup("AlphabeticKeyGroupBox", "Default Action for Alphabetic Keystrokes",
               "Open &Call Annotation Window", "Begin &Directory Search", AlphabeticNotesRadioButton,
               AlphabeticSearchRadioButton);
    m_Host.AddControl(QStringLiteral("AlphabeticNotesRadioButton"), AlphabeticNotesRadioButton);
    m_Host.AddControl(QStringLiteral("AlphabeticSearchRadioButton"), AlphabeticSearchRadioButton);

    CallNotesGroupBox = new QGroupBox(QStringLiteral("Call Notes"), page);
    m_Host.AddControl(QStringLiteral("CallNotesGroupBox"), CallNotesGroupBox);
    CallNotesSpinEdit = new QSpinBox(CallNotesGroupBox);
    m_Host.AddControl(QStringLiteral("CallNotesSpinEdit"), CallNotesSpinEdit);
    CallNotesSpinEdit->setRange(MinCallNotesLength, MaxCallNotesLength);
    CallNotesLabel =
        BuddyLabel(QStringLiteral("&Maximum Length for Call Notes:"), CallNotesSpinEdit, CallNotesGroupBox);
    m_Host.AddControl(QStringLiteral("CallNotesLabel"), CallNotesLabel);
    auto *notes = new QHBoxLayout(CallNotesGroupBox);
    notes->addWidget(CallNotesLabel);
    notes->addWidget(CallNotesSpinEdit);
    notes->addWidget(new QLabel(QStringLiteral("characters"), CallNotesGroupBox));
    notes->addStretch();
    layout->addWidget(CallNotesGroupBox);
    layout->addStretch();
}

void TKeyboardActionsPage::Fill() {
    if (const TTemplateSettings *settings = gp_TemplateSettings) {
        (settings->AlphabeticKeyAction == 1 ? AlphabeticNotesRadioButton : AlphabeticSearchRadioButton)
            ->setChecked(true);
        (settings->NumericKeyAction == 1 ? NumericDialPadRadioButton : NumericSearchRadioButton)
            ->setChecked(true);
        CallNotesSpinEdit->setValue(settings->CallNotesMaximumLength);
    }
    for (QWidget *widget :
         std::initializer_list<QWidget *>{CallNotesGroupBox, CallNotesLabel, CallNotesSpinEdit})
        widget->setVisible(m_AdminMode);
}

void TKeyboardActionsPage::Apply() {
    TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return;
    settings->AlphabeticKeyAction =
        AlphabeticNotesRadioButton->isChecked() && !AlphabeticSearchRadioButton->isChecked() ? 1 : 2;
    settings->NumericKeyAction =
        NumericDialPadRadioButton->isChecked() && !NumericSearchRadioButton->isChecked() ? 1 : 2;
    settings->CallNotesMaximumLength = CallNotesSpinEdit->value();
}

// Appearance.

TAppearancePage::TAppearancePage(TOptionsPageHost &host) : TOptionsPage(host) {
    auto *page = new QWidget;
    m_Sheet = page;
    auto *layout = new QVBoxLayout(page);
    auto *general = new QGroupBox(QStringLiteral("General"), page);
    m_Host.AddControl(QStringLiteral("GeneralGroupBox"), general);
    FontComboBox = new QFontComboBox(general);
    m_Host.AddControl(QStringLiteral("FontComboBox"), FontComboBox);
    UseSystemColorsCheckBox = new QCheckBox(QStringLiteral("Use &System Colors"), general);
    m_Host.AddControl(QStringLiteral("UseSystemColorsCheckBox"), UseSystemColorsCheckBox);
    auto *generalGrid = new QGridLayout(general);
    generalGrid->addWidget(BuddyLabel(QStringLiteral("&Font:"), FontComboBox, general), 0, 0);
    generalGrid->addWidget(FontComboBox, 0, 1);
    generalGrid->addWidget(UseSystemColorsCheckBox, 1, 0, 1, 2);
    layout->addWidget(general);

    auto *skin = new QGroupBox(QStringLiteral("Skin"), page);
    m_Host.AddControl(QStringLiteral("SkinGroupBox"), skin);
    CustomSkinCheckBox = new QCheckBox(QStringLiteral("A&pply Custom Skin"), skin);
    m_Host.AddControl(QStringLiteral("CustomSkinCheckBox"), CustomSkinCheckBox);
    CustomSkinEdit = new QLineEdit(skin);
    m_Host.AddControl(QStringLiteral("CustomSkinEdit"), CustomSkinEdit);
    CustomSkinLabel = BuddyLabel(QStringLiteral("Custom S&kin:"), CustomSkinEdit, skin);
    m_Host.AddControl(QStringLiteral("CustomSkinLabel"), CustomSkinLabel);
    BrowseForSkinButton = new QPushButton(QStringLiteral("&Browse..."), skin);
    m_Host.AddControl(QStringLiteral("BrowseForSkinButton"), BrowseForSkinButton);
    BrowseForSkinButton->setAutoDefault(false);
    auto *skinGrid = new QGridLayout(skin);
    skinGrid->addWidget(CustomSkinCheckBox, 0, 0, 1, 3);
    skinGrid->addWidget(CustomSkinLabel, 1, 0);
    skinGrid->addWidget(CustomSkinEdit, 1, 1);
    skinGrid->addWidget(BrowseForSkinButton, 1, 2);
    layout->addWidget(skin);
    connect(CustomSkinCheckBox, &QCheckBox::clicked, this, [this] { CustomSkinCheckBoxClick(); });
    connect(BrowseForSkinButton, &QPushButton::clicked, this, [this] { BrowseForSkinButtonClick(); });

    auto *status = new QGroupBox(QStringLiteral("Call Status"), page);
    m_Host.AddControl(QStringLiteral("CallStatusGroupBox"), status);
    auto *statusGrid = new QGridLayout(status);
    for (std::size_t i = 0; i < CallStatusColors.size(); ++i) {
        CallStatusColors[i] = new TColorBox(status);
        m_Host.AddControl(CallStatusColorName(static_cast<int>(i)), CallStatusColors[i]);
        statusGrid->addWidget(
            BuddyLabel(CallStatusColorCaption(static_cast<int>(i)), CallStatusColors[i], status),
            static_cast<int>(i), 0);
        statusGrid->addWidget(CallStatusColors[i], static_cast<int>(i), 1);
    }
    layout->addWidget(status);
    layout->addStretch();
}

QString TAppearancePage::CallStatusColorName(int index) {
    return index >= 0 && index < static_cast<int>(CallStatusColorTable.size())
               ? QString::fromLatin1(CallStatusColorTable[static_cast<std::size_t>(index)].Name)
               : QString();
}

QString TAppearancePage::CallStatusColorCaption(int index) {
    return index >= 0 && index < static_cast<int>(CallStatusColorTable.size())
               ? QString::fromLatin1(CallStatusColorTable[static_cast<std::size_t>(index)].Caption)
               : QString();
}

void TAppearancePage::Fill() {
    if (const TTemplateSettings *settings = gp_TemplateSettings) {
        FontComboBox->setCurrentFont(QFont(settings->FontName));
        UseSystemColorsCheckBox->setChecked(settings->UseSystemColors);
        CustomSkinCheckBox->setChecked(settings->ApplyCustomSkin);
        CustomSkinEdit->setText(settings->CustomSkin);
        for (std::size_t i = 0; i < CallStatusColorTable.size(); ++i)
            CallStatusColors[i]->SetValue(settings->*CallStatusColorTable[i].Setting);
    }
    m_ShownFontFamily = FontComboBox->currentFont().family();
    CustomSkinCheckBoxClick();
}

void TAppearancePage::Apply() {
    TTemplateSettings *settings = gp_TemplateSettings;
    if (!settings)
        return;
    const QString family = FontComboBox->currentFont().family();
    if (family != m_ShownFontFamily)
        settings->FontName = family;
    settings->UseSystemColors = UseSystemColorsCheckBox->isChecked();
    settings->ApplyCustomSkin = CustomSkinCheckBox->isChecked();
    settings->CustomSkin = CustomSkinEdit->text();
    for (std::size_t i = 0; i < CallStatusColorTable.size(); ++i)
        settings->*CallStatusColorTable[i].Setting = CallStatusColors[i]->Value();
}

void TAppearancePage::SkinnedButtons(std::vector<QPushButton *> &buttons) const {
    buttons.push_back(BrowseForSkinButton);
}

void TAppearancePage::CustomSkinCheckBoxClick() {
    const bool on = CustomSkinCheckBox->isChecked();
    for (QWidget *widget :
         std::initializer_list<QWidget *>{CustomSkinLabel, CustomSkinEdit, BrowseForSkinButton})
        widget->setEnabled(on);
}

void TAppearancePage::BrowseForSkinButtonClick() {
    CustomSkinEdit->setText(BrowseForSkinFile(m_Host.Dialog(), CustomSkinEdit->text()));
}

// Pultra.

TSavePage::TSavePage(TOptionsPageHost &host) : TOptionsPage(host) {
    auto *page = new QWidget;
    m_Sheet = page;
    auto *layout = new QVBoxLayout(page);
    auto *save = new QGroupBox(QStringLiteral("Save Options"), page);
    m_Host.AddControl(QStringLiteral("SaveOptionsGroupBox"), save);
    AutoSaveRadioButton = new QRadioButton(QStringLiteral("&Automatically save changes to my profile"), save);
    m_Host.AddControl(QStringLiteral("AutoSaveRadioButton"), AutoSaveRadioButton);
    PromptSaveRadioButton =
        new QRadioButton(QStringLiteral("&Prompt me to save changes to my profile"), save);
    m_Host.AddControl(QStringLiteral("PromptSaveRadioButton"), PromptSaveRadioButton);
    auto *saveLayout = new QVBoxLayout(save);
    saveLayout->addWidget(AutoSaveRadioButton);
    saveLayout->addWidget(PromptSaveRadioButton);
    layout->addWidget(save);

    auto *general = new QGroupBox(QStringLiteral("General"), page);
    m_Host.AddControl(QStringLiteral("PultraGeneralGroupBox"), general);
    PopPultraCheckBox = new QCheckBox(QStringLiteral("Pop Pultra"), general);
    m_Host.AddControl(QStringLiteral("PopPultraCheckBox"), PopPultraCheckBox);
    HideOnCloseCheckBox = new QCheckBox(QStringLiteral("Hide on Close"), general);
    m_Host.AddControl(QStringLiteral("HideOnCloseCheckBox"), HideOnCloseCheckBox);
    AutoDirectoryRefreshCheckBox = new QCheckBox(QStringLiteral("Auto directory refresh"), general);
    m_Host.AddControl(QStringLiteral("AutoDirectoryRefreshCheckBox"), AutoDirectoryRefreshCheckBox);
    auto *generalLayout = new QVBoxLayout(general);
    for (QCheckBox *box : {PopPultraCheckBox, HideOnCloseCheckBox, AutoDirectoryRefreshCheckBox})
        generalLayout->addWidget(box);
    layout->addWidget(general);

    auto *retention = new QGroupBox(QStringLiteral("Call Histroy Retension Period"), page);
    m_Host.AddControl(QStringLiteral("RetentionGroupBox"), retention);
    RetentionEdit = new QLineEdit(retention);
    m_Host.AddControl(QStringLiteral("RetentionEdit"), RetentionEdit);
    RetentionEdit->setEnabled(false);
    RetentionEdit->setValidator(nullptr);
    RetentionEdit->setFixedWidth(50);
    RetentionLabel =
        BuddyLabel(QStringLiteral("Call history retention period (in days):"), RetentionEdit, retention);
    m_Host.AddControl(QStringLiteral("RetentionLabel"), RetentionLabel);
    UpDown1 = new QSpinBox(retention);
    m_Host.AddControl(QStringLiteral("UpDown1"), UpDown1);
    UpDown1->setRange(0, MaxRetentionPeriod);
    // Only the arrows are the operator's: the number shows in the edit beside them.
    UpDown1->setFixedWidth(18);
    UpDown1->setFocusPolicy(Qt::NoFocus);
    RetentionEdit->setText(QString::number(UpDown1->value()));
    auto *row = new QHBoxLayout(retention);
    row->setSpacing(0);
    row->addWidget(RetentionLabel);
    row->addSpacing(RetentionLabelGap);
    row->addWidget(RetentionEdit);
    row->addWidget(UpDown1);
    row->addStretch();
    layout->addWidget(retention);
    layout->addStretch();
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int position) { UpDown1ChangingEx(position); });
}

void TSavePage::Fill() {
    if (const TTemplateSettings *settings = gp_TemplateSettings) {
        PopPultraCheckBox->setChecked(settings->PopPultra);
        HideOnCloseCheckBox->setChecked(settings->HideOnClose);
        (settings->SaveOption == 1 ? AutoSaveRadioButton : PromptSaveRadioButton)->setChecked(true);
        AutoDirectoryRefreshCheckBox->setChecked(settings->AutoDirectoryRefresh);
    }
}

void TSavePage::Apply() {
    if (TTemplateSettings *settings = gp_TemplateSettings) {
        settings->PopPultra = PopPultraCheckBox->isChecked();
        settings->HideOnClose = HideOnCloseCheckBox->isChecked();
        settings->AutoDirectoryRefresh = AutoDirectoryRefreshCheckBox->isChecked();
        settings->SaveOption = AutoSaveRadioButton->isChecked() ? 1 : 2;
    }
}

void TSavePage::SetRetentionPeriod(int days) {
    UpDown1->setValue(days);
    RetentionEdit->setText(QString::number(UpDown1->value()));
}

int TSavePage::RetentionPeriod() const {
    return UpDown1->value();
}

void TSavePage::UpDown1ChangingEx(int position) {
    if (position < 0 || position > MaxRetentionPeriod)
        return;
    RetentionEdit->setText(QString::number(position));
}

// Instant Messaging.

TIMConfigPage::TIMConfigPage(TOptionsPageHost &host) : TOptionsPage(host) {
    auto *page = new QWidget;
    m_Sheet = page;
    IMEnabledCheckBox = new QCheckBox(QStringLiteral("Enable Instant Messaging"), page);
    m_Host.AddControl(QStringLiteral("IMEnabledCheckBox"), IMEnabledCheckBox);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(IMEnabledCheckBox);
    layout->addStretch();
}

void TIMConfigPage::Fill() {
    if (const TTemplateSettings *settings = gp_TemplateSettings)
        IMEnabledCheckBox->setChecked(settings->EnabledInstantMessaging);
}

void TIMConfigPage::Apply() {
    if (TTemplateSettings *settings = gp_TemplateSettings)
        settings->EnabledInstantMessaging = IMEnabledCheckBox->isChecked();
}
