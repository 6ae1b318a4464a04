#include "console/calls/Vmtransferform.h"

#include "console/Listviewutil.h"
#include "console/calls/CallDialogHost.h"
#include "console/calls/NameNumberList.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "engine/TelephonyEngine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

TVMTransfer::TVMTransfer(QWidget *owner, TCallDialogHost &host)
    : TCallDialogForm(owner, QStringLiteral("VMTransfer"), QStringLiteral("VMTransferLang"),
                      HelpContextNumber),
      m_Host(host) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    NumberLabel = AddLabel("NumberLabel", "Number");
    NumberEdit = AddEdit("NumberEdit");
    NameLabel = AddLabel("NameLabel", "Name");
    NameEdit = AddEdit("NameEdit");
    NumberLabel->setBuddy(NumberEdit);
    NameLabel->setBuddy(NameEdit);
    HuntGrpChkBox = new QCheckBox(QStringLiteral("Show HuntGroups"), this);
    AddControl("HuntGrpChkBox", HuntGrpChkBox);
    UsersChkBox = new QCheckBox(QStringLiteral("Show Users"), this);
    AddControl("UsersChkBox", UsersChkBox);
    NameNumLv = MakeNameNumberList(this);
    AddControl("NameNumLv", NameNumLv);
    VoicemailBtn = AddButton("VoicemailBtn", "&Voicemail");
    CancelBtn = AddButton("CancelBtn", "&Cancel");
    HelpBtn = AddButton("HelpBtn", "&Help");

    auto *fields = new QGridLayout;
    fields->addWidget(NumberLabel, 0, 0);
    fields->addWidget(NumberEdit, 0, 1);
    fields->addWidget(NameLabel, 1, 0);
    fields->addWidget(NameEdit, 1, 1);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(HuntGrpChkBox);
    boxes->addWidget(UsersChkBox);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {VoicemailBtn, CancelBtn, HelpBtn})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(boxes);
    layout->addWidget(NameNumLv, 1);
    layout->addLayout(buttons);
    resize(448, 403);
    setWindowTitle(QStringLiteral("Voicemail"));

    m_Completion = {NumberEdit,
                    NameEdit,
                    NameNumLv,
                    [this] { FillListView(); },
                    [this] { UpdateButtons(); },
                    [this](const QString &number) { return FindNameByNumber(number); },
                    [this](const QString &name) { return FindNumberByName(name); }};
    connect(NumberEdit, &QLineEdit::textChanged, this, [this] { NumberEditChange(); });
    connect(NameEdit, &QLineEdit::textChanged, this, [this] { NameEditChange(); });
    connect(HuntGrpChkBox, &QCheckBox::toggled, this, [this] { HuntGrpChkBoxClick(); });
    connect(UsersChkBox, &QCheckBox::toggled, this, [this] { UsersChkBoxClick(); });
    connect(NameNumLv, &QTreeWidget::itemSelectionChanged, this, [this] { NameNumLvSelectItem(); });
    connect(VoicemailBtn, &QPushButton::clicked, this, [this] {
        VoicemailBtnClick();
        done(1);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { OpenHelp(); });
}

void TVMTransfer::Trace(const char *text) const {
    if (const TTelephonyEngine *engine = m_Host.Engine())
        engine->Trace("%s", text);
}

void TVMTransfer::updateVMTransferFrom(VMTransferInfo_t *record, const TSkinData *skinData) {
    try {
        Translate();
        TranslateListViewColumn(NameNumLv, 0, QStringLiteral("Name"));
        TranslateListViewColumn(NameNumLv, 1, QStringLiteral("Number"));
    } catch (const std::exception &) {
        Trace("TVMTransfer::updateVMTransferFrom : Exception");
    }
    m_Record = record;
    NumberEdit->clear();
    // Each box set refills the list, also when it keeps its state.
    HuntGrpChkBox->setChecked(record && record->ShowHuntGroups);
    HuntGrpChkBoxClick();
    UsersChkBox->setChecked(record && record->ShowUsers);
    UsersChkBoxClick();
    UpdateButtons();
    ApplyAppearance(skinData);
}

void TVMTransfer::FillListView() {
    try {
        const QString number = NumberEdit->text();
        const QString name = NameEdit->text();
        std::vector<TDialogEntry> rows;
        const auto offer = [&](const TDialogEntry &entry) {
            if (ListedByPrefix(entry, number, name))
                rows.push_back(entry);
        };
        if (HuntGrpChkBox->isChecked())
            if (const THuntList *groups = m_Host.GlobalHuntGroups())
                for (int i = 0; i < groups->Count(); ++i)
                    if (const THuntListEntry *group = groups->GetEntry(i))
                        offer({group->Name(), group->Number()});
        if (UsersChkBox->isChecked())
            if (const TUserList *users = m_Host.Users())
                for (int i = 0; i < users->Count(); ++i)
                    if (const TUserListEntry *user = users->GetEntry(i))
                        offer({user->UserName(), user->Extension()});
        ShowNameNumberRows(NameNumLv, std::move(rows));
    } catch (const std::exception &) {
        Trace("TVMTransfer::FillListView(): Exception");
    }
}

QString TVMTransfer::FindNameByNumber(const QString &number) const {
    if (const TUserList *users = m_Host.Users())
        if (const TUserListEntry *user = users->FindByExtension(number))
            return user->UserName();
    if (const THuntList *groups = m_Host.GlobalHuntGroups())
        if (const THuntListEntry *group = groups->FindByNumber(number))
            return group->Name();
    return {};
}

QString TVMTransfer::FindNumberByName(const QString &name) const {
    if (const TUserList *users = m_Host.Users())
        if (const TUserListEntry *user = users->FindByName(name))
            return user->Extension();
    if (const THuntList *groups = m_Host.GlobalHuntGroups())
        if (const THuntListEntry *group = groups->FindByName(name))
            return group->Number();
    return {};
}

void TVMTransfer::UpdateButtons() {
    // Also the mailbox: a number that names no user or group has no box to transfer to.
    const bool enabled = !NumberEdit->text().trimmed().isEmpty() && !NameEdit->text().trimmed().isEmpty();
    SetDefaultWhileEnabled(VoicemailBtn, enabled, CancelBtn);
}

void TVMTransfer::VoicemailBtnClick() {
    if (!m_Record)
        return;
    m_Record->Number = NumberEdit->text().toStdString();
    m_Record->ShowHuntGroups = HuntGrpChkBox->isChecked();
    m_Record->ShowUsers = UsersChkBox->isChecked();
    m_Record->Mailbox = NameEdit->text();
}

void TVMTransfer::NumberEditChange() {
    m_Completion.NumberChanged();
}

void TVMTransfer::NameEditChange() {
    m_Completion.NameChanged();
}

void TVMTransfer::NameNumLvSelectItem() {
    m_Completion.RowSelected(selectedName, selectedNumber);
}
