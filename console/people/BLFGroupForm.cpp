#include "console/people/BLFGroupForm.h"

#include "console/Listviewutil.h"
#include "console/Localeutil.h"
#include "console/SharedLists.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/BLFRules.h"
#include "console/people/Directory.h"
#include "engine/Lang.h"
#include "platform/StringList.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rows sort by the form's sort column, locale-aware and case-sensitive.
class TGroupRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return QString::localeAwareCompare(text(column), other.text(column)) < 0;
    }
};

constexpr int DirectoryMemberSearch =
    SearchByNumber | SearchUsers | SearchHuntGroups | SearchDirectoryEntries;

} // namespace

TBLFGroupForm::TBLFGroupForm(QWidget *owner, const TSkinData *skinData, bool isNew,
                             TBLFGroupSettingsListEntry *entry, const QStringList &otherNames)
    : TCallDialogForm(owner, QStringLiteral("BLFGroupForm"), QStringLiteral("BLFGroupLang"),
                      HelpContextNumber),
      m_Entry(entry), m_OtherNames(otherNames) {
    setWindowTitle(QStringLiteral("Edit BLF Group Properties"));
    GroupNameLabel = AddLabel("GroupNameLabel", "BLF &Group Name:");
    GroupNameEdit = AddEdit("GroupNameEdit");
    GroupNameLabel->setBuddy(GroupNameEdit);
    // Says why OK stays off for the typed name.
    GroupNameRefusalLabel = AddLabel("GroupNameRefusalLabel", "");
    GroupNameRefusalLabel->setWordWrap(true);
    NonMembersLabel = AddLabel("NonMembersLabel", "Members &Not In BLF Group:");
    NonMembersListView = MakeList("NonMembersListView");
    NonMembersLabel->setBuddy(NonMembersListView);
    MembersLabel = AddLabel("MembersLabel", "BLF Group &Members:");
    MembersListView = MakeList("MembersListView");
    MembersLabel->setBuddy(MembersListView);
    AddButton = AddButton_("AddButton", "&Add  >>");
    RemoveButton = AddButton_("RemoveButton", "<<  &Remove");
    OKButton = AddButton_("OKButton", "OK");
    CancelButton = AddButton_("CancelButton", "Cancel");
    HelpButton = AddButton_("HelpButton", "&Help");

    auto *grid = new QGridLayout;
    grid->addWidget(GroupNameLabel, 0, 0);
    grid->addWidget(GroupNameEdit, 0, 1, 1, 2);
    grid->addWidget(GroupNameRefusalLabel, 3, 0, 1, 3);
    grid->addWidget(NonMembersLabel, 1, 0);
    grid->addWidget(MembersLabel, 1, 2);
    grid->addWidget(NonMembersListView, 2, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(AddButton);
    moves->addWidget(RemoveButton);
    moves->addStretch();
    grid->addLayout(moves, 2, 1);
    grid->addWidget(MembersListView, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {OKButton, CancelButton, HelpButton})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(GroupNameEdit, &QLineEdit::textChanged, this, [this] { GroupNameEditChange(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveButtonClick(); });
    connect(NonMembersListView, &QTreeWidget::itemDoubleClicked, this, [this] { AddButtonClick(); });
    connect(MembersListView, &QTreeWidget::itemDoubleClicked, this, [this] { RemoveButtonClick(); });

    // 1.
    Translate();
    BLFGroupLangAfterTranslation();
    // 2.
    m_BaseCaption = isNew ? TranslateMessage(QStringLiteral("New BLF Group")) : windowTitle();
    // 3. The directory's own results are the search list's, which stays as the operator left it.
    TDirectory *directory = gp_Directory;
    if (directory) {
        for (TDirectoryEntry *found : directory->AllEntries())
            AddRow(NonMembersListView, found->GetDisplayName(), found->GetDisplayNumber(),
                   QVariant::fromValue(static_cast<qulonglong>(found->Serial())));
    }
    // 4.
    if (!isNew && m_Entry) {
        GroupNameEdit->setText(m_Entry->GroupName());
        for (int i = 0; i < m_Entry->GetMemberCount(); ++i) {
            const QString name = m_Entry->GetMemberName(i);
            const QString number = m_Entry->GetMemberNumber(i);
            const TDirectoryEntry *picked = nullptr;
            const QList<TDirectoryEntry *> results =
                directory ? directory->Lookup(number, DirectoryMemberSearch, false)
                          : QList<TDirectoryEntry *>();
            for (const TDirectoryEntry *result : results)
                if (result->GetDisplayName() == name) {
                    picked = result;
                    break;
                }
            if (!picked && !results.isEmpty())
                picked = results.last();
            QVariant serial;
            if (picked)
                serial = QVariant::fromValue(static_cast<qulonglong>(picked->Serial()));
            AddRow(MembersListView, name, number, serial);
            if (!picked)
                continue;
            for (int row = 0; row < NonMembersListView->topLevelItemCount(); ++row)
                if (NonMembersListView->topLevelItem(row)->data(0, SerialRole) == serial) {
                    delete NonMembersListView->takeTopLevelItem(row);
                    break;
                }
        }
        OKButton->setDefault(true);
    }
    for (QTreeWidget *list : {NonMembersListView, MembersListView})
        list->sortItems(m_SortColumn, Qt::AscendingOrder);
    // 5.
    GroupNameEditChange();
    UpdateTabStops();
    for (QTreeWidget *list : {NonMembersListView, MembersListView})
        if (list->topLevelItemCount() > 0)
            list->setCurrentItem(list->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    UpdateButtons();
    // 6.
    ApplyAppearance(skinData, {AddButton, RemoveButton}, QStringLiteral("button"));
}

QPushButton *TBLFGroupForm::AddButton_(const char *name, const char *text) {
    return TCallDialogForm::AddButton(name, text);
}

QTreeWidget *TBLFGroupForm::MakeList(const char *name) {
    auto *list = new QTreeWidget(this);
    AddControl(name, list);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Number")});
    list->setColumnWidth(0, 100);
    list->setColumnWidth(1, 100);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(false);
    list->sortItems(0, Qt::AscendingOrder);
    list->header()->setSectionsClickable(true);
    connect(list->header(), &QHeaderView::sectionClicked, this,
            [this, list](int column) { ListViewColumnClick(list, column); });
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(list, &QTreeWidget::itemClicked, this, [this] { UpdateButtons(); });
    return list;
}

void TBLFGroupForm::AddRow(QTreeWidget *list, const QString &name, const QString &number,
                           const QVariant &serial) {
    auto *row = new TGroupRow(QStringList{name, number});
    row->setData(0, SerialRole, serial);
    list->addTopLevelItem(row);
}

void TBLFGroupForm::GroupNameEditChange() {
    const QString trimmed = GroupNameEdit->text().trimmed();
    setWindowTitle(trimmed.isEmpty() ? m_BaseCaption : m_BaseCaption + QStringLiteral(" / ") + trimmed);
    // The name makes the group's profile keys: one that would not read back stays refused.
    SetDefaultWhileEnabled(OKButton, BLFGroupNameAcceptable(GroupNameEdit->text(), m_OtherNames),
                           CancelButton);
    const QString refusal = BLFGroupNameRefusal(GroupNameEdit->text(), m_OtherNames);
    GroupNameRefusalLabel->setText(refusal.isEmpty() ? QString() : Lang->TranslateUserMessage(refusal));
    GroupNameRefusalLabel->setVisible(!refusal.isEmpty());
}

void TBLFGroupForm::UpdateButtons() {
    AddButton->setEnabled(!NonMembersListView->selectedItems().isEmpty());
    RemoveButton->setEnabled(!MembersListView->selectedItems().isEmpty());
}

void TBLFGroupForm::UpdateTabStops() {
    for (QTreeWidget *list : {NonMembersListView, MembersListView})
        list->setFocusPolicy(list->topLevelItemCount() > 0 ? Qt::StrongFocus : Qt::NoFocus);
}

void TBLFGroupForm::MoveSelected(QTreeWidget *from, QTreeWidget *to) {
    if (from->selectedItems().isEmpty()) {
        UpdateButtons();
        return;
    }
    from->setUpdatesEnabled(false);
    to->setUpdatesEnabled(false);
    for (int row = 0; row < from->topLevelItemCount();) {
        QTreeWidgetItem *item = from->topLevelItem(row);
        if (!item->isSelected()) {
            ++row;
            continue;
        }
        AddRow(to, item->text(0), item->text(1), item->data(0, SerialRole));
        delete from->takeTopLevelItem(row);
    }
    to->sortItems(m_SortColumn, Qt::AscendingOrder);
    from->setUpdatesEnabled(true);
    to->setUpdatesEnabled(true);
    UpdateButtons();
    UpdateTabStops();
}

void TBLFGroupForm::AddButtonClick() {
    MoveSelected(NonMembersListView, MembersListView);
}

void TBLFGroupForm::RemoveButtonClick() {
    MoveSelected(MembersListView, NonMembersListView);
}

void TBLFGroupForm::ListViewColumnClick(QTreeWidget *listView, int column) {
    m_SortColumn = column;
    listView->sortItems(column, Qt::AscendingOrder);
}

void TBLFGroupForm::OKButtonClick() {
    if (!OKButton->isEnabled())
        return;
    if (m_Entry) {
        m_Entry->SetGroupName(GroupNameEdit->text().trimmed());
        m_Entry->MemberNames()->Clear();
        m_Entry->MemberNumbers()->Clear();
        for (int row = 0; row < MembersListView->topLevelItemCount(); ++row) {
            m_Entry->MemberNames()->Add(MembersListView->topLevelItem(row)->text(0));
            m_Entry->MemberNumbers()->Add(MembersListView->topLevelItem(row)->text(1));
        }
    }
    done(1);
}

void TBLFGroupForm::BLFGroupLangAfterTranslation() {
    for (QTreeWidget *list : {NonMembersListView, MembersListView}) {
        TranslateListViewColumn(list, 0, QStringLiteral("Name"));
        TranslateListViewColumn(list, 1, QStringLiteral("Number"));
    }
}
