/*
 * Shows a hunt group's name above two radio buttons and turns the choice into a bool. The
 * constructor reads the caller's flag once to preset the buttons. OK writes it back through the
 * same pointer before the dialog closes with 1, so the flag must live as long as the dialog; the
 * name is copied.
 */
#include "console/calls/Groupstatus.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TGroupStatusForm::TGroupStatusForm(QWidget *owner, const TSkinData *skinData, bool *inService,
                                   const std::string &groupName)
    : TCallDialogForm(owner, QStringLiteral("GroupStatusForm"), QStringLiteral("GroupStatusLang"),
                      HelpContextNumber),
      m_InService(inService), m_GroupName(groupName) {
    auto *nameLabel = new QLabel(QStringLiteral("Group Name:"), this);
    AddControl("NameLabel", nameLabel);
    NameEdit = new QLineEdit(this);
    AddControl("NameEdit", NameEdit);
    NameEdit->setReadOnly(true);
    NameEdit->setEnabled(false);
    auto *group = new QGroupBox(QStringLiteral("Service Status"), this);
    AddControl("ServiceStatusGroupBox", group);
    // Both buttons have the group box as parent, which makes Qt treat them as exclusive: checking
    // one unchecks the other.
    InServiceRadioBtn = new QRadioButton(QStringLiteral("&In Service"), group);
    AddControl("InServiceRadioBtn", InServiceRadioBtn);
    OutOfServiceRadioBtn = new QRadioButton(QStringLiteral("&Out of Service"), group);
    AddControl("OutOfServiceRadioBtn", OutOfServiceRadioBtn);
    QHBoxLayout *buttons = AddButtonRow(OKButton, CancelButton, HelpButton);
    OKButton->setDefault(true);

    auto *name = new QHBoxLayout;
    name->addWidget(nameLabel);
    name->addWidget(NameEdit, 1);
    auto *radios = new QVBoxLayout(group);
    radios->addWidget(InServiceRadioBtn);
    radios->addWidget(OutOfServiceRadioBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(373, 181);

    Translate();
    setWindowTitle(QStringLiteral("Group Service Status"));
    NameEdit->setText(QString::fromStdString(m_GroupName));
    // A null pointer counts as out of service: on is false and the second button gets checked.
    const bool on = m_InService && *m_InService;
    InServiceRadioBtn->setChecked(on);
    OutOfServiceRadioBtn->setChecked(!on);
    ApplyAppearance(skinData);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        OKButtonClick();
        done(1);
    });
    connect(HelpButton, &QPushButton::clicked, this, [this] { OpenHelp(); });
}

// Reading one button is enough because the pair is exclusive: with Out of Service checked this
// stores false. With a null pointer the choice is dropped.
void TGroupStatusForm::OKButtonClick() {
    if (m_InService)
        *m_InService = InServiceRadioBtn->isChecked();
}
