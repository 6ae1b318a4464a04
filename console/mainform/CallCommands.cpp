// The operator's call commands: the handlers of the Actions and Tools menu items and tool buttons,
// the double clicks on the call information and the voicemail panel, and the typed-key shortcuts.
// Every command that acts while another window is active would act on a call the operator does not
// see, so most handlers return unless the main window is the active form.
#include "console/Localeutil.h"
#include "console/Phonenumberutil.h"
#include "console/calls/CallInfo.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/Calllist.h"
#include "console/calls/OnHoldFrame.h"
#include "console/calls/Parkslot.h"
#include "console/mainform/CallDialogs.h"
#include "console/mainform/PultraForm.h"
#include "console/people/HuntList.h"
#include "console/settings/Templatesettings.h"
#include "engine/CallCauses.h"
#include "engine/TelephonyEngine.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <cctype>
#include <exception>

namespace {

// The source module named in the commands' traces.
constexpr const char *SourceModule = "mainform";

constexpr std::uint8_t FlagWhileHeld = 126;

int NotesMaximumLength() {
    return gp_TemplateSettings ? gp_TemplateSettings->CallNotesMaximumLength : 16;
}

std::string Text8(const QString &text) {
    return text.toStdString();
}

QString FromText8(const std::string &text) {
    return QString::fromStdString(text);
}

// What the commands read of the directory view's selected entry. Its type, extension and the
// user's busy state come with the directory entries; until then no entry is a user or a group.
struct TSelectedEntry {
    int Type = 0; // 5 user, 9 hunt group
    QString Number;
    QString KeyName;
    bool BusyUser = false;
    QString Extension;
};

TSelectedEntry SelectedEntry(const TPultraForm &form) {
    TSelectedEntry entry;
    if (form.GetSelectedEntry()) {
        entry.Number = form.GetSelectedEntryNumber();
        entry.KeyName = form.GetSelectedEntryKeyName();
    }
    return entry;
}

// Hands typed characters to FormKeyPress and double clicks to their handlers, without taking the
// event: the key also reaches the focused control.
class TCallCommandFilter : public QObject {
public:
    explicit TCallCommandFilter(TPultraForm *form) : QObject(form), m_Form(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (watched == m_Form->VMStatusPanel)
                m_Form->VMStatusPanelDblClick();
            else if (IsCallInfoList(watched))
                m_Form->CallInfoListViewDblClick();
            return false;
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() != m_Form)
            return false;
        // Offered once, at the key's first stop.
        QWidget *focus = QApplication::focusWidget();
        if (focus ? watched != focus : !widget->isWindow())
            return false;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1 && text[0].isPrint())
            m_Form->FormKeyPress(text[0]);
        return false;
    }

private:
    bool IsCallInfoList(QObject *watched) const {
        for (TCallInfoFrame *frame : {m_Form->AsideCallInfoFrame, m_Form->BsideCallInfoFrame})
            if (frame && watched == frame->CallInfoListView->viewport())
                return true;
        return false;
    }

    TPultraForm *m_Form;
};

} // namespace

void TPultraForm::ConnectCallCommands() {
    const auto bind = [this](QAction *item, void (TPultraForm::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    const auto bindButton = [this](QToolButton *button, void (TPultraForm::*handler)()) {
        connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    bind(MakeCallMenuItem, &TPultraForm::MakeCallMenuItemClick);
    bindButton(MakeCallButton, &TPultraForm::MakeCallMenuItemClick);
    bind(TransferCallMenuItem, &TPultraForm::TransferCallMenuItemClick);
    bindButton(TransferButton, &TPultraForm::TransferCallMenuItemClick);
    bind(VMTransferMenuItem, &TPultraForm::VMTransferMenuItemClick);
    bind(AlternateCallsMenuItem, &TPultraForm::AlternateCallsMenuItemClick);
    bind(AnswerCallMenuItem, &TPultraForm::AnswerCallMenuItemClick);
    bindButton(AnswerCallButton, &TPultraForm::AnswerCallMenuItemClick);
    bind(HangupMenuItem, &TPultraForm::HangupMenuItemClick);
    bindButton(HangupButton, &TPultraForm::HangupMenuItemClick);
    bind(TransferCompleteMenuItem, &TPultraForm::TransferCompleteMenuItemClick);
    bindButton(TransferCompleteButton, &TPultraForm::TransferCompleteMenuItemClick);
    bind(ReattemptTransferMenuItem, &TPultraForm::ReattemptTransferMenuItemClick);
    bindButton(ReattemptTransferButton, &TPultraForm::ReattemptTransferMenuItemClick);
    bind(HoldCallMenuItem, &TPultraForm::HoldCallMenuItemClick);
    bindButton(HoldCallButton, &TPultraForm::HoldCallMenuItemClick);
    bind(HoldAutoAnswerMenuItem, &TPultraForm::HoldAutoAnswerMenuItemClick);
    bind(HoldAgainstMenuItem, &TPultraForm::HoldAgainstMenuItemClick);
    bind(IntrudeMenuItem, &TPultraForm::IntrudeMenuItemClick);
    bind(PageMenuItem, &TPultraForm::PageMenuItemClick);
    bindButton(PageButton, &TPultraForm::PageMenuItemClick);
    bind(ReclaimCallMenuItem, &TPultraForm::ReclaimCallMenuItemClick);
    bind(SendMessageMenuItem, &TPultraForm::SendMessageMenuItemClick);
    bind(DirectorySendMessageMenuItem, &TPultraForm::SendMessageMenuItemClick);
    bind(UserSendMessageMenuItem, &TPultraForm::SendMessageMenuItemClick);
    bind(ConferenceCallMenuItem, &TPultraForm::ConferenceCallMenuItemClick);
    bindButton(ConferenceButton, &TPultraForm::ConferenceCallMenuItemClick);
    bind(AnnotateCallMenuItem, &TPultraForm::AnnotateCallMenuItemClick);
    bind(DialPadMenuItem, &TPultraForm::DialPadMenuItemClick);
    bindButton(DialPadButton, &TPultraForm::DialPadMenuItemClick);
    bind(ToolsDoorRelease1, &TPultraForm::ToolsDoorRelease1Click);
    bind(ToolsDoorRelease2, &TPultraForm::ToolsDoorRelease2Click);
    bind(RecordCallMenuItem, &TPultraForm::RecordCallMenuItemClick);
    bindButton(RecordCallButton, &TPultraForm::RecordCallButtonClick);
    bind(CallVoiceMailMenuItem, &TPultraForm::CallVoiceMailMenuItemClick);
    bind(ItemDetailsMenuItem, &TPultraForm::ItemDetailsMenuItemClick);
    // The Park and Unpark sub-items are made per park slot by the layout.
    connect(ParkMenuItem, &QMenu::triggered, this, [this](QAction *item) { ParkMenuItemClick(item); });
    connect(UnparkMenuItem, &QMenu::triggered, this, [this](QAction *item) { UnparkMenuItemClick(item); });

    auto *filter = new TCallCommandFilter(this);
    VMStatusPanel->installEventFilter(filter);
    for (TCallInfoFrame *frame : {AsideCallInfoFrame, BsideCallInfoFrame})
        if (frame)
            frame->CallInfoListView->viewport()->installEventFilter(filter);
    qApp->installEventFilter(filter);

    TelephonyEngine->OnVoicemailStatus = [this](QObject *, const QString &mailbox, int count) {
        TelephonyEngineVoicemailStatus(mailbox, count);
    };
    TelephonyEngine->OnCodeRequestToMakeCall = [this](QObject *, const QString &display, const QString &callId) {
        TelephonyEngineCodeRequestToMakeCall(display, callId);
    };
}

void TPultraForm::MakeCallMenuItemClick() {
    if (!IsMainFormActive())
        return;
    const auto holdCurrent = [this] {
        if (m_CurrentCall && m_HeldCallsFrame)
            m_HeldCallsFrame->AddHeldCall(m_CurrentCall);
    };
    QString number = SelectedEntry(*this).Number;
    if (!number.isEmpty()) {
        holdCurrent();
        TelephonyEngine->MakeCall(number);
        SearchEditBox->clear();
        return;
    }
    if (!SearchEditBox->text().isEmpty()) {
        number = StripDialString(SearchEditBox->text());
        if (!number.isEmpty()) {
            holdCurrent();
            TelephonyEngine->MakeCall(number);
            SearchEditBox->clear();
            return;
        }
    }
    MakeCallInfo_t info;
    if (gp_TemplateSettings) {
        info.ShowUsers = gp_TemplateSettings->MakeCallShowUsers;
        info.ShowHuntGroups = gp_TemplateSettings->MakeCallShowHuntgroups;
        info.ShowDirectory = gp_TemplateSettings->MakeCallShowDirectory;
    }
    info.TagMaxLength = NotesMaximumLength();
    const int result = RunMakeCall(info);
    if (result == DialogOK) {
        if (m_CurrentCall) {
            holdCurrent();
            TelephonyEngine->MakeCall(info.Number, info.Tag, FlagWhileHeld);
        } else {
            TelephonyEngine->MakeCall(info.Number, info.Tag);
        }
    } else if (result == MakeCallVoicemail) {
        TelephonyEngine->RequestVM(info.Number);
    } else if (result == MakeCallRingBack) {
        TelephonyEngine->RingBackWhenFree(info.Number);
    }
    // The dialog's last filter choice becomes the setting.
    if (gp_TemplateSettings) {
        gp_TemplateSettings->MakeCallShowUsers = info.ShowUsers;
        gp_TemplateSettings->MakeCallShowHuntgroups = info.ShowHuntGroups;
        gp_TemplateSettings->MakeCallShowDirectory = info.ShowDirectory;
    }
}

void TPultraForm::TransferCallMenuItemClick() {
    Trace("TransferCallMenuItemClick - File: %s, Line Number=%d", SourceModule, __LINE__);
    if (!IsMainFormActive())
        return;
    TCall *held = m_HeldCallsFrame ? m_HeldCallsFrame->GetSelectedHeldCall() : nullptr;
    if (!m_CurrentCall && !(held && CallCauses::IsHeldForTransfer(held->Cause())))
        return;
    if (!m_CurrentCall)
        SetCurrentCall(held);
    // Marked transferred so that the history counts it neither missed nor unanswered; kept alive
    // through the dial pad, which may outlast the current call.
    TCall::THold call(m_CurrentCall);
    call.get()->SetXferedCall(true);
    try {
        const QString number = SelectedEntry(*this).Number;
        if (!number.isEmpty()) {
            call.get()->Transfer(number, QString());
            SearchEditBox->clear();
        } else if (!SearchEditBox->text().isEmpty()) {
            // As typed: the phone system may take more than digits here.
            call.get()->Transfer(SearchEditBox->text(), QString());
            SearchEditBox->clear();
        } else {
            TransferCallWithDialPad(call.get());
        }
        if (m_CallWaitList && m_CurrentCall)
            m_CallWaitList->UDisplay(m_CurrentCall);
    } catch (const std::exception &e) {
        Trace("TPultraForm::TransferCallMenuItemClick: Exception: %s", e.what());
    } catch (...) {
        Trace("TPultraForm::TransferCallMenuItemClick: Exception");
    }
    call.get()->SetXferedCall(true);
}

void TPultraForm::TransferCallWithDialPad(TCall *call) {
    if (!call)
        return;
    TCall::THold hold(call);
    DialPadInfo_t info;
    info.NotesMaxLength = NotesMaximumLength();
    if (RunDialPad(info, TranslateMessage(QStringLiteral("Transfer"))) == DialogOK)
        call->Transfer(FromText8(info.Number), FromText8(info.Notes));
}

void TPultraForm::VMTransferMenuItemClick() {
    Trace("VMTransferMenuItemClick - File: %s, Line Number=%d", SourceModule, __LINE__);
    if (!IsMainFormActive() || !m_CurrentCall)
        return;
    const TSelectedEntry entry = SelectedEntry(*this);
    if ((entry.Type == 5 || entry.Type == 9) && !entry.KeyName.isEmpty()) {
        try {
            m_CurrentCall->TransferToVM(entry.KeyName);
            SearchEditBox->clear();
        } catch (...) {
            Trace("VMTransferMenuItemClick() - dirEntry - Exception");
        }
        return;
    }
    try {
        VMTransferInfo_t info;
        if (gp_TemplateSettings) {
            info.ShowHuntGroups = gp_TemplateSettings->VMShowHuntgroups;
            info.ShowUsers = gp_TemplateSettings->VMShowUsers;
        }
        if (RunVMTransfer(info) == DialogOK && m_CurrentCall) {
            m_CurrentCall->TransferToVM(info.Mailbox);
            m_CurrentCall->SetXferedCall(true);
        }
        if (gp_TemplateSettings) {
            gp_TemplateSettings->VMShowHuntgroups = info.ShowHuntGroups;
            gp_TemplateSettings->VMShowUsers = info.ShowUsers;
        }
    } catch (...) {
        Trace("VMTransferMenuItemClick - new TVMTransfer() - Exception");
    }
}

void TPultraForm::AlternateCallsMenuItemClick() {
    if (!IsMainFormActive() || !m_HeldCallsFrame)
        return;
    if (TCall *held = m_HeldCallsFrame->GetSelectedHeldCall())
        held->Recall();
}

void TPultraForm::AnswerCallMenuItemClick() {
    Trace("AnswerCallMenuItemClick - File: %s, Line Number=%d", SourceModule, __LINE__);
    if (!IsMainFormActive() || !m_CurrentCall)
        return;
    TCall::THold hold(m_CurrentCall);
    TCall *call = hold.get();
    const ConnState state = call->ConnectionState();
    if (state == CSIncoming) {
        // The operator's own call still ringing out or dialling goes first; only the first.
        bool released = false;
        for (int i = 0; gp_CallList && i < gp_CallList->Count() && !released; ++i) {
            TCall *other = gp_CallList->GetItem(i)->Call();
            if (other && (other->ConnectionState() == CSOutRing || other->ConnectionState() == CSOutgoing)) {
                other->ReleaseCall();
                released = true;
            }
        }
        const CMMsgType type = call->MsgType();
        if (type == MSG_COPYCALL || released)
            call->Recall(); // NOLINT(bugprone-branch-clone): the rules apply in this order
        else if (type == MSG_CMMSG || type == MSG_COPYPROCESS)
            call->Answer();
        else if (gp_CallList && gp_CallList->FindIncomingCall())
            call->Recall();
    } else if (state == CSOnHold || (state == CSNone && call->Direction() == INCOMING_CALL)) {
        call->Recall();
    }
}

void TPultraForm::CallInfoListViewDblClick() {
    if (!m_CurrentCall)
        return;
    const ConnState state = m_CurrentCall->ConnectionState();
    if (state == CSIncoming)
        AnswerCallMenuItemClick(); // NOLINT(bugprone-branch-clone): the rules apply in this order
    else if (state == CSConnected)
        HoldCallMenuItemClick();
    // An incoming call of cause SilentRelease is still alerting.
    else if (m_CurrentCall->Direction() == INCOMING_CALL &&
             m_CurrentCall->Cause() == CallCauses::SilentRelease)
        AnswerCallMenuItemClick();
}

void TPultraForm::HangupMenuItemClick() {
    if (!IsMainFormActive() || !m_CurrentCall)
        return;
    TCall::THold call(m_CurrentCall);
    // A failure while recording the history still hangs up.
    try {
        if (call.get()->Direction() == OUTGOING_CALL) {
            AddCallToHistoryList(THistoryList::Out, call.get());
            AddCallToHistoryList(THistoryList::All, call.get());
        }
        call.get()->ReleaseCall();
    } catch (const std::exception &e) {
        TelephonyEngine->Trace("TPultraForm::HangupMenuItemClick: Exception: %s", e.what());
        call.get()->ReleaseCall();
    } catch (...) {
        TelephonyEngine->Trace("TPultraForm::HangupMenuItemClick: Exception");
        call.get()->ReleaseCall();
    }
}

void TPultraForm::TransferCompleteMenuItemClick() {
    if (!IsMainFormActive() || !m_CurrentCall || !m_HeldCallsFrame)
        return;
    TCall *held = m_HeldCallsFrame->GetSelectedHeldCall();
    if (!held && m_HeldCallsFrame->GetHeldCallCount() == 1)
        held = m_HeldCallsFrame->GetHeldCall(0);
    if (held)
        m_CurrentCall->TransferComplete(held->Id());
}

void TPultraForm::ReattemptTransferMenuItemClick() {
    if (!IsMainFormActive() || !m_CurrentCall || !gp_CallList)
        return;
    const TCallListItem *item = gp_CallList->FindCallItemById(m_CurrentCall->Id());
    if (!item || item->TransferTarget().isEmpty())
        return;
    const CallCause cause = item->RecallCause();
    if (CallCauses::IsReattemptCause(cause))
        m_CurrentCall->Transfer(item->TransferTarget(), QString());
}

void TPultraForm::HoldCallMenuItemClick() {
    if (!IsMainFormActive() || !m_CurrentCall)
        return;
    m_CurrentCall->Hold();
}

void TPultraForm::HoldAutoAnswerMenuItemClick() {
    if (!IsMainFormActive() || !m_CurrentCall)
        return;
    m_CurrentCall->Hold();
    ArmHoldAutoAnswer();
    // A call already waiting is taken at once.
    if (TCall *incoming = gp_CallList ? gp_CallList->FindIncomingCall() : nullptr) {
        if (incoming->MsgType() == MSG_CMMSG || incoming->MsgType() == MSG_COPYCALL)
            incoming->Recall();
        DisarmHoldAutoAnswer();
    }
}

void TPultraForm::HoldAgainstMenuItemClick() {
    if (!IsMainFormActive() || !m_CurrentCall)
        return;
    const TSelectedEntry entry = SelectedEntry(*this);
    if (entry.Type != 5 || !entry.BusyUser)
        return;
    m_CurrentCall->HoldAgainst(entry.Extension);
    if (m_CallWaitList && m_CurrentCall)
        m_CallWaitList->UDisplay(m_CurrentCall);
}

void TPultraForm::IntrudeMenuItemClick() {
    if (!IsMainFormActive())
        return;
    const TSelectedEntry entry = SelectedEntry(*this);
    if (entry.Type == 5 && entry.BusyUser)
        TelephonyEngine->CallIntrude(entry.Extension);
}

void TPultraForm::PageMenuItemClick() {
    if (!IsMainFormActive())
        return;
    const TSelectedEntry entry = SelectedEntry(*this);
    if (entry.Type == 9) {
        TelephonyEngine->Page(entry.KeyName);
        return;
    }
    if (!gp_HuntList || gp_HuntList->Count() == 0)
        return;
    GroupPageInfo_t info;
    if (RunGroupPage(info) == DialogOK)
        TelephonyEngine->Page(info.GroupName);
}

void TPultraForm::ReclaimCallMenuItemClick() {
    if (!IsMainFormActive() || m_CurrentCall)
        return;
    TelephonyEngine->Reclaim();
}

void TPultraForm::ParkMenuItemClick(QObject *sender) {
    auto *item = qobject_cast<QAction *>(sender);
    if (!IsMainFormActive() || !m_CurrentCall || !item || !gp_ParkSlot)
        return;
    m_CurrentCall->Park(gp_ParkSlot->GetSlotID(item->data().toInt()));
}

void TPultraForm::UnparkMenuItemClick(QObject *sender) {
    auto *item = qobject_cast<QAction *>(sender);
    if (!IsMainFormActive() || !item || !gp_ParkSlot)
        return;
    TelephonyEngine->UnPark(gp_ParkSlot->GetSlotID(item->data().toInt()));
}

void TPultraForm::SendMessageMenuItemClick() {
    if (!IsMainFormActive())
        return;
    const TSelectedEntry entry = SelectedEntry(*this);
    SendMessageInfo_t info;
    if (entry.Type == 5)
        info.User = Text8(entry.KeyName);
    info.MaxLength = NotesMaximumLength();
    if (RunSendMessage(info) == DialogOK)
        TelephonyEngine->DisplayMessage(FromText8(info.User), FromText8(info.Message));
}

void TPultraForm::ConferenceCallMenuItemClick() {
    if (!IsMainFormActive() || !m_HeldCallsFrame || m_HeldCallsFrame->GetHeldCallCount() == 0)
        return;
    TelephonyEngine->Conference();
}

void TPultraForm::AnnotateCallMenuItemClick() {
    if (!IsMainFormActive() || !m_CurrentCall)
        return;
    AnnotationInfo_t info;
    info.Notes = Text8(m_CurrentCall->Tag());
    info.MaxLength = NotesMaximumLength();
    info.CaretAtEnd = false;
    if (RunAnnotation(info) == DialogOK && m_CurrentCall) {
        m_CurrentCall->SetTag(FromText8(info.Notes));
        NeighbourNotThere("TCallHistory::UpdateCallTag");
    }
}

void TPultraForm::DialPadMenuItemClick() {
    Trace("DialPadMenuItemClick - File: %s, Line Number=%d", SourceModule, __LINE__);
    if (!IsMainFormActive())
        return;
    DialPadInfo_t info;
    info.NotesMaxLength = NotesMaximumLength();
    if (RunDialPad(info, TranslateMessage(QStringLiteral("Dial Pad"))) != DialogOK)
        return;
    const QString number = FromText8(info.Number);
    const QString notes = FromText8(info.Notes);
    if (m_CurrentCall) {
        if (m_HeldCallsFrame)
            m_HeldCallsFrame->AddHeldCall(m_CurrentCall);
        m_CurrentCall->SetXferedCall(true);
        TelephonyEngine->MakeCall(number, notes, FlagWhileHeld);
    } else {
        TelephonyEngine->MakeCall(number, notes);
    }
}

void TPultraForm::ToolsDoorRelease1Click() {
    if (!IsMainFormActive())
        return;
    NeighbourNotThere("TDoorEntry::GetEntryCode (door 1)");
}

void TPultraForm::ToolsDoorRelease2Click() {
    if (!IsMainFormActive())
        return;
    NeighbourNotThere("TDoorEntry::GetEntryCode (door 2)");
}

namespace {

bool RecordingPossible(const TPultraForm &form) {
    const TCall *call = form.m_CurrentCall;
    return form.Session().SystemInfo().VoicemailRecord && form.Session().SystemInfo().MailvexSupport && call && !call->PagingCall() &&
           call->ConnectionState() == CSConnected;
}

} // namespace

void TPultraForm::RecordCallMenuItemClick() {
    if (!IsMainFormActive() || !RecordingPossible(*this))
        return;
    // The item has checked itself already.
    const bool checked = RecordCallMenuItem->isChecked();
    if (checked != m_Recording) {
        m_Recording = checked;
        m_CurrentCall->Record();
    }
    UpdateCallControls();
}

void TPultraForm::RecordCallButtonClick() {
    if (!RecordingPossible(*this))
        return;
    m_Recording = !m_Recording;
    m_CurrentCall->Record();
    RecordCallButton->setChecked(m_Recording);
    UpdateCallControls();
}

void TPultraForm::CallVoiceMailMenuItemClick() {
    if (!IsMainFormActive())
        return;
    ShowVoicemailBoxes();
}

void TPultraForm::VMStatusPanelDblClick() {
    ShowVoicemailBoxes();
}

void TPultraForm::ItemDetailsMenuItemClick() {
    NeighbourNotThere("SearchItemsListViewDblClick");
}

void TPultraForm::FormKeyPress(QChar key) {
    m_ClearSearchOnChange = false;
    const int actionAlpha = gp_TemplateSettings ? gp_TemplateSettings->AlphabeticKeyAction : 2;
    const int actionNumeric = gp_TemplateSettings ? gp_TemplateSettings->NumericKeyAction : 2;
    const bool searchFocused = QApplication::focusWidget() == SearchEditBox;
    // Into the search box: it takes the focus, drops what it held, and gets the character.
    const auto typeIntoSearch = [&] {
        if (m_BsidePanelMode != 0 || searchFocused)
            return;
        SearchEditBox->setFocus();
        if (!SearchEditBox->text().isEmpty())
            SearchEditBox->clear();
        SearchEditBox->insert(QString(key));
    };
    const auto afterDialog = [&] {
        if (QApplication::focusWidget() == SearchEditBox)
            m_ClearSearchOnChange = true;
    };
    const unsigned char low = static_cast<unsigned char>(key.unicode() & 0xFF);
    if (std::isalpha(low) || key == QLatin1Char(' ')) {
        if (actionAlpha == 1 && m_CurrentCall) {
            AnnotationInfo_t info;
            info.Notes = Text8(m_CurrentCall->Tag() + key);
            info.MaxLength = NotesMaximumLength();
            info.CaretAtEnd = true;
            if (RunAnnotation(info) == DialogOK && m_CurrentCall)
                m_CurrentCall->SetTag(FromText8(info.Notes));
            afterDialog();
        } else if (actionAlpha == 1 || actionAlpha == 2) {
            typeIntoSearch();
        }
    } else if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('*') || key == QLatin1Char('#')) {
        if (actionNumeric == 1) {
            DialPadInfo_t info;
            info.Number = Text8(QString(key));
            info.NotesMaxLength = NotesMaximumLength();
            info.CaretAtEnd = true;
            if (RunDialPad(info, TranslateMessage(QStringLiteral("Dial Pad"))) == DialogOK)
                TelephonyEngine->MakeCall(FromText8(info.Number), FromText8(info.Notes));
            afterDialog();
        } else if (actionNumeric == 2) {
            typeIntoSearch();
        }
    }
}
