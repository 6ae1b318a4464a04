// The voicemail message count: one line per mailbox, their sum on the status bar, and the mailbox
// list or the operator's own voicemail on a double click.
#include "console/Localeutil.h"
#include "console/SharedLists.h"
#include "console/calls/Voicemesgboxunit.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callcommands/CallCommands.h"
#include "console/mainform/callcommands/CallDialogs.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/session/SessionController.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "engine/TelephonyEngine.h"

#include <QLabel>

#include <algorithm>
#include <limits>

// The leading :: picks the free function; without it this member would call itself without end.
void TCallCommands::SplitCommaPair(const QString &text, QString &left, QString &right) {
    ::SplitCommaPair(text, left, right);
}

// Takes one mailbox's new count, rebuilds the total from the stored lines, then brings the open
// list, the status panel and the lamp field up to date in that order.
void TCallCommands::TelephonyEngineVoicemailStatus(const QString &mailbox, int count) {
    m_Host.Trace("TelephonyEngineVoiceMailStatus(): Extn=%s, Msgs=%d", qUtf8Printable(mailbox), count);
    // Written in the form that SplitMailboxLine takes apart again: mailbox "Sales" with 3 messages
    // becomes "Sales, 3", and a later count of 0 replaces it with "Sales, 0" and does not remove
    // it.
    const QString line = mailbox + QStringLiteral(", ") + QString::number(count);
    bool replaced = false;
    for (QString &box : m_VoicemailBoxes) {
        QString name, messages;
        SplitMailboxLine(box, name, messages);
        if (name == mailbox) {
            box = line;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_VoicemailBoxes.append(line);
    // Summed wide and held in range: a few boxes near the largest count must not wrap.
    qint64 sum = 0;
    for (const QString &box : m_VoicemailBoxes) {
        QString name, messages;
        SplitMailboxLine(box, name, messages);
        // Clamped after each addition: 2147483647 plus 5 stays 2147483647. A count that is not a
        // number adds 0, as toInt gives.
        sum = std::clamp<qint64>(sum + messages.toInt(), std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max());
    }
    m_NewMessages = static_cast<int>(sum);
    // Refreshes only when the list form exists and the last ShowVoicemailBoxes found messages in
    // another mailbox.
    if (m_VoiceMesgBoxForm && m_OtherMailboxHasMessages)
        RunMailboxList(m_VoicemailBoxes, true);
    UpdateVoicemailStatus();
    // Only a mailbox named like a hunt group reaches the lamps, which may be absent.
    if (const THuntListEntry *group = gp_HuntList ? gp_HuntList->FindByName(mailbox) : nullptr) {
        if (TBLFManager *lamps = m_Lamps.data()) {
            lamps->UpdateVoicemailStatus(group->Number(), mailbox, count, QString(), QString(), QString());
            lamps->RefreshActiveBLFListView();
        }
    }
}

void TCallCommands::UpdateVoicemailStatus() {
    // Tested before the engine is used, so a late event during shutdown changes nothing.
    if (m_Host.Terminating())
        return;
    if (Engine()->Connected() && Engine()->Voicemail()) {
        if (m_NewMessages != 0) {
            m_Ui.VMStatusPanel->setEnabled(true);
            m_Ui.VMStatusPanel->setText(QStringLiteral(" ") +
                                        TranslateMessage(QStringLiteral("New Messages:")) +
                                        QStringLiteral(" ") + QString::number(m_NewMessages));
        } else {
            m_Ui.VMStatusPanel->setEnabled(false);
            m_Ui.VMStatusPanel->setText(QStringLiteral(" ") +
                                        TranslateMessage(QStringLiteral("No New Messages")));
        }
    } else {
        m_Ui.VMStatusPanel->setEnabled(false);
        m_Ui.VMStatusPanel->setText(QString());
    }
}

// Returns false when there is no connection or no voicemail, and true once either the list or the
// operator's own voicemail has been asked for.
bool TCallCommands::ShowVoicemailBoxes() {
    if (!Engine()->Connected() || !Engine()->Voicemail())
        return false;
    // Worked out afresh here and kept, since later count events read it to decide on a refresh.
    m_OtherMailboxHasMessages = false;
    QString ownName;
    if (gp_UserList) {
        // The login name may be a user's name or an extension, so both are tried, the name first.
        const TUserListEntry *own = gp_UserList->FindByName(m_Session.LoginInfo().UserName);
        if (!own)
            own = gp_UserList->FindByExtension(m_Session.LoginInfo().UserName);
        if (own)
            ownName = own->GetDisplayName();
    }
    for (const QString &box : m_VoicemailBoxes) {
        QString name, messages;
        SplitMailboxLine(box, name, messages);
        // With own name "Ann", the lines "Ann, 2" and "Sales, 1" open the list, while "Ann, 2" and
        // "Sales, 0" call her own voicemail. If the own name is not known, no box counts as
        // another's.
        if (!ownName.isEmpty() && name != ownName && messages.toInt() > 0)
            m_OtherMailboxHasMessages = true;
    }
    if (m_OtherMailboxHasMessages) {
        RunMailboxList(m_VoicemailBoxes, false);
    } else {
        Engine()->GetVMMessages();
    }
    return true;
}
