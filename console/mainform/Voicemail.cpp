// The voicemail message count: one line per mailbox, their sum on the status bar, and the mailbox
// list or the operator's own voicemail on a double click.
#include "console/Localeutil.h"
#include "console/mainform/CallDialogs.h"
#include "console/mainform/PultraForm.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "engine/TelephonyEngine.h"

#include <QLabel>

// Keeps the voicemail counts as text lines of the form "mailbox, count" and derives the status bar
// total and the mailbox list from them. TelephonyEngineVoicemailStatus stores each report, adds up
// the lines and refreshes what is on screen, while ShowVoicemailBoxes decides between the list and
// the operator's own messages. SplitCommaPair is the one reader of these lines, so its idea of the
// separator must match the way they are written.
void TPultraForm::SplitCommaPair(const QString &text, QString &left, QString &right) {
    const int comma = static_cast<int>(text.indexOf(QLatin1Char(',')));
    left = text.left(comma < 0 ? 0 : comma);
    // Behind the comma and the one blank that follows it.
    const int count = static_cast<int>(text.size()) - comma - 2;
    // For "101, 3" the comma is at 3 and the size is 6, so 6 - 3 - 2 = 1 character is taken: "3".
    right = count > 0 ? text.right(count) : QString();
}

void TPultraForm::TelephonyEngineVoicemailStatus(const QString &mailbox, int count) {
    Trace("TelephonyEngineVoiceMailStatus(): Extn=%s, Msgs=%d", qUtf8Printable(mailbox), count);
    const QString line = mailbox + QStringLiteral(", ") + QString::number(count);
    bool replaced = false;
    for (QString &box : m_VoicemailBoxes) {
        QString name, messages;
        SplitCommaPair(box, name, messages);
        // A mailbox reported again replaces its line, so it is not counted twice.
        if (name == mailbox) {
            box = line;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_VoicemailBoxes.append(line);
    // Added up afresh from the lines: "101, 3" and "102, 2" give 5, and a new report of 0 for 101
    // brings it to 2. Text that is no number counts as 0.
    int sum = 0;
    for (const QString &box : m_VoicemailBoxes) {
        QString name, messages;
        SplitCommaPair(box, name, messages);
        sum += messages.toInt();
    }
    m_NewMessages = sum;
    if (m_VoicemailBoxShown && m_OtherMailboxHasMessages)
        RunMailboxList(m_VoicemailBoxes, true);
    UpdateVoicemailStatus();
    if (gp_HuntList && gp_HuntList->FindByName(mailbox))
        NeighbourNotThere("TBLFManager::UpdateVoicemailStatus");
}

void TPultraForm::UpdateVoicemailStatus() {
    if (m_Terminating)
        return;
    if (TelephonyEngine->Connected() && TelephonyEngine->Voicemail()) {
        if (m_NewMessages != 0) {
            VMStatusPanel->setEnabled(true);
            VMStatusPanel->setText(QStringLiteral(" ") + TranslateMessage(QStringLiteral("New Messages:")) +
                                   QStringLiteral(" ") + QString::number(m_NewMessages));
        } else {
            VMStatusPanel->setEnabled(false);
            VMStatusPanel->setText(QStringLiteral(" ") + TranslateMessage(QStringLiteral("No New Messages")));
        }
    } else {
        VMStatusPanel->setEnabled(false);
        VMStatusPanel->setText(QString());
    }
}

bool TPultraForm::ShowVoicemailBoxes() {
    if (!TelephonyEngine->Connected() || !TelephonyEngine->Voicemail())
        return false;
    m_OtherMailboxHasMessages = false;
    QString ownName;
    if (gp_UserList) {
        const TUserListEntry *own = gp_UserList->FindByName(m_Session->LoginInfo().UserName);
        if (!own)
            own = gp_UserList->FindByExtension(m_Session->LoginInfo().UserName);
        if (own)
            ownName = own->GetDisplayName();
    }
    for (const QString &box : m_VoicemailBoxes) {
        QString name, messages;
        SplitCommaPair(box, name, messages);
        // If the operator is not found in the user list, ownName is empty, no mailbox counts as
        // another's, and the operator's own messages are fetched.
        if (!ownName.isEmpty() && name != ownName && messages.toInt() > 0)
            m_OtherMailboxHasMessages = true;
    }
    if (m_OtherMailboxHasMessages) {
        RunMailboxList(m_VoicemailBoxes, false);
        m_VoicemailBoxShown = true;
    } else {
        TelephonyEngine->GetVMMessages();
    }
    return true;
}
