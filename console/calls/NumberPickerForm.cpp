/*
 * Fills a list with hunt groups, users and directory entries and keeps a number edit and a name
 * edit in step with it. A change in either edit goes through TNameNumberCompletion::Changed, which
 * has the list refilled first and then decides from the row count whether the other edit gets the
 * row's value, a looked-up one or none. ForEachShownEntry supplies candidates by the ticked boxes,
 * while FindByNumber and FindByName search through Designate whatever is ticked. A dialog built on
 * the form creates its buttons, calls LayOut, and has to call CompleteEachOther before it uses
 * m_Completion.
 */
#include "console/calls/NumberPickerForm.h"

#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/widgets/Editutil.h"
#include "console/widgets/Listviewutil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

QTreeWidget *MakeNameNumberList(QWidget *parent) {
    auto *list = new QTreeWidget(parent);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Number")});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setMinimumSectionSize(50);
    list->setColumnWidth(0, 105);
    list->setColumnWidth(1, 105);
    return list;
}

void ShowNameNumberRows(QTreeWidget *list, std::vector<TDialogEntry> rows) {
    // Stable, so that entries with equal names stay in the order they were handed in: from
    // FillByPrefix, a hunt group "Sales" stands above a user "Sales".
    std::stable_sort(rows.begin(), rows.end(), [](const TDialogEntry &a, const TDialogEntry &b) {
        return a.Name.localeAwareCompare(b.Name) < 0;
    });
    const QSignalBlocker blocker(list);
    // Deletes the old items, so item pointers taken earlier must not be used after this.
    list->clear();
    for (const TDialogEntry &row : rows)
        new QTreeWidgetItem(list, {row.Name, row.Number});
}

// Number "20" with name "Bob" lists Anna, 201 and leaves out Bob, 305: once a number is typed, the
// name has no say.
bool ListedByPrefix(const TDialogEntry &entry, const QString &number, const QString &name) {
    if (!number.isEmpty())
        return entry.Number.startsWith(number, Qt::CaseInsensitive);
    if (!name.isEmpty())
        return entry.Name.startsWith(name, Qt::CaseInsensitive);
    return true;
}

void SetEditText(QLineEdit *edit, const QString &text) {
    // Writing an equal text would still move the cursor to the end and drop the undo history. This
    // comparison minds case, unlike SameText, so a mere change of case is written.
    if (edit->text() != text)
        edit->setText(text);
}

bool SameText(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void TNameNumberCompletion::NumberChanged() const {
    {
        // A correction made by the check must not run the number's handling a second time from
        // within. Changed then reads the text that the check left.
        const QSignalBlocker blocker(NumberEdit);
        CheckEditAllowedChars(NumberEdit, DialCharacters);
    }
    Changed(NumberEdit, 1, NameEdit, FindName);
}

void TNameNumberCompletion::NameChanged() const {
    Changed(NameEdit, 0, NumberEdit, FindNumber);
}

// Typing "201" leaves one row, Anna, 201: it equals the text, so an empty name edit gets "Anna".
// Typing only "20" may leave the same single row, but the texts differ and the name stays empty,
// so that a half-typed number is not completed.
void TNameNumberCompletion::Changed(QLineEdit *typed, int column, QLineEdit *other,
                                    const std::function<QString(const QString &)> &find) const {
    const QString text = typed->text();
    // The refill has to come before the count, which is taken from the rows that match the new
    // text.
    Refill();
    UpdateButtons();
    const int rows = List->topLevelItemCount();
    // With two columns, 1 - column is the partner: a number typed in column 1 takes the name from
    // column 0.
    if (rows == 1 && SameText(List->topLevelItem(0)->text(column), text) && other->text().isEmpty())
        SetEditText(other, List->topLevelItem(0)->text(1 - column));
    if (text.isEmpty())
        SetEditText(other, QString());
    else if (rows == 0)
        SetEditText(other, find(text));
}

bool TNameNumberCompletion::RowSelected(std::string &name, std::string &number) const {
    const QList<QTreeWidgetItem *> selected = List->selectedItems();
    if (selected.isEmpty())
        return false;
    name = selected.first()->text(0).toStdString();
    number = selected.first()->text(1).toStdString();
    // Copies: the number's handling refills the list.
    const QString nameText = QString::fromStdString(name);
    // The number goes first and the name last: the number's handling may itself fill the name
    // edit, and the selected row's name has to stand in the end.
    SetEditText(NumberEdit, QString::fromStdString(number));
    SetEditText(NameEdit, nameText);
    return true;
}

// User and Group are borrowed pointers, so the result must be read while the lists still hold
// those entries. The order of the tests is that of Designate.
QString TDesignated::Name(TUserNaming naming) const {
    if (User)
        return naming == TUserNaming::Display ? User->GetDisplayName() : User->UserName();
    if (Group)
        return Group->Name();
    return Entry ? Entry->Name : QString();
}

QString TDesignated::Number() const {
    if (User)
        return User->Extension();
    if (Group)
        return Group->Number();
    return Entry ? Entry->Number : QString();
}

TNumberPickerForm::TNumberPickerForm(QWidget *owner, const QString &formName, const QString &languageName,
                                     int helpContext, TCallDialogHost &host, const TFields &fields)
    : TCallDialogForm(owner, formName, languageName, helpContext), m_Host(host) {
    NumberLabel = AddLabel("NumberLabel", "Number");
    m_NumberEdit = AddEdit(fields.NumberEdit);
    NameLabel = AddLabel("NameLabel", "Name");
    m_NameEdit = AddEdit(fields.NameEdit);
    if (fields.Tag) {
        TagLabel = AddLabel("TagLabel", "Tag");
        TagEdit = AddEdit("TagEdit");
    }
    NumberLabel->setBuddy(m_NumberEdit);
    NameLabel->setBuddy(m_NameEdit);
    HuntGrpChkBox = AddCheckBox("HuntGrpChkBox", "Show HuntGroups");
    UsersChkBox = AddCheckBox("UsersChkBox", "Show Users");
    if (fields.Directory)
        DirChkBox = AddCheckBox("DirChkBox", "Show Directory");
    NameNumLv = MakeNameNumberList(this);
    AddControl("NameNumLv", NameNumLv);
}

// Call it once, after the buttons exist: a widget takes only one top-level layout.
void TNumberPickerForm::LayOut(std::initializer_list<QPushButton *> buttons, int width, int height) {
    auto *fields = new QGridLayout;
    fields->addWidget(NumberLabel, 0, 0);
    fields->addWidget(m_NumberEdit, 0, 1);
    fields->addWidget(NameLabel, 1, 0);
    fields->addWidget(m_NameEdit, 1, 1);
    if (TagEdit) {
        fields->addWidget(TagLabel, 2, 0);
        fields->addWidget(TagEdit, 2, 1);
    }
    auto *boxes = new QHBoxLayout;
    for (QCheckBox *box : {HuntGrpChkBox, UsersChkBox, DirChkBox})
        if (box)
            boxes->addWidget(box);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(boxes);
    layout->addWidget(NameNumLv, 1);
    layout->addLayout(DialogButtonRow(buttons, TButtonRowFill::WholeWidth));
    resize(width, height);
}

void TNumberPickerForm::TranslateColumns() {
    TranslateListViewColumn(NameNumLv, 0, QStringLiteral("Name"));
    TranslateListViewColumn(NameNumLv, 1, QStringLiteral("Number"));
}

// The values go in by position and must follow the field order of TNameNumberCompletion. findName
// and findNumber have the same type, so swapping them would compile and look up the wrong way
// round. Before this call the edits and the list in m_Completion are null.
void TNumberPickerForm::CompleteEachOther(std::function<void()> refill, std::function<void()> updateButtons,
                                          std::function<QString(const QString &number)> findName,
                                          std::function<QString(const QString &name)> findNumber) {
    m_Completion = {
        m_NumberEdit,        m_NameEdit,           NameNumLv, std::move(refill), std::move(updateButtons),
        std::move(findName), std::move(findNumber)};
}

void TNumberPickerForm::ForEachShownEntry(const THuntList *groups, TUserNaming naming, bool directory,
                                          const std::function<void(const TDialogEntry &)> &visit) const {
    if (groups && HuntGrpChkBox->isChecked())
        for (int i = 0; i < groups->Count(); ++i)
            if (const THuntListEntry *group = groups->GetEntry(i))
                visit({group->Name(), group->Number()});
    if (UsersChkBox->isChecked())
        if (const TUserList *users = m_Host.Users())
            for (int i = 0; i < users->Count(); ++i)
                if (const TUserListEntry *user = users->GetEntry(i))
                    visit({naming == TUserNaming::Display ? user->GetDisplayName() : user->UserName(),
                           user->Extension()});
    // Three conditions: the caller asks for the directory, the dialog has the box, and it is
    // ticked. The entries are fetched only then, and a false result adds none.
    if (directory && DirChkBox && DirChkBox->isChecked()) {
        std::vector<TDialogEntry> entries;
        if (m_Host.DirectoryEntries(entries))
            for (const TDialogEntry &entry : entries)
                visit(entry);
    }
}

void TNumberPickerForm::FillByPrefix(const THuntList *groups, TUserNaming naming) {
    const QString number = m_NumberEdit->text();
    const QString name = m_NameEdit->text();
    std::vector<TDialogEntry> rows;
    // Directory entries are left out here even when DirChkBox is ticked.
    ForEachShownEntry(groups, naming, false, [&](const TDialogEntry &entry) {
        if (ListedByPrefix(entry, number, name))
            rows.push_back(entry);
    });
    ShowNameNumberRows(NameNumLv, std::move(rows));
}

TDesignated TNumberPickerForm::FindByNumber(const QString &number, const THuntList *groups,
                                            bool directory) const {
    // The lambdas hold the number by reference, which is enough because Designate calls them
    // before it returns. A directory number must match in case too, while the prefix rule of the
    // list ignores case.
    return Designate([&](const TUserList &users) { return users.FindByExtension(number); },
                     [&](const THuntList &list) { return list.FindByNumber(number); },
                     [&](const TDialogEntry &entry) { return entry.Number == number; }, groups, directory);
}

TDesignated TNumberPickerForm::FindByName(const QString &name, TUserNaming naming, const THuntList *groups,
                                          bool directory) const {
    return Designate(
        [&](const TUserList &users) {
            // Must search by the same kind of name that the list shows, or a name taken from a row
            // might not be found again.
            return naming == TUserNaming::Display ? users.FindByDisplayName(name) : users.FindByName(name);
        },
        [&](const THuntList &list) { return list.FindByName(name); },
        [&](const TDialogEntry &entry) { return SameText(entry.Name, name); }, groups, directory);
}

// Stops at the first hit: if 201 is both a user's extension and a group's number, the user is
// returned and neither the groups nor the directory are asked. A missing user list or group list
// is passed over.
TDesignated
TNumberPickerForm::Designate(const std::function<const TUserListEntry *(const TUserList &)> &findUser,
                             const std::function<const THuntListEntry *(const THuntList &)> &findGroup,
                             const std::function<bool(const TDialogEntry &)> &isEntry,
                             const THuntList *groups, bool directory) const {
    TDesignated found;
    if (const TUserList *users = m_Host.Users())
        if ((found.User = findUser(*users)))
            return found;
    if (groups)
        if ((found.Group = findGroup(*groups)))
            return found;
    std::vector<TDialogEntry> entries;
    if (directory && m_Host.DirectoryEntries(entries))
        for (const TDialogEntry &entry : entries)
            if (isEntry(entry)) {
                // Copied into the result, because the vector of entries ends with this method.
                found.Entry = entry;
                break;
            }
    return found;
}
