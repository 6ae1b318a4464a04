/*
 * Shows the six texts of a caller's directory record, for editing or only for reading. The
 * constructor builds and fills the controls and connects OK, which writes the edits back into the
 * same record and closes the form with 1. The form keeps a pointer to the record, so the record
 * must stay alive until the form is finished with.
 */
#include "console/people/ExternalEntryForm.h"

#include "console/people/Directory.h"
#include "engine/Lang.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TExternalEntryForm::TExternalEntryForm(QWidget *owner, EntryAttributes_t *attributes,
                                       const TSkinData *skinData)
    : TCallDialogForm(owner, QStringLiteral("ExternalEntryForm"), QStringLiteral("ExternalEntryLang"),
                      HelpContextNumber),
      m_Attributes(attributes), m_ReadOnly(!attributes || attributes->ReadOnly) {
    setWindowTitle(QStringLiteral("Directory Entry Properties"));
    NameLabel = AddLabel("NameLabel", "&Name:");
    NameEdit = AddEdit("NameEdit");
    ExtensionLabel = AddLabel("ExtensionLabel", "E&xtension:");
    ExtensionEdit = AddEdit("ExtensionEdit");
    PhoneNumberLabel = AddLabel("PhoneNumberLabel", "&Phone Number:");
    PhoneNumberEdit = AddEdit("PhoneNumberEdit");
    MobileNumberLabel = AddLabel("MobileNumberLabel", "&Mobile Number:");
    MobileNumberEdit = AddEdit("MobileNumberEdit");
    FaxNumberLabel = AddLabel("FaxNumberLabel", "&Fax Number:");
    FaxNumberEdit = AddEdit("FaxNumberEdit");
    EmailAddressLabel = AddLabel("EmailAddressLabel", "&Email Address:");
    EmailAddressEdit = AddEdit("EmailAddressEdit");
    QHBoxLayout *buttons = AddButtonRow(OKButton, CancelButton, HelpButton);

    // Stands in for a null record and gives blank edits. It must live as long as the table below,
    // which holds references to its strings.
    const EntryAttributes_t empty;
    const EntryAttributes_t &a = attributes ? *attributes : empty;
    const struct {
        QLabel *label;
        QLineEdit *edit;
        const QString &text;
    } rows[] = {{NameLabel, NameEdit, a.Name},
                {ExtensionLabel, ExtensionEdit, a.Extension},
                {PhoneNumberLabel, PhoneNumberEdit, a.PhoneNumber},
                {MobileNumberLabel, MobileNumberEdit, a.MobileNumber},
                {FaxNumberLabel, FaxNumberEdit, a.FaxNumber},
                {EmailAddressLabel, EmailAddressEdit, a.EmailAddress}};
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &r : rows) {
        // The buddy lets a label's mnemonic reach its edit: with the caption "E&xtension:", Alt+X
        // goes to ExtensionEdit.
        r.label->setBuddy(r.edit);
        grid->addWidget(r.label, row, 0);
        grid->addWidget(r.edit, row, 1);
        r.edit->setText(r.text);
        r.edit->setEnabled(!m_ReadOnly);
        ++row;
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(420, 260);

    Translate();
    if (m_ReadOnly) {
        OKButton->hide();
        // Set after Translate, so that the general translation cannot replace this caption.
        CancelButton->setText(Lang->TranslateUserMessage(QStringLiteral("Close")));
        // With OK hidden, Enter has to act on the one closing button left.
        CancelButton->setDefault(true);
    } else {
        OKButton->setDefault(true);
    }
    ApplyAppearance(skinData);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        // The record is written before done ends the dialog, so a caller that sees result 1 finds
        // the new texts in place.
        OKButtonClick();
        done(1);
    });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
}

void TExternalEntryForm::OKButtonClick() {
    // m_ReadOnly is also set for a null record, so this check keeps the writes below from going
    // through a null pointer.
    if (m_ReadOnly)
        return;
    // Blanks around a text are dropped: "  12 34 " is stored as "12 34", and an edit with only
    // blanks as an empty text.
    m_Attributes->Name = NameEdit->text().trimmed();
    m_Attributes->Extension = ExtensionEdit->text().trimmed();
    m_Attributes->PhoneNumber = PhoneNumberEdit->text().trimmed();
    m_Attributes->MobileNumber = MobileNumberEdit->text().trimmed();
    m_Attributes->FaxNumber = FaxNumberEdit->text().trimmed();
    m_Attributes->EmailAddress = EmailAddressEdit->text().trimmed();
}
