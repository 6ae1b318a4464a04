/*
 * Picks the number and mailbox for a transfer to voicemail, on top of the shared number picker
 * form. The constructor connects the controls, and updateVMTransferFrom then attaches the caller's
 * record and resets the form to it. Typing and row selection go to the shared completion object,
 * which works with the list fill, button update and lookups passed in here. VoicemailBtnClick
 * copies the choice into the record before the dialog closes with 1.
 */
#include "console/calls/Vmtransferform.h"

#include "console/calls/CallDialogHost.h"
#include "engine/TelephonyEngine.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <exception>

TVMTransfer::TVMTransfer(QWidget *owner, TCallDialogHost &host)
    : TNumberPickerForm(owner, QStringLiteral("VMTransfer"), QStringLiteral("VMTransferLang"),
                        HelpContextNumber, host, {"NumberEdit", "NameEdit", false, false}),
      NumberEdit(m_NumberEdit), NameEdit(m_NameEdit) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    AddButtons({{&VoicemailBtn, "VoicemailBtn", "&Voicemail"},
                {&CancelBtn, "CancelBtn", "&Cancel"},
                {&HelpBtn, "HelpBtn", "&Help"}});
    LayOut({VoicemailBtn, CancelBtn, HelpBtn}, 448, 403);
    setWindowTitle(QStringLiteral("Voicemail"));

    // Hands the completion this form's own functions, so the base class needs no knowledge of how
    // names are looked up here.
    CompleteEachOther([this] { FillListView(); }, [this] { UpdateButtons(); },
                      [this](const QString &number) { return FindNameByNumber(number); },
                      [this](const QString &name) { return FindNumberByName(name); });
    connect(NumberEdit, &QLineEdit::textChanged, this, [this] { NumberEditChange(); });
    connect(NameEdit, &QLineEdit::textChanged, this, [this] { NameEditChange(); });
    connect(HuntGrpChkBox, &QCheckBox::toggled, this, [this] { HuntGrpChkBoxClick(); });
    connect(UsersChkBox, &QCheckBox::toggled, this, [this] { UsersChkBoxClick(); });
    connect(NameNumLv, &QTreeWidget::itemSelectionChanged, this, [this] { NameNumLvSelectItem(); });
    // The record is written before done, so the caller finds it filled when the result is 1.
    connect(VoicemailBtn, &QPushButton::clicked, this, [this] {
        VoicemailBtnClick();
        done(1);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { OpenHelp(); });
}

// The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
// Without an engine the message is dropped.
void TVMTransfer::Trace(const char *text) const {
    if (const TTelephonyEngine *engine = m_Host.Engine())
        engine->Trace("%s", text);
}

// Prepares the form for a record, which is kept by pointer and written at the Voicemail click, so
// it must live until then. A null record is accepted and leaves both boxes unticked. A failed
// translation is traced and the form carries on with the texts it has.
void TVMTransfer::updateVMTransferFrom(VMTransferInfo_t *record, const TSkinData *skinData) {
    try {
        Translate();
        TranslateColumns();
    } catch (const std::exception &) {
        Trace("TVMTransfer::updateVMTransferFrom : Exception");
    }
    m_Record = record;
    NumberEdit->clear();
    // Each box set refills the list, also when it keeps its state.
    HuntGrpChkBox->setChecked(record && record->ShowHuntGroups);
    // Called directly because toggled is emitted just on a change of state: a box that was off and
    // is set to off again would not refresh the list.
    HuntGrpChkBoxClick();
    UsersChkBox->setChecked(record && record->ShowUsers);
    UsersChkBoxClick();
    UpdateButtons();
    ApplyAppearance(skinData);
}

// Exceptions end here with a trace, since the fill is also used as a callback and Qt does not
// support exceptions passing through its signal handling.
void TVMTransfer::FillListView() {
    try {
        FillByPrefix(m_Host.GlobalHuntGroups(), TUserNaming::UserName);
    } catch (const std::exception &) {
        Trace("TVMTransfer::FillListView(): Exception");
    }
}

// Uses the same hunt groups and the same user naming as FillListView, so a name found by number is
// written as it is in the list.
QString TVMTransfer::FindNameByNumber(const QString &number) const {
    return FindByNumber(number, m_Host.GlobalHuntGroups(), false).Name(TUserNaming::UserName);
}

// The reverse lookup has to use that naming too, or a name taken from the list might not be found
// again.
QString TVMTransfer::FindNumberByName(const QString &name) const {
    return FindByName(name, TUserNaming::UserName, m_Host.GlobalHuntGroups(), false).Number();
}

void TVMTransfer::UpdateButtons() {
    // Also the mailbox: a number that names no user or group has no box to transfer to.
    const bool enabled = !NumberEdit->text().trimmed().isEmpty() && !NameEdit->text().trimmed().isEmpty();
    SetDefaultWhileEnabled(VoicemailBtn, enabled, CancelBtn);
}

// The two box states go back with the choice, so opening the form again with the same record
// restores the filter. Without a record nothing is stored, yet the button's handler still closes
// the dialog.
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

// A selected row goes through the same completion object as typing, rather than being written into
// the edits here.
void TVMTransfer::NameNumLvSelectItem() {
    m_Completion.RowSelected(selectedName, selectedNumber);
}
