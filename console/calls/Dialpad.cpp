/*
 * A dial pad form that collects a number and notes into the caller's record, or sends key presses
 * as tones while its DTMF box is checked. TakeRecord loads the record into the edits, the change
 * handlers keep the Dial and Clear buttons in step with the text, and the record is written back
 * only by DialButtonClick. checkBoxDTMFClick switches between the two modes, so code that changes
 * the box or refills the edits has to call it afterwards.
 */
#include "console/calls/Dialpad.h"

#include "console/calls/CallDialogHost.h"
#include "console/widgets/Editutil.h"
#include "engine/TelephonyEngine.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Indexed by key tag, in the same order as the texts in KeyText; the constructor pairs the two by
// index, so they must be changed together.
constexpr const char *KeyNames[TDialPadForm::KeyCount] = {
    "Dial1Button", "Dial2Button", "Dial3Button", "Dial4Button",    "Dial5Button", "Dial6Button",
    "Dial7Button", "Dial8Button", "Dial9Button", "DialStarButton", "Dial0Button", "DialPoundButton"};

} // namespace

// Tags run row by row over the pad, so 9, 10 and 11 are star, zero and pound. An out-of-range tag
// gives an empty string, which DialPadButtonClick takes as nothing to do.
QString TDialPadForm::KeyText(int tag) {
    static const std::array<QString, KeyCount> texts = {
        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
        QStringLiteral("9"), QStringLiteral("*"), QStringLiteral("0"), QStringLiteral("#")};
    return tag >= 0 && tag < KeyCount ? texts[static_cast<std::size_t>(tag)] : QString();
}

TDialPadForm::TDialPadForm(QWidget *owner, const TSkinData *skinData, DialPadInfo_t *record,
                           TCallDialogHost &host, const QString &caption)
    : TCallDialogForm(owner, QStringLiteral("DialPadForm"), QStringLiteral("DialPadLang"), HelpContextNumber),
      m_Host(host), m_Record(record) {
    NumberLabel = new QLabel(QStringLiteral("&Number to Dial:"), this);
    AddControl("NumberLabel", NumberLabel);
    NumberEdit = new QLineEdit(this);
    AddControl("NumberEdit", NumberEdit);
    NumberEdit->setMaxLength(NumberMaxLength);
    NotesLabel = new QLabel(QStringLiteral("&Call Notes:"), this);
    AddControl("NotesLabel", NotesLabel);
    CallNotesEdit = new QLineEdit(this);
    AddControl("CallNotesEdit", CallNotesEdit);
    NumberLabel->setBuddy(NumberEdit);
    NotesLabel->setBuddy(CallNotesEdit);
    checkBoxDTMF = new QCheckBox(QStringLiteral("DTMF Dialing"), this);
    AddControl("checkBoxDTMF", checkBoxDTMF);
    AddButtons({{&DialButton, "DialButton", "&Dial"},
                {&CancelButton, "CancelButton", "Cancel"},
                {&ClearButton, "ClearButton", "C&lear"},
                {&HelpButton, "HelpButton", "&Help"}});

    auto *keys = new QGridLayout;
    for (int tag = 0; tag < KeyCount; ++tag) {
        auto *key = new QPushButton(KeyText(tag), this);
        AddControl(KeyNames[tag], key);
        // Enter must not press a pad key, and without a focus policy a click leaves the focus
        // where it was, in the number or notes edit.
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        key->setProperty("Tag", tag);
        KeyButtons[static_cast<std::size_t>(tag)] = key;
        // Three keys to a row: tag 10, the zero, lands in row 3, column 1, under the 8.
        keys->addWidget(key, tag / 3, tag % 3);
        connect(key, &QPushButton::clicked, this, [this, tag] { DialPadButtonClick(tag); });
    }
    Dial1Button = KeyButtons[0];
    Dial2Button = KeyButtons[1];
    Dial3Button = KeyButtons[2];
    Dial4Button = KeyButtons[3];
    Dial5Button = KeyButtons[4];
    Dial6Button = KeyButtons[5];
    Dial7Button = KeyButtons[6];
    Dial8Button = KeyButtons[7];
    Dial9Button = KeyButtons[8];
    DialStarButton = KeyButtons[9];
    Dial0Button = KeyButtons[10];
    DialPoundButton = KeyButtons[11];

    auto *fields = new QVBoxLayout;
    fields->addWidget(NumberLabel);
    fields->addWidget(NumberEdit);
    fields->addWidget(NotesLabel);
    fields->addWidget(CallNotesEdit);
    fields->addLayout(keys);
    fields->addWidget(checkBoxDTMF);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {DialButton, CancelButton, ClearButton, HelpButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    Translate();
    // Runs before the signals are connected and sets the button states through its own call of
    // NumberEditChange, so the form starts consistent without them.
    TakeRecord(caption);
    ApplyAppearance(skinData, QList<QAbstractButton *>(KeyButtons.begin(), KeyButtons.end()),
                    QStringLiteral("dialogbutton"));

    connect(NumberEdit, &QLineEdit::textChanged, this, [this] { NumberEditChange(); });
    connect(CallNotesEdit, &QLineEdit::textChanged, this, [this] { CallNotesEditChange(); });
    NumberEdit->installEventFilter(this);
    // The clicked signal comes from the user, not from setChecked, which is why LockDTMF calls the
    // handler itself.
    connect(checkBoxDTMF, &QCheckBox::clicked, this, [this] { checkBoxDTMFClick(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    connect(DialButton, &QPushButton::clicked, this, [this] { DialButtonClick(); });
    // Closes with 2 and leaves the record untouched; DialButtonClick closes with 1.
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { OpenHelp(); });
}

void TDialPadForm::TakeRecord(const QString &caption) {
    setWindowTitle(caption);
    {
        // On a Reset the change handlers are already connected. Blocking them keeps them from
        // running while one edit holds the new record's text and the other still the old.
        const QSignalBlocker numberBlocker(NumberEdit);
        const QSignalBlocker notesBlocker(CallNotesEdit);
        NumberEdit->setText(m_Record ? QString::fromStdString(m_Record->Number) : QString());
        // Set before the text, so notes longer than the record's limit are cut on loading. A limit
        // of zero or less means none of its own and falls back to 32767, the line edit's default.
        CallNotesEdit->setMaxLength(m_Record && m_Record->NotesMaxLength > 0 ? m_Record->NotesMaxLength
                                                                             : 32767);
        CallNotesEdit->setText(m_Record ? QString::fromStdString(m_Record->Notes) : QString());
    }
    // Stands in for the blocked signals. It can enable the Dial button even in DTMF mode, which
    // Reset corrects afterwards.
    NumberEditChange();
    m_CaretAtEnd = m_Record && m_Record->CaretAtEnd;
}

// Fixes the form in DTMF mode, with key presses going to the sink. An empty sink leaves them to
// the host's engine. Reset keeps both the lock and the sink.
void TDialPadForm::LockDTMF(TKeySink sink) {
    m_KeySink = std::move(sink);
    checkBoxDTMF->setChecked(true);
    checkBoxDTMF->setEnabled(false);
    checkBoxDTMFClick();
}

void TDialPadForm::Reset(DialPadInfo_t *record, const QString &caption) {
    m_Record = record;
    TakeRecord(caption);
    // TakeRecord has just set the buttons as for normal dialing; this turns them off again while
    // DTMF is on.
    if (checkBoxDTMF->isChecked())
        checkBoxDTMFClick();
}

bool TDialPadForm::eventFilter(QObject *watched, QEvent *event) {
    // After the edit's own focus handling, which may select the text.
    if (watched == NumberEdit && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(
            this, [this] { NumberEditEnter(); }, Qt::QueuedConnection);
    return TCallDialogForm::eventFilter(watched, event);
}

void TDialPadForm::UpdateClearButton() {
    // Uses the untrimmed text, unlike the Dial button: a single space can be cleared but not
    // dialed.
    ClearButton->setEnabled(!NumberEdit->text().isEmpty() || !CallNotesEdit->text().isEmpty());
}

void TDialPadForm::NumberEditChange() {
    // The character check comes first so that the button states below follow from the text it
    // leaves.
    CheckEditAllowedChars(NumberEdit, DialCharacters);
    SetDefaultWhileEnabled(DialButton, !NumberEdit->text().trimmed().isEmpty(), CancelButton);
    UpdateClearButton();
}

void TDialPadForm::CallNotesEditChange() {
    UpdateClearButton();
}

void TDialPadForm::NumberEditEnter() {
    // Works once per loaded record: the flag is cleared after the first entry, so later ones keep
    // the edit's usual selection.
    if (!m_CaretAtEnd)
        return;
    NumberEdit->deselect();
    NumberEdit->end(false);
    m_CaretAtEnd = false;
}

// In DTMF mode the key goes to the sink if there is one, otherwise to the engine when the host has
// a current call, and is dropped when neither applies; the number stays unchanged. In normal mode
// the key joins the end of the number wherever the caret was, and the text change updates the
// buttons.
void TDialPadForm::DialPadButtonClick(int tag) {
    const QString key = KeyText(tag);
    if (key.isEmpty())
        return;
    if (checkBoxDTMF->isChecked()) {
        if (m_KeySink)
            m_KeySink(key);
        else if (m_Host.CurrentCall() && m_Host.Engine())
            m_Host.Engine()->SendDTMFKey(key);
        return;
    }
    NumberEdit->setText(NumberEdit->text() + key);
    NumberEdit->end(false);
}

void TDialPadForm::checkBoxDTMFClick() {
    const bool dtmf = checkBoxDTMF->isChecked();
    NumberEdit->setEnabled(!dtmf);
    CallNotesEdit->setEnabled(!dtmf);
    if (dtmf) {
        // The edits keep their text while disabled, so the buttons are turned off directly;
        // leaving the mode recomputes them from that text through NumberEditChange.
        DialButton->setEnabled(false);
        DialButton->setDefault(false);
        ClearButton->setEnabled(false);
        return;
    }
    NumberEditChange();
}

void TDialPadForm::ClearButtonClick() {
    NumberEdit->clear();
    CallNotesEdit->clear();
    NumberEdit->setFocus();
}

void TDialPadForm::DialButtonClick() {
    // The record is filled before done, so whoever acts on result 1 finds the trimmed texts in it.
    // Without a record the result is all that is reported.
    if (m_Record) {
        m_Record->Number = NumberEdit->text().trimmed().toStdString();
        m_Record->Notes = CallNotesEdit->text().trimmed().toStdString();
    }
    done(1);
}
