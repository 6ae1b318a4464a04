/*
 * Lets the user find a forwarding destination among the users, by typing a name or number or by
 * selecting a row. Changes in either edit and row selections are passed to m_Completion, which
 * works with the callbacks given to CompleteEachOther. The dialog ends with 1 for Add or 2 for
 * Cancel, and the opener then reads the number from NumberEdit1. On the way out, done also puts
 * the users check box into the caller's flags.
 */
#include "console/calls/Fwdfollowme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

TFwdFollowMeForm::TFwdFollowMeForm(QWidget *owner, const TSkinData *skinData, FwdFollowMeFlags_t *flags,
                                   TCallDialogHost &host)
    : TNumberPickerForm(owner, QStringLiteral("FwdFollowMeForm"), QStringLiteral("FwdFollowMeLang"),
                        HelpContextNumber, host, {"NumberEdit1", "NameEdit1", true, true}),
      NumberEdit1(m_NumberEdit), NameEdit1(m_NameEdit), m_Flags(flags) {
    AddButtons({{&FwdFollowMeBtn, "FwdFollowMeBtn", "Add"},
                {&CancelBtn, "CancelBtn", "C&ancel"},
                {&HelpBtn, "HelpBtn", "&Help"},
                {&VoicemailBtn, "VoicemailBtn", "&Voicemail"},
                {&RingbackBtn, "RingbackBtn", "Ring&back"}});
    // Tags, hunt groups, the directory, voicemail and ringback play no part in this dialog, so
    // their controls are switched off.
    for (QWidget *w : std::initializer_list<QWidget *>{TagLabel, TagEdit, HuntGrpChkBox, DirChkBox,
                                                       VoicemailBtn, RingbackBtn})
        w->setEnabled(false);
    LayOut({FwdFollowMeBtn, VoicemailBtn, RingbackBtn, CancelBtn, HelpBtn}, 446, 466);

    Translate();
    setWindowTitle(QStringLiteral("Forward \\ Follow-me Number"));
    TranslateColumns();
    // Users are offered whatever the caller's flag says.
    UsersChkBox->setChecked(true);
    FillList();
    ApplyAppearance(skinData);
    UpdateButtons();

    // In order: refill the list, which is skipped while users are unchecked, update the buttons,
    // find a name for a number, and find a number for a name.
    CompleteEachOther(
        [this] {
            if (UsersChkBox->isChecked())
                FillList();
        },
        [this] { UpdateButtons(); }, [this](const QString &number) { return FindUserNameByNumber(number); },
        [this](const QString &name) { return FindNumberByUserName(name); });
    connect(NumberEdit1, &QLineEdit::textChanged, this, [this] { NumberEdit1Change(); });
    connect(NameEdit1, &QLineEdit::textChanged, this, [this] { NameEdit1Change(); });
    connect(UsersChkBox, &QCheckBox::clicked, this, [this] { UsersChkBoxClick(); });
    connect(NameNumLv, &QTreeWidget::itemSelectionChanged, this, [this] { NameNumLvSelectItem(); });
    connect(FwdFollowMeBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { OpenHelp(); });
}

void TFwdFollowMeForm::FillList() {
    FillByPrefix(nullptr, TUserNaming::UserName);
}

void TFwdFollowMeForm::UsersChkBoxClick() {
    FillList();
}

// Uses the same UserName naming as FillList, so a name found by number reads like the one in the
// list.
QString TFwdFollowMeForm::FindUserNameByNumber(const QString &number) const {
    return FindByNumber(number, nullptr, false).Name(TUserNaming::UserName);
}

QString TFwdFollowMeForm::FindNumberByUserName(const QString &name) const {
    return FindByName(name, TUserNaming::UserName, nullptr, false).Number();
}

// Either field is enough: a name with an empty number enables Add, while blanks alone in both do
// not.
void TFwdFollowMeForm::UpdateButtons() {
    const bool enabled = !NumberEdit1->text().trimmed().isEmpty() || !NameEdit1->text().trimmed().isEmpty();
    SetDefaultWhileEnabled(FwdFollowMeBtn, enabled, CancelBtn);
    VoicemailBtn->setEnabled(false);
    RingbackBtn->setEnabled(false);
}

// Only ShowUsers is written, so the hunt group and directory flags go back to the caller as they
// came. Null flags are allowed.
void TFwdFollowMeForm::StoreResult() {
    if (m_Flags)
        m_Flags->ShowUsers = UsersChkBox->isChecked();
}

// Add and Cancel both end here, so the flag is stored for either result; a caller that wants to
// ignore it on Cancel has to check the result.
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
