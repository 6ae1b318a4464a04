/*
 * Builds the dialog, fills it from the record and, on OK, copies the trimmed texts back. The
 * constructor does the whole setup in order: widgets, layout, translation, texts, button state and
 * appearance, and it connects the signals last. The record is reached through a pointer that is
 * not owned, so it must outlive the dialog.
 */
#include "console/people/CustomCallForm.h"

#include "console/Browseutilunit.h"
#include "engine/Lang.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCustomCallForm::TCustomCallForm(QWidget *owner, CustomCallEntry_t *entry, bool isNew,
                                 const TSkinData *skinData)
    : TCallDialogForm(owner, QStringLiteral("CustomCallForm"), QStringLiteral("CustomCallLang"),
                      HelpContextNumber),
      m_Entry(entry) {
    setWindowTitle(QStringLiteral("Edit Hollex Pultra Local Directory Entry"));
    NameLabel = AddLabel("NameLabel", "&Name:");
    NameEdit = AddEdit("NameEdit");
    // The letters after & are the Alt shortcuts; N is taken by the name, so this one uses U, and
    // the second browse button uses R beside B.
    NumberLabel = AddLabel("NumberLabel", "N&umber:");
    NumberEdit = AddEdit("NumberEdit");
    ScriptFileLabel = AddLabel("ScriptFileLabel", "&Script File:");
    ScriptFileEdit = AddEdit("ScriptFileEdit");
    MediaFileLabel = AddLabel("MediaFileLabel", "&Media File:");
    MediaFileEdit = AddEdit("MediaFileEdit");
    ScriptFileButton = AddButton("ScriptFileButton", "&Browse for Script File...");
    MediaFileButton = AddButton("MediaFileButton", "B&rowse for Media File...");
    QHBoxLayout *buttons = AddButtonRow(OKButton, CancelButton, HelpButton);

    auto *grid = new QGridLayout;
    const struct {
        QLabel *label;
        QLineEdit *edit;
        QPushButton *browse;
    } rows[] = {{NameLabel, NameEdit, nullptr},
                {NumberLabel, NumberEdit, nullptr},
                {ScriptFileLabel, ScriptFileEdit, ScriptFileButton},
                {MediaFileLabel, MediaFileEdit, MediaFileButton}};
    int row = 0;
    for (const auto &r : rows) {
        // Makes the label's Alt shortcut move the focus to its edit.
        r.label->setBuddy(r.edit);
        grid->addWidget(r.label, row, 0);
        grid->addWidget(r.edit, row, 1);
        if (r.browse)
            grid->addWidget(r.browse, row, 2);
        ++row;
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, 200);
    // At least 520 x 200 and larger where the layout needs it: a hint of 480 x 230 gives 520 x
    // 230.
    setFixedSize(sizeHint().expandedTo(size()));

    Translate();
    // A new entry starts with empty edits, even if the record holds texts; OK overwrites them.
    if (isNew)
        setWindowTitle(Lang->TranslateUserMessage(QStringLiteral("New Hollex Pultra Local Directory Entry")));
    else if (m_Entry) {
        NameEdit->setText(m_Entry->Name);
        NumberEdit->setText(m_Entry->Number);
        ScriptFileEdit->setText(m_Entry->ScriptFile);
        MediaFileEdit->setText(m_Entry->MediaFile);
    }
    // The texts above were set before textChanged was connected, so the button has to be brought
    // up to date by hand.
    UpdateOKButton();
    ApplyAppearance(skinData);

    connect(NameEdit, &QLineEdit::textChanged, this, [this] { UpdateOKButton(); });
    connect(NumberEdit, &QLineEdit::textChanged, this, [this] { UpdateOKButton(); });
    connect(ScriptFileButton, &QPushButton::clicked, this, [this] { ScriptFileButtonClick(); });
    connect(MediaFileButton, &QPushButton::clicked, this, [this] { MediaFileButtonClick(); });
    // The record is filled before done ends the dialog, so the caller finds it complete on result
    // 1.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        OKButtonClick();
        done(1);
    });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
}

void TCustomCallForm::UpdateOKButton() {
    const bool usable = !NameEdit->text().trimmed().isEmpty() && !NumberEdit->text().trimmed().isEmpty();
    SetDefaultWhileEnabled(OKButton, usable, CancelButton);
}

// Without a record the dialog still opens and closes, and the texts are dropped.
void TCustomCallForm::OKButtonClick() {
    if (!m_Entry)
        return;
    m_Entry->Name = NameEdit->text().trimmed();
    m_Entry->Number = NumberEdit->text().trimmed();
    m_Entry->ScriptFile = ScriptFileEdit->text().trimmed();
    m_Entry->MediaFile = MediaFileEdit->text().trimmed();
}

// Changes the edit only; the record gets the path on OK.
void TCustomCallForm::ScriptFileButtonClick() {
    ScriptFileEdit->setText(BrowseForScriptFile(this, ScriptFileEdit->text()));
}

void TCustomCallForm::MediaFileButtonClick() {
    MediaFileEdit->setText(BrowseForMediaFile(this, MediaFileEdit->text()));
}
