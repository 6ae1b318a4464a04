#include "console/calls/Fwdfollowme.h"

#include "console/Listviewutil.h"
#include "console/calls/CallDialogHost.h"
#include "console/calls/NameNumberList.h"
#include "console/people/UserList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFwdFollowMeForm::TFwdFollowMeForm(QWidget *owner, const TSkinData *skinData, FwdFollowMeFlags_t *flags,
                                   TCallDialogHost &host)
    : TCallDialogForm(owner, QStringLiteral("FwdFollowMeForm"), QStringLiteral("FwdFollowMeLang"),
                      HelpContextNumber),
      m_Host(host), m_Flags(flags) {
    NumberLabel = AddLabel("NumberLabel", "Number");
    NumberEdit1 = AddEdit("NumberEdit1");
    NameLabel = AddLabel("NameLabel", "Name");
    NameEdit1 = AddEdit("NameEdit1");
    TagLabel = AddLabel("TagLabel", "Tag");
    TagEdit = AddEdit("TagEdit");
    NumberLabel->setBuddy(NumberEdit1);
    NameLabel->setBuddy(NameEdit1);
    HuntGrpChkBox = AddCheckBox("HuntGrpChkBox", "Show HuntGroups");
    UsersChkBox = AddCheckBox("UsersChkBox", "Show Users");
    DirChkBox = AddCheckBox("DirChkBox", "Show Directory");
    NameNumLv = MakeNameNumberList(this);
    AddControl("NameNumLv", NameNumLv);
    FwdFollowMeBtn = AddButton("FwdFollowMeBtn", "Add");
    CancelBtn = AddButton("CancelBtn", "C&ancel");
    HelpBtn = AddButton("HelpBtn", "&Help");
    VoicemailBtn = AddButton("VoicemailBtn", "&Voicemail");
    RingbackBtn = AddButton("RingbackBtn", "Ring&back");
    for (QWidget *w : std::initializer_list<QWidget *>{TagLabel, TagEdit, HuntGrpChkBox, DirChkBox,
                                                       VoicemailBtn, RingbackBtn})
        w->setEnabled(false);

    auto *fields = new QGridLayout;
    fields->addWidget(NumberLabel, 0, 0);
    fields->addWidget(NumberEdit1, 0, 1);
    fields->addWidget(NameLabel, 1, 0);
    fields->addWidget(NameEdit1, 1, 1);
    fields->addWidget(TagLabel, 2, 0);
    fields->addWidget(TagEdit, 2, 1);
    auto *boxes = new QHBoxLayout;
    for (QCheckBox *b : {HuntGrpChkBox, UsersChkBox, DirChkBox})
        boxes->addWidget(b);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {FwdFollowMeBtn, VoicemailBtn, RingbackBtn, CancelBtn, HelpBtn})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(boxes);
    layout->addWidget(NameNumLv, 1);
    layout->addLayout(buttons);
    resize(446, 466);

    Translate();
    setWindowTitle(QStringLiteral("Forward \\ Follow-me Number"));
    TranslateColumns();
    // Users are offered whatever the caller's flag says.
    UsersChkBox->setChecked(true);
    FillList();
    ApplyAppearance(skinData);
    UpdateButtons();

    m_Completion = {NumberEdit1,
                    NameEdit1,
                    NameNumLv,
                    [this] {
                        if (UsersChkBox->isChecked())
                            FillList();
                    },
                    [this] { UpdateButtons(); },
                    [this](const QString &number) { return FindUserNameByNumber(number); },
                    [this](const QString &name) { return FindNumberByUserName(name); }};
    connect(NumberEdit1, &QLineEdit::textChanged, this, [this] { NumberEdit1Change(); });
    connect(NameEdit1, &QLineEdit::textChanged, this, [this] { NameEdit1Change(); });
    connect(UsersChkBox, &QCheckBox::clicked, this, [this] { UsersChkBoxClick(); });
    connect(NameNumLv, &QTreeWidget::itemSelectionChanged, this, [this] { NameNumLvSelectItem(); });
    connect(FwdFollowMeBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { OpenHelp(); });
}

void TFwdFollowMeForm::TranslateColumns() {
    TranslateListViewColumn(NameNumLv, 0, QStringLiteral("Name"));
    TranslateListViewColumn(NameNumLv, 1, QStringLiteral("Number"));
}

void TFwdFollowMeForm::FillList() {
    std::vector<TDialogEntry> rows;
    if (UsersChkBox->isChecked())
        if (const TUserList *users = m_Host.Users())
            for (int i = 0; i < users->Count(); ++i)
                if (const TUserListEntry *user = users->GetEntry(i)) {
                    const TDialogEntry entry{user->UserName(), user->Extension()};
                    if (ListedByPrefix(entry, NumberEdit1->text(), NameEdit1->text()))
                        rows.push_back(entry);
                }
    ShowNameNumberRows(NameNumLv, std::move(rows));
}

void TFwdFollowMeForm::UsersChkBoxClick() {
    FillList();
}

QString TFwdFollowMeForm::FindUserNameByNumber(const QString &number) const {
    if (const TUserList *users = m_Host.Users())
        if (const TUserListEntry *user = users->FindByExtension(number))
            return user->UserName();
    return {};
}

QString TFwdFollowMeForm::FindNumberByUserName(const QString &name) const {
    if (const TUserList *users = m_Host.Users())
        if (const TUserListEntry *user = users->FindByName(name))
            return user->Extension();
    return {};
}

void TFwdFollowMeForm::UpdateButtons() {
    const bool enabled = !NumberEdit1->text().trimmed().isEmpty() || !NameEdit1->text().trimmed().isEmpty();
    SetDefaultWhileEnabled(FwdFollowMeBtn, enabled, CancelBtn);
    VoicemailBtn->setEnabled(false);
    RingbackBtn->setEnabled(false);
}

void TFwdFollowMeForm::StoreResult() {
    if (m_Flags)
        m_Flags->ShowUsers = UsersChkBox->isChecked();
}

void TFwdFollowMeForm::done(int result) {
    StoreResult();
    TCallDialogForm::done(result);
}

void TFwdFollowMeForm::NumberEdit1Change() {
    m_Completion.NumberChanged();
}

void TFwdFollowMeForm::NameEdit1Change() {
    m_Completion.NameChanged();
}

void TFwdFollowMeForm::NameNumLvSelectItem() {
    m_Completion.RowSelected(selectedName, selectedNumber);
}
