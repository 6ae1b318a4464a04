// The display of the current call: its frame, the wait list, the script panel and the per-call
// sound of an incoming call, the one-second tick, the B-side panel's modes and the call history.
#include "console/mainform/PultraForm.h"

#include "console/Listviewutil.h"
#include "console/calls/CallInfo.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/Calllist.h"
#include "console/calls/LineControlFrame.h"
#include "console/calls/OnHoldFrame.h"
#include "console/settings/Templatesettings.h"
#include "engine/TelephonyEngine.h"
#include "platform/MediaPlayer.h"
#include "platform/TextEncoding.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <exception>

namespace {

// The shell's platform player.
class TPlatformCallSound : public TPultraForm::TCallSoundPlayer {
public:
    // The adapter borrows the player and does not own it. The callback captures this adapter, so
    // the destructor has to take it off the player again.
    explicit TPlatformCallSound(TMediaPlayer *player) : m_Player(player) {
        m_Player->OnNotify = [this](QObject *) {
            if (OnNotify)
                OnNotify();
        };
    }
    ~TPlatformCallSound() override { m_Player->OnNotify = nullptr; }
    bool Open(const QString &fileName) override {
        m_Player->SetFileName(fileName);
        return m_Player->Open();
    }
    void Play() override { m_Player->Play(); }
    void Close() override { m_Player->Close(); }

private:
    TMediaPlayer *m_Player;
};

} // namespace

// Installs the player for call sounds, the platform adapter when given null. A sound still playing
// is closed on the old player first, and the playing flag is reset because the new player has
// opened nothing yet.
void TPultraForm::SetCallSoundPlayer(std::unique_ptr<TCallSoundPlayer> player) {
    if (m_CallSound && m_CallMediaPlaying)
        m_CallSound->Close();
    m_CallMediaPlaying = false;
    m_CallSound = player ? std::move(player) : std::make_unique<TPlatformCallSound>(MediaPlayer);
    m_CallSound->OnNotify = [this] { MediaPlayerNotify(); };
}

// ---- The five display steps ----

void TPultraForm::UpdateCallDisplay() {
    // The steps run in this order, and the name beside each is what the trace shows when that step
    // throws.
    const std::pair<const char *, void (TPultraForm::*)()> steps[] = {
        {"UpdateCurrentCallDisplay", &TPultraForm::UpdateCurrentCallDisplay},
        {"UpdateCallControls", &TPultraForm::UpdateCallControls},
        {"UpdateCallWaitListDisplay", &TPultraForm::UpdateCallWaitListDisplay},
        {"UpdateSystemTray", &TPultraForm::UpdateSystemTray},
        {"UpdateAppSize", &TPultraForm::UpdateAppSize},
    };
    // Each step in a guard of its own, so that a failing one does not stop the later ones.
    for (const auto &[name, step] : steps) {
        try {
            (this->*step)();
        } catch (const std::exception &e) {
            Trace("TPultraForm::UpdateCallDisplay - %s: Exception: %s", name, e.what());
        } catch (...) {
            Trace("TPultraForm::UpdateCallDisplay - %s: Exception", name);
        }
    }
    ThrottledRepaint();
}

namespace {

// Clears only the form's flag. The list item's own MediaPlaying flag is left to the caller, which
// knows the item.
void StopCallSound(TPultraForm &form) {
    if (form.m_CallSound)
        form.m_CallSound->Close();
    form.m_CallMediaPlaying = false;
}

} // namespace

void TPultraForm::UpdateCurrentCallDisplay() {
    if (m_CurrentCall) {
        // Keeps the call alive for this block even if m_CurrentCall is changed or cleared while
        // the frame updates, which is also why the pointer is tested again afterwards.
        TCall::THold hold(m_CurrentCall);
        if (AsideCallInfoFrame)
            AsideCallInfoFrame->UpdateDisplay(m_CurrentCall);
        if (!m_CurrentCall)
            return;
        // Direction is tested as well as state, so an answered incoming call still comes this way
        // and ShowIncomingCallScript can stop its sound.
        if (m_CurrentCall->ConnectionState() == CSIncoming || m_CurrentCall->Direction() == INCOMING_CALL) {
            ShowIncomingCallScript(m_CurrentCall);
        } else if (m_CallMediaPlaying && gp_CallList) {
            // An outgoing call silences the player only if its own item is marked as playing; a
            // sound started for another call goes on.
            TCallListItem *item = gp_CallList->FindCallItem(m_CurrentCall, false);
            if (item && item->MediaPlaying) {
                StopCallSound(*this);
                item->MediaPlaying = false;
            }
        }
        // TelephonyEngineCallConnected reads this later to tell a resumed call from a new one, so
        // it must be the state last displayed, not the one the event brings.
        if (m_CurrentCall)
            m_ShownCallState = m_CurrentCall->ConnectionState();
        return;
    }
    if (AsideCallInfoFrame)
        AsideCallInfoFrame->Clear();
    StopCallSound(*this);
    m_ShownCallState = CSNone;
}

// Refreshes the entry of the current call only. Handlers that change another call's entry have to
// call UDisplay for it themselves.
void TPultraForm::UpdateCallWaitListDisplay() {
    if (m_CurrentCall && m_CallWaitList)
        m_CallWaitList->UDisplay(m_CurrentCall);
}

void TPultraForm::UpdateControls() {
    UpdateCallControls();
}

// ---- Script panel and per-call sound ----

void TPultraForm::ShowIncomingCallScript(TCall *call) {
    if (!call || !gp_CallList)
        return;
    // A call selected in the wait list takes precedence over the one passed in, so script and
    // sound follow the selection.
    if (m_CallWaitList)
        if (TCall *selected = m_CallWaitList->GetSelectedCall(); selected && selected != call)
            call = selected;
    TCallListItem *item = gp_CallList->FindCallItem(call, false);
    if (!item)
        return;
    // The local directory's match comes with the directory sources; until then every call is one of
    // the "Other Incoming Calls".
    OtherIncomingCallsFiles(item->ScriptFile, item->MediaFile);
    // Without a script the panel returns to the directory, so the previous call's text does not
    // stay up for this one.
    if (!item->ScriptFile.isEmpty())
        ShowScriptFile(item->ScriptFile, call->Id());
    else
        CloseScriptPanelButtonClick();
    // Judged by the current call, not by the selected one: while the user is talking on call A, a
    // selected ringing call B shows its script but starts no sound.
    const bool answered = m_CurrentCall && (m_CurrentCall->ConnectionState() == CSConnected ||
                                            m_CurrentCall->ConnectionState() == CSOnHold);
    if (!item->MediaFile.isEmpty() && !answered) {
        PlayCallMediaFile(item);
    } else if (answered && m_CallMediaPlaying) {
        // Also when the file is no longer named: the sound never outlasts the ringing.
        StopCallSound(*this);
        item->MediaPlaying = false;
    }
}

// A missing or unreadable file leaves the panel and m_ScriptCallId as they were. The id is kept so
// that ClearCurrentCall closes the script only when the call it belongs to goes.
void TPultraForm::ShowScriptFile(const QString &fileName, const QString &callId) {
    if (!QFileInfo(fileName).isFile())
        return;
    QString text;
    if (!ReadTextFile(fileName, text))
        return;
    // Plain text, never markup.
    ScriptMemo->setPlainText(text);
    m_ScriptCallId = callId;
    SetBsidePanelMode(1);
}

void TPultraForm::CloseScriptPanelButtonClick() {
    m_ScriptCallId.clear();
    SetBsidePanelMode(0);
}

void TPultraForm::CloseScriptPanel() {
    CloseScriptPanelButtonClick();
}

bool TPultraForm::ScriptPanelShown() const {
    return m_BsidePanelMode == 1;
}

// The old sound is stopped before the new file is checked, so a missing file means silence, not
// the previous sound. Both flags are set only after Play returns, so they stay false if opening or
// playing fails.
void TPultraForm::PlayCallMediaFile(TCallListItem *item) {
    if (!item || !m_CallSound)
        return;
    try {
        if (m_CallMediaPlaying)
            StopCallSound(*this);
        if (!QFileInfo(item->MediaFile).isFile())
            return;
        if (!m_CallSound->Open(item->MediaFile))
            return;
        m_CallSound->Play();
        m_CallMediaPlaying = true;
        item->MediaPlaying = true;
    } catch (const std::exception &e) {
        Trace("TPultraForm::PlayCallMediaFile(): Exception: %s", e.what());
    }
}

void TPultraForm::MediaPlayerNotify() {
    // The flag is cleared when the sound is stopped, so a late notification cannot start it again.
    if (!m_CallMediaPlaying || !m_CallSound)
        return;
    try {
        // Loops until stopped.
        m_CallSound->Play();
    } catch (const std::exception &e) {
        Trace("TPultraForm::MediaPlayerNotify(): Exception: %s", e.what());
    }
}

// Mode 1 shows the script, 2 the call information and any other value the directory. Each mode
// hides the other two panels and moves the keyboard focus into its own.
void TPultraForm::SetBsidePanelMode(int mode) {
    m_BsidePanelMode = mode;
    if (mode == 1) {
        DirectoryViewPanel->hide();
        if (BsideCallInfoFrame)
            BsideCallInfoFrame->hide();
        ScriptFilePanel->show();
        CloseScriptPanelButton->setFocus();
    } else if (mode == 2) {
        DirectoryViewPanel->hide();
        ScriptFilePanel->hide();
        if (BsideCallInfoFrame) {
            BsideCallInfoFrame->show();
            FitListViewLastColumn(BsideCallInfoFrame->CallInfoListView);
            BsideCallInfoFrame->setFocus();
        }
    } else {
        ScriptFilePanel->hide();
        if (BsideCallInfoFrame)
            BsideCallInfoFrame->hide();
        DirectoryViewPanel->show();
        SearchEditBox->setFocus();
    }
}

// ---- Durations ----

void TPultraForm::UpdateCurrentCallDuration() {
    // Runs from the timer's slot, and Qt does not support exceptions leaving a slot, so everything
    // is caught here.
    try {
        if (AsideCallInfoFrame)
            AsideCallInfoFrame->UpdateDuration();
        if (!m_CallWaitList)
            return;
        // With 0 or 1 calls in the wait list the information panel is shown and the call controls
        // are refreshed every second; from 2 calls on the panel is hidden.
        if (m_CallWaitList->GetCount() < 2) {
            ShowCallInfoPanel(true);
            UpdateCallControls();
        } else {
            ShowCallInfoPanel(false);
        }
    } catch (...) {
        Trace("UpdateCurrentCallDuration() - Exception");
    }
}

void TPultraForm::Timer1SecondTimer() {
    UpdateCurrentCallDuration();
    if (m_HeldCallsFrame)
        m_HeldCallsFrame->UpdateHoldTimes();
    // The line controls tick only in template mode 1, and empty places in the array are skipped.
    if (gp_TemplateSettings && gp_TemplateSettings->Mode == 1)
        for (TLineControl *line : LineControl)
            if (line)
                line->UpdateDuration();
}

// ---- Call history ----

void TPultraForm::ApplyHistoryChange(const THistoryChange &change, TCall *call) {
    // Removals come before additions, so a list named in both ends up holding the call. An
    // exception ends the whole change, leaving the steps already done in place.
    if (!call || (change.Remove.empty() && change.Add.empty()))
        return;
    try {
        for (THistoryList list : change.Remove)
            RemoveCallFromHistoryList(list, call);
        for (THistoryList list : change.Add)
            AddCallToHistoryList(list, call);
    } catch (const std::exception &e) {
        Trace("TPultraForm::UpdateCallHistory: Exception: %s", e.what());
    } catch (...) {
        Trace("TPultraForm::UpdateCallHistory: Exception");
    }
}

// Only adds: the lists are chosen from the call itself, without an event, and nothing is removed.
void TPultraForm::UpdateCallHistory(TCall *call) {
    if (!call)
        return;
    THistoryChange change;
    change.Add = CallHistoryLists(THistoryCall::Of(*call));
    ApplyHistoryChange(change, call);
}

void TPultraForm::UpdateCallHistoryPanel() {
    // The menu action is the source of the setting; the form's field and the template settings are
    // copies of it.
    m_ShowCallHistory = ViewHistory->isChecked();
    if (gp_TemplateSettings)
        gp_TemplateSettings->ShowCallHistory = m_ShowCallHistory;
    if (!m_ShowCallHistory) {
        ArrangeHeldCallsBLFPanel();
        return;
    }
    BLFPanel->hide();
    HeldCallsBLFSplitter->hide();
    HeldCallsBLFPanel->show();
    HeldCallsPanel->show();
    Splitter2->show();
    // Puts the hidden splitter at the form's right edge: in a form 1200 pixels wide its x becomes
    // 1200.
    HeldCallsBLFSplitter->move(width(), HeldCallsBLFSplitter->y());
}

void TPultraForm::ViewHistoryClick() {
    if (m_Session->AdminMode()) {
        // In admin mode the other two views cannot be chosen while the history is shown. Qt
        // toggles a checkable action before it emits triggered, so isChecked already gives the new
        // state here.
        ViewBLF->setEnabled(!ViewHistory->isChecked());
        ViewHeldCalls->setEnabled(!ViewHistory->isChecked());
    }
    UpdateCallHistoryPanel();
}

// ---- The directory view's selection ----

TDirectoryEntry *TPultraForm::GetSelectedEntry() const {
    return nullptr;
}

QString TPultraForm::GetSelectedEntryNumber() const {
    return {};
}

QString TPultraForm::GetSelectedEntryKeyName() const {
    return {};
}
