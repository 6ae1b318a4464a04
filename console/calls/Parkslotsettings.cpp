#include "console/calls/Parkslotsettings.h"

#include "console/calls/Parkslotsettingslist.h"
#include "console/settings/Keymapping.h"
#include "console/settings/ShortCutComboBox.h"
#include "console/widgets/Editutil.h"
#include "engine/Lang.h"
#include "platform/Component.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TParkSlotSettingsForm::TParkSlotSettingsForm(QWidget *owner, const TSkinData *skinData, bool isNew,
                                             int position, TParkSlotSettingsListEntry *entry)
    : TEntrySettingsForm(owner, QStringLiteral("ParkSlotSettingsForm"),
                         QStringLiteral("Edit Park Slot Properties"), HelpContextNumber),
      m_Position(position), m_Entry(entry) {
    ParkSlotLabel = new QLabel(QStringLiteral("Park Slot &ID:"), this);
    AddControl("ParkSlotLabel", ParkSlotLabel);
    ParkSlotEdit = new QLineEdit(this);
    AddControl("ParkSlotEdit", ParkSlotEdit);
    ParkSlotEdit->setMaxLength(MaxSlotIDLength);
    ShortCutLabel = new QLabel(QStringLiteral("&Short Cut:"), this);
    AddControl("ShortCutLabel", ShortCutLabel);
    ShortCutComboBox = new QComboBox(this);
    AddControl("ShortCutComboBox", ShortCutComboBox);
    ParkSlotLabel->setBuddy(ParkSlotEdit);
    ShortCutLabel->setBuddy(ShortCutComboBox);
    for (QLabel *label : {ParkSlotLabel, ShortCutLabel})
        label->setTextFormat(Qt::PlainText);

    auto *fields = new QGridLayout;
    fields->addWidget(ParkSlotLabel, 0, 0);
    fields->addWidget(ParkSlotEdit, 0, 1);
    fields->addWidget(ShortCutLabel, 1, 0);
    fields->addWidget(ShortCutComboBox, 1, 1);
    LayOut(fields);

    Translate();
    m_BaseCaption = isNew ? Lang->TranslateUserMessage(QStringLiteral("New Park Slot")) : windowTitle();
    if (m_Entry && !m_Entry->SlotID.isEmpty())
        ParkSlotEdit->setText(m_Entry->SlotID);
    FillShortCutComboBox(ShortCutComboBox, m_Entry ? m_Entry->ShortCut : 0);
    ParkSlotEditChange();
    ShortCutComboBoxChange();

    connect(ParkSlotEdit, &QLineEdit::textChanged, this, [this] { ParkSlotEditChange(); });
    connect(ShortCutComboBox, &QComboBox::currentIndexChanged, this, [this] { ShortCutComboBoxChange(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });

    ApplyAppearance(skinData, {});
}

TParkSlotSettingsForm::~TParkSlotSettingsForm() = default;

void TParkSlotSettingsForm::ParkSlotEditChange() {
    // A refused blank is taken back; the state below follows the text that is kept.
    CheckEditForbiddenChars(ParkSlotEdit, QStringLiteral(" "));
    const QString id = ParkSlotEdit->text().trimmed();
    ShowCaption(id);
    const bool enabled = !id.isEmpty();
    OKButton->setEnabled(enabled);
    OKButton->setDefault(enabled);
    CancelButton->setDefault(!enabled);
}

void TParkSlotSettingsForm::ShortCutComboBoxChange() {
    // Two blanks after the colon, as the language files have it.
    ShowShortCutWarning(GetKeyMapping()->IsShortCutInUse(TKeyMapping::ParkSlot, m_Position,
                                                         ShortCutComboBoxValue(ShortCutComboBox)),
                        "Warning:  This Short Cut is assigned to another function.");
}

void TParkSlotSettingsForm::OKButtonClick() {
    if (m_Entry) {
        m_Entry->SlotID = ParkSlotEdit->text().trimmed();
        m_Entry->ShortCut = ShortCutComboBoxValue(ShortCutComboBox);
    }
    done(OkResult);
}
