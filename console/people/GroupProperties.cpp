/*
 * Holds the latest state of one hunt group and shows it as rows of a property list. The hunt-list
 * reply gives the number, service state and message count; the hunt-information reply gives the
 * member lines and marks the group loaded. UpdateListView builds the rows anew and keeps
 * references to the fixed ones, through which RefreshListView later writes. Both put the member
 * rows directly below the members row, so GetMemberIndex can turn a row back into a member by
 * subtraction.
 */
#include "console/people/GroupProperties.h"

#include "console/people/UserList.h"
#include "engine/BusyLampStatus.h"
#include "engine/TraceLog.h"
#include "platform/StringList.h"

namespace {

const TTraced &Tracer() {
    static const TTraced tracer;
    return tracer;
}

QStringList Lines(const QString &reply) {
    // The last line break ends the last line.
    return TextLines(reply);
}

} // namespace

TGroupProperties::TGroupProperties(const QString &groupName, TPropertyListModel *listView, bool focusNumber,
                                   TUserList *users)
    : m_GroupName(groupName), m_ListView(listView), m_Users(users), m_FocusNumber(focusNumber) {}

int TGroupProperties::GetServiceState() const {
    return PropertyNumber(m_ServiceState);
}

int TGroupProperties::GetNewMessages() const {
    return PropertyNumber(m_NewMessages);
}

// A leading star marks a disabled member and is not part of the number: "*1234" gives "1234". A
// lone "*" and an index out of range both give an empty string.
QString TGroupProperties::GetMemberNumber(int index) const {
    if (index < 0 || index >= GetMemberCount())
        return {};
    const QString &line = m_MemberLines[index];
    if (line.startsWith(QLatin1Char('*')))
        return line.size() < 2 ? QString() : line.mid(1);
    return line;
}

bool TGroupProperties::IsMemberDisabled(int index) const {
    return index >= 0 && index < GetMemberCount() && m_MemberLines[index].startsWith(QLatin1Char('*'));
}

// Clearing the loaded mark first makes GetMemberIndex answer -1 until the next hunt-information
// reply has come. If no line matches, the number, state and message count keep their earlier
// values.
void TGroupProperties::ProcessHuntListReply(const QString &reply) {
    m_Loaded = false;
    for (const QString &line : Lines(reply)) {
        // Name, number, queue flag, value 4, service state, value 6, value 7, new messages.
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 8)
            continue;
        // The name must match exactly, letter case included; the first matching line ends the
        // search.
        if (fields[0] != m_GroupName)
            continue;
        m_GroupNumber = fields[1];
        m_ServiceState = fields[4];
        m_NewMessages = fields[7];
        return;
    }
}

void TGroupProperties::ProcessHuntInfoReply(const QString &reply) {
    m_MemberLines = Lines(reply);
    m_Loaded = true;
}

bool TGroupProperties::GetMemberRowValues(int index, QString &text, bool &available, int &picture,
                                          QString &number) const {
    number = GetMemberNumber(index);
    // Without a user list every member counts as unknown and gets the bare-number row.
    const TUserListEntry *user = m_Users ? m_Users->FindByExtension(number) : nullptr;
    if (!user) {
        text = QStringLiteral("   ") + number;
        available = false;
        picture = 7;
        return false;
    }
    const std::uint8_t status = user->Status();
    // One of the three status bits, forwarding of all calls or the star on the member line is
    // enough to make the member unavailable, so an idle user with a starred line still gets
    // picture 7.
    available = (status & (UserStatusBusy | UserStatusLoggedOut | UserStatusDoNotDisturb)) == 0 &&
                !user->ForwardAll() && !IsMemberDisabled(index);
    text = QStringLiteral("   ") + user->GetDisplayName();
    picture = available ? 8 : 7;
    return true;
}

void TGroupProperties::ShowLoading() {
    m_ListView->Clear();
    m_ListView->AddRow(PropertyText("Loading"), QString(), -1);
}

void TGroupProperties::StateValue(QString &text, int &picture) const {
    switch (GetServiceState()) {
    case 0:
        text = PropertyText("Out of Service");
        picture = 7;
        break;
    case 1:
        text = PropertyText("In Service");
        picture = 8;
        break;
    case 2:
        text = PropertyText("Night Service");
        picture = 8;
        break;
    // A state outside 0 to 2 shares the picture of a group that is out of service.
    default:
        text = QStringLiteral("?");
        picture = 7;
    }
}

// The first member goes to row "first": three members from row 4 take rows 4, 5 and 6, and a
// voicemail row that stood at 4 moves below them. The shown count is stored because
// RefreshListView compares and deletes by it and GetMemberIndex uses it as its bound.
void TGroupProperties::InsertMemberRows(int first, const char *step) {
    int at = first;
    for (int member = 0; member < GetMemberCount(); ++member) {
        QString text, number;
        bool available = false;
        int picture = -1;
        GetMemberRowValues(member, text, available, picture, number);
        m_ListView->InsertRow(at++, text, number, picture);
    }
    m_ShownMemberCount = GetMemberCount();
    Tracer().TraceForce("TGroupProperties::%s : Added NumMemberStatusListItems = %d,HuntInfoList->Count = %d",
                        step, m_ShownMemberCount, GetMemberCount());
}

void TGroupProperties::UpdateListView() {
    m_ListView->Update(
        [&] {
            Pending = false;
            // The rows behind the old references go here; all five references are assigned again
            // below.
            m_ListView->Clear();
            m_NameRow = m_ListView->AddRow(PropertyText("Group Name:"), m_GroupName, 4);
            m_NumberRow = m_ListView->AddRow(PropertyText("Group Number:"), m_GroupNumber, 9);
            m_ListView->SelectRow(m_FocusNumber ? m_NumberRow : m_NameRow);
            QString state;
            int picture = -1;
            StateValue(state, picture);
            m_StatusRow = m_ListView->AddRow(PropertyText("Group Status:"), state, picture);
            m_MembersRow =
                m_ListView->AddRow(PropertyText("Group Members:"), QString::number(GetMemberCount()), -1);
            // Four rows stand above at this point, so the members start at row 4. The voicemail
            // row is added only afterwards, since nothing may come between the members row and its
            // members.
            InsertMemberRows(m_ListView->Count(), "UpdateListView:New");
            const int messages = GetNewMessages();
            m_VoicemailRow = m_ListView->AddRow(PropertyText("New Voice Mail Messages:"),
                                                QString::number(messages), messages != 0 ? 12 : 13);
        },
        "Exception in TGroupProperties::UpdateListView");
}

void TGroupProperties::RefreshListView() {
    m_ListView->Update(
        [&] {
            Pending = false;
            if (m_NameRow.isValid() && m_NumberRow.isValid() && m_StatusRow.isValid()) {
                m_ListView->SetValue(m_NameRow, m_GroupName, 4);
                m_ListView->SetValue(m_NumberRow, m_GroupNumber, 9);
                QString state;
                int picture = -1;
                StateValue(state, picture);
                m_ListView->SetValue(m_StatusRow, state, picture);
            }
            if (m_MembersRow.isValid()) {
                const int first = m_MembersRow.row() + 1;
                // With an unchanged count the rows are overwritten in place, even if other members
                // now stand behind them.
                if (GetMemberCount() == m_ShownMemberCount) {
                    for (int member = 0; member < GetMemberCount(); ++member) {
                        QString text, number;
                        bool available = false;
                        int picture = -1;
                        GetMemberRowValues(member, text, available, picture, number);
                        const int at = first + member;
                        // A position past the end is traced and passed over, so nothing is written
                        // outside the list's rows.
                        if (at >= m_ListView->Count()) {
                            Tracer().TraceForce(
                                "TGroupProperties::RefreshListView:Update : HuntInfoList->Count = "
                                "%d, ListView->Items->Count = %d,NumMemberStatusListItems = %d, "
                                "listItemIndex = %d",
                                GetMemberCount(), m_ListView->Count(), m_ShownMemberCount, at);
                            continue;
                        }
                        m_ListView->SetRow(TRowRef(m_ListView->index(at, 0)), text, number, picture);
                    }
                } else {
                    // Deleting from the last row up keeps the positions of the remaining ones:
                    // from row 4 with three shown, rows 6, 5 and 4 go. This needs the old shown
                    // count, so it must run before InsertMemberRows overwrites it.
                    for (int row = m_ShownMemberCount - 1; row >= 0; --row)
                        m_ListView->DeleteRow(TRowRef(m_ListView->index(first + row, 0)));
                    InsertMemberRows(first, "RefreshListView:New");
                    m_ListView->SetValue(m_MembersRow, QString::number(GetMemberCount()), -1);
                }
            }
            if (m_VoicemailRow.isValid())
                m_ListView->SetValue(m_VoicemailRow, m_NewMessages, GetNewMessages() != 0 ? 12 : 13);
        },
        "Exception caught in TGroupProperties::RefreshListView");
}

int TGroupProperties::GetMemberIndex(const QModelIndex &row) const {
    if (!m_Loaded || GetMemberCount() == 0 || !m_MembersRow.isValid() || !row.isValid())
        return -1;
    // With the members row at 3, row 4 gives 0 and row 6 gives 2, while rows above give a negative
    // number. With three members shown the voicemail row 7 gives 3 and is refused. The bound is
    // the shown count, which can differ from the number of member lines between a reply and the
    // next refresh.
    const int index = row.row() - m_MembersRow.row() - 1;
    return index >= 0 && index < m_ShownMemberCount ? index : -1;
}
