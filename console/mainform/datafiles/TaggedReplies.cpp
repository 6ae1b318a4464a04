// The replies to tagged data-file requests: each goes by its tag to the user-information processing,
// the hunt-group views and the group-status dialog, the queue view, the busy-lamp view, the
// conference room window or the user-directory dialog, which then applies another user's forwarding.
#include "console/SharedLists.h"
#include "console/calls/Groupstatus.h"
#include "console/calls/Makecall.h"
#include "console/calls/Queuemode.h"
#include "console/mainform/datafiles/DataFileRouter.h"
#include "console/mainform/datafiles/ReplyRules.h"
#include "console/people/BLFMgrFrame.h"
#include "console/people/Directory.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/CommaFieldReader.h"
#include "engine/TelephonyEngine.h"
#include "engine/WindowMessages.h"
#include "platform/StringList.h"

#include <QMetaObject>
#include <QWidget>

#include <exception>
#include <memory>

namespace {

TUserDirectoryRunner &Runner() {
    // Built on first use, so a runner can be set however early the setter is called. Until then it
    // is empty, and OnShowUserForwarding falls back to RunUserDirectoryForm.
    static TUserDirectoryRunner runner;
    return runner;
}

} // namespace

void SetUserDirectoryRunner(TUserDirectoryRunner runner) {
    Runner() = std::move(runner);
}

const TUserDirectoryRunner &UserDirectoryRunner() {
    return Runner();
}

// Decodes the reply as big-endian UTF-16 and dispatches on its tag. Several branches send a
// further request whose reply comes back here under the next tag, so one user or group lookup
// passes through more than once. Exceptions are traced and go no further, and nothing is
// dispatched once the host is terminating.
void TDataFileRouter::KorvoTFTPUserDefine(const std::string &cmd, const std::uint8_t *pData, int len) {
    m_Host.Trace("KorvoTFTPUserDefine(): cmd=\"%s\", len=%d", cmd.c_str(), len);
    const QString text = TCommaFieldReader::FromUtf16BE(pData, len > 0 ? len : 0);
    if (m_Host.Terminating())
        return;
    try {
        const TReplyTag tag = SplitReplyTag(cmd);
        const QString detail = QString::fromStdString(tag.Detail);
        switch (RouteOfTag(cmd)) {
        case TReplyRoute::UserInfo:
            ProcessUserInfo2Reply(cmd, text, len);
            break;
        case TReplyRoute::WhoIs:
            RefreshActiveBLFListView();
            break;
        case TReplyRoute::HuntCallList:
            // The detail names the queue. A reply for a queue the view does not have is dropped,
            // and the change signal follows only after the list has been processed.
            if (TQueueMode *queues = gp_QueueMode) {
                const int queue = queues->FindQueue(detail);
                if (queue >= 0) {
                    queues->ProcessHuntCallList(detail, text);
                    emit QueueStatusChanged(queue);
                }
            }
            break;
        case TReplyRoute::HuntListGroupEntry:
            if (gp_HuntList)
                gp_HuntList->ProcessHuntList(text, len);
            ProcessLampHuntList(text);
            if (TGroupDetailPanel *panel = GroupDetailPanel()) {
                panel->ProcessHuntListReply(text);
                // Second leg of the group lookup. The detail is carried over, so
                // "HuntList|GroupEntry:GetStatus" leads to "HuntInfo|GroupEntry:GetStatus", and
                // the branch for that reply can still tell a first display from a refresh.
                Request(("HuntInfo|GroupEntry:" + tag.Detail).c_str(), "nasystemw/hunt_info",
                        panel->GroupName());
            }
            break;
        case TReplyRoute::HuntListGroupStatusForm:
            if (gp_HuntList) {
                gp_HuntList->ProcessHuntList(text, len);
                // A modal loop must not hold the data-file event: the dialog opens once this has returned.
                if (gp_HuntList->FindByName(detail))
                    QMetaObject::invokeMethod(
                        m_Host.Window(), [this, detail] { OpenGroupStatus(detail); }, Qt::QueuedConnection);
            }
            break;
        case TReplyRoute::HuntInfoGroupEntry:
            if (TGroupDetailPanel *panel = GroupDetailPanel()) {
                panel->ProcessHuntInfoReply(text);
                // The search may have changed since the request was sent, so the panel is shown
                // only if the single result is still this group. The reply is processed in either
                // case.
                if (SearchResultCount() == 1 && SearchDesignates(panel->GroupName(), panel->GroupNumber())) {
                    if (tag.Detail == "GetStatus")
                        panel->UpdateListView();
                    else
                        panel->RefreshListView();
                    SearchView()->ShowGroupPanel(true);
                }
            }
            break;
        case TReplyRoute::UserInfo3GroupEntry:
            break;
        case TReplyRoute::MemberOfUserEntry:
            if (TUserDetailPanel *panel = UserDetailPanel()) {
                panel->ProcessMemberOfReply(text);
                // As with groups, the panel must still belong to the current search before it is
                // shown. RefreshGroupStatus below is exempt: it updates the group status without
                // bringing the panel forward.
                const bool designated = ShowsUserPanel(*panel);
                if (designated && tag.Detail == "GetStatus") {
                    panel->UpdateListView();
                    SearchView()->ShowUserPanel(true);
                } else if (designated && tag.Detail == "RefreshStatus") {
                    panel->RefreshListView();
                    SearchView()->ShowUserPanel(true);
                } else if (tag.Detail == "RefreshGroupStatus") {
                    panel->RefreshGroupStatus();
                }
            }
            break;
        // Last leg of the dialog's lookup: the DirectoryForm user information has already filled
        // m_UserForwarding and then requested these memberships.
        case TReplyRoute::MemberOfDirectoryForm: {
            // A second reply before the dialog opened replaces the first; one message opens it.
            const bool posted = m_MemberOfWaiting;
            m_MemberOfText = text;
            m_MemberOfWaiting = true;
            if (!posted)
                m_Host.PostToWindow(WM_SHOW_USER_FORWARDING);
            break;
        }
        case TReplyRoute::ConfMemberList:
            // The signal goes out even when the detail is no number; the room is then -1.
            emit ConferenceMembersReceived(ConferenceRoomOfDetail(tag.Detail), text, len);
            break;
        case TReplyRoute::None:
            break;
        }
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::KorvoTFTPUserDefine: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("TPultraForm::KorvoTFTPUserDefine: Exception");
    }
}

void TDataFileRouter::OpenGroupStatus(const QString &groupName) {
    // Looked up again by name, because this runs from a queued call and the list may have changed
    // since the reply.
    THuntListEntry *group = gp_HuntList ? gp_HuntList->FindByName(groupName) : nullptr;
    if (!group || m_Host.Terminating())
        return;
    // Number and service state are copied before the dialog opens. Its modal loop lets other
    // events run, so the entry is not touched again once the dialog has been shown.
    const QString number = group->Number();
    bool inService = group->ServiceState() == 1;
    int result = 0;
    {
        TGroupStatusForm form(m_Host.Window(), &m_Host.MainSkinData(), &inService,
                              group->Name().toStdString());
        result = ShowModalNoShortCut(&form);
    }
    // Only result 1 sends the state the dialog left in inService; any other result discards it.
    if (result != 1)
        return;
    bool ok = false;
    const int groupNumber = number.trimmed().toInt(&ok);
    TTelephonyEngine *engine = m_Host.Engine();
    if (ok && engine)
        engine->HuntGroupInService(groupNumber, inService);
}

void TDataFileRouter::ProcessUserInfo2Reply(const std::string &cmd, const QString &text, int len) {
    // A make-call form that is present takes the whole reply, so neither the lamps nor the panel
    // nor the dialog record see it.
    if (TMakeCallForm *makeCall = m_Reads.ReplyMakeCallForm()) {
        makeCall->ProcessUserInfo2Reply(QString::fromStdString(cmd), text, len);
        return;
    }
    const QStringList fields = UserInfoFields(text);
    unsigned first[10] = {};
    for (int i = 0; i < 10 && i < text.size(); ++i)
        first[i] = text[i].unicode() & 0xFF;
    m_Host.Trace("@@@@@@ User Info2 %x %x %x %x %x %x %x %x %x %x", first[0], first[1], first[2], first[3],
                 first[4], first[5], first[6], first[7], first[8], first[9]);
    const int count = static_cast<int>(fields.size());
    const auto field = [&](int index) { return UserInfoField(fields, index); };
    // Field 20 is the highest used for the lamps, hence 21. A shorter reply skips only this
    // update; the handling by purpose below still runs with its own limits.
    if (count < 21) {
        m_Host.Trace("ProcessUserInfo2Reply(): infoFields->Count=%d", count);
    } else {
        bool ok = false;
        int newMessages = field(13).toInt(&ok);
        if (!ok)
            newMessages = 0;
        const bool forwardAll = UserInfoFlag(field(5));
        UpdateLampUser(field(2), field(0), newMessages, field(6), field(19), field(20), forwardAll);
        const QString extension = field(2);
        // The last entry is remembered, so repeated replies for one extension need no new search
        // of the user list.
        if (!m_LastUserInfoEntry || m_LastUserInfoEntry->Extension() != extension)
            m_LastUserInfoEntry = gp_UserList ? gp_UserList->FindByExtension(extension) : nullptr;
        if (m_LastUserInfoEntry)
            m_LastUserInfoEntry->SetForwardAll(forwardAll);
    }
    // Drops the part before the bar, so UserInfo2 and UserInfo3 tags are treated alike:
    // "UserInfo3|UserEntry:GetStatus" becomes "UserEntry:GetStatus". The BLFBroadcast purposes
    // match nothing below and end with the lamp update.
    const std::string purpose = cmd.substr(cmd.find('|') + 1);
    if (purpose == "UserEntry:GetStatus" || purpose == "UserEntry:RefreshStatus") {
        TUserDetailPanel *panel = UserDetailPanel();
        if (!panel)
            return;
        // Without field 2 there is no extension to ask memberships for, so the chain ends here and
        // the panel is shown with what it already holds.
        if (count < 3) {
            m_Host.Trace("ProcessUserInfo2Reply(): infoFields->Count=%d", count);
            panel->UpdateListView();
            SearchView()->ShowUserPanel(true);
            return;
        }
        panel->ProcessUserInfoReply(fields);
        // The panel is not shown yet; that happens when the membership reply arrives under this
        // tag.
        Request(purpose == "UserEntry:GetStatus" ? "MemberOf|UserEntry:GetStatus"
                                                 : "MemberOf|UserEntry:RefreshStatus",
                "nasystemw/MemberOf", field(2));
    } else if (purpose == "DirectoryForm:GetStatus") {
        // The record is kept in m_UserForwarding until the membership reply opens the dialog. On
        // failure no memberships are requested, so this reply leads to no dialog.
        if (!FillUserStatus(fields, m_UserForwarding)) {
            m_Host.Trace("ProcessUserInfo2Reply(): infoFields->Count=%d", count);
            return;
        }
        Request("MemberOf|DirectoryForm:GetStatus", "nasystemw/MemberOf", field(2));
    }
}

void TDataFileRouter::OnShowUserForwarding() {
    if (!m_MemberOfWaiting)
        return;
    // Flag and text are cleared before the dialog runs, so a membership reply that arrives while
    // it is open is stored afresh and posts its own message.
    m_MemberOfWaiting = false;
    QStringList lines = TextLines(m_MemberOfText);
    // Blank lines carry no membership and are removed before the dialog gets the list.
    lines.removeAll(QString());
    m_MemberOfText.clear();
    try {
        SearchView()->StopRefreshStatusTimer();
        int result;
        if (const TUserDirectoryRunner &runner = UserDirectoryRunner()) {
            result = runner(lines, m_UserForwarding);
        } else {
            result = RunUserDirectoryForm(lines);
        }
        // Result 1 alone is not enough: one of the two Changed flags must be set as well,
        // otherwise nothing is sent to the phone system.
        if (result == 1 && (m_UserForwarding.Changed || m_UserForwarding.Forwarding.Changed))
            ApplyUserForwarding(lines);
        if (m_Reads.ReplyDirectoryViewMode() == 1 && DirectoryPanel() == 1 && UserDetailPanel())
            SearchView()->StartUserPropertiesTimer();
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::OnShowUserForwarding: Exception: %s", e.what());
    }
}

// Sends the whole record, not just the settings that differ, to the extension in
// m_ForwardingEntry. The memberships follow from the same lines the dialog was given, and a
// refresh of the selected user is prepared last. Without an engine nothing is sent and no refresh
// is started.
void TDataFileRouter::ApplyUserForwarding(const QStringList &lines) {
    TTelephonyEngine *engine = m_Host.Engine();
    if (!engine)
        return;
    const QString ext = m_ForwardingEntry.Extension;
    const UserStatus_t &s = m_UserForwarding;
    const ForwardingStatus_t &f = s.Forwarding;
    engine->SetDoNotDisturbFor(s.DoNotDisturb, ext);
    engine->BarOutgoingCallFor(s.OutgoingCallsBarred, ext);
    engine->SetForwardUnconditionalFor(f.ForwardUnconditional, ext);
    engine->SetForwardNumberFor(f.ForwardNumber, ext);
    engine->SetForwardOnBusyFor(f.ForwardOnBusy, ext);
    // Twinning is sent only if the user's reply marked it as available; otherwise both twinning
    // settings stay untouched.
    if (f.MobileTwinningAvailable) {
        engine->SetMobileTwinningNoFor(f.MobileTwinningNumber, ext);
        engine->SetEnbMobileTwinningFor(f.MobileTwinning, ext);
    }
    // Follow-me is switched by its number alone: off is sent as an empty number, matching
    // FillUserStatus, which reads an empty field 9 as off.
    engine->SetFollowMeToNumberFor(f.FollowMe ? f.FollowMeNumber : QString(), ext);
    engine->SetForwardOnNoAnswerFor(f.ForwardOnNoAnswer, ext);
    engine->SetForwardBusyNumberFor(f.ForwardBusyNumber, ext);
    engine->SetForwardHuntgroupCallsFor(f.ForwardHuntGroupCalls, ext);
    engine->SetEnbIntFwdUncondFor(f.FwdIntCallsUncond, ext);
    engine->SetEnbIntFwdBusyNoAnsFor(f.FwdIntCallsBusyNoAns, ext);
    // Each line that parses is sent, whether or not its membership changed; MembershipChanges has
    // already skipped short lines and those without a numeric group.
    for (const TMembershipChange &change : MembershipChanges(lines)) {
        if (change.Enable)
            engine->SetHuntGroupEnableFor(change.Group, ext);
        else
            engine->SetHuntGroupDisableFor(change.Group, ext);
    }
    // Cleared first, so that with no user selected no name from an earlier change remains. The
    // name is stored before the timer starts because RequestUserRefresh reads it.
    m_RefreshUserName.clear();
    const QString selected = SelectedSearchUserName();
    if (!selected.isEmpty()) {
        m_RefreshUserName = selected;
        SearchView()->StartRefreshTimer();
    }
}

void TDataFileRouter::RequestUserRefresh() {
    // Uses the name stored when the forwarding was applied, not the selection at this moment. The
    // tag leads the reply through ProcessUserInfo2Reply to the panel and on to the
    // "MemberOf|UserEntry:RefreshStatus" request.
    RequestTagged("UserInfo3|UserEntry:RefreshStatus", "nasystemw/user_info3", m_RefreshUserName);
}
