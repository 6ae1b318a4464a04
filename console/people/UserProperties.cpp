/*
 * Turns two kinds of reply about one user into stored values, and those into rows of a property
 * list. The reply methods change no rows; UpdateListView rebuilds the list, while RefreshListView
 * and RefreshGroupStatusListItems change rows in place. BuildRows keeps a reference to the rows
 * that can change later, an invalid one where a directory setting hides the row, and refreshing
 * skips invalid references. Refreshing therefore relies on an earlier build, and a changed display
 * setting needs a rebuild. Busy and do-not-disturb come from the user list, not the replies, and
 * are copied just before a full build or refresh.
 */
#include "console/people/UserProperties.h"

#include "console/calls/Absentmessages.h"
#include "console/people/UserList.h"
#include "engine/BusyLampStatus.h"
#include "platform/StringList.h"

#include <utility>

namespace {

// The local static is created at the first call, so the function can be set at any point of
// start-up. The setter and the reader share this one instance through the reference.
TPresenceImageFunction &PresenceFunction() {
    static TPresenceImageFunction function;
    return function;
}

const QString Indent = QStringLiteral("   ");

} // namespace

void SetPresenceImageFunction(TPresenceImageFunction function) {
    PresenceFunction() = std::move(function);
}

int GetPresenceImageIndex(const TUserListEntry *user) {
    const TPresenceImageFunction &function = PresenceFunction();
    return user && function ? function(user) : 3;
}

// The display name starts as the user name, so the name row has text even before the first reply.
TUserProperties::TUserProperties(const QString &userName, TPropertyListModel *listView, TDirectory *directory,
                                 TUserList *users, TEntrySerial entry)
    : m_Entry(entry), m_UserName(userName), m_DisplayName(userName), m_ListView(listView),
      m_Directory(directory), m_Users(users) {}

// Fields are positional, and a short reply leaves the members it does not reach at their previous
// values. With 14 fields, the name, extension and message count are taken, then the check for
// field 37 ends the copying. Fewer than two fields change nothing.
void TUserProperties::ProcessUserInfoReply(const QStringList &fields) {
    const qsizetype count = fields.size();
    // Each step reads one field; the first one missing ends the copying.
    auto has = [count](qsizetype field) { return field < count; };
    if (!has(0) || !has(1))
        return;
    m_DisplayName = fields[1].isEmpty() ? fields[0] : fields[1];
    if (!has(2))
        return;
    m_Extension = fields[2];
    // The login status sits far behind its neighbours here, so it has its own test: with 44 fields
    // or fewer the previous status stays.
    if (count >= 45)
        m_LoginStatus = fields[44];
    if (!has(13))
        return;
    m_NewMessages = fields[13];
    if (!has(37))
        return;
    bool ok = false;
    const int index = fields[37].trimmed().toInt(&ok);
    // Text that is not a whole number gives -1, the same value the member has before a reply.
    m_AbsentIndex = ok ? index : -1;
    if (!has(38))
        return;
    m_AbsentText = fields[38];
    if (!has(39))
        return;
    // Having field 39 proves that the lower-numbered fields read in this block exist too, so they
    // need no checks of their own.
    m_AbsentOn = fields[39] == QLatin1String("1");
    m_ForwardBusy = fields[3] == QLatin1String("1");
    m_ForwardNoAnswer = fields[4] == QLatin1String("1");
    m_ForwardUnconditional = fields[5] == QLatin1String("1");
    // Follow-me has no flag of its own here: a number in field 9 means on, an empty field means
    // off.
    m_FollowMe = !fields[9].isEmpty();
    m_FollowMeNumber = fields[9];
    m_ForwardHuntGroupCalls = fields[26] == QLatin1String("1");
    m_ForwardUnconditionalNumber = fields[6];
    m_ForwardBusyNoAnswerNumber = fields[7];
    if (!has(68))
        return;
    // The check for field 68 covers 67 and 27 as well. A reply of 40 to 68 fields leaves these
    // three values as they were.
    m_TwinningOn = fields[68] == QLatin1String("1");
    m_TwinningNumber = fields[67];
    m_OutgoingCallsBarred = fields[27] == QLatin1String("1");
}

void TUserProperties::ProcessMemberOfReply(const QString &reply) {
    // A last line break ends the last line rather than starting an empty one.
    m_MemberOf = TextLines(reply);
    // A reply without text must give no membership at all; a single empty line would otherwise
    // appear as a blank row under the group status.
    if (m_MemberOf.size() == 1 && m_MemberOf.first().isEmpty())
        m_MemberOf.clear();
}

// Replaces the rows with a single placeholder. The stored values stay untouched, and the next
// UpdateListView clears the placeholder away.
void TUserProperties::ShowLoading() {
    m_ListView->Clear();
    m_ListView->AddRow(PropertyText("Loading"), QString(), -1);
}

// Gives null without a user list or when the name is not found, so callers test the result. Use it
// at once and do not store it.
TUserListEntry *TUserProperties::FindUser() const {
    return m_Users ? m_Users->FindByName(m_UserName) : nullptr;
}

// When the user is no longer listed, both flags keep their last known state instead of falling
// back to idle and off.
void TUserProperties::CopyUserStatus() {
    if (const TUserListEntry *user = FindUser()) {
        m_Busy = (user->Status() & UserStatusBusy) != 0;
        m_DoNotDisturb = (user->Status() & UserStatusDoNotDisturb) != 0;
    }
}

// The directory entry has priority: once it is found, its address is returned even if empty. The
// user list is asked only when there is no directory or no such entry.
QString TUserProperties::EmailAddress() const {
    if (m_Directory)
        if (const TDirectoryEntry *entry = m_Directory->FindEntry(m_Entry))
            return entry->GetEmailAddress();
    const TUserListEntry *user = FindUser();
    return user ? user->Email() : QString();
}

QString TUserProperties::GetAbsentText() const {
    return GetAbsentMessages()->FormatAbsentText(m_AbsentOn, m_AbsentIndex, m_AbsentText);
}

int TUserProperties::GetNewMessageCount() const {
    return PropertyNumber(m_NewMessages);
}

int TUserProperties::GetLoginStatus() const {
    return PropertyNumber(m_LoginStatus);
}

// Gives "Off", "On" or the target number, depending on how much the directory settings allow to be
// shown. With both destination settings on, number 204 belonging to a listed busy user gives the
// number followed by the "(Busy)" text; a number that no listed user has stays bare.
QString TUserProperties::ForwardingText(bool on, const QString &number) const {
    if (!on)
        return PropertyText("Off");
    if (!m_Directory || !m_Directory->DisplayDivertDestination || number.isEmpty())
        return PropertyText("On");
    QString text = number;
    if (m_Directory->DisplayDivertDestinationStatus && m_Users)
        if (const TUserListEntry *target = m_Users->FindByExtension(number))
            text += QLatin1Char(' ') + PropertyText(target->IsBusy() ? "(Busy)" : "(Idle)");
    return text;
}

// Codes 0 and 1 decide directly, and 2 leaves the decision to the user's logged-out bit in the
// user list. Any other number is shown as a remote user.
TUserProperties::RowValue TUserProperties::LoginValue() const {
    bool loggedIn = false;
    switch (GetLoginStatus()) {
    case 0:
        break;
    case 1:
        loggedIn = true;
        break;
    case 2: {
        // A user no longer listed has no logged-out bit to read.
        const TUserListEntry *user = FindUser();
        loggedIn = !user || (user->Status() & UserStatusLoggedOut) == 0;
        break;
    }
    default:
        return {PropertyText("Remote User"), 7};
    }
    return loggedIn ? RowValue{PropertyText("Logged In"), 8} : RowValue{PropertyText("Logged Out"), 7};
}

// Splits one membership line at its commas: field 0 is the caption and field 8 the state.
// "Sales,,,,,,,,1" has nine fields and gives "In Group" with image 8. A line with fewer than nine
// fields keeps an empty value and image -1.
void TUserProperties::MembershipRow(int line, QString &caption, QString &value, int &image) const {
    const QStringList fields = m_MemberOf.value(line).split(QLatin1Char(','));
    caption = Indent + fields.value(0);
    value.clear();
    image = -1;
    if (fields.size() >= 9) {
        const bool in = fields[8] == QLatin1String("1");
        value = PropertyText(in ? "In Group" : "Out of Group");
        image = in ? 8 : 7;
    }
}

// Appends the rows in display order and expects a cleared view, since it removes nothing itself.
void TUserProperties::BuildRows() {
    TPropertyListModel &view = *m_ListView;
    const TDirectory *settings = m_Directory;
    // Takes the setting as a member pointer, so one test covers a missing directory too: without
    // one, no row is shown.
    auto shown = [settings](bool TDirectory::*setting) { return settings && settings->*setting; };
    auto add = [&view](bool show, TRowRef &ref, const QString &caption, const QString &value, int image) {
        // A hidden row resets its reference, so one left from an earlier build cannot be refreshed
        // by mistake.
        ref = show ? view.AddRow(caption, value, image) : TRowRef();
    };
    add(shown(&TDirectory::DisplayUserName), m_NameRow, PropertyText("Name:"), m_DisplayName,
        GetPresenceImageIndex(FindUser()));
    add(shown(&TDirectory::DisplayPhoneNumber), m_NumberRow, PropertyText("Number:"), m_Extension, 9);
    add(shown(&TDirectory::DisplayEmailAddress), m_EmailRow, PropertyText("Email:"), EmailAddress(), 12);
    add(shown(&TDirectory::DisplayBusyStatus), m_BusyRow, PropertyText("Busy Status:"),
        PropertyText(m_Busy ? "Busy" : "Idle"), m_Busy ? 7 : 8);
    // One setting governs both this row and the outgoing call bar below it.
    const bool dnd = shown(&TDirectory::DisplayDNDStatus);
    add(dnd, m_DoNotDisturbRow, PropertyText("Do Not Disturb Status:"),
        PropertyText(m_DoNotDisturb ? "On" : "Off"), m_DoNotDisturb ? 16 : 8);
    add(dnd, m_BarOutgoingRow, PropertyText("Bar Outgoing Call:"),
        PropertyText(m_OutgoingCallsBarred ? "On" : "Off"), m_OutgoingCallsBarred ? 7 : 8);
    const RowValue login = LoginValue();
    add(shown(&TDirectory::DisplayLoginStatus), m_LoginRow, PropertyText("Login Status:"), login.Value,
        login.Image);
    m_MembershipCount = 0;
    add(shown(&TDirectory::DisplayGroupStatus), m_GroupStatusRow, PropertyText("Group Status:"), QString(),
        -1);
    // Membership rows must directly follow the group status row, because
    // RefreshGroupStatusListItems finds them by counting from it. They have no references of their
    // own; m_MembershipCount records how many there are.
    if (m_GroupStatusRow.isValid()) {
        for (int line = 0; line < m_MemberOf.size(); ++line) {
            QString caption, value;
            int image = -1;
            MembershipRow(line, caption, value, image);
            view.AddRow(caption, value, image);
        }
        m_MembershipCount = static_cast<int>(m_MemberOf.size());
    }
    add(shown(&TDirectory::DisplayAbsentMessage), m_AbsentRow, PropertyText("Absent Message:"),
        GetAbsentText(), -1);
    // The row shows the text as received; the number read from it only picks the image.
    add(shown(&TDirectory::DisplayNewMessageCount), m_VoicemailRow, PropertyText("New Voice Mail Messages:"),
        m_NewMessages, GetNewMessageCount() != 0 ? 12 : 13);
    const bool divert = shown(&TDirectory::DisplayDivertStatus);
    // The heading never changes after the build, so its reference is not kept.
    TRowRef header;
    add(divert, header, PropertyText("Forwarding Status:"), QString(), -1);
    add(divert, m_ForwardUnconditionalRow, Indent + PropertyText("Forward Unconditional:"),
        ForwardingText(m_ForwardUnconditional, m_ForwardUnconditionalNumber),
        m_ForwardUnconditional ? 14 : -1);
    // Forwarding on no answer and on busy have separate switches but share one number.
    add(divert, m_ForwardNoAnswerRow, Indent + PropertyText("Forward On No Answer:"),
        ForwardingText(m_ForwardNoAnswer, m_ForwardBusyNoAnswerNumber), -1);
    add(divert, m_ForwardBusyRow, Indent + PropertyText("Forward On Busy:"),
        ForwardingText(m_ForwardBusy, m_ForwardBusyNoAnswerNumber), -1);
    add(divert, m_FollowMeRow, Indent + PropertyText("Follow Me:"),
        ForwardingText(m_FollowMe, m_FollowMeNumber), -1);
    add(divert, m_ForwardHuntGroupRow, Indent + PropertyText("Forward Hunt Group Calls:"),
        PropertyText(m_ForwardHuntGroupCalls ? "On" : "Off"), -1);
    add(divert, m_TwinningRow, Indent + PropertyText("Mobile Twinning:"),
        ForwardingText(m_TwinningOn, m_TwinningNumber), -1);
}

void TUserProperties::UpdateListView() {
    AwaitingData = false;
    // Must run before the rows are built, as BuildRows reads the copied flags and not the user's
    // status.
    CopyUserStatus();
    m_ListView->Update(
        [&] {
            m_ListView->Clear();
            BuildRows();
        },
        "Exception in TUserProperties::UpdateListView");
}

// Writes only when the value or image differs, so unchanged rows are left alone. The caption is
// never touched here.
void TUserProperties::Refresh(const TRowRef &row, const RowValue &value) {
    if (!row.isValid())
        return;
    const int at = row.row();
    if (m_ListView->Value(at) != value.Value || m_ListView->Image(at) != value.Image)
        m_ListView->SetValue(row, value.Value, value.Image);
}

TUserProperties::RowValue TUserProperties::TwinningRefreshValue() const {
    return m_TwinningOn ? RowValue{m_TwinningNumber, -1} : RowValue{PropertyText("Off"), -1};
}

// Covers the rows BuildRows keeps references for. A changeable row added there needs a line here
// too, or it shows its old value until the next rebuild.
void TUserProperties::RefreshRows() {
    Refresh(m_NameRow, {m_DisplayName, GetPresenceImageIndex(FindUser())});
    Refresh(m_NumberRow, {m_Extension, 9});
    Refresh(m_EmailRow, {EmailAddress(), 12});
    Refresh(m_BusyRow, {PropertyText(m_Busy ? "Busy" : "Idle"), m_Busy ? 7 : 8});
    Refresh(m_DoNotDisturbRow, {PropertyText(m_DoNotDisturb ? "On" : "Off"), m_DoNotDisturb ? 16 : 8});
    Refresh(m_BarOutgoingRow,
            {PropertyText(m_OutgoingCallsBarred ? "On" : "Off"), m_OutgoingCallsBarred ? 7 : 8});
    Refresh(m_LoginRow, LoginValue());
    RefreshGroupStatusListItems();
    Refresh(m_VoicemailRow, {m_NewMessages, GetNewMessageCount() != 0 ? 12 : 13});
    Refresh(m_AbsentRow, {GetAbsentText(), -1});
    Refresh(m_ForwardUnconditionalRow, {ForwardingText(m_ForwardUnconditional, m_ForwardUnconditionalNumber),
                                        m_ForwardUnconditional ? 14 : -1});
    Refresh(m_ForwardNoAnswerRow, {ForwardingText(m_ForwardNoAnswer, m_ForwardBusyNoAnswerNumber), -1});
    Refresh(m_ForwardBusyRow, {ForwardingText(m_ForwardBusy, m_ForwardBusyNoAnswerNumber), -1});
    Refresh(m_FollowMeRow, {ForwardingText(m_FollowMe, m_FollowMeNumber), -1});
    Refresh(m_ForwardHuntGroupRow, {PropertyText(m_ForwardHuntGroupCalls ? "On" : "Off"), -1});
    Refresh(m_TwinningRow, TwinningRefreshValue());
}

void TUserProperties::RefreshListView() {
    CopyUserStatus();
    m_ListView->Update([&] { RefreshRows(); }, "Exception in TUserProperties::RefreshListView");
}

// Can be called by itself after a membership reply, and also runs as part of RefreshRows, where
// its Update call is nested in the outer one.
void TUserProperties::RefreshGroupStatusListItems() {
    AwaitingData = false;
    if (!m_GroupStatusRow.isValid())
        return;
    m_ListView->Update(
        [&] {
            const int first = m_GroupStatusRow.row() + 1;
            const int lines = static_cast<int>(m_MemberOf.size());
            // With an equal number of lines the rows are compared one by one and only those that
            // differ are written.
            if (lines == m_MembershipCount) {
                for (int line = 0; line < lines; ++line) {
                    QString caption, value;
                    int image = -1;
                    MembershipRow(line, caption, value, image);
                    const int at = first + line;
                    if (m_ListView->Caption(at) != caption || m_ListView->Value(at) != value ||
                        m_ListView->Image(at) != image)
                        m_ListView->SetRow(TRowRef(m_ListView->index(at, 0)), caption, value, image);
                }
            } else {
                // Deletes from the bottom up so that the positions still to be deleted do not
                // shift. With first at 5 and three old rows, rows 7, 6 and 5 go in that order.
                for (int row = m_MembershipCount - 1; row >= 0; --row)
                    m_ListView->DeleteRow(TRowRef(m_ListView->index(first + row, 0)));
                for (int line = 0; line < lines; ++line) {
                    QString caption, value;
                    int image = -1;
                    MembershipRow(line, caption, value, image);
                    m_ListView->InsertRow(first + line, caption, value, image);
                }
                // Must match the rows now in the view, since the next refresh uses it to decide
                // what to compare or delete.
                m_MembershipCount = lines;
            }
        },
        "Exception in TUserProperties::RefreshGroupStatusListItems");
}
