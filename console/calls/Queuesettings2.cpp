/*
 * Shows one queue entry in a modal dialog and writes it back on OK. The constructor builds and
 * translates the controls, copies the entry into them, runs the change handlers once by hand and
 * connects the signals last. From then on each handler brings one dependent part up to date from
 * the current control values: the caption, the shortcut warning or the enabled state of the alarm
 * fields. The entry stays untouched until OKButtonClick copies the controls into it, so leaving by
 * another way needs no undo.
 */
#include "console/calls/Queuesettings2.h"

#include "console/Browseutilunit.h"
#include "console/calls/Queuesettingslist.h"
#include "console/settings/Keymapping.h"
#include "console/settings/ShortCutComboBox.h"
#include "engine/Lang.h"
#include "platform/Component.h"
#include "platform/StringList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

// The order of the steps matters: ranges before values, translation before captions and label
// changes, filling before connecting. A null entry is accepted: the dialog then keeps its own
// defaults, and OK closes it without writing anything. The entry pointer is kept for
// OKButtonClick, while queueNames is read here and not stored.
TQueueSettingsForm::TQueueSettingsForm(QWidget *owner, const TSkinData *skinData, bool isNew,
                                       const TStringList *queueNames, int position,
                                       TQueueSettingsListEntry *entry)
    : TEntrySettingsForm(owner, QStringLiteral("QueueSettingsForm"), QStringLiteral("Edit Queue Properties"),
                         HelpContextNumber),
      m_Position(position), m_Entry(entry) {
    QueueNameLabel = new QLabel(QStringLiteral("&Queue Name:"), this);
    AddControl("QueueNameLabel", QueueNameLabel);
    QueueNameComboBox = new QComboBox(this);
    AddControl("QueueNameComboBox", QueueNameComboBox);
    ShortCutLabel = new QLabel(QStringLiteral("&Short Cut:"), this);
    AddControl("ShortCutLabel", ShortCutLabel);
    ShortCutComboBox = new QComboBox(this);
    AddControl("ShortCutComboBox", ShortCutComboBox);
    QueueNameLabel->setBuddy(QueueNameComboBox);
    ShortCutLabel->setBuddy(ShortCutComboBox);

    CallsInQueueCheckBox = new QCheckBox(QStringLiteral("&Number of Calls In Queue"), this);
    AddControl("CallsInQueueCheckBox", CallsInQueueCheckBox);
    CallThresholdSpinEdit = new QSpinBox(this);
    AddControl("CallThresholdSpinEdit", CallThresholdSpinEdit);
    CallsLabel = new QLabel(QStringLiteral("&calls"), this);
    AddControl("CallsLabel", CallsLabel);
    WaitingTimeCheckBox = new QCheckBox(QStringLiteral("&Longest Waiting Time"), this);
    AddControl("WaitingTimeCheckBox", WaitingTimeCheckBox);
    WaitingTimeSpinEdit = new QSpinBox(this);
    AddControl("WaitingTimeSpinEdit", WaitingTimeSpinEdit);
    SecondsLabel = new QLabel(QStringLiteral("sec&onds"), this);
    AddControl("SecondsLabel", SecondsLabel);
    CallsLabel->setBuddy(CallThresholdSpinEdit);
    SecondsLabel->setBuddy(WaitingTimeSpinEdit);
    // The range also keeps the spin edits to three digits.
    for (QSpinBox *spin : {CallThresholdSpinEdit, WaitingTimeSpinEdit})
        spin->setRange(MinThreshold, MaxThreshold);
    // These two values, the same as the defaults in QueueInfo_t, remain visible when there is no
    // entry; otherwise the entry's thresholds replace them below.
    CallThresholdSpinEdit->setValue(3);
    WaitingTimeSpinEdit->setValue(90);

    MediaFileEdit = new QLineEdit(this);
    MediaFileLabel = new QLabel(QStringLiteral("Play &Media File:"), this);
    AddControl("MediaFileEdit", MediaFileEdit)->AddEditLabel(MediaFileLabel);
    MediaFileLabel->setBuddy(MediaFileEdit);
    BrowseButton = new QPushButton(QStringLiteral("&Browse for Media File..."), this);
    AddControl("BrowseButton", BrowseButton);
    // Qt makes push buttons in a dialog auto-default, so Browse would answer the Enter key while
    // it has the focus. Turning that off leaves Enter to OK.
    BrowseButton->setAutoDefault(false);
    OKButton->setDefault(true);
    for (QLabel *label : {QueueNameLabel, ShortCutLabel, CallsLabel, SecondsLabel, MediaFileLabel})
        label->setTextFormat(Qt::PlainText);

    auto *fields = new QGridLayout;
    fields->addWidget(QueueNameLabel, 0, 0);
    fields->addWidget(QueueNameComboBox, 0, 1, 1, 2);
    fields->addWidget(ShortCutLabel, 1, 0);
    fields->addWidget(ShortCutComboBox, 1, 1, 1, 2);
    fields->addWidget(CallsInQueueCheckBox, 2, 0);
    fields->addWidget(CallThresholdSpinEdit, 2, 1);
    fields->addWidget(CallsLabel, 2, 2);
    fields->addWidget(WaitingTimeCheckBox, 3, 0);
    fields->addWidget(WaitingTimeSpinEdit, 3, 1);
    fields->addWidget(SecondsLabel, 3, 2);
    fields->addWidget(MediaFileLabel, 4, 0, 1, 3);
    fields->addWidget(MediaFileEdit, 5, 0, 1, 3);
    fields->addWidget(BrowseButton, 6, 0);
    LayOut(fields);

    // Must come before the label and caption code below, which reads back the texts that Translate
    // leaves in the widgets.
    Translate();
    // The leading space is added after translation, so it is no part of the text that Translate
    // sees.
    QueueNameLabel->setText(QLatin1Char(' ') + QueueNameLabel->text());
    ShortCutLabel->setText(QLatin1Char(' ') + ShortCutLabel->text());

    if (isNew) {
        m_BaseCaption = Lang->TranslateUserMessage(QStringLiteral("New Queue"));
        if (queueNames)
            QueueNameComboBox->addItems(queueNames->ToQStringList());
    } else {
        // Read after Translate, so the base caption is the title in the user's language where a
        // translation exists.
        m_BaseCaption = windowTitle();
        if (m_Entry)
            QueueNameComboBox->addItem(m_Entry->QueueName);
        // An existing queue keeps its name. The box holds just that one item, and SelectedName
        // still returns it because a disabled combo box keeps its current index.
        QueueNameComboBox->setEnabled(false);
    }
    // With no names to offer the index is -1, and SelectedName then gives an empty string.
    QueueNameComboBox->setCurrentIndex(QueueNameComboBox->count() > 0 ? 0 : -1);
    // Called by hand because the signals are not connected yet; m_BaseCaption has been set by now.
    QueueNameComboBoxChange();

    FillShortCutComboBox(ShortCutComboBox, m_Entry ? m_Entry->ShortCut : 0);
    ShortCutComboBoxChange();
    if (m_Entry) {
        CallsInQueueCheckBox->setChecked(m_Entry->CallsInQueueAlarm);
        WaitingTimeCheckBox->setChecked(m_Entry->WaitingTimeAlarm);
        // The spin edits clamp to their range of 1 to 999: a stored threshold of 0 shows as 1 and
        // one of 1500 shows as 999. OK then writes the clamped number into the entry, even if the
        // user changed nothing.
        CallThresholdSpinEdit->setValue(m_Entry->CallThreshold);
        WaitingTimeSpinEdit->setValue(m_Entry->WaitingTimeThreshold);
        MediaFileEdit->setText(m_Entry->MediaFile);
    }
    // Without this call, two unticked alarm boxes would leave their fields enabled until the first
    // click.
    AlarmCheckBoxClick();

    // Connected after the filling above, so that setting the initial values does not run the
    // handlers on a half-filled dialog.
    connect(QueueNameComboBox, &QComboBox::currentIndexChanged, this, [this] { QueueNameComboBoxChange(); });
    connect(ShortCutComboBox, &QComboBox::currentIndexChanged, this, [this] { ShortCutComboBoxChange(); });
    connect(CallsInQueueCheckBox, &QCheckBox::toggled, this, [this] { AlarmCheckBoxClick(); });
    connect(WaitingTimeCheckBox, &QCheckBox::toggled, this, [this] { AlarmCheckBoxClick(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });

    ApplyAppearance(skinData, {BrowseButton});
}

TQueueSettingsForm::~TQueueSettingsForm() = default;

QString TQueueSettingsForm::SelectedName() const {
    return QueueNameComboBox->currentIndex() >= 0 ? QueueNameComboBox->currentText() : QString();
}

void TQueueSettingsForm::QueueNameComboBoxChange() {
    ShowCaption(SelectedName());
}

void TQueueSettingsForm::ShortCutComboBoxChange() {
    // The check is made for this queue's own place, m_Position within the QueueMode functions, and
    // with the shortcut now selected in the box rather than the one stored in the entry.
    // OKButtonClick does not repeat it.
    ShowShortCutWarning(GetKeyMapping()->IsShortCutInUse(TKeyMapping::QueueMode, m_Position,
                                                         ShortCutComboBoxValue(ShortCutComboBox)),
                        "Warning: This Short Cut is assigned to another function.");
}

// Each threshold follows its own check box, while the sound fields serve both alarms and stay
// enabled as long as one is ticked. With calls off and waiting time on, the calls field is grey
// but the seconds and the media file can be edited. Disabling keeps the values, so OK saves the
// grey ones too.
void TQueueSettingsForm::AlarmCheckBoxClick() {
    const bool calls = CallsInQueueCheckBox->isChecked();
    const bool wait = WaitingTimeCheckBox->isChecked();
    CallThresholdSpinEdit->setEnabled(calls);
    CallsLabel->setEnabled(calls);
    WaitingTimeSpinEdit->setEnabled(wait);
    SecondsLabel->setEnabled(wait);
    // The element type is spelled out because the three pointers have different widget types, from
    // which a plain braced list could not deduce a common one.
    for (QWidget *widget : std::initializer_list<QWidget *>{MediaFileLabel, MediaFileEdit, BrowseButton})
        widget->setEnabled(calls || wait);
}

void TQueueSettingsForm::BrowseButtonClick() {
    // Whatever the browse function returns becomes the new text, with the current text passed in
    // as its starting point.
    MediaFileEdit->setText(BrowseForMediaFile(this, MediaFileEdit->text()));
}

void TQueueSettingsForm::OKButtonClick() {
    if (m_Entry) {
        // For an existing queue this writes back the same name, since the box offers no other.
        m_Entry->QueueName = SelectedName();
        m_Entry->ShortCut = ShortCutComboBoxValue(ShortCutComboBox);
        m_Entry->CallsInQueueAlarm = CallsInQueueCheckBox->isChecked();
        m_Entry->WaitingTimeAlarm = WaitingTimeCheckBox->isChecked();
        m_Entry->CallThreshold = CallThresholdSpinEdit->value();
        m_Entry->WaitingTimeThreshold = WaitingTimeSpinEdit->value();
        m_Entry->MediaFile = MediaFileEdit->text().trimmed();
    }
    // Closes after the entry is complete, so a caller that sees the OK result can read the new
    // values at once.
    done(OkResult);
}
