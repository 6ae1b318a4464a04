/*
 * Narrows the rows while the operator types a number or a name, and completes the other edit when
 * one row matches exactly. A change in either edit runs its handler, which rebuilds the rows
 * through FillList, updates the buttons and then may write the other edit; m_Filling keeps that
 * write from being answered by a further one. Selecting a row takes the same path by setting both
 * edits. Rows come from the dialog's own list, while a text that leaves no row is looked up in the
 * main window's list.
 */
#include "console/people/UserListForm.h"

#include "console/Localeutil.h"
#include "console/people/UserList.h"
#include "console/people/UserListModel.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/Editutil.h"
#include "console/widgets/Listviewutil.h"
#include "engine/HHComp.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QCollator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int OkResult = 1;
// Differs from QDialog::Rejected, which is 0, so a caller has to compare the result with 1; a test
// for non-zero would take Cancel for OK.
constexpr int CancelResult = 2;
constexpr int ColumnWidth = 105;

// A function static exists from its first use, however early that comes, and the reference lets
// the setter replace it.
TUserListProvider &MainUserListProvider() {
    static TUserListProvider provider;
    return provider;
}

// Marks the time one edit's handler fills the other edit.
class TFilling {
public:
    explicit TFilling(bool &flag) : m_Flag(flag) { m_Flag = true; }
    // Sets false rather than the former value, so guards must not nest; both handlers return
    // before making one when the flag is already set.
    ~TFilling() { m_Flag = false; }
    TFilling(const TFilling &) = delete;
    TFilling &operator=(const TFilling &) = delete;

private:
    bool &m_Flag;
};

TUserList *MainUserList() {
    const TUserListProvider &provider = MainUserListProvider();
    return provider ? provider() : nullptr;
}

} // namespace

void SetMainUserListProvider(TUserListProvider provider) {
    MainUserListProvider() = std::move(provider);
}

TUserListForm::TUserListForm(QWidget *owner, TUserList *userList, const TSkinData *skinData)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("UserListForm"), this)),
      m_UserList(userList), m_Model(new TUserListModel(this)) {
    setWindowTitle(QStringLiteral("User List"));

    UserListFormLang = new TLanguage(m_Component, QStringLiteral("UserListFormLang"));
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));

    NumLbl = new QLabel(QStringLiteral("Number"), this);
    new TComponent(m_Component, QStringLiteral("NumLbl"), NumLbl);
    NumberEdit = new QLineEdit(this);
    new TComponent(m_Component, QStringLiteral("NumberEdit"), NumberEdit);
    NameLbl = new QLabel(QStringLiteral("Name"), this);
    new TComponent(m_Component, QStringLiteral("NameLbl"), NameLbl);
    NameEdit = new QLineEdit(this);
    new TComponent(m_Component, QStringLiteral("NameEdit"), NameEdit);
    // Plain text keeps a caption that happens to look like markup from being drawn as rich text.
    NumLbl->setTextFormat(Qt::PlainText);
    NameLbl->setTextFormat(Qt::PlainText);
    NumLbl->setBuddy(NumberEdit);
    NameLbl->setBuddy(NameEdit);

    NameNumLv = new QTreeView(this);
    new TComponent(m_Component, QStringLiteral("NameNumLv"), NameNumLv);
    NameNumLv->setModel(m_Model);
    NameNumLv->setRootIsDecorated(false);
    NameNumLv->setItemsExpandable(false);
    NameNumLv->setUniformRowHeights(true);
    NameNumLv->setSelectionBehavior(QAbstractItemView::SelectRows);
    NameNumLv->setSelectionMode(QAbstractItemView::SingleSelection);
    NameNumLv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NameNumLv->header()->setStretchLastSection(false);
    NameNumLv->setColumnWidth(TUserListModel::NameColumn, ColumnWidth);
    NameNumLv->setColumnWidth(TUserListModel::NumberColumn, ColumnWidth);

    AddDialogButtons(
        this, m_Component,
        {{&OKBtn, "OKBtn", "&OK"}, {&CancelBtn, "CancelBtn", "&Cancel"}, {&HelpBtn, "HelpBtn", "&Help"}});

    auto *edits = new QGridLayout;
    edits->addWidget(NumLbl, 0, 0);
    edits->addWidget(NameLbl, 0, 1);
    edits->addWidget(NumberEdit, 1, 0);
    edits->addWidget(NameEdit, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(edits);
    layout->addWidget(NameNumLv);
    layout->addLayout(DialogButtonRow({OKBtn, CancelBtn, HelpBtn}));

    connect(NumberEdit, &QLineEdit::textChanged, this, [this] { NumberEditChange(); });
    connect(NameEdit, &QLineEdit::textChanged, this, [this] { NameEditChange(); });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(NameNumLv->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    NameNumLvSelectItem(current.row());
            });
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(OkResult); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(CancelResult); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });

    UserListFormLang->SetLanguageFile(g_LanguageFile);
    UserListFormLang->Translate();
    UpdateButtons();

    ApplyDialogAppearance(this, &SkinForm, &SkinData, skinData);

    HHComp->SetHelpFile(g_HelpFile.toStdString());
    setWindowTitle(UserListFormLang->TranslateUserMessage(QStringLiteral("User List")));
    TranslateListViewColumn(NameNumLv, TUserListModel::NameColumn, QStringLiteral("Name"));
    TranslateListViewColumn(NameNumLv, TUserListModel::NumberColumn, QStringLiteral("Number"));
    // Both edits are still empty here, so the first fill shows every user.
    FillList();
}

TUserListForm::~TUserListForm() = default;

// Closing the window from its title bar comes here too; the base class would end with 0, which is
// neither of the dialog's results.
void TUserListForm::reject() {
    // Escape answers Cancel.
    done(CancelResult);
}

// OK needs a number that is not just blanks. Without one Cancel becomes the default button, so
// Enter in an edit does not accept an empty choice.
void TUserListForm::UpdateButtons() {
    const bool enabled = !NumberEdit->text().trimmed().isEmpty();
    OKBtn->setEnabled(enabled);
    OKBtn->setDefault(enabled);
    CancelBtn->setDefault(!enabled);
}

// Rebuilds all rows from the current edit texts; a null list gives no rows. The entries are read
// without the list's lock, so this belongs to the GUI thread.
void TUserListForm::FillList() {
    std::vector<TUserListModel::TRow> rows;
    if (m_UserList != nullptr) {
        const QString number = NumberEdit->text();
        const QString name = NameEdit->text();
        for (int i = 0; i < m_UserList->Count(); ++i) {
            const TUserListEntry *entry = m_UserList->GetEntry(i);
            // A number, when present, is the only filter and the name is ignored: with "20" and
            // "An" typed, Bob on 201 stays and Ann on 310 goes. Both match from the start of the
            // text, so "20" does not find 120.
            if (!number.isEmpty()) {
                if (!entry->Extension().startsWith(number, Qt::CaseInsensitive))
                    continue;
            } else if (!name.isEmpty() && !entry->UserName().startsWith(name, Qt::CaseInsensitive)) {
                continue;
            }
            rows.push_back({entry->UserName(), entry->Extension()});
        }
    }
    // The list view's alphabetical order of captions.
    // The C locale would order by code point, capitals first; the list view orders letters as words.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each key carries the index of its row, so only the keys are sorted and the collation work is
    // done once a row. Carl, Ann, Bob get indexes 0, 1, 2, which sort to 1, 2, 0. Names that
    // compare equal keep the user list's order.
    std::vector<std::pair<QCollatorSortKey, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(collator.sortKey(rows[i].Name), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    std::vector<TUserListModel::TRow> sorted;
    sorted.reserve(rows.size());
    for (const auto &key : keys)
        sorted.push_back(std::move(rows[key.second]));
    m_Model->SetRows(std::move(sorted));
}

// Asks the main window's list, not m_UserList, and wants the whole extension rather than its
// beginning. No list or no match gives empty text, which empties the name edit.
QString TUserListForm::LookupNameByNumber(const QString &number) const {
    const TUserList *list = MainUserList();
    const TUserListEntry *entry = list != nullptr ? list->FindByExtension(number) : nullptr;
    return entry != nullptr ? entry->UserName() : QString();
}

QString TUserListForm::LookupNumberByName(const QString &name) const {
    const TUserList *list = MainUserList();
    const TUserListEntry *entry = list != nullptr ? list->FindByName(name) : nullptr;
    return entry != nullptr ? entry->Extension() : QString();
}

void TUserListForm::NumberEditChange() {
    // A refused character is taken back, which runs this handler again with the old text.
    if (!CheckEditAllowedChars(NumberEdit, DialCharacters))
        return;
    FillList();
    UpdateButtons();
    // The refresh above also runs for a filled-in number, because the rows and the OK button
    // depend on it; only the filling back is skipped.
    if (m_Filling)
        return;
    const TFilling filling(m_Filling);
    const QString number = NumberEdit->text();
    // With 201 and 2015 listed, typing "201" leaves two rows and fills nothing; with 201 alone it
    // fills in that user's name. A name already present is not replaced here.
    if (m_Model->rowCount() == 1 && m_Model->Number(0).compare(number, Qt::CaseInsensitive) == 0 &&
        NameEdit->text().isEmpty())
        NameEdit->setText(m_Model->Name(0));
    // The empty case comes first, so the look-up never gets an empty number, which would find the
    // first user without an extension.
    if (number.isEmpty())
        NameEdit->clear();
    else if (m_Model->rowCount() == 0)
        NameEdit->setText(LookupNameByNumber(number));
}

void TUserListForm::NameEditChange() {
    FillList();
    UpdateButtons();
    if (m_Filling)
        return;
    const TFilling filling(m_Filling);
    const QString name = NameEdit->text();
    // Typing "ann" when Ann on 201 is the only row left puts 201 in the number edit. From then on
    // FillList filters by that number instead of the name.
    if (m_Model->rowCount() == 1 && m_Model->Name(0).compare(name, Qt::CaseInsensitive) == 0 &&
        NumberEdit->text().isEmpty())
        NumberEdit->setText(m_Model->Number(0));
    // Clearing the name clears the number as well; with both filters gone, the nested refresh
    // shows the full list again.
    if (name.isEmpty())
        NumberEdit->clear();
    else if (m_Model->rowCount() == 0)
        NumberEdit->setText(LookupNumberByName(name));
}

void TUserListForm::NameNumLvSelectItem(int row) {
    if (row < 0 || row >= m_Model->rowCount())
        return;
    m_SelectedName = m_Model->Name(row);
    m_SelectedNumber = m_Model->Number(row);
    // Such a row is remembered as selected but not put in the edits: an empty number would make
    // the number handler clear the name too.
    if (m_SelectedName.isEmpty() || m_SelectedNumber.isEmpty())
        return;
    // Copies: setting the edits refills the list.
    const QString name = m_SelectedName;
    const QString number = m_SelectedNumber;
    // The number goes in first: once it stands, the name handler's completion, which needs an
    // empty number edit, is skipped.
    NumberEdit->setText(number);
    NameEdit->setText(name);
}

void TUserListForm::HelpBtnClick() {
    HHComp->HelpContext(HelpContextNumber);
}
