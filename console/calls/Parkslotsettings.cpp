/*
 * Builds the dialog for one park slot, checks the ID and the shortcut as they change, and writes
 * both into the caller's entry when OK is clicked. The constructor fills the fields first, runs
 * both change handlers by hand and only then sets m_Typing and connects the signals, so loading an
 * ID is not treated as typing. ParkSlotEditChange decides whether OK is available; ShowStatus
 * picks the message for the status bar.
 */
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
#include <QStatusBar>

#include <algorithm>

namespace {
const QString SlotDigits = QStringLiteral("0123456789");
} // namespace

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
    // ShowStatus reads both fields, so they are filled before it runs; with m_Typing still false,
    // only the second of these calls gets to it.
    ParkSlotEditChange();
    ShortCutComboBoxChange();
    m_Typing = true;

    connect(ParkSlotEdit, &QLineEdit::textChanged, this, [this] { ParkSlotEditChange(); });
    connect(ShortCutComboBox, &QComboBox::currentIndexChanged, this, [this] { ShortCutComboBoxChange(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });

    ApplyAppearance(skinData, {});
}

TParkSlotSettingsForm::~TParkSlotSettingsForm() = default;

bool TParkSlotSettingsForm::IsSlotNumber(const QString &id) {
    // The empty test is needed because all_of is true for an empty range. Comparing with
    // SlotDigits admits just 0 to 9, while QChar::isDigit would also accept digits of other
    // scripts.
    return !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) { return SlotDigits.contains(c); });
}

void TParkSlotSettingsForm::ParkSlotEditChange() {
    // A typed character that is no digit is taken back. An ID read from a profile is shown as it is,
    // trimmed, and OK waits until it is a slot number.
    if (m_Typing)
        CheckEditAllowedChars(ParkSlotEdit, SlotDigits);
    else
        CheckEditForbiddenChars(ParkSlotEdit, QStringLiteral(" "));
    const QString id = ParkSlotEdit->text().trimmed();
    ShowCaption(id);
    const bool enabled = IsSlotNumber(id);
    // The default button moves with the check: for "12a" OK is disabled and Cancel becomes the
    // default, for "12" it is the other way round.
    OKButton->setEnabled(enabled);
    OKButton->setDefault(enabled);
    CancelButton->setDefault(!enabled);
    if (m_Typing)
        ShowStatus();
}

void TParkSlotSettingsForm::ShortCutComboBoxChange() {
    ShowStatus();
}

void TParkSlotSettingsForm::ShowStatus() {
    const QString id = ParkSlotEdit->text().trimmed();
    const TShortCut shortCut = ShortCutComboBoxValue(ShortCutComboBox);
    // The first matching case wins, so a bad ID hides a shortcut warning. An empty ID gets no
    // message of its own here, though it keeps OK disabled.
    if (!id.isEmpty() && !IsSlotNumber(id)) {
        StatusBar->showMessage(
            Lang->TranslateUserMessage(QStringLiteral("A Park Slot ID holds digits only.")));
    } else if (TKeyMapping::IsTakenByDesktop(shortCut)) {
        StatusBar->showMessage(
            Lang->TranslateUserMessage(QStringLiteral("Warning:  The desktop takes this Short Cut.")));
    } else {
        // Two blanks after the colon, as the language files have it.
        ShowShortCutWarning(GetKeyMapping()->IsShortCutInUse(TKeyMapping::ParkSlot, m_Position, shortCut),
                            "Warning:  This Short Cut is assigned to another function.");
    }
}

void TParkSlotSettingsForm::OKButtonClick() {
    // This class writes the entry nowhere else, so it stays unchanged until OK. The ID is trimmed
    // as in ParkSlotEditChange, so what is stored is the text that was checked.
    if (m_Entry) {
        m_Entry->SlotID = ParkSlotEdit->text().trimmed();
        m_Entry->ShortCut = ShortCutComboBoxValue(ShortCutComboBox);
    }
    done(OkResult);
}
