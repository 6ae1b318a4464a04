/*
 * Edits the name and number of one group member. The constructor fills the edits from the record,
 * and after that each change of either edit goes through NameNumberEditChange, which derives the
 * caption, the OK button and the warning together from both texts. OKButtonClick trims the texts
 * into the record and closes with 1.
 */
#include "console/calls/Speeddial.h"

#include "engine/Lang.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An empty number passes, because the loop finds nothing to refuse; the caller tests for emptiness
// itself. A blank is refused like any other foreign character, so "12 3" fails while "*12#"
// passes.
bool IsSpeedDialNumber(const QString &number) {
    for (QChar c : number)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('*') &&
            c != QLatin1Char('#'))
            return false;
    return true;
}

} // namespace

TSpeedDialForm::TSpeedDialForm(QWidget *owner, const TSkinData *skinData, bool isNew, SpeedDialInfo_t *record)
    : TCallDialogForm(owner, QStringLiteral("SpeedDialForm"), QStringLiteral("SpeedLang"), HelpContextNumber),
      m_Record(record) {
    setWindowTitle(QStringLiteral("Edit BLF Group Member Properties"));
    NameLabel = new QLabel(QStringLiteral("&Name:"), this);
    AddControl("NameLabel", NameLabel);
    NameEdit = new QLineEdit(this);
    AddControl("NameEdit", NameEdit);
    NumberLabel = new QLabel(QStringLiteral("Num&ber:"), this);
    AddControl("NumberLabel", NumberLabel);
    NumberEdit = new QLineEdit(this);
    AddControl("NumberEdit", NumberEdit);
    NameLabel->setBuddy(NameEdit);
    NumberLabel->setBuddy(NumberEdit);
    warnningLabel =
        new QLabel(QStringLiteral("'Number' field should only contain characters: 0-9, *, #"), this);
    AddControl("warnningLabel", warnningLabel);
    warnningLabel->setTextFormat(Qt::PlainText);
    warnningLabel->hide();
    QHBoxLayout *buttons = AddButtonRow(OKButton, CancelButton, HelpButton);

    auto *fields = new QGridLayout;
    fields->addWidget(NameLabel, 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    fields->addWidget(NumberLabel, 1, 0);
    fields->addWidget(NumberEdit, 1, 1);
    fields->addWidget(warnningLabel, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(549, 138);

    Translate();
    // Must be taken after Translate and before the first NameNumberEditChange, which rewrites the
    // window title. Read later, the title would already contain the name.
    m_BaseCaption =
        isNew ? Lang->TranslateUserMessage(QStringLiteral("New BLF Group Member")) : windowTitle();
    if (m_Record) {
        NameEdit->setText(m_Record->Name);
        NumberEdit->setText(m_Record->Number);
    }
    // Sets the first caption, button and warning state by hand, as the signals are connected
    // below. The argument is ignored by the handler.
    NameNumberEditChange(this);
    ApplyAppearance(skinData);

    connect(NameEdit, &QLineEdit::textChanged, this, [this] { NameNumberEditChange(NameEdit); });
    connect(NumberEdit, &QLineEdit::textChanged, this, [this] { NameNumberEditChange(NumberEdit); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
}

void TSpeedDialForm::NameNumberEditChange(QObject *) {
    const QString name = NameEdit->text();
    // Skips leading white space for the caption: a name of two blanks and "Bob" shows as the base
    // caption followed by " / Bob". A name that is empty or all blanks shows the base caption
    // alone.
    int start = 0;
    while (start < name.size() && name[start].isSpace())
        ++start;
    setWindowTitle(start == name.size() ? m_BaseCaption
                                        : m_BaseCaption + QStringLiteral(" / ") + name.mid(start));
    // Checked whichever edit changed, so that editing the name keeps a wrong number refused.
    const bool valid = IsSpeedDialNumber(NumberEdit->text());
    // Separates a missing number from a wrong one. An empty or blank number keeps OK off without
    // the warning, while "12a" keeps it off and shows the warning.
    const bool numberGiven = !NumberEdit->text().trimmed().isEmpty();
    SetDefaultWhileEnabled(OKButton, !name.trimmed().isEmpty() && numberGiven && valid, CancelButton);
    warnningLabel->setVisible(!valid && numberGiven);
}

// Both texts are trimmed here, not while typing, so the edits keep what the user entered. A null
// record still closes with 1 and stores nothing.
void TSpeedDialForm::OKButtonClick() {
    if (m_Record) {
        m_Record->Name = NameEdit->text().trimmed();
        m_Record->Number = NumberEdit->text().trimmed();
    }
    done(1);
}
