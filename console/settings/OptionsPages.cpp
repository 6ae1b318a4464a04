// The controls of the options dialog's pages.
#include "console/settings/Options.h"

#include "console/settings/ColorBox.h"
#include "console/settings/LocalDirectoryModel.h"
#include "console/settings/OptionsListPage.h"
#include "platform/Component.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int RoomNameLength = 10;
constexpr std::size_t SourceBoxCount = 3;
constexpr int MinCallNotesLength = 5;
constexpr int MaxCallNotesLength = 128;
constexpr int RetentionLabelGap = 15;

QLabel *BuddyLabel(const QString &caption, QWidget *buddy, QWidget *parent) {
    auto *label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

// Whole rows selected and kept visible, read-only, no sorting by column.
void SetReportStyle(QTreeView *view) {
    view->setRootIsDecorated(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSortingEnabled(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(false);
}

QTreeWidget *ReportView(QWidget *parent, const QStringList &captions) {
    auto *view = new QTreeWidget(parent);
    SetReportStyle(view);
    view->setHeaderLabels(captions);
    return view;
}

} // namespace

QWidget *TOptionsForm::BuildIncomingCallsPage() {
    auto *page = new QWidget;
    auto *directory = new QGroupBox(QStringLiteral("Hollex Pultra Local Directory"), page);
    AddControl(QStringLiteral("LocalDirectoryGroupBox"), directory);
    LocalDirectoryListView = new QTreeView(directory);
    m_LocalDirectoryModel = new TLocalDirectoryModel(m_LocalDirectoryLines.get(), LocalDirectoryListView);
    LocalDirectoryListView->setModel(m_LocalDirectoryModel);
    SetReportStyle(LocalDirectoryListView);
    AddControl(QStringLiteral("LocalDirectoryListView"), LocalDirectoryListView);
    m_DesignWidths.push_back({LocalDirectoryListView, {151, 151, 151, 151}});
    for (int column = 0; column < TLocalDirectoryModel::ColumnCount; ++column)
        LocalDirectoryListView->setColumnWidth(column, 151);
    LocalDirectoryPopupMenu = new QMenu(this);
    AddControl(QStringLiteral("LocalDirectoryPopupMenu"), LocalDirectoryPopupMenu);
    LocalDirectoryListPage = new TOptionsListPage(this, LocalDirectoryListView, LocalDirectoryPopupMenu);

    OpenLocalDirectoryFileButton = new QPushButton(QStringLiteral("&Open Directory File..."), directory);
    AddControl(QStringLiteral("OpenLocalDirectoryFileButton"), OpenLocalDirectoryFileButton);
    OpenLocalDirectoryFileButton->setAutoDefault(false);
    connect(OpenLocalDirectoryFileButton, &QPushButton::clicked, this,
            [this] { OpenLocalDirectoryFileButtonClick(); });
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(OpenLocalDirectoryFileButton);
    const struct {
        TOptionsListPage::Command Command;
        const char *Name;
        const char *Caption;
        const char *Item;
        QKeySequence Key;
        void (TOptionsForm::*Handler)();
    } commands[] = {
        {TOptionsListPage::NewCommand, "NewLocalDirectoryEntryButton", "&New...", "&New Entry...",
         QKeySequence(Qt::Key_Insert), &TOptionsForm::NewLocalDirectoryEntryButtonClick},
        {TOptionsListPage::EditCommand, "EditLocalDirectoryEntryButton", "&Edit...",
         "&Edit Entry Properties...", QKeySequence(Qt::Key_Return),
         &TOptionsForm::EditLocalDirectoryEntryButtonClick},
        {TOptionsListPage::DeleteCommand, "DeleteLocalDirectoryEntryButton", "&Delete", "&Delete Entry",
         QKeySequence(Qt::Key_Delete), &TOptionsForm::DeleteLocalDirectoryEntryButtonClick},
    };
    for (const auto &command : commands) {
        auto *button = new QPushButton(QString::fromUtf8(command.Caption), directory);
        AddControl(QString::fromLatin1(command.Name), button);
        button->setAutoDefault(false);
        QAction *item = LocalDirectoryPopupMenu->addAction(QString::fromUtf8(command.Item));
        item->setShortcut(command.Key);
        const auto handler = command.Handler;
        LocalDirectoryListPage->AddCommand(command.Command, button, item,
                                           [this, handler] { (this->*handler)(); });
        listButtons->addWidget(button);
    }
    listButtons->addStretch();
    connect(LocalDirectoryListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { LocalDirectoryListViewSelectItem(); });
    connect(LocalDirectoryListView, &QTreeView::doubleClicked, this,
            [this] { LocalDirectoryListViewDblClick(); });
    auto *directoryRow = new QHBoxLayout(directory);
    directoryRow->addWidget(LocalDirectoryListView);
    directoryRow->addLayout(listButtons);

    auto *group = new QGroupBox(QStringLiteral("Default Call Handling"), page);
    AddControl(QStringLiteral("DefaultCallHandlingGroupBox"), group);
    ScriptFileEdit = new QLineEdit(group);
    AddControl(QStringLiteral("ScriptFileEdit"), ScriptFileEdit);
    BrowseForScriptFileButton = new QPushButton(QStringLiteral("&Browse for Script File..."), group);
    AddControl(QStringLiteral("BrowseForScriptFileButton"), BrowseForScriptFileButton);
    MediaFileEdit = new QLineEdit(group);
    AddControl(QStringLiteral("MediaFileEdit"), MediaFileEdit);
    BrowseForMediaFileButton = new QPushButton(QStringLiteral("B&rowse for Media File..."), group);
    AddControl(QStringLiteral("BrowseForMediaFileButton"), BrowseForMediaFileButton);
    auto *grid = new QGridLayout(group);
    grid->addWidget(BuddyLabel(QStringLiteral("&Script File:"), ScriptFileEdit, group), 0, 0);
    grid->addWidget(ScriptFileEdit, 0, 1);
    grid->addWidget(BrowseForScriptFileButton, 0, 2);
    grid->addWidget(BuddyLabel(QStringLiteral("&Media File:"), MediaFileEdit, group), 1, 0);
    grid->addWidget(MediaFileEdit, 1, 1);
    grid->addWidget(BrowseForMediaFileButton, 1, 2);
    for (QPushButton *button : {BrowseForScriptFileButton, BrowseForMediaFileButton})
        button->setAutoDefault(false);
    connect(BrowseForScriptFileButton, &QPushButton::clicked, this,
            [this] { BrowseForScriptFileButtonClick(); });
    connect(BrowseForMediaFileButton, &QPushButton::clicked, this,
            [this] { BrowseForMediaFileButtonClick(); });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(directory);
    return page;
}

QWidget *TOptionsForm::BuildListPage(int page) {
    auto *sheet = new QWidget;
    QStringList captions;
    std::vector<int> widths;
    QTreeWidget *view = nullptr;
    QMenu *menu = new QMenu(this);
    std::vector<std::pair<const char *, int>> columns;
    std::array<const char *, 3> items{};
    if (page == QueueModePage) {
        columns = {{"Name", 125}, {"Number", 0}, {"Alarm Thresholds", 225}, {"Short Cut", 125}};
        items = {"&New Queue...", "&Edit Queue Properties...", "&Delete Queue"};
        QueuePopupMenu = menu;
        AddControl(QStringLiteral("QueuePopupMenu"), menu);
    } else if (page == ParkSlotsPage) {
        columns = {{"Park Slot ID", 125}, {"Short Cut", 125}};
        items = {"&New Park Slot...", "&Edit Park Slot Properties...", "&Delete Park Slot"};
        ParkSlotPopupMenu = menu;
        AddControl(QStringLiteral("ParkSlotPopupMenu"), menu);
    } else {
        columns = {{"Group Name", 150}, {"Group Members", 475}};
        items = {"&New BLF Group...", "&Edit BLF Group Properties...", "&Delete BLF Group"};
        BLFGroupPopupMenu = menu;
        AddControl(QStringLiteral("BLFGroupPopupMenu"), menu);
    }
    for (const auto &[caption, width] : columns) {
        captions << QString::fromLatin1(caption);
        widths.push_back(width);
    }
    view = ReportView(sheet, captions);
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (widths[i] > 0)
            view->setColumnWidth(static_cast<int>(i), widths[i]);
    m_DesignWidths.push_back({view, widths});
    const char *viewName = page == QueueModePage   ? "QueueListView"
                           : page == ParkSlotsPage ? "ParkSlotListView"
                                                   : "BLFGroupListView";
    AddControl(QString::fromLatin1(viewName), view);
    (page == QueueModePage   ? QueueListView
     : page == ParkSlotsPage ? ParkSlotListView
                             : BLFGroupListView) = view;

    using Handler = void (TOptionsForm::*)();
    struct PageCommands {
        const char *Names[5];
        Handler Handlers[5];
        Handler SelectItem;
        Handler DblClick;
    };
    const PageCommands table[] = {
        {{"NewQueueEntryButton", "EditQueueEntryButton", "DeleteQueueEntryButton", "MoveQueueUpButton",
          "MoveQueueDownButton"},
         {&TOptionsForm::NewQueueEntryButtonClick, &TOptionsForm::EditQueueEntryButtonClick,
          &TOptionsForm::DeleteQueueEntryButtonClick, &TOptionsForm::MoveQueueUpButtonClick,
          &TOptionsForm::MoveQueueDownButtonClick},
         &TOptionsForm::QueueListViewSelectItem,
         &TOptionsForm::QueueListViewDblClick},
        {{"NewParkSlotEntryButton", "EditParkSlotEntryButton", "DeleteParkSlotEntryButton",
          "MoveParkSlotUpButton", "MoveParkSlotDownButton"},
         {&TOptionsForm::NewParkSlotEntryButtonClick, &TOptionsForm::EditParkSlotEntryButtonClick,
          &TOptionsForm::DeleteParkSlotEntryButtonClick, &TOptionsForm::MoveParkSlotUpButtonClick,
          &TOptionsForm::MoveParkSlotDownButtonClick},
         &TOptionsForm::ParkSlotListViewSelectItem,
         &TOptionsForm::ParkSlotListViewDblClick},
        {{"NewBLFGroupButton", "EditBLFGroupButton", "DeleteBLFGroupButton", "MoveBLFGroupUpButton",
          "MoveBLFGroupDownButton"},
         {&TOptionsForm::NewBLFGroupButtonClick, &TOptionsForm::EditBLFGroupButtonClick,
          &TOptionsForm::DeleteBLFGroupButtonClick, &TOptionsForm::MoveBLFGroupUpButtonClick,
          &TOptionsForm::MoveBLFGroupDownButtonClick},
         &TOptionsForm::BLFGroupListViewSelectItem,
         &TOptionsForm::BLFGroupListViewDblClick},
    };
    const PageCommands &commands = table[page - QueueModePage];
    auto *listPage = new TOptionsListPage(this, view, menu);
    (page == QueueModePage   ? QueueListPage
     : page == ParkSlotsPage ? ParkSlotListPage
                             : BLFGroupListPage) = listPage;
    const std::array<std::pair<const char *, QKeySequence>, 5> menuItems{{
        {items[0], QKeySequence(Qt::Key_Insert)},
        {items[1], QKeySequence(Qt::Key_Return)},
        {items[2], QKeySequence(Qt::Key_Delete)},
        {"Move &Up", QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {"Move Do&wn", QKeySequence(Qt::CTRL | Qt::Key_Down)},
    }};
    auto *buttons = new QVBoxLayout;
    int item = 0;
    for (const char *caption : {"&New...", "&Edit...", "&Delete", "Move &Up", "Move Do&wn"}) {
        if (item == 3)
            menu->addSeparator();
        const auto index = static_cast<std::size_t>(item);
        QAction *action = menu->addAction(QString::fromUtf8(menuItems[index].first));
        action->setShortcut(menuItems[index].second);
        auto *button = new QPushButton(QString::fromUtf8(caption), sheet);
        AddControl(QString::fromLatin1(commands.Names[index]), button);
        button->setAutoDefault(false);
        const Handler handler = commands.Handlers[index];
        listPage->AddCommand(static_cast<TOptionsListPage::Command>(item), button, action,
                             [this, handler] { (this->*handler)(); });
        buttons->addWidget(button);
        ++item;
    }
    const Handler selectItem = commands.SelectItem;
    const Handler dblClick = commands.DblClick;
    connect(view, &QTreeView::doubleClicked, this, [this, dblClick] { (this->*dblClick)(); });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, selectItem] { (this->*selectItem)(); });
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(view);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(sheet);
    layout->addLayout(row);

    if (page == QueueModePage) {
        auto *colors = new QGroupBox(QStringLiteral("Color Preferences"), sheet);
        AddControl(QStringLiteral("ColorPreferencesGroupBox"), colors);
        NormalQueueColor = new TColorBox(colors);
        AddControl(QStringLiteral("NormalQueueColor"), NormalQueueColor);
        AlarmQueueColor = new TColorBox(colors);
        AddControl(QStringLiteral("AlarmQueueColor"), AlarmQueueColor);
        auto *colorGrid = new QGridLayout(colors);
        colorGrid->addWidget(BuddyLabel(QStringLiteral("N&ormal Conditions:"), NormalQueueColor, colors), 0,
                             0);
        colorGrid->addWidget(NormalQueueColor, 0, 1);
        colorGrid->addWidget(BuddyLabel(QStringLiteral("&Alarm Conditions:"), AlarmQueueColor, colors), 1, 0);
        colorGrid->addWidget(AlarmQueueColor, 1, 1);

        auto *alarm = new QGroupBox(QStringLiteral("Alarm Handling"), sheet);
        AddControl(QStringLiteral("AlarmHandlingGroupBox"), alarm);
        auto *text = new QLabel(
            QStringLiteral("If an alarm condition occurs while Hollex Pultra is minimized:"), alarm);
        text->setTextFormat(Qt::PlainText);
        IgnoreAlarmRadioButton = new QRadioButton(QStringLiteral("&Ignore the alarm"), alarm);
        AddControl(QStringLiteral("IgnoreAlarmRadioButton"), IgnoreAlarmRadioButton);
        RestoreRadioButton = new QRadioButton(QStringLiteral("Automatically &restore Hollex Pultra"), alarm);
        AddControl(QStringLiteral("RestoreRadioButton"), RestoreRadioButton);
        AskRadioButton = new QRadioButton(QStringLiteral("As&k me whether to restore Hollex Pultra"), alarm);
        AddControl(QStringLiteral("AskRadioButton"), AskRadioButton);
        auto *alarmLayout = new QVBoxLayout(alarm);
        alarmLayout->addWidget(text);
        for (QRadioButton *radio : {IgnoreAlarmRadioButton, RestoreRadioButton, AskRadioButton})
            alarmLayout->addWidget(radio);
        auto *groups = new QHBoxLayout;
        groups->addWidget(colors);
        groups->addWidget(alarm);
        layout->addLayout(groups);
    }
    return sheet;
}

QWidget *TOptionsForm::BuildDoorEntryPage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    const std::array<std::array<const char *, 3>, 2> captions{{
        {"Door 1", "&Name:", "&Entry Code:"},
        {"Door 2", "Na&me:", "Entry &Code:"},
    }};
    for (std::size_t door = 0; door < captions.size(); ++door) {
        auto *group = new QGroupBox(QString::fromLatin1(captions[door][0]), page);
        AddControl(QStringLiteral("Door%1GroupBox").arg(door + 1), group);
        DoorNameEdits[door] = new QLineEdit(group);
        AddControl(QStringLiteral("Door%1NameEdit").arg(door + 1), DoorNameEdits[door]);
        DoorEntryCodeEdits[door] = new QLineEdit(group);
        AddControl(QStringLiteral("Door%1EntryCodeEdit").arg(door + 1), DoorEntryCodeEdits[door]);
        auto *grid = new QGridLayout(group);
        grid->addWidget(BuddyLabel(QString::fromLatin1(captions[door][1]), DoorNameEdits[door], group), 0, 0);
        grid->addWidget(DoorNameEdits[door], 0, 1);
        grid->addWidget(BuddyLabel(QString::fromLatin1(captions[door][2]), DoorEntryCodeEdits[door], group),
                        1, 0);
        grid->addWidget(DoorEntryCodeEdits[door], 1, 1);
        layout->addWidget(group);
    }
    layout->addStretch();
    return page;
}

QWidget *TOptionsForm::BuildConferencingPage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *text =
        new QLabel(QStringLiteral("Enter a name for each Conference Room. This name will appear on telephone "
                                  "displays of users participating in the conference. The names you select "
                                  "must be unique."),
                   page);
    AddControl(QStringLiteral("ConferencingLabel"), text);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    for (std::size_t room = 0; room < ConfRoomNameEdits.size(); ++room) {
        auto *group = new QGroupBox(QStringLiteral("Conference Room %1").arg(room + 1), page);
        AddControl(QStringLiteral("ConfRoom%1GroupBox").arg(room + 1), group);
        QLineEdit *edit = new QLineEdit(group);
        AddControl(QStringLiteral("ConfRoom%1NameEdit").arg(room + 1), edit);
        edit->setMaxLength(RoomNameLength);
        ConfRoomNameEdits[room] = edit;
        (new QVBoxLayout(group))->addWidget(edit);
        layout->addWidget(group);
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { ConfRoomNameEditChange(edit); });
    }
    layout->addStretch();
    return page;
}

QWidget *TOptionsForm::BuildKeyMappingPage() {
    auto *page = new QWidget;
    // The category row keeps fixed positions: one language moves them.
    auto *top = new QWidget(page);
    top->setFixedHeight(30);
    KeyMappingCategoryComboBox = new QComboBox(top);
    AddControl(QStringLiteral("KeyMappingCategoryComboBox"), KeyMappingCategoryComboBox);
    KeyMappingCategoryComboBox->setMaxVisibleItems(10);
    KeyMappingCategoryComboBox->setGeometry(70, 4, 505, 22);
    KeyMappingCategoryLabel = BuddyLabel(QStringLiteral("&Category:"), KeyMappingCategoryComboBox, top);
    AddControl(QStringLiteral("KeyMappingCategoryLabel"), KeyMappingCategoryLabel);
    KeyMappingCategoryLabel->setGeometry(8, 6, 60, 18);
    top->setMinimumWidth(585);

    KeyMappingEditor = new QTableWidget(0, 2, page);
    AddControl(QStringLiteral("KeyMappingEditor"), KeyMappingEditor);
    KeyMappingEditor->setHorizontalHeaderLabels(
        {QStringLiteral("Function"), QStringLiteral("Short Cut or Hot Key")});
    KeyMappingEditor->verticalHeader()->hide();
    KeyMappingEditor->setColumnWidth(0, 277);
    KeyMappingEditor->setColumnWidth(1, 357);
    KeyMappingEditor->setSelectionMode(QAbstractItemView::SingleSelection);
    KeyMappingEditor->setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(KeyMappingEditor, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 1)
            KeyMappingEditorSetEditText(item->row(), item->text());
    });

    ShortCutConflictLabel = new QLabel(page);
    AddControl(QStringLiteral("ShortCutConflictLabel"), ShortCutConflictLabel);
    ShortCutConflictLabel->setTextFormat(Qt::PlainText);
    ResetAllButton = new QPushButton(QStringLiteral("&Reset All"), page);
    AddControl(QStringLiteral("ResetAllButton"), ResetAllButton);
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
    return page;
}

QWidget *TOptionsForm::BuildKeyboardActionsPage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto radioGroup = [&](const char *name, const char *caption, const char *first, const char *second,
                          QRadioButton *&one, QRadioButton *&two) {
        auto *group = new QGroupBox(QString::fromLatin1(caption), page);
        AddControl(QString::fromLatin1(name), group);
        one = new QRadioButton(QString::fromLatin1(first), group);
        two = new QRadioButton(QString::fromLatin1(second), group);
        auto *groupLayout = new QVBoxLayout(group);
        groupLayout->addWidget(one);
        groupLayout->addWidget(two);
        layout->addWidget(group);
    };
    radioGroup("NumericKeyGroupBox", "Default Action for Numeric Keystrokes", "Open &Pop-up Dial Pad",
               "Begin Directory &Search", NumericDialPadRadioButton, NumericSearchRadioButton);
    AddControl(QStringLiteral("NumericDialPadRadioButton"), NumericDialPadRadioButton);
    AddControl(QStringLiteral("NumericSearchRadioButton"), NumericSearchRadioButton);
    radioGroup("AlphabeticKeyGroupBox", "Default Action for Alphabetic Keystrokes",
               "Open &Call Annotation Window", "Begin &Directory Search", AlphabeticNotesRadioButton,
               AlphabeticSearchRadioButton);
    AddControl(QStringLiteral("AlphabeticNotesRadioButton"), AlphabeticNotesRadioButton);
    AddControl(QStringLiteral("AlphabeticSearchRadioButton"), AlphabeticSearchRadioButton);

    CallNotesGroupBox = new QGroupBox(QStringLiteral("Call Notes"), page);
    AddControl(QStringLiteral("CallNotesGroupBox"), CallNotesGroupBox);
    CallNotesSpinEdit = new QSpinBox(CallNotesGroupBox);
    AddControl(QStringLiteral("CallNotesSpinEdit"), CallNotesSpinEdit);
    CallNotesSpinEdit->setRange(MinCallNotesLength, MaxCallNotesLength);
    CallNotesLabel =
        BuddyLabel(QStringLiteral("&Maximum Length for Call Notes:"), CallNotesSpinEdit, CallNotesGroupBox);
    AddControl(QStringLiteral("CallNotesLabel"), CallNotesLabel);
    auto *notes = new QHBoxLayout(CallNotesGroupBox);
    notes->addWidget(CallNotesLabel);
    notes->addWidget(CallNotesSpinEdit);
    notes->addWidget(new QLabel(QStringLiteral("characters"), CallNotesGroupBox));
    notes->addStretch();
    layout->addWidget(CallNotesGroupBox);
    layout->addStretch();
    return page;
}

QWidget *TOptionsForm::BuildAppearancePage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *general = new QGroupBox(QStringLiteral("General"), page);
    AddControl(QStringLiteral("GeneralGroupBox"), general);
    FontComboBox = new QFontComboBox(general);
    AddControl(QStringLiteral("FontComboBox"), FontComboBox);
    UseSystemColorsCheckBox = new QCheckBox(QStringLiteral("Use &System Colors"), general);
    AddControl(QStringLiteral("UseSystemColorsCheckBox"), UseSystemColorsCheckBox);
    auto *generalGrid = new QGridLayout(general);
    generalGrid->addWidget(BuddyLabel(QStringLiteral("&Font:"), FontComboBox, general), 0, 0);
    generalGrid->addWidget(FontComboBox, 0, 1);
    generalGrid->addWidget(UseSystemColorsCheckBox, 1, 0, 1, 2);
    layout->addWidget(general);

    auto *skin = new QGroupBox(QStringLiteral("Skin"), page);
    AddControl(QStringLiteral("SkinGroupBox"), skin);
    CustomSkinCheckBox = new QCheckBox(QStringLiteral("A&pply Custom Skin"), skin);
    AddControl(QStringLiteral("CustomSkinCheckBox"), CustomSkinCheckBox);
    CustomSkinEdit = new QLineEdit(skin);
    AddControl(QStringLiteral("CustomSkinEdit"), CustomSkinEdit);
    CustomSkinLabel = BuddyLabel(QStringLiteral("Custom S&kin:"), CustomSkinEdit, skin);
    AddControl(QStringLiteral("CustomSkinLabel"), CustomSkinLabel);
    BrowseForSkinButton = new QPushButton(QStringLiteral("&Browse..."), skin);
    AddControl(QStringLiteral("BrowseForSkinButton"), BrowseForSkinButton);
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
    AddControl(QStringLiteral("CallStatusGroupBox"), status);
    auto *statusGrid = new QGridLayout(status);
    for (std::size_t i = 0; i < CallStatusColors.size(); ++i) {
        CallStatusColors[i] = new TColorBox(status);
        AddControl(CallStatusColorName(static_cast<int>(i)), CallStatusColors[i]);
        statusGrid->addWidget(
            BuddyLabel(CallStatusColorCaption(static_cast<int>(i)), CallStatusColors[i], status),
            static_cast<int>(i), 0);
        statusGrid->addWidget(CallStatusColors[i], static_cast<int>(i), 1);
    }
    layout->addWidget(status);
    layout->addStretch();
    return page;
}

QWidget *TOptionsForm::BuildSavePage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *save = new QGroupBox(QStringLiteral("Save Options"), page);
    AddControl(QStringLiteral("SaveOptionsGroupBox"), save);
    AutoSaveRadioButton = new QRadioButton(QStringLiteral("&Automatically save changes to my profile"), save);
    AddControl(QStringLiteral("AutoSaveRadioButton"), AutoSaveRadioButton);
    PromptSaveRadioButton =
        new QRadioButton(QStringLiteral("&Prompt me to save changes to my profile"), save);
    AddControl(QStringLiteral("PromptSaveRadioButton"), PromptSaveRadioButton);
    auto *saveLayout = new QVBoxLayout(save);
    saveLayout->addWidget(AutoSaveRadioButton);
    saveLayout->addWidget(PromptSaveRadioButton);
    layout->addWidget(save);

    auto *general = new QGroupBox(QStringLiteral("General"), page);
    AddControl(QStringLiteral("PultraGeneralGroupBox"), general);
    PopPultraCheckBox = new QCheckBox(QStringLiteral("Pop Pultra"), general);
    AddControl(QStringLiteral("PopPultraCheckBox"), PopPultraCheckBox);
    HideOnCloseCheckBox = new QCheckBox(QStringLiteral("Hide on Close"), general);
    AddControl(QStringLiteral("HideOnCloseCheckBox"), HideOnCloseCheckBox);
    AutoDirectoryRefreshCheckBox = new QCheckBox(QStringLiteral("Auto directory refresh"), general);
    AddControl(QStringLiteral("AutoDirectoryRefreshCheckBox"), AutoDirectoryRefreshCheckBox);
    auto *generalLayout = new QVBoxLayout(general);
    for (QCheckBox *box : {PopPultraCheckBox, HideOnCloseCheckBox, AutoDirectoryRefreshCheckBox})
        generalLayout->addWidget(box);
    layout->addWidget(general);

    auto *retention = new QGroupBox(QStringLiteral("Call Histroy Retension Period"), page);
    AddControl(QStringLiteral("RetentionGroupBox"), retention);
    RetentionEdit = new QLineEdit(retention);
    AddControl(QStringLiteral("RetentionEdit"), RetentionEdit);
    RetentionEdit->setEnabled(false);
    RetentionEdit->setValidator(nullptr);
    RetentionEdit->setFixedWidth(50);
    RetentionLabel =
        BuddyLabel(QStringLiteral("Call history retention period (in days):"), RetentionEdit, retention);
    AddControl(QStringLiteral("RetentionLabel"), RetentionLabel);
    UpDown1 = new QSpinBox(retention);
    AddControl(QStringLiteral("UpDown1"), UpDown1);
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
    return page;
}

QWidget *TOptionsForm::BuildIMConfigPage() {
    auto *page = new QWidget;
    IMEnabledCheckBox = new QCheckBox(QStringLiteral("Enable Instant Messaging"), page);
    AddControl(QStringLiteral("IMEnabledCheckBox"), IMEnabledCheckBox);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(IMEnabledCheckBox);
    layout->addStretch();
    return page;
}

QWidget *TOptionsForm::BuildDirectoriesPage() {
    auto *page = new QWidget;
    auto *access = new QGroupBox(QStringLiteral("Directory Access"), page);
    AddControl(QStringLiteral("DirectoryAccessGroupBox"), access);
    auto *fields = new QGroupBox(QStringLiteral("Display Fields for Search Results"), page);
    AddControl(QStringLiteral("DisplayFieldsGroupBox"), fields);
    auto *accessLayout = new QVBoxLayout(access);
    auto *fieldsLayout = new QGridLayout(fields);
    for (std::size_t i = 0; i < DirectoryCheckBoxes.size(); ++i) {
        const bool source = i < SourceBoxCount;
        auto *box = new QCheckBox(DirectoryBoxCaption(static_cast<int>(i)), source ? access : fields);
        AddControl(DirectoryBoxName(static_cast<int>(i)), box);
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
    return page;
}
