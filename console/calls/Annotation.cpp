/*
 * Edits the note of one call in a single-line field and hands it back through the caller's record.
 * The constructor loads the record into the field, then brings the buttons up to date before it
 * connects the signals. Only the OK path writes the note; cancelling leaves it as it was.
 */
#include "console/calls/Annotation.h"

#include "engine/Lang.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAnnotationForm::TAnnotationForm(QWidget *owner, const TSkinData *skinData, AnnotationInfo_t *record)
    : TCallDialogForm(owner, QStringLiteral("AnnotationForm"), QStringLiteral("AnnotationLang"),
                      HelpContextNumber),
      m_Record(record), m_HadNote(record && !record->Notes.empty()) {
    setWindowTitle(QStringLiteral("Annotate Call"));
    NotesLabel = new QLabel(QStringLiteral("&Call Notes:"), this);
    AddControl("NotesLabel", NotesLabel);
    NotesEdit = new QLineEdit(this);
    AddControl("NotesEdit", NotesEdit);
    NotesLabel->setBuddy(NotesEdit);
    NotesLabel->setTextFormat(Qt::PlainText);
    QHBoxLayout *buttons = AddButtonRow(OKButton, CancelButton, HelpButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NotesLabel);
    layout->addWidget(NotesEdit);
    layout->addLayout(buttons);
    resize(320, 110);

    Translate();
    if (m_Record) {
        // A limit of zero or less falls back to 32767, QLineEdit's own default. It is set before
        // the text, so a longer stored note is cut to it on loading.
        NotesEdit->setMaxLength(m_Record->MaxLength > 0 ? m_Record->MaxLength : 32767);
        NotesEdit->setText(QString::fromStdString(m_Record->Notes));
    }
    ApplyAppearance(skinData);
    // textChanged is not connected yet, so the first button state has to be set by hand.
    NotesEditChange();

    connect(NotesEdit, &QLineEdit::textChanged, this, [this] { NotesEditChange(); });
    NotesEdit->installEventFilter(this);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { OpenHelp(); });
}

bool TAnnotationForm::eventFilter(QObject *watched, QEvent *event) {
    // After the edit's own focus handling, which may select the text.
    if (watched == NotesEdit && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(
            this, [this] { NotesEditEnter(); }, Qt::QueuedConnection);
    return TCallDialogForm::eventFilter(watched, event);
}

void TAnnotationForm::NotesEditChange() {
    const bool enabled = m_HadNote || !NotesEdit->text().isEmpty();
    OKButton->setEnabled(enabled);
    OKButton->setDefault(enabled);
    CancelButton->setDefault(false);
}

// Runs from the queued call; clearing the flag makes later focus changes leave the caret alone.
void TAnnotationForm::NotesEditEnter() {
    if (!m_Record || !m_Record->CaretAtEnd)
        return;
    NotesEdit->deselect();
    NotesEdit->end(false);
    m_Record->CaretAtEnd = false;
}

void TAnnotationForm::OKButtonClick() {
    // Spaces alone trim to an empty note.
    if (m_Record)
        m_Record->Notes = NotesEdit->text().trimmed().toStdString();
    done(1);
}
