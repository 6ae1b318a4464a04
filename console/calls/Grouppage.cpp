/*
 * Lets the operator pick one hunt group to page. The constructor does the whole setup: it reads
 * the group names from the host once, sorts them into the combo box and wires the buttons. The
 * caller's record is reached through a kept pointer, so it must outlive the dialog; OK fills it
 * and then closes with result 1.
 */
#include "console/calls/Grouppage.h"

#include "console/calls/CallDialogHost.h"
#include "console/people/HuntList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TGroupPageForm::TGroupPageForm(QWidget *owner, const TSkinData *skinData, GroupPageInfo_t *record,
                               TCallDialogHost &host)
    : TCallDialogForm(owner, QStringLiteral("GroupPageForm"), QStringLiteral("GroupPageLang"),
                      HelpContextNumber),
      m_Record(record) {
    GroupLabel = new QLabel(QStringLiteral("&Group:"), this);
    AddControl("GroupLabel", GroupLabel);
    GroupComboBox = new QComboBox(this);
    AddControl("GroupComboBox", GroupComboBox);
    GroupLabel->setBuddy(GroupComboBox);
    // AddButtonRow sets the three button pointers, so it must run before OKButton is used here and
    // in the connections below.
    QHBoxLayout *buttons = AddButtonRow(OKButton, CancelButton, HelpButton);
    OKButton->setDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(GroupLabel);
    row->addWidget(GroupComboBox, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    resize(379, 119);

    Translate();
    setWindowTitle(QStringLiteral("Group Page"));
    QStringList names;
    // A missing list or a null entry is passed over. With no names the index below is -1, the
    // current text is empty and OK stores an empty GroupName.
    if (const THuntList *groups = host.GlobalHuntGroups())
        for (int i = 0; i < groups->Count(); ++i)
            if (const THuntListEntry *group = groups->GetEntry(i))
                names << group->Name();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    GroupComboBox->addItems(names);
    GroupComboBox->setCurrentIndex(names.isEmpty() ? -1 : 0);
    ApplyAppearance(skinData);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        OKButtonClick();
        done(1);
    });
    connect(HelpButton, &QPushButton::clicked, this, [this] { OpenHelp(); });
}

void TGroupPageForm::OKButtonClick() {
    if (m_Record)
        m_Record->GroupName = GroupComboBox->currentText();
}
