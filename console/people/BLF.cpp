/*
 * Keeps the state of one lamp and puts it into words. The busy flag rules the parties: they are
 * stored only while the member is busy, and at most one direction is set at a time.
 */
#include "console/people/BLF.h"

#include "console/Localeutil.h"

#include <QStringList>

TBLF::TBLF(const QString &name, const QString &number, int newMessages, bool busy, bool doNotDisturb,
           bool forwardAll, bool loggedIn, const QString &forwardNumber)
    : m_Busy(busy), m_Name(name), m_Number(number), m_NewMessages(newMessages), m_DoNotDisturb(doNotDisturb),
      m_ForwardAll(forwardAll), m_LoggedIn(loggedIn), m_ForwardNumber(forwardNumber) {}

void TBLF::SetBusy(bool busy) {
    m_Busy = busy;
    // Counts the write even when the value stays the same; changes of party alone are not counted.
    ++s_StateWrites;
    if (!busy)
        ClearParties();
}

void TBLF::ClearParties() {
    m_InboundParty.clear();
    m_OutboundParty.clear();
}

void TBLF::SetInboundParty(const QString &party) {
    // A party given while the member is not busy is dropped, not kept for later, so SetBusy(true)
    // has to come first.
    m_InboundParty = m_Busy ? party : QString();
    m_OutboundParty.clear();
}

void TBLF::SetOutboundParty(const QString &party) {
    m_OutboundParty = m_Busy ? party : QString();
    m_InboundParty.clear();
}

QString TBLF::GetStatusText() const {
    QStringList parts;
    // The order of the tests is the order in the text: a logged out member with do not disturb on
    // reads "Logged Out, DND".
    if (!m_LoggedIn)
        parts.append(TranslateMessage(QStringLiteral("Logged Out")));
    if (m_Busy)
        parts.append(TranslateMessage(QStringLiteral("Busy")));
    if (m_DoNotDisturb)
        parts.append(TranslateMessage(QStringLiteral("DND")));
    if (m_ForwardAll)
        parts.append(TranslateMessage(QStringLiteral("Forward All")));
    if (parts.isEmpty())
        return TranslateMessage(QStringLiteral("Idle"));
    return parts.join(QStringLiteral(", "));
}
