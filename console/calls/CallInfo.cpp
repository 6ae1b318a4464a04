/*
 * Shows one call as label and value rows inside a border whose colour tells the call's status.
 * UpdateDisplay takes over the call, turns its state and cause into a text and a colour, rebuilds
 * the rows and paints the border last, because building the rows may still change the colour.
 * UpdateDuration then advances the counter in the row which that rebuild recorded, so the recorded
 * index has to be dropped whenever the list is emptied. The counter itself outlives a rebuild and
 * goes back to 0 only in Empty and Clear.
 */
#include "console/calls/CallInfo.h"

#include "console/Localeutil.h"
#include "console/calls/CallFrameHost.h"
#include "console/calls/CallFrameParts.h"
#include "console/calls/Calllist.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Colors.h"
#include "engine/CallCauses.h"
#include "platform/Component.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// An idle call of cause CallCauses::SilentRelease is an incoming call still alerting.
const QString RingBack = QStringLiteral("RingBack");
// "RingBack to " and the number: the text from the twelfth character on.
constexpr int RingBackPrefixLength = 11;
const QString SubRowIndent = QStringLiteral("   ");

QString T(const char *english) {
    return TranslateMessage(QString::fromLatin1(english));
}

} // namespace

// The cause counts only in CSNone and CSOutgoing; the other states ignore it. The same text can
// carry different colours: "Busy" is Outgoing when it comes from a cause, but Connected for
// CSBusy. The last value is true just for the "Idle" results and lets UpdateDisplay empty the
// frame on a ring-back text; "Disconnected" has the idle colour too, but keeps its rows.
TCallStatusDisplay CallStatusDisplay(ConnState state, CallCause cause) {
    switch (state) {
    case CSNone:
        if (cause == CallCauses::SilentRelease)
            return {"Alerting - Incoming", TCallColor::Incoming, false};
        if (cause == CallCauses::Busy)
            return {"Busy", TCallColor::Outgoing, false};
        return {"Idle", TCallColor::Idle, true};
    case CSIncoming:
        return {"Alerting - Incoming", TCallColor::Incoming, false};
    case CSInRinging:
    case CSOnHold:
    case CSParked:
        return {"Idle", TCallColor::Idle, true};
    case CSConnected:
        return {"Connected", TCallColor::Connected, false};
    case CSOutgoing:
        if (cause == CallCauses::Busy)
            return {"Busy", TCallColor::Outgoing, false};
        if (cause == CallCauses::Refused)
            return {"Call Barred", TCallColor::Outgoing, false};
        return {"Dialing", TCallColor::Connected, false};
    case CSOutRing:
        return {"Alerting - Outgoing", TCallColor::Outgoing, false};
    case CSBusy:
        return {"Busy", TCallColor::Connected, false};
    case CSDisconnected:
        return {"Disconnected", TCallColor::Idle, false};
    }
    // Reached by a state value outside the cases above, which shows as idle.
    return {"Idle", TCallColor::Idle, true};
}

TCallInfoFrame::TCallInfoFrame(QWidget *parent, TComponent *owner, const QString &name, TCallFrameHost &host,
                               const TCallList *callList, const TUserList *userList)
    : QWidget(parent), m_Host(host), m_CallList(callList), m_UserList(userList) {
    auto *self = new TComponent(owner, name, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    CallStatusPanel = AddFramePanel(this, self, "CallStatusPanel");
    // Black is only the starting colour; UpdateDisplay, Empty and Clear repaint this panel.
    PaintPanelColor(CallStatusPanel, 0x000000);
    // The status colour shows as a border round the list.
    CallStatusPanel->layout()->setContentsMargins(6, 6, 6, 6);
    BorderPanel = AddFramePanel(CallStatusPanel, self, "BorderPanel");
    // The status colour is the border's alone: inside, the list keeps the program's window colour.
    // Taking on every new status colour, its header would cache the pictures of its sections anew
    // each time, a little more memory with every call.
    QPalette inside = BorderPanel->palette();
    inside.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    BorderPanel->setPalette(inside);
    ListViewPanel = AddFramePanel(BorderPanel, self, "ListViewPanel");

    CallInfoListView = new TCallListView(ListViewPanel);
    new TComponent(self, QStringLiteral("CallInfoListView"), CallInfoListView);
    ListViewPanel->layout()->addWidget(CallInfoListView);
    CallInfoListView->setColumnCount(2);
    CallInfoListView->setHeaderLabels({QStringLiteral("Call Information  "), QString()});
    CallInfoListView->setColumnWidth(0, 150);
    CallInfoListView->setColumnWidth(1, 189);
    // The rows are all top-level items, so there are no branches to draw or open; sub-rows are
    // indented by blanks in their text.
    CallInfoListView->setRootIsDecorated(false);
    CallInfoListView->setItemsExpandable(false);
    CallInfoListView->setUniformRowHeights(true);
    CallInfoListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    CallInfoListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CallInfoListView->setStatusTip(QStringLiteral("Current Call Status"));
    SetCallListDesignFont(CallInfoListView);
}

TCallInfoFrame::~TCallInfoFrame() {
    // Gives up the held call by the same path as when another call takes its place.
    SetCall(nullptr);
}

// UpdateDisplay, Clear and the destructor all change m_Call through here. The duration counter is
// left alone, so a count that must start at 0 for another call needs Clear first.
void TCallInfoFrame::SetCall(TCall *call) {
    ReplaceHeldCall(m_Call, call);
}

void TCallInfoFrame::SetListFont(const QFont &font) {
    CopyListFont(CallInfoListView, font);
}

// Like the getters below, reads the settings at each call, so a changed colour shows at the next
// painting; without settings the built-in default applies.
int TCallInfoFrame::GetIdleColor() {
    return gp_TemplateSettings ? gp_TemplateSettings->IdleCallColor : DefaultIdleColor;
}
int TCallInfoFrame::GetIncomingColor() {
    return gp_TemplateSettings ? gp_TemplateSettings->IncomingAlertingCallColor : DefaultIncomingColor;
}
int TCallInfoFrame::GetOutgoingColor() {
    return gp_TemplateSettings ? gp_TemplateSettings->OutgoingAlertingCallColor : DefaultOutgoingColor;
}
int TCallInfoFrame::GetConnectedColor() {
    return gp_TemplateSettings ? gp_TemplateSettings->ConnectedCallColor : DefaultConnectedColor;
}
int TCallInfoFrame::GetReturnCallColor() {
    return gp_TemplateSettings ? gp_TemplateSettings->ReturnCallColor : DefaultReturnCallColor;
}

int TCallInfoFrame::ColorOf(TCallColor color) {
    switch (color) {
    case TCallColor::Idle:
        return GetIdleColor();
    case TCallColor::Incoming:
        return GetIncomingColor();
    case TCallColor::Outgoing:
        return GetOutgoingColor();
    case TCallColor::Connected:
        return GetConnectedColor();
    case TCallColor::ReturnCall:
        return GetReturnCallColor();
    }
    return GetIdleColor();
}

// Negative input counts as 0. 75 gives "01:15"; 3725 gives "01:02:05". Hours wrap at 24 while the
// choice of format looks at the unwrapped hours, so 86400 gives "00:00:00" and not "00:00".
QString TCallInfoFrame::FormatDuration(int seconds) {
    if (seconds < 0)
        seconds = 0;
    const int s = seconds % 60;
    const int m = seconds / 60 % 60;
    const int h = seconds / 3600 % 24;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (seconds / 3600 == 0)
        return two(m) + QLatin1Char(':') + two(s);
    return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

void TCallInfoFrame::RefreshCaption() {
    const QString caption = T("Call Information");
    // The header is written only when the text differs, which spares it an update on each refresh.
    if (CallInfoListView->headerItem()->text(0) != caption)
        CallInfoListView->headerItem()->setText(0, caption);
}

// Empties the display but keeps holding the call, unlike Clear. With the row index at -1,
// UpdateDuration does nothing until rows are built again.
void TCallInfoFrame::Empty(int color) {
    PaintPanelColor(CallStatusPanel, color);
    CallInfoListView->clear();
    m_Duration = 0;
    m_DurationRow = -1;
}

void TCallInfoFrame::Clear() {
    SetCall(nullptr);
    m_Duration = 0;
    m_DurationRow = -1;
    PaintPanelColor(CallStatusPanel, GetIdleColor());
    RefreshCaption();
    CallInfoListView->clear();
}

int TCallInfoFrame::AddRow(const QString &label, const QString &value) {
    // Constructing the item with the list as parent appends it, so the index returned stays right
    // while rows are only added, until the next clear.
    auto *item = new QTreeWidgetItem(CallInfoListView, QStringList{label, value});
    return CallInfoListView->indexOfTopLevelItem(item);
}

void TCallInfoFrame::UpdateDisplay(TCall *call) {
    // A null call leaves the frame as it stands; emptying it is the work of Clear.
    if (!call)
        return;
    SetCall(call);
    RefreshCaption();
    const TCallStatusDisplay status = CallStatusDisplay(call->ConnectionState(), call->Cause());
    // An idle state such as CSOnHold whose display text contains "RingBack" shows no rows at all,
    // and its duration starts again from 0.
    if (status.EmptiedByRingBack && call->Display().contains(RingBack)) {
        Empty(GetIdleColor());
        return;
    }
    if (call->ConnectionState() == CSConnected && call->Direction() == OUTGOING_CALL)
        m_Host.ClearWaitListHighlight();

    int color = ColorOf(status.Color);
    {
        // Declared outside the try, the bracket stays in force through a failure in BuildRows and
        // ends before the border is painted.
        TUpdateBracket bracket(CallInfoListView);
        try {
            // The colour goes in by reference. If an exception ends the build early, the rows
            // added so far stay and the border takes the colour reached by then.
            BuildRows(call, T(status.Text), color);
        } catch (const std::exception &e) {
            m_Host.Trace("TCallInfoFrame::UpdateDisplay: Exception: %s", e.what());
        } catch (...) {
            m_Host.Trace("TCallInfoFrame::UpdateDisplay: Exception");
        }
    }
    PaintPanelColor(CallStatusPanel, color);
}

void TCallInfoFrame::BuildRows(TCall *call, const QString &statusText, int &color) {
    CallInfoListView->clear();
    // The old index pointed into the list just cleared; it stays -1 when this call gets no
    // duration row.
    m_DurationRow = -1;
    if (call->ConferenceCall()) {
        AddRow(T("Conference Call"));
    } else {
        QString number;
        QString name;
        // Tested before the number itself, so a withheld number is not shown even if the call
        // carries one. Here and for an unknown number no name is looked up, which leaves out the
        // name row.
        if (call->CallingNumberWithheld()) {
            number = QStringLiteral("(Withheld)");
        } else if (call->CallingNumber().isEmpty()) {
            number = QStringLiteral("(Unknown)");
        } else {
            number = call->CallingNumber();
            name = m_Host.LookupDisplayName(call->CallingUser(), call->CallingNumber());
        }
        if (!name.isEmpty())
            AddRow(T("Calling Name:"), name);
        if (!number.isEmpty()) {
            // Of a number in the form user@host only the user part is shown, while the name lookup
            // above gets the whole text.
            const qsizetype at = number.indexOf(QLatin1Char('@'));
            AddRow(T("Calling Number:"), at >= 0 ? number.left(at) : number);
        }
        const QString calledName = m_Host.LookupDisplayName(call->CalledUser(), call->CalledNumber());
        if (!calledName.isEmpty())
            AddRow(T("Called Name:"), calledName);
        if (!call->CalledNumber().isEmpty())
            AddRow(T("Called Number:"), call->CalledNumber());
    }
    AddRow(T("Call Status:"), statusText);

    const ConnState state = call->ConnectionState();
    // CSNone normally means no call in progress, but with SilentRelease it is an incoming call
    // still alerting, so that one keeps its duration.
    const bool noDuration =
        (state == CSNone && call->Cause() != CallCauses::SilentRelease) || state == CSOutgoing;
    // Starts from the running counter, so a refresh in mid-call does not set the time back.
    if (!noDuration)
        m_DurationRow = AddRow(T("Duration:"), FormatDuration(m_Duration));
    if (!call->Tag().isEmpty())
        AddRow(T("Notes:"), call->Tag());
    AddReturnedCallRows(call, color);
}

// Draws on two sources: the call's own cause, and the recall cause saved in the call list under
// the call's id. The return colour replaces the status colour only in CSIncoming, so once the call
// is connected the border shows the connected colour again.
void TCallInfoFrame::AddReturnedCallRows(TCall *call, int &color) {
    const bool incoming = call->ConnectionState() == CSIncoming;
    if (call->Cause() == CallCauses::RecallNoAnswerReturn) {
        AddRow(T("Returned Call:"));
        AddRow(SubRowIndent + T("Reason:"), T("No Answer"));
        if (incoming)
            color = GetReturnCallColor();
    }
    // Without a call list, or without an entry for this id, only the call's own cause counts.
    const TCallListItem *item = m_CallList ? m_CallList->FindCallItemById(call->Id()) : nullptr;
    if (!item)
        return;
    const CallCause saved = item->RecallCause();
    if (!CallCauses::IsReattemptCause(saved))
        return;
    if (incoming)
        color = GetReturnCallColor();
    // The saved cause decides first, then the display text; any other reattempt cause shows as a
    // timeout.
    QString reason;
    if (saved == CallCauses::RecallNoAnswer)
        reason = T("No Answer");
    else if (saved == CallCauses::RecallWhenFree)
        reason = T("Free");
    else if (call->Display().contains(RingBack))
        reason = T("Ringback to ") + call->Display().mid(RingBackPrefixLength);
    else
        reason = T("Timeout");
    AddRow(T("Returned Call:"));
    AddRow(SubRowIndent + T("Reason:"), reason);

    const QString target = item->TransferTarget();
    if (target.isEmpty())
        return;
    QString text = target;
    // The user list is optional and only adds a name: target 204 of a user shown as Reception
    // becomes "204 (Reception)".
    if (m_UserList)
        if (const TUserListEntry *user = m_UserList->FindByExtension(target))
            text += QStringLiteral(" (") + user->GetDisplayName() + QLatin1Char(')');
    AddRow(SubRowIndent + T("Transfer Target:"), text);
}

// Each call adds one second whatever time has really passed, so it has to be called once a second.
// At 59 the next call shows "01:00".
void TCallInfoFrame::UpdateDuration() {
    if (!m_Call || m_DurationRow < 0 || m_DurationRow >= CallInfoListView->topLevelItemCount())
        return;
    const ConnState state = m_Call->ConnectionState();
    // A state outside this list can still have a duration row: in CSDisconnected it stands still
    // at the last value reached.
    const bool counts = (state == CSNone && m_Call->Cause() == CallCauses::SilentRelease) ||
                        state == CSIncoming || state == CSConnected || state == CSOutRing ||
                        state == CSOnHold;
    if (!counts)
        return;
    ++m_Duration;
    CallInfoListView->topLevelItem(m_DurationRow)->setText(1, FormatDuration(m_Duration));
}
