/*
 * Lets the user move phone users between a list of those outside a conference room and a list of
 * those in it. The constructor sorts the global user list into the two sides by room membership,
 * and TDualListPicker then handles moving, sorting and button states. The room itself stays
 * unchanged until OKButtonClick compares both lists with it and adds or deletes members. Cancel
 * therefore has nothing to undo. The extension in column 1 ties a row to its user and to its room
 * member.
 */
#include "console/collab/ConferenceUsersFormUnit.h"

#include "console/Localeutil.h"
#include "console/SharedLists.h"
#include "console/collab/ConferenceInfoUnit.h"
#include "console/people/UserList.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/Listviewutil.h"
#include "engine/HHComp.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

TConferenceUsersForm::TConferenceUsersForm(QWidget *owner, const TSkinData *skinData, TConferenceRoom *room)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("ConferenceUsersForm"), this)),
      m_Room(room) {
    setWindowTitle(QStringLiteral("Select Conference Users"));
    ConfUsersLang = new TLanguage(m_Component, QStringLiteral("ConfUsersLang"));
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));
    // Makes a label as a child of the form and registers it under its name; plain text keeps a
    // caption from being read as markup.
    const auto label = [this](const char *name, const char *caption) {
        auto *widget = new QLabel(QString::fromLatin1(caption), this);
        widget->setTextFormat(Qt::PlainText);
        new TComponent(m_Component, QString::fromLatin1(name), widget);
        return widget;
    };
    UnselectedUsersLabel = label("UnselectedUsersLabel", "Users &Not in Conference:");
    SelectedUsersLabel = label("SelectedUsersLabel", "&Users in Conference:");
    SearchLabel = label("SearchLabel", "&Search:");
    SearchUsersEditBox = new QLineEdit(this);
    new TComponent(m_Component, QStringLiteral("SearchUsersEditBox"), SearchUsersEditBox);
    SearchUsersEditBox->setToolTip(QStringLiteral("Enter a user name or extension number"));
    m_Picker = new TDualListPicker(this, m_Component,
                                   {"UnselectedUsersListView", "SelectedUsersListView", "AddButton",
                                    "&Add >>", "RemoveButton", "<< &Remove"},
                                   TDualListPicker::OwnSortColumn);
    // The form's public pointers are aliases of the picker's widgets, so both names reach the same
    // lists and buttons.
    UnselectedUsersListView = m_Picker->Left;
    SelectedUsersListView = m_Picker->Right;
    AddButton = m_Picker->AddButton;
    RemoveButton = m_Picker->RemoveButton;
    AddDialogButtons(this, m_Component,
                     {{&OKButton, "OKButton", "OK"},
                      {&CancelButton, "CancelButton", "Cancel"},
                      {&HelpButton, "HelpButton", "&Help"}});
    OKButton->setDefault(true);
    UnselectedUsersLabel->setBuddy(UnselectedUsersListView);
    SelectedUsersLabel->setBuddy(SelectedUsersListView);
    SearchLabel->setBuddy(SearchUsersEditBox);

    auto *lists = new QGridLayout;
    lists->addWidget(UnselectedUsersLabel, 0, 0);
    lists->addWidget(SelectedUsersLabel, 0, 2);
    lists->addWidget(UnselectedUsersListView, 1, 0);
    lists->addLayout(m_Picker->MakeButtonColumn(), 1, 1);
    lists->addWidget(SelectedUsersListView, 1, 2);
    auto *search = new QHBoxLayout;
    search->addWidget(SearchLabel);
    search->addWidget(SearchUsersEditBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addLayout(lists);
    layout->addLayout(DialogButtonRow({OKButton, CancelButton, HelpButton}));

    // The handler is set before Translate is called, so that it is in place for the first
    // translation as well as later ones.
    ConfUsersLang->OnAfterTranslation = [this](QObject *) { ConfUsersLangAfterTranslation(); };
    ConfUsersLang->SetLanguageFile(g_LanguageFile);
    ConfUsersLang->Translate();
    setWindowTitle(ConfUsersLang->TranslateUserMessage(QStringLiteral("Select Conference Users")));
    HHComp->SetHelpFile(g_HelpFile.toStdString());

    if (const TUserList *users = gp_UserList)
        for (int i = 0; i < users->Count(); ++i) {
            const TUserListEntry *entry = users->GetEntry(i);
            // FindMember gives an index, and 0 is a valid one, hence the comparison with >= 0.
            // Without a room nobody counts as a member and all users go to the left list.
            const bool member = m_Room && m_Room->FindMember(entry->Extension()) >= 0;
            TDualListPicker::AddRow(member ? SelectedUsersListView : UnselectedUsersListView,
                                    entry->GetDisplayName(), entry->Extension());
        }
    // Sorting comes before the selection below, so the row selected is the one that ends up on
    // top.
    m_Picker->SortLists();
    if (QTreeWidgetItem *first = UnselectedUsersListView->topLevelItem(0))
        TDualListPicker::SelectOnly(UnselectedUsersListView, first);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    connect(SearchUsersEditBox, &QLineEdit::textChanged, this, [this] { SearchUsersEditBoxChange(); });
    // The first state of the buttons is worked out only now, when rows and selection are in place.
    UpdateButtons();

    // Without the opener's skin the form keeps its own look.
    ApplyDialogAppearance(this, &SkinForm, &SkinData, skinData ? skinData : &SkinData);
}

TConferenceUsersForm::~TConferenceUsersForm() {
    // The handler captures this form. It is detached first because the language object is
    // destroyed later, as a child, when the form's own part is already gone.
    ConfUsersLang->OnAfterTranslation = nullptr;
}

int TConferenceUsersForm::SortColumn() const {
    return m_Picker->SortColumn();
}

void TConferenceUsersForm::UpdateButtons() {
    m_Picker->UpdateButtons();
}

void TConferenceUsersForm::AddButtonClick() {
    m_Picker->AddSelected();
}

void TConferenceUsersForm::RemoveButtonClick() {
    m_Picker->RemoveSelected();
}

// Selects the first user outside the conference whose name or extension starts with the typed
// text, ignoring case. The scan runs in the list's current order, so the sort decides between
// several matches: with rows 310, 201 and 2044, typing "20" selects 201.
void TConferenceUsersForm::SearchUsersEditBoxChange() {
    QTreeWidget *list = UnselectedUsersListView;
    const QString text = SearchUsersEditBox->text();
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < list->topLevelItemCount() && !found; ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->text(0).startsWith(text, Qt::CaseInsensitive) ||
            item->text(1).startsWith(text, Qt::CaseInsensitive))
            found = item;
    }
    // Without a match the selection falls back to the top row; found stays null only when the list
    // is empty.
    if (!found)
        found = list->topLevelItem(0);
    // Clearing here also covers the empty list, where SelectOnly is not reached.
    list->clearSelection();
    if (found) {
        TDualListPicker::SelectOnly(list, found);
        list->scrollToItem(found, QAbstractItemView::PositionAtTop);
    }
    UpdateButtons();
}

void TConferenceUsersForm::ListViewColumnClick(QTreeWidget *view, int column) {
    m_Picker->SortBy(view, column);
}

// Brings the room in line with the two lists, additions first and then deletions. Without a room
// the dialog just closes as accepted.
void TConferenceUsersForm::OKButtonClick() {
    if (m_Room) {
        const TUserList *users = gp_UserList;
        for (int i = 0; i < SelectedUsersListView->topLevelItemCount(); ++i) {
            const QString number = SelectedUsersListView->topLevelItem(i)->text(1);
            // The user is looked up anew by extension, and a row whose user has left the list
            // meanwhile is skipped.
            const TUserListEntry *entry = users ? users->FindByExtension(number) : nullptr;
            // Someone already in the room is not added again, so that member's present state is
            // kept; only newcomers start as NotInvited.
            if (entry && m_Room->FindMember(number) < 0)
                m_Room->AddUserMember(entry, TConferenceMember::NotInvited);
        }
        // Deletions go by the rows on the left, not by the room's members. A member whose number
        // has no row in either list, such as one who is not in the user list, therefore stays in
        // the room.
        for (int i = 0; i < UnselectedUsersListView->topLevelItemCount(); ++i) {
            // The index is looked up for each row and used at once, because a deletion can shift
            // the indexes of the members after it.
            const int member = m_Room->FindMember(UnselectedUsersListView->topLevelItem(i)->text(1));
            if (member >= 0)
                m_Room->DeleteMember(member);
        }
    }
    accept();
}

void TConferenceUsersForm::HelpButtonClick() {
    HHComp->HelpContext(HelpContextNumber);
}

void TConferenceUsersForm::ConfUsersLangAfterTranslation() {
    m_Picker->TranslateColumns();
}
