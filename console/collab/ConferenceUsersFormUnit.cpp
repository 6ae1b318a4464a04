#include "console/collab/ConferenceUsersFormUnit.h"

#include "console/Listviewutil.h"
#include "console/Localeutil.h"
#include "console/SharedLists.h"
#include "console/collab/ConferenceInfoUnit.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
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

namespace {

constexpr int ColumnWidth = 100;

// Ordered by the clicked column with the locale's comparison.
class TUserItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return QString::localeAwareCompare(text(column), other.text(column)) < 0;
    }
};

QTreeWidget *MakeList(QWidget *parent) {
    auto *list = new QTreeWidget(parent);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Number")});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnWidth(0, ColumnWidth);
    list->setColumnWidth(1, ColumnWidth);
    list->header()->setSectionsClickable(true);
    list->setSortingEnabled(false);
    list->sortItems(0, Qt::AscendingOrder);
    return list;
}

void AddRow(QTreeWidget *list, const QString &caption, const QString &number) {
    auto *item = new TUserItem(QStringList{caption, number});
    list->addTopLevelItem(item);
}

} // namespace

TConferenceUsersForm::TConferenceUsersForm(QWidget *owner, const TSkinData *skinData, TConferenceRoom *room)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_Component(new TComponent(TComponent::Application(), QStringLiteral("ConferenceUsersForm"), this)),
      m_Room(room) {
    setWindowTitle(QStringLiteral("Select Conference Users"));
    ConfUsersLang = new TLanguage(m_Component, QStringLiteral("ConfUsersLang"));
    HHComp = new THHComp(m_Component, QStringLiteral("HHComp"));
    const auto label = [this](const char *name, const char *caption) {
        auto *widget = new QLabel(QString::fromLatin1(caption), this);
        widget->setTextFormat(Qt::PlainText);
        new TComponent(m_Component, QString::fromLatin1(name), widget);
        return widget;
    };
    const auto button = [this](const char *name, const char *caption) {
        auto *widget = new QPushButton(QString::fromLatin1(caption), this);
        widget->setAutoDefault(false);
        new TComponent(m_Component, QString::fromLatin1(name), widget);
        return widget;
    };
    UnselectedUsersLabel = label("UnselectedUsersLabel", "Users &Not in Conference:");
    SelectedUsersLabel = label("SelectedUsersLabel", "&Users in Conference:");
    SearchLabel = label("SearchLabel", "&Search:");
    SearchUsersEditBox = new QLineEdit(this);
    new TComponent(m_Component, QStringLiteral("SearchUsersEditBox"), SearchUsersEditBox);
    SearchUsersEditBox->setToolTip(QStringLiteral("Enter a user name or extension number"));
    UnselectedUsersListView = MakeList(this);
    new TComponent(m_Component, QStringLiteral("UnselectedUsersListView"), UnselectedUsersListView);
    SelectedUsersListView = MakeList(this);
    new TComponent(m_Component, QStringLiteral("SelectedUsersListView"), SelectedUsersListView);
    AddButton = button("AddButton", "&Add >>");
    RemoveButton = button("RemoveButton", "<< &Remove");
    OKButton = button("OKButton", "OK");
    CancelButton = button("CancelButton", "Cancel");
    HelpButton = button("HelpButton", "&Help");
    OKButton->setDefault(true);
    UnselectedUsersLabel->setBuddy(UnselectedUsersListView);
    SelectedUsersLabel->setBuddy(SelectedUsersListView);
    SearchLabel->setBuddy(SearchUsersEditBox);

    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(AddButton);
    arrows->addWidget(RemoveButton);
    arrows->addStretch();
    auto *lists = new QGridLayout;
    lists->addWidget(UnselectedUsersLabel, 0, 0);
    lists->addWidget(SelectedUsersLabel, 0, 2);
    lists->addWidget(UnselectedUsersListView, 1, 0);
    lists->addLayout(arrows, 1, 1);
    lists->addWidget(SelectedUsersListView, 1, 2);
    auto *search = new QHBoxLayout;
    search->addWidget(SearchLabel);
    search->addWidget(SearchUsersEditBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    ConfUsersLang->OnAfterTranslation = [this](QObject *) { ConfUsersLangAfterTranslation(); };
    ConfUsersLang->SetLanguageFile(g_LanguageFile);
    ConfUsersLang->Translate();
    setWindowTitle(ConfUsersLang->TranslateUserMessage(QStringLiteral("Select Conference Users")));
    HHComp->SetHelpFile(g_HelpFile.toStdString());

    if (const TUserList *users = gp_UserList)
        for (int i = 0; i < users->Count(); ++i) {
            const TUserListEntry *entry = users->GetEntry(i);
            const bool member = m_Room && m_Room->FindMember(entry->Extension()) >= 0;
            AddRow(member ? SelectedUsersListView : UnselectedUsersListView, entry->GetDisplayName(),
                   entry->Extension());
        }
    for (QTreeWidget *list : {UnselectedUsersListView, SelectedUsersListView})
        list->sortItems(m_SortColumn, Qt::AscendingOrder);
    if (QTreeWidgetItem *first = UnselectedUsersListView->topLevelItem(0)) {
        first->setSelected(true);
        UnselectedUsersListView->setCurrentItem(first);
    }

    connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    connect(SearchUsersEditBox, &QLineEdit::textChanged, this, [this] { SearchUsersEditBoxChange(); });
    connect(UnselectedUsersListView, &QTreeWidget::itemDoubleClicked, this, [this] { AddButtonClick(); });
    connect(SelectedUsersListView, &QTreeWidget::itemDoubleClicked, this, [this] { RemoveButtonClick(); });
    for (QTreeWidget *list : {UnselectedUsersListView, SelectedUsersListView}) {
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
        connect(list->header(), &QHeaderView::sectionClicked, this,
                [this, list](int column) { ListViewColumnClick(list, column); });
    }
    UpdateButtons();

    const TTemplateSettings *settings = gp_TemplateSettings;
    if (settings && settings->IsCustomSkinUsable() && skinData)
        settings->ApplyAppearance(this, &SkinForm, skinData);
    else if (settings)
        settings->ApplyAppearance(this, &SkinForm, &SkinData);
}

TConferenceUsersForm::~TConferenceUsersForm() {
    ConfUsersLang->OnAfterTranslation = nullptr;
}

void TConferenceUsersForm::UpdateButtons() {
    AddButton->setEnabled(!UnselectedUsersListView->selectedItems().isEmpty());
    RemoveButton->setEnabled(!SelectedUsersListView->selectedItems().isEmpty());
}

void TConferenceUsersForm::MoveSelected(QTreeWidget *from, QTreeWidget *to) {
    const QList<QTreeWidgetItem *> selected = from->selectedItems();
    for (QTreeWidgetItem *item : selected) {
        AddRow(to, item->text(0), item->text(1));
        delete from->takeTopLevelItem(from->indexOfTopLevelItem(item));
    }
    to->sortItems(to->sortColumn(), Qt::AscendingOrder);
}

void TConferenceUsersForm::AddButtonClick() {
    MoveSelected(UnselectedUsersListView, SelectedUsersListView);
    UpdateButtons();
}

void TConferenceUsersForm::RemoveButtonClick() {
    MoveSelected(SelectedUsersListView, UnselectedUsersListView);
    UpdateButtons();
}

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
    if (!found)
        found = list->topLevelItem(0);
    list->clearSelection();
    if (found) {
        found->setSelected(true);
        list->setCurrentItem(found);
        list->scrollToItem(found, QAbstractItemView::PositionAtTop);
    }
    UpdateButtons();
}

void TConferenceUsersForm::ListViewColumnClick(QTreeWidget *view, int column) {
    m_SortColumn = column;
    view->sortItems(column, Qt::AscendingOrder);
}

void TConferenceUsersForm::OKButtonClick() {
    if (m_Room) {
        const TUserList *users = gp_UserList;
        for (int i = 0; i < SelectedUsersListView->topLevelItemCount(); ++i) {
            const QString number = SelectedUsersListView->topLevelItem(i)->text(1);
            const TUserListEntry *entry = users ? users->FindByExtension(number) : nullptr;
            if (entry && m_Room->FindMember(number) < 0)
                m_Room->AddUserMember(entry, TConferenceMember::NotInvited);
        }
        for (int i = 0; i < UnselectedUsersListView->topLevelItemCount(); ++i) {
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
    for (QTreeWidget *list : {UnselectedUsersListView, SelectedUsersListView}) {
        TranslateListViewColumn(list, 0, QStringLiteral("Name"));
        TranslateListViewColumn(list, 1, QStringLiteral("Number"));
    }
}
