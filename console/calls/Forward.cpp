/*
 * Shows a forwarding record in a dialog, keeps the controls consistent while it is edited and
 * writes the record back on OK. The constructor builds and translates the controls, loads the
 * record and only then connects the signals. A click on a forwarding check box ends in
 * UpdateEnabledStates and UpdateButtons, and a change in a destination edit is filtered before
 * UpdateButtons runs. The record belongs to the caller and may be null: the dialog then shows
 * defaults and OK stores nothing. In read-only mode both update methods return at once, so the
 * states set by the constructor stay.
 */
#include "console/calls/Forward.h"

#include "console/calls/Fwdfollowme.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/Editutil.h"
#include "engine/Lang.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Text of blanks alone counts as empty, in line with OKButtonClick, which trims the numbers before
// storing them.
bool Blank(const QLineEdit *edit) {
    return edit->text().trimmed().isEmpty();
}

} // namespace

TForwardingForm::TForwardingForm(QWidget *owner, const TSkinData *skinData, bool readOnly,
                                 ForwardingStatus_t *status, TCallDialogHost &host)
    : TCallDialogForm(owner, QStringLiteral("ForwardingForm"), QStringLiteral("ForwardingLang"),
                      HelpContextNumber),
      m_Host(host), status(status), readOnly(readOnly) {
    const auto group = [this](const char *name) {
        auto *g = new QGroupBox(this);
        AddControl(name, g);
        return g;
    };
    FollowMeGroup = group("FollowMeGroup");
    UnconditionalGroup = group("UnconditionalGroup");
    ConditionalGroup = group("ConditionalGroup");
    MobileTwinGroup = group("MobileTwinGroup");
    FollowMeCheckBox = AddCheckBox("FollowMeCheckBox", "&Follow Me", FollowMeGroup);
    FollowMeEdit = AddEdit("FollowMeEdit", FollowMeGroup);
    UnconditionalCheckBox =
        AddCheckBox("UnconditionalCheckBox", "Forward &Unconditional", UnconditionalGroup);
    UnconditionalEdit = AddEdit("UnconditionalEdit", UnconditionalGroup);
    ForwardHuntGroupCallsCheckBox =
        AddCheckBox("ForwardHuntGroupCallsCheckBox", "Forward Hunt &Group Calls", UnconditionalGroup);
    FwdIntCallsUncondChkBox =
        AddCheckBox("FwdIntCallsUncondChkBox", "Forward Internal calls", UnconditionalGroup);
    OnBusyCheckBox = AddCheckBox("OnBusyCheckBox", "Forward On &Busy", ConditionalGroup);
    OnNoAnswerCheckBox = AddCheckBox("OnNoAnswerCheckBox", "Forward On &No Answer", ConditionalGroup);
    ConditionalEdit = AddEdit("ConditionalEdit", ConditionalGroup);
    FwdIntCallsBusyChkBox = AddCheckBox("FwdIntCallsBusyChkBox", "Forward Internal calls", ConditionalGroup);
    MobileTwinChkBox = AddCheckBox("MobileTwinChkBox", "Mobile Twinning", MobileTwinGroup);
    MobileTwinEdit = AddEdit("MobileTwinEdit", MobileTwinGroup);
    QHBoxLayout *buttons = AddButtonRow(OKButton, CancelButton, HelpButton);

    auto *followMe = new QHBoxLayout(FollowMeGroup);
    followMe->addWidget(FollowMeCheckBox);
    followMe->addWidget(FollowMeEdit);
    auto *unconditional = new QGridLayout(UnconditionalGroup);
    unconditional->addWidget(UnconditionalCheckBox, 0, 0);
    unconditional->addWidget(UnconditionalEdit, 0, 1);
    unconditional->addWidget(ForwardHuntGroupCallsCheckBox, 1, 0);
    unconditional->addWidget(FwdIntCallsUncondChkBox, 1, 1);
    auto *conditional = new QGridLayout(ConditionalGroup);
    conditional->addWidget(OnBusyCheckBox, 0, 0);
    conditional->addWidget(ConditionalEdit, 0, 1);
    conditional->addWidget(OnNoAnswerCheckBox, 1, 0);
    conditional->addWidget(FwdIntCallsBusyChkBox, 1, 1);
    auto *twinning = new QHBoxLayout(MobileTwinGroup);
    twinning->addWidget(MobileTwinChkBox);
    twinning->addWidget(MobileTwinEdit);
    auto *layout = new QVBoxLayout(this);
    for (QGroupBox *g : {FollowMeGroup, UnconditionalGroup, ConditionalGroup, MobileTwinGroup})
        layout->addWidget(g);
    layout->addLayout(buttons);
    resize(531, 334);

    // Assigned before Translate() so that the hook is already in place for the first translation.
    Lang->OnAfterTranslation = [this](QObject *) { ForwardingLangAfterTranslation(); };
    Translate();
    // Set after Translate(), so this title stands whatever the translation did to the window's
    // caption.
    setWindowTitle(QStringLiteral("Forwarding Status"));
    const ForwardingStatus_t empty;
    const ForwardingStatus_t &s = status ? *status : empty;
    FollowMeCheckBox->setChecked(s.FollowMe);
    // setChecked() does not emit clicked, and the handlers are connected further down anyway, so
    // each one is called by hand while the record is loaded.
    FollowMeCheckBoxChange();
    FollowMeEdit->setText(s.FollowMeNumber);
    UnconditionalCheckBox->setChecked(s.ForwardUnconditional);
    UnconditionalCheckBoxChange();
    UnconditionalEdit->setText(s.ForwardNumber);
    OnBusyCheckBox->setChecked(s.ForwardOnBusy);
    OnNoAnswerCheckBox->setChecked(s.ForwardOnNoAnswer);
    OnConditionalCheckBoxChange();
    ConditionalEdit->setText(s.ForwardBusyNumber);
    ForwardHuntGroupCallsCheckBox->setChecked(s.ForwardHuntGroupCalls);
    FwdIntCallsUncondChkBox->setChecked(s.FwdIntCallsUncond);
    FwdIntCallsBusyChkBox->setChecked(s.FwdIntCallsBusyNoAns);
    MobileTwinChkBox->setChecked(s.MobileTwinning);
    MobileTwinEdit->setText(s.MobileTwinningNumber);

    // These lines must follow the handler calls above, which switch the edits on by their check
    // boxes without asking readOnly. In read-only mode every control set here ends up disabled and
    // stays so. Otherwise UpdateEnabledStates below recomputes all of them except the Follow Me
    // box and its edit.
    FollowMeCheckBox->setEnabled(!readOnly);
    FollowMeEdit->setEnabled(!readOnly && FollowMeCheckBox->isChecked());
    UnconditionalCheckBox->setEnabled(!readOnly);
    UnconditionalEdit->setEnabled(!readOnly && UnconditionalCheckBox->isChecked());
    ForwardHuntGroupCallsCheckBox->setEnabled(!readOnly);
    FwdIntCallsUncondChkBox->setEnabled(UnconditionalEdit->isEnabled());
    OnBusyCheckBox->setEnabled(!readOnly);
    OnNoAnswerCheckBox->setEnabled(!readOnly);
    ConditionalEdit->setEnabled(!readOnly &&
                                (OnBusyCheckBox->isChecked() || OnNoAnswerCheckBox->isChecked()));
    FwdIntCallsBusyChkBox->setEnabled(ConditionalEdit->isEnabled());
    MobileTwinChkBox->setEnabled(!readOnly);
    MobileTwinEdit->setEnabled(!readOnly);
    UpdateEnabledStates();
    if (readOnly) {
        // In read-only mode OK merely closes the dialog, as OKButtonClick returns before writing
        // anything, so there is nothing left to cancel.
        CancelButton->hide();
        // Out of the layout, so that it keeps its place at the left.
        buttons->removeWidget(HelpButton);
        HelpButton->move(365, HelpButton->y());
    }
    UpdateButtons();
    ApplyAppearance(skinData);

    connect(FollowMeCheckBox, &QCheckBox::clicked, this, [this] { FollowMeCheckBoxChange(); });
    connect(UnconditionalCheckBox, &QCheckBox::clicked, this, [this] { UnconditionalCheckBoxChange(); });
    connect(OnBusyCheckBox, &QCheckBox::clicked, this, [this] { OnConditionalCheckBoxChange(); });
    connect(OnNoAnswerCheckBox, &QCheckBox::clicked, this, [this] { OnConditionalCheckBoxChange(); });
    for (QLineEdit *e : {FollowMeEdit, UnconditionalEdit, ConditionalEdit}) {
        // The filter runs first, so that UpdateButtons judges the text that is left: an edit whose
        // characters were all refused has to count as blank. Because the connection is made after
        // loading, a stored number is shown as it is until the text changes.
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            NumberEditChange(e);
            DestinationEditChange();
        });
        e->installEventFilter(this);
        // The right press opens the picker; the edit's own Cut/Copy/Paste menu would follow it.
        e->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    // The twinning number is filtered too, but it has no say in whether OK is enabled, and without
    // the event filter a right press does not open the picker here.
    connect(MobileTwinEdit, &QLineEdit::textChanged, this, [this] { NumberEditChange(MobileTwinEdit); });
    connect(FollowMeEdit, &QLineEdit::editingFinished, this, &TForwardingForm::FollowMeEditExit);
    // The record is written before done(1) ends the dialog, so the opener finds it complete when
    // it sees the result.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        OKButtonClick();
        done(1);
    });
    connect(HelpButton, &QPushButton::clicked, this, [this] { OpenHelp(); });
}

// The filter may rewrite the text from inside textChanged; without the blocker that would emit the
// signal again and re-enter this handler.
void TForwardingForm::NumberEditChange(QLineEdit *edit) {
    const QSignalBlocker blocker(edit);
    CheckEditAllowedChars(edit, DialCharacters);
}

// Applies the precedence of the settings: Follow Me overrules all forwarding, and unconditional
// forwarding overrules the busy and no-answer boxes. Overruled boxes are only disabled and keep
// their check marks, so they return as they were when the overruling box is cleared. The Follow Me
// edit is not handled here but in FollowMeCheckBoxChange.
void TForwardingForm::UpdateEnabledStates() {
    if (readOnly)
        return;
    if (FollowMeCheckBox->isChecked()) {
        for (QCheckBox *b : {UnconditionalCheckBox, FwdIntCallsUncondChkBox, ForwardHuntGroupCallsCheckBox,
                             OnBusyCheckBox, OnNoAnswerCheckBox, FwdIntCallsBusyChkBox})
            b->setEnabled(false);
    } else {
        UnconditionalCheckBox->setEnabled(true);
        const bool unconditional = UnconditionalCheckBox->isChecked();
        OnBusyCheckBox->setEnabled(!unconditional);
        OnNoAnswerCheckBox->setEnabled(!unconditional);
        FwdIntCallsBusyChkBox->setEnabled(!unconditional);
        FwdIntCallsUncondChkBox->setEnabled(unconditional);
        ForwardHuntGroupCallsCheckBox->setEnabled(unconditional);
        FwdIntCallsBusyChkBox->setEnabled(OnBusyCheckBox->isChecked() || OnNoAnswerCheckBox->isChecked());
    }
    // An edit needs a box that is both enabled and checked. With Unconditional and On Busy both
    // checked and Follow Me off, On Busy is disabled above, so this edit goes off while the
    // unconditional one stays on.
    ConditionalEdit->setEnabled((OnBusyCheckBox->isEnabled() && OnBusyCheckBox->isChecked()) ||
                                (OnNoAnswerCheckBox->isEnabled() && OnNoAnswerCheckBox->isChecked()));
    UnconditionalEdit->setEnabled(UnconditionalCheckBox->isEnabled() && UnconditionalCheckBox->isChecked());
    // Twinning depends only on the record's availability flag, not on Follow Me or forwarding; a
    // null record counts as not available.
    const bool twinning = status && status->MobileTwinningAvailable;
    MobileTwinChkBox->setEnabled(twinning);
    MobileTwinEdit->setEnabled(twinning);
}

void TForwardingForm::FollowMeCheckBoxChange() {
    FollowMeEdit->setEnabled(FollowMeCheckBox->isChecked());
    UpdateEnabledStates();
    UpdateButtons();
}

// UpdateEnabledStates has to run before UpdateButtons, which looks only at edits that are enabled.
// In the other order OK would be judged by the edits of the previous setting.
void TForwardingForm::UnconditionalCheckBoxChange() {
    UnconditionalEdit->setEnabled(UnconditionalCheckBox->isChecked());
    UpdateEnabledStates();
    UpdateButtons();
}

void TForwardingForm::OnConditionalCheckBoxChange() {
    ConditionalEdit->setEnabled((OnBusyCheckBox->isChecked() && OnBusyCheckBox->isEnabled()) ||
                                (OnNoAnswerCheckBox->isChecked() && OnNoAnswerCheckBox->isEnabled()));
    UpdateEnabledStates();
    UpdateButtons();
}

void TForwardingForm::DestinationEditChange() {
    UpdateButtons();
}

// OK is held back while an enabled destination edit is blank. Follow Me checked with an empty
// number blocks it; with no forwarding box checked the edits are all disabled, so OK is available
// and everything can be switched off.
void TForwardingForm::UpdateButtons() {
    if (readOnly)
        return;
    bool blank = false;
    for (const QLineEdit *e : {FollowMeEdit, UnconditionalEdit, ConditionalEdit})
        blank = blank || (e->isEnabled() && Blank(e));
    SetDefaultWhileEnabled(OKButton, !blank, CancelButton);
    ForwardHuntGroupCallsCheckBox->setEnabled(UnconditionalCheckBox->isChecked());
    // Must come after the line above: with Follow Me and Unconditional both checked, that line
    // enables the hunt group box and this call disables it again.
    UpdateEnabledStates();
}

// Puts a blank in front of five of the captions. It belongs after the translation, since a caption
// set later would replace the padded text.
void TForwardingForm::ForwardingLangAfterTranslation() {
    for (QCheckBox *b : {FollowMeCheckBox, UnconditionalCheckBox, OnBusyCheckBox, OnNoAnswerCheckBox,
                         ForwardHuntGroupCallsCheckBox})
        b->setText(QLatin1Char(' ') + b->text());
}

// Changed is set on every OK, even when no value differs. Disabled controls are stored as well:
// with Follow Me on, a checked Unconditional box and its number still go into the record, so they
// are not lost when Follow Me is switched off later.
void TForwardingForm::OKButtonClick() {
    if (readOnly || !status)
        return;
    status->Changed = true;
    status->FollowMe = FollowMeCheckBox->isChecked();
    status->ForwardUnconditional = UnconditionalCheckBox->isChecked();
    status->ForwardOnBusy = OnBusyCheckBox->isChecked();
    status->ForwardOnNoAnswer = OnNoAnswerCheckBox->isChecked();
    status->ForwardHuntGroupCalls = ForwardHuntGroupCallsCheckBox->isChecked();
    status->FollowMeNumber = FollowMeEdit->text().trimmed();
    status->ForwardNumber = UnconditionalEdit->text().trimmed();
    status->ForwardBusyNumber = ConditionalEdit->text().trimmed();
    status->FwdIntCallsUncond = FwdIntCallsUncondChkBox->isChecked();
    status->FwdIntCallsBusyNoAns = FwdIntCallsBusyChkBox->isChecked();
    status->MobileTwinning = MobileTwinChkBox->isChecked();
    // Trimmed too: the phone system refuses a number with blanks.
    status->MobileTwinningNumber = MobileTwinEdit->text().trimmed();
}

// The event type is tested before the cast, since only a mouse event may be read as QMouseEvent.
// Returning true after the picker closes keeps the press from the edit itself; a press on a
// disabled edit goes to the base class.
bool TForwardingForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        for (QLineEdit *e : {FollowMeEdit, UnconditionalEdit, ConditionalEdit})
            if (watched == e && e->isEnabled()) {
                PickDestination(e);
                return true;
            }
    return TCallDialogForm::eventFilter(watched, event);
}

// Lets the user pick a number for one edit and carries the picker's display flags from the
// template settings and back. Without settings the flags keep their defaults and are dropped
// afterwards. The picker writes to flags even when cancelled, so the return on any result but 1 is
// what keeps the settings and the edit unchanged.
void TForwardingForm::PickDestination(QLineEdit *edit) {
    FwdFollowMeFlags_t flags;
    TTemplateSettings *settings = gp_TemplateSettings;
    if (settings) {
        flags.ShowUsers = settings->ForwardShowUsers;
        flags.ShowHuntGroups = settings->ForwardShowHuntgroups;
        flags.ShowDirectory = settings->ForwardShowDirectory;
    }
    TFwdFollowMeForm picker(this, &SkinData, &flags, m_Host);
    if (ShowModalNoShortCut(&picker) != 1)
        return;
    // setText() emits textChanged, so the picked number is filtered and the buttons are updated as
    // if it had been typed. An empty number clears the edit and disables OK.
    edit->setText(picker.NumberEdit1->text());
    if (settings) {
        settings->ForwardShowUsers = flags.ShowUsers;
        settings->ForwardShowHuntgroups = flags.ShowHuntGroups;
        settings->ForwardShowDirectory = flags.ShowDirectory;
    }
}
