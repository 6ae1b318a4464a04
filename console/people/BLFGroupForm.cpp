/*
 * Edits a busy-lamp group's name and members in a dialog with two lists, the directory's entries
 * on the left and the group's members on the right. The constructor reads the group into the
 * widgets, and only OKButtonClick writes it back, so leaving by another way keeps the group
 * unchanged. Rows on both sides carry the directory entry's serial, by which a member's entry is
 * taken off the left list. Each change of the name decides anew whether OK is enabled.
 */
#include "console/people/BLFGroupForm.h"

#include "console/Localeutil.h"
#include "console/SharedLists.h"
#include "console/people/BLFGroupSettingsList.h"
#include "console/people/BLFRules.h"
#include "console/people/Directory.h"
#include "console/widgets/Listviewutil.h"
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

constexpr int DirectoryMemberSearch =
    SearchByNumber | SearchUsers | SearchHuntGroups | SearchDirectoryEntries;

} // namespace

// The entry may be null: the form then opens without a name or members, and OK closes it without
// storing anything.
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
    MembersLabel = AddLabel("MembersLabel", "BLF Group &Members:");
    m_Picker = new TDualListPicker(
        this, Component(),
        {"NonMembersListView", "MembersListView", "AddButton", "&Add  >>", "RemoveButton", "<<  &Remove"},
        TDualListPicker::SharedSortColumn);
    // Moving rows can empty a list or fill an empty one, which changes whether it takes the focus.
    m_Picker->Moved = [this] { UpdateTabStops(); };
    NonMembersListView = m_Picker->Left;
    MembersListView = m_Picker->Right;
    AddButton = m_Picker->AddButton;
    RemoveButton = m_Picker->RemoveButton;
    NonMembersLabel->setBuddy(NonMembersListView);
    MembersLabel->setBuddy(MembersListView);
    QHBoxLayout *buttons = AddButtonRow(OKButton, CancelButton, HelpButton);

    auto *grid = new QGridLayout;
    grid->addWidget(GroupNameLabel, 0, 0);
    grid->addWidget(GroupNameEdit, 0, 1, 1, 2);
    grid->addWidget(GroupNameRefusalLabel, 3, 0, 1, 3);
    grid->addWidget(NonMembersLabel, 1, 0);
    grid->addWidget(MembersLabel, 1, 2);
    grid->addWidget(NonMembersListView, 2, 0);
    grid->addLayout(m_Picker->MakeButtonColumn(), 2, 1);
    grid->addWidget(MembersListView, 2, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(GroupNameEdit, &QLineEdit::textChanged, this, [this] { GroupNameEditChange(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

    // Runs once all widgets exist and before the names of people and groups are filled in.
    Translate();
    BLFGroupLangAfterTranslation();
    // Read after translation, so the caption is in the operator's language, and before the name is
    // set below, since that already runs GroupNameEditChange, which builds the title from it.
    m_BaseCaption = isNew ? TranslateMessage(QStringLiteral("New BLF Group")) : windowTitle();
    // The directory's own results are the search list's, which stays as the operator left it.
    TDirectory *directory = gp_Directory;
    if (directory) {
        // Every entry starts on the left, including those that are already members; the loop below
        // takes these out again.
        for (TDirectoryEntry *found : directory->AllEntries())
            TDualListPicker::AddRow(NonMembersListView, found->GetDisplayName(), found->GetDisplayNumber(),
                                    QVariant::fromValue(static_cast<qulonglong>(found->Serial())));
    }
    // An existing group: its members move from the directory's side to the group's.
    if (!isNew && m_Entry) {
        GroupNameEdit->setText(m_Entry->GroupName());
        for (int i = 0; i < m_Entry->GetMemberCount(); ++i) {
            const QString name = m_Entry->GetMemberName(i);
            const QString number = m_Entry->GetMemberNumber(i);
            const TDirectoryEntry *picked = nullptr;
            const QList<TDirectoryEntry *> results =
                directory ? directory->Lookup(number, DirectoryMemberSearch, false)
                          : QList<TDirectoryEntry *>();
            // One number can belong to several entries, so the stored name decides. If 201 finds
            // "Anna" and "Front Desk", a member stored as "Front Desk" gets the second.
            for (const TDirectoryEntry *result : results)
                if (result->GetDisplayName() == name) {
                    picked = result;
                    break;
                }
            // The name may have changed in the directory since the group was saved; the last entry
            // with the number then stands for the member.
            if (!picked && !results.isEmpty())
                picked = results.last();
            // Stays invalid when the directory knows no such number. The member is still listed,
            // and no row leaves the left side.
            QVariant serial;
            if (picked)
                serial = QVariant::fromValue(static_cast<qulonglong>(picked->Serial()));
            // Shows the stored name and number, not the directory's, so pressing OK does not
            // rename a member unasked.
            TDualListPicker::AddRow(MembersListView, name, number, serial);
            if (!picked)
                continue;
            // If two members resolve to the same entry, the second finds no row left and nothing
            // more is removed.
            for (int row = 0; row < NonMembersListView->topLevelItemCount(); ++row)
                if (NonMembersListView->topLevelItem(row)->data(0, SerialRole) == serial) {
                    // takeTopLevelItem hands the row over to the caller, so it has to be deleted
                    // here.
                    delete NonMembersListView->takeTopLevelItem(row);
                    break;
                }
        }
        OKButton->setDefault(true);
    }
    // Sorting comes after all rows are in and before the first row is made current, so that the
    // current row is the top one shown.
    m_Picker->SortLists();
    // A new group has had no text change yet, so the caption, the OK button and the refusal text
    // are set here for the empty name.
    GroupNameEditChange();
    UpdateTabStops();
    // NoUpdate makes the first row current for the keyboard without selecting it, so no member is
    // marked for moving before the operator chooses one.
    for (QTreeWidget *list : {NonMembersListView, MembersListView})
        if (list->topLevelItemCount() > 0)
            list->setCurrentItem(list->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    UpdateButtons();
    ApplyAppearance(skinData, {AddButton, RemoveButton}, QStringLiteral("button"));
}

void TBLFGroupForm::GroupNameEditChange() {
    const QString trimmed = GroupNameEdit->text().trimmed();
    // With the name "Sales", a new group's untranslated title reads "New BLF Group / Sales".
    setWindowTitle(trimmed.isEmpty() ? m_BaseCaption : m_BaseCaption + QStringLiteral(" / ") + trimmed);
    // The name makes the group's profile keys: one that would not read back stays refused.
    SetDefaultWhileEnabled(OKButton, BLFGroupNameAcceptable(GroupNameEdit->text(), m_OtherNames),
                           CancelButton);
    const QString refusal = BLFGroupNameRefusal(GroupNameEdit->text(), m_OtherNames);
    // The refusal comes as an untranslated message and is translated only for display.
    GroupNameRefusalLabel->setText(refusal.isEmpty() ? QString() : Lang->TranslateUserMessage(refusal));
    // A hidden label takes no room in the grid.
    GroupNameRefusalLabel->setVisible(!refusal.isEmpty());
}

void TBLFGroupForm::UpdateButtons() {
    m_Picker->UpdateButtons();
}

void TBLFGroupForm::UpdateTabStops() {
    // An empty list is skipped by the Tab key and by clicks, and takes the focus again once it has
    // rows.
    for (QTreeWidget *list : {NonMembersListView, MembersListView})
        list->setFocusPolicy(list->topLevelItemCount() > 0 ? Qt::StrongFocus : Qt::NoFocus);
}

void TBLFGroupForm::AddButtonClick() {
    m_Picker->AddSelected();
}

void TBLFGroupForm::RemoveButtonClick() {
    m_Picker->RemoveSelected();
}

void TBLFGroupForm::ListViewColumnClick(QTreeWidget *listView, int column) {
    m_Picker->SortBy(listView, column);
}

void TBLFGroupForm::OKButtonClick() {
    // A disabled button sends no click, but this method can also be called directly; a refused
    // name must not be stored that way either.
    if (!OKButton->isEnabled())
        return;
    if (m_Entry) {
        m_Entry->SetGroupName(GroupNameEdit->text().trimmed());
        // Both lists are emptied and refilled in one loop, so the name and the number at the same
        // index belong to the same member. The rows are taken as shown, so the sort order on
        // screen becomes the group's member order.
        m_Entry->MemberNames()->Clear();
        m_Entry->MemberNumbers()->Clear();
        for (int row = 0; row < MembersListView->topLevelItemCount(); ++row) {
            m_Entry->MemberNames()->Add(MembersListView->topLevelItem(row)->text(0));
            m_Entry->MemberNumbers()->Add(MembersListView->topLevelItem(row)->text(1));
        }
    }
    // The value 1 is QDialog::Accepted; the entry already holds the changes when the caller sees
    // it.
    done(1);
}

void TBLFGroupForm::BLFGroupLangAfterTranslation() {
    m_Picker->TranslateColumns();
}
