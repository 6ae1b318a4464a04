#pragma once
// One member of a busy-lamp group: an extension or hunt group with its live state. The group that
// holds the member changes its name and number (TBLFGroup::SetMemberNameNumber), so that the group's
// lookups stay right.
#include <QString>

#include <cstdint>

class TBLF {
public:
    TBLF(const QString &name, const QString &number, int newMessages, bool busy, bool doNotDisturb,
         bool forwardAll, bool loggedIn, const QString &forwardNumber);

    bool Busy() const { return m_Busy; }
    // Not busy also clears both parties.
    void SetBusy(bool busy);
    QString InboundParty() const { return m_InboundParty; }
    QString OutboundParty() const { return m_OutboundParty; }
    void ClearParties();
    // Only a busy member has a party; the other direction's party is cleared.
    void SetInboundParty(const QString &party);
    void SetOutboundParty(const QString &party);

    QString Name() const { return m_Name; }
    QString Number() const { return m_Number; }
    // Voicemail messages; 1 also stands for a waiting message whose count has not arrived yet.
    int NewMessages() const { return m_NewMessages; }
    void SetNewMessages(int count) {
        m_NewMessages = count;
        ++s_StateWrites;
    }
    bool DoNotDisturb() const { return m_DoNotDisturb; }
    void SetDoNotDisturb(bool on) {
        m_DoNotDisturb = on;
        ++s_StateWrites;
    }
    bool ForwardAll() const { return m_ForwardAll; }
    void SetForwardAll(bool on) {
        m_ForwardAll = on;
        ++s_StateWrites;
    }
    bool LoggedIn() const { return m_LoggedIn; }
    void SetLoggedIn(bool on) {
        m_LoggedIn = on;
        ++s_StateWrites;
    }
    // Moves on with every write of busy, do not disturb, forward all, logged in or the message count
    // of any lamp (GUI thread), so that a copy of lamp states can tell that it may be stale.
    static std::uint64_t StateWrites() { return s_StateWrites; }
    // Whether the lamp's row waits for the busy-lamp field's next refresh.
    bool RowMarked() const { return m_RowMarked; }
    void SetRowMarked(bool on) { m_RowMarked = on; }
    QString ForwardNumber() const { return m_ForwardNumber; }
    void SetForwardNumber(const QString &number) { m_ForwardNumber = number; }

    // The translated "Logged Out", "Busy", "DND" and "Forward All" that apply, joined by ", ";
    // "Idle" when none does.
    QString GetStatusText() const;

private:
    friend class TBLFGroup;

    bool m_Busy;
    QString m_InboundParty;
    QString m_OutboundParty;
    QString m_Name;
    QString m_Number;
    int m_NewMessages;
    bool m_DoNotDisturb;
    bool m_ForwardAll;
    bool m_LoggedIn;
    bool m_RowMarked = false;
    QString m_ForwardNumber;
    inline static std::uint64_t s_StateWrites = 0;
};
