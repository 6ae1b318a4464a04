/*
 * Lets the user enter a recipient and a message, starting from the texts in a caller's record.
 * Every edit runs UpdateButtons, which offers Send while both fields hold more than blanks. Send
 * trims the texts into the record and closes with 1; Cancel closes with 2 and leaves the record
 * alone.
 */
#include "console/calls/Sendmsgext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSendMessageFormExt::TSendMessageFormExt(QWidget *owner, const TSkinData *skinData, SendMessageInfo_t *record)
    : TCallDialogForm(owner, QStringLiteral("SendMessageFormExt"), QStringLiteral("SendMsgLang"),
                      HelpContextNumber),
      m_Record(record) {
    setWindowTitle(QStringLiteral("Send Message"));
    UserLabel = new QLabel(QStringLiteral("&User:"), this);
    AddControl("UserLabel", UserLabel);
    UserEdit = new QLineEdit(this);
    AddControl("UserEdit", UserEdit);
    MessageLabel = new QLabel(QStringLiteral("&Message:"), this);
    AddControl("MessageLabel", MessageLabel);
    MessageEdit = new QLineEdit(this);
    AddControl("MessageEdit", MessageEdit);
    UserLabel->setBuddy(UserEdit);
    MessageLabel->setBuddy(MessageEdit);
    AddButtons({{&SendButton, "SendButton", "OK"},
                {&CancelButton, "CancelButton", "Cancel"},
                {&HelpButton, "HelpButton", "&Help"}});

    auto *fields = new QGridLayout;
    fields->addWidget(UserLabel, 0, 0);
    fields->addWidget(UserEdit, 0, 1);
    fields->addWidget(MessageLabel, 1, 0);
    fields->addWidget(MessageEdit, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(DialogButtonRow({SendButton, CancelButton, HelpButton}));
    resize(363, 169);

    Translate();
    if (m_Record) {
        UserEdit->setText(QString::fromStdString(m_Record->User));
        MessageEdit->setText(QString::fromStdString(m_Record->Message));
        // The limit is applied after the text is set, and QLineEdit cuts text that is already too
        // long: with 16, a preset message of 20 characters keeps its first 16. It counts UTF-16
        // units, not bytes, so 16 accented letters can take 32 bytes in the UTF-8 record. Zero or
        // less selects 32767, the usual QLineEdit limit.
        MessageEdit->setMaxLength(m_Record->MaxLength > 0 ? m_Record->MaxLength : 32767);
    }
    // With the recipient already given, typing can start in the message.
    if (!UserEdit->text().isEmpty())
        MessageEdit->setFocus();
    // Sets the first button state by hand, as the edits are connected further down.
    UpdateButtons();
    ApplyAppearance(skinData);

    connect(UserEdit, &QLineEdit::textChanged, this, [this] { UserEditChange(); });
    connect(MessageEdit, &QLineEdit::textChanged, this, [this] { MessageEditChange(); });
    connect(SendButton, &QPushButton::clicked, this, [this] { SendButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
}

void TSendMessageFormExt::UpdateButtons() {
    // Tests the trimmed texts, the same form SendButtonClick stores, so a field of blanks counts
    // as empty.
    SetDefaultWhileEnabled(SendButton,
                           !UserEdit->text().trimmed().isEmpty() && !MessageEdit->text().trimmed().isEmpty(),
                           CancelButton);
}

// Without a record the dialog still closes with 1, but the texts are dropped.
void TSendMessageFormExt::SendButtonClick() {
    if (m_Record) {
        m_Record->User = UserEdit->text().trimmed().toStdString();
        m_Record->Message = MessageEdit->text().trimmed().toStdString();
    }
    done(1);
}
