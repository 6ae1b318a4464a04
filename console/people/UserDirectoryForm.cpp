/*
 * Shows a user's record, status and group lines in a modal dialog and writes the edits back
 * through the caller's pointers. The constructor creates and places the controls, translates them,
 * fills them and connects the buttons. OK runs OKButtonClick and then closes with 1; Cancel closes
 * with 2 without running it. Each group item carries the index of its line in m_Lines, which is
 * how a check mark finds its way back to the right line. In read-only mode the dialog writes
 * nothing itself.
 */
#include "console/people/UserDirectoryForm.h"

#include "console/Localeutil.h"
#include "console/calls/Forward.h"
#include "console/people/Directory.h"
#include "console/people/UserStatus.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/Lang.h"
#include "platform/StringList.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Item data under this role is the index into m_Lines. The item's own row will not do, since lines
// that are too short get no item and the two numbers then drift apart.
constexpr int LineRole = Qt::UserRole + 1;
constexpr int ButtonY = 340;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 25;

} // namespace

// The three data pointers may be null: without a record the form is read-only, without a status
// the boxes are unticked, and without lines the group list stays empty. What they point to must
// outlive the dialog, because OK writes through them.
TUserDirectoryForm::TUserDirectoryForm(QWidget *owner, EntryAttributes_t *attributes, UserStatus_t *status,
                                       QStringList *lines, const TSkinData *skinData, TCallDialogHost &host,
                                       const TSkinData *forwardingSkin)
    : TCallDialogForm(owner, QStringLiteral("UserDirectoryForm"), QStringLiteral("UserDirectoryLang"),
                      HelpContextNumber),
      m_Attributes(attributes), m_Status(status), m_Lines(lines), m_Host(host),
      m_ForwardingSkin(forwardingSkin), m_ReadOnly(!attributes || attributes->ReadOnly) {
    setWindowTitle(QStringLiteral("Directory Entry Properties"));
    UserNameLabel = AddLabel("UserNameLabel", "&User Name:");
    UserNameEdit = AddEdit("UserNameEdit");
    ExtensionLabel = AddLabel("ExtensionLabel", "E&xtension:");
    ExtensionEdit = AddEdit("ExtensionEdit");
    FullNameLabel = AddLabel("FullNameLabel", "Full &Name:");
    FullNameEdit = AddEdit("FullNameEdit");
    LoggedInCheckBox = AddCheckBox("LoggedInCheckBox", "&Logged In");
    DoNotDisturb = AddCheckBox("DoNotDisturb", "&Do Not Disturb");
    BarOutgoingCalls = AddCheckBox("BarOutgoingCalls", "&Bar Outgoing Calls");
    GroupStatusLabel = AddLabel("GroupStatusLabel", " Select the &groups you wish to log this user into:");
    GroupStatusCheckListBox = new QListWidget(this);
    AddControl("GroupStatusCheckListBox", GroupStatusCheckListBox);
    AddButtons({{&ForwardingButton, "ForwardingButton", "For&warding..."},
                {&OKButton, "OKButton", "OK"},
                {&CancelButton, "CancelButton", "Cancel"},
                {&HelpButton, "HelpButton", "&Help"}});

    // Fixed places: the read-only layout moves Help where Cancel would leave a gap.
    int y = 10;
    // Each pair takes 32 pixels, so the edits start at 10, 42 and 74. The last one ends at 97,
    // above the first check box at 108.
    for (const auto &[label, edit] :
         {std::pair{UserNameLabel, UserNameEdit}, std::pair{ExtensionLabel, ExtensionEdit},
          std::pair{FullNameLabel, FullNameEdit}}) {
        label->setBuddy(edit);
        label->setGeometry(10, y + 3, 100, 20);
        edit->setGeometry(112, y, 378, 23);
        // Disabled whether or not the form is read-only: the names are shown here, not edited.
        edit->setEnabled(false);
        y += 32;
    }
    LoggedInCheckBox->setGeometry(10, 108, 260, 22);
    DoNotDisturb->setGeometry(10, 132, 260, 22);
    BarOutgoingCalls->setGeometry(10, 156, 260, 22);
    ForwardingButton->setGeometry(402, 108, ButtonWidth, ButtonHeight);
    GroupStatusLabel->setBuddy(GroupStatusCheckListBox);
    GroupStatusLabel->setGeometry(10, 186, 480, 20);
    GroupStatusCheckListBox->setGeometry(10, 208, 480, 120);
    PlaceDialogButtons({OKButton, CancelButton, HelpButton}, 210, ButtonY, ButtonWidth, ButtonHeight, 96);
    // The height follows from the button row: 340 + 25 + 10 = 375.
    setFixedSize(500, ButtonY + ButtonHeight + 10);

    // Set before Translate, so that the handler is in place for the first translation.
    Lang->OnAfterTranslation = [this](QObject *) { UserDirectoryLangAfterTranslation(); };
    Translate();

    if (m_Attributes) {
        UserNameEdit->setText(m_Attributes->KeyName);
        ExtensionEdit->setText(m_Attributes->Extension);
        FullNameEdit->setText(m_Attributes->Name);
    }
    // Without a status the login counts as 2, which is neither ticked nor open to change. State 1
    // is ticked and locked, so a user can be logged in here but not out; only state 0 leaves the
    // box free.
    const int login = m_Status ? m_Status->LoginState : 2;
    LoggedInCheckBox->setChecked(login == 1);
    LoggedInCheckBox->setEnabled(login == 0 && !m_ReadOnly);
    DoNotDisturb->setChecked(m_Status && m_Status->DoNotDisturb);
    DoNotDisturb->setEnabled(!m_ReadOnly);
    BarOutgoingCalls->setChecked(m_Status && m_Status->OutgoingCallsBarred);
    BarOutgoingCalls->setEnabled(!m_ReadOnly);
    if (m_Lines)
        for (int line = 0; line < m_Lines->size(); ++line) {
            // Split at every comma, as the phone system writes the lines.
            const QStringList fields = m_Lines->at(line).split(QLatin1Char(','));
            // Field 8 is read below, so a line needs at least 9 fields. A shorter one gets no item
            // and OK leaves it as it is.
            if (fields.size() < MembershipFields)
                continue;
            auto *item = new QListWidgetItem(fields[0], GroupStatusCheckListBox);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(fields[8] == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
            item->setData(LineRole, line);
        }
    GroupStatusCheckListBox->setEnabled(!m_ReadOnly);
    OKButton->setDefault(true);
    // OK stays as the one button that closes the form, since OKButtonClick returns at once in this
    // mode.
    if (m_ReadOnly) {
        CancelButton->hide();
        HelpButton->move(334, ButtonY);
    }
    ApplyAppearance(skinData);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        // The edits are written before done, so they are in the caller's data when the modal call
        // returns.
        OKButtonClick();
        done(1);
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    connect(ForwardingButton, &QPushButton::clicked, this, [this] { ForwardingButtonClick(); });
}

void TUserDirectoryForm::UserDirectoryLangAfterTranslation() {
    // Works on the label's present text, so the blank goes in front of the translated caption.
    if (g_LocaleExt == QLatin1String("de"))
        GroupStatusLabel->setText(QLatin1Char(' ') + GroupStatusLabel->text());
}

int TUserDirectoryForm::LineOfItem(int item) const {
    const QListWidgetItem *it = GroupStatusCheckListBox->item(item);
    // QListWidget gives null for a row outside the list, which becomes -1 here.
    return it ? it->data(LineRole).toInt() : -1;
}

void TUserDirectoryForm::OKButtonClick() {
    if (m_ReadOnly)
        return;
    if (m_Status) {
        // Set on every OK, even if no box was changed.
        m_Status->Changed = true;
        m_Status->LoginState = LoggedInCheckBox->isChecked() ? 1 : 0;
        m_Status->DoNotDisturb = DoNotDisturb->isChecked();
        m_Status->OutgoingCallsBarred = BarOutgoingCalls->isChecked();
    }
    if (m_Attributes) {
        // The edits are disabled, so this puts back the text that was shown, without blanks at its
        // ends.
        m_Attributes->KeyName = UserNameEdit->text().trimmed();
        m_Attributes->Extension = ExtensionEdit->text().trimmed();
        m_Attributes->Name = FullNameEdit->text().trimmed();
    }
    if (!m_Lines)
        return;
    for (int i = 0; i < GroupStatusCheckListBox->count(); ++i) {
        const int line = LineOfItem(i);
        // The lines are shared with the caller, so the index is checked against their present size
        // before use.
        if (line < 0 || line >= m_Lines->size())
            continue;
        TStringList fields;
        for (const QString &field : m_Lines->at(line).split(QLatin1Char(',')))
            fields.Add(field);
        // Field 8 exists, because only lines with at least 9 fields have an item. Ticking a group
        // whose line ends in 0 as its ninth field turns that field into 1; the other fields are
        // carried over.
        fields.SetStrings(8, GroupStatusCheckListBox->item(i)->checkState() == Qt::Checked
                                 ? QStringLiteral("1")
                                 : QStringLiteral("0"));
        (*m_Lines)[line] = fields.CommaText();
    }
}

// The forwarding dialog gets a pointer to the status's own forwarding data, not a copy, and
// Changed is set as soon as it closes with OK. A later Cancel in this form does not take that
// back. Without a status it works on an empty local record that is dropped afterwards.
void TUserDirectoryForm::ForwardingButtonClick() {
    ForwardingStatus_t empty;
    TForwardingForm form(this, m_ForwardingSkin, m_ReadOnly, m_Status ? &m_Status->Forwarding : &empty,
                         m_Host);
    if (ShowModalNoShortCut(&form) == 1 && !m_ReadOnly && m_Status)
        m_Status->Changed = true;
}
