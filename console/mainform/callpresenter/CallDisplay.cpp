// The display of the current call: its frame, the wait list, the script panel and the per-call
// sound of an incoming call, the one-second tick, the B-side panel's modes and the call history.
#include "console/mainform/callpresenter/CallPresenter.h"

#include "console/SharedLists.h"
#include "console/mainform/PultraFormControls.h"

#include "console/calls/CallInfo.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/Calllist.h"
#include "console/calls/LineControlFrame.h"
#include "console/calls/OnHoldFrame.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Listviewutil.h"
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
class TPlatformCallSound : public TCallPresenter::TCallSoundPlayer {
public:
    // The player is borrowed, not owned. OnNotify is tested when a notice arrives, not here,
    // because SetCallSoundPlayer assigns it only after construction.
    explicit TPlatformCallSound(TMediaPlayer *player) : m_Player(player) {
        m_Player->OnNotify = [this](QObject *) {
            if (OnNotify)
                OnNotify();
        };
    }
    // The media player is not deleted here and its handler captures this; left in place, the
    // handler would call into a destroyed object.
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

void TCallPresenter::SetCallSoundPlayer(std::unique_ptr<TCallSoundPlayer> player) {
    // Closed while the old player is still at hand. The flag is cleared next, as it would
    // otherwise speak of a file that the new player never opened.
    if (m_CallSound && m_CallMediaPlaying)
        m_CallSound->Close();
    m_CallMediaPlaying = false;
    m_CallSound = player ? std::move(player) : std::make_unique<TPlatformCallSound>(m_Host.FormMediaPlayer());
    m_CallSound->OnNotify = [this] { MediaPlayerNotify(); };
}

// ---- The five display steps ----

void TCallPresenter::UpdateCallDisplay() {
    // The steps run in this order and read m_CurrentCall when their turn comes, not beforehand, so
    // a later step sees a call that an earlier one replaced or cleared. The names serve the trace
    // only.
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"UpdateCurrentCallDisplay", [this] { UpdateCurrentCallDisplay(); }},
        {"UpdateCallControls", [this] { UpdateCallControls(); }},
        {"UpdateCallWaitListDisplay", [this] { UpdateCallWaitListDisplay(); }},
        {"UpdateSystemTray", [this] { emit SystemTrayChanged(); }},
        {"UpdateAppSize", [this] { emit CallPanelsSizeChanged(); }},
    };
    // Each step in a guard of its own, so that a failing one does not stop the later ones.
    for (const auto &[name, step] : steps) {
        try {
            step();
        } catch (const std::exception &e) {
            m_Host.Trace("TPultraForm::UpdateCallDisplay - %s: Exception: %s", name, e.what());
        } catch (...) {
            // Catches what is not derived from std::exception, which has no text to trace.
            m_Host.Trace("TPultraForm::UpdateCallDisplay - %s: Exception", name);
        }
    }
    // Sent once after all steps, also when some of them failed.
    emit CallPanelsChanged();
}

void TCallPresenter::StopCallSound() {
    // Close is called even when nothing plays. The MediaPlaying mark of the call's list item is
    // not touched here.
    if (m_CallSound)
        m_CallSound->Close();
    m_CallMediaPlaying = false;
}

void TCallPresenter::UpdateCurrentCallDisplay() {
    if (m_CurrentCall) {
        TCall::THold hold(m_CurrentCall);
        if (m_AsideCallInfoFrame)
            m_AsideCallInfoFrame->UpdateDisplay(m_CurrentCall);
        // The member is read afresh after the frame's update and again before the state is stored,
        // so neither place relies on the call still being the current one.
        if (!m_CurrentCall)
            return;
        // Direction keeps an incoming call in this branch after it was answered. That is needed:
        // ShowIncomingCallScript is also what stops its sound then.
        if (m_CurrentCall->ConnectionState() == CSIncoming || m_CurrentCall->Direction() == INCOMING_CALL) {
            ShowIncomingCallScript(m_CurrentCall);
        } else if (m_CallMediaPlaying && gp_CallList) {
            TCallListItem *item = gp_CallList->FindCallItem(m_CurrentCall, false);
            // For a call that is not incoming, the sound stops only if this call's own item is
            // marked as playing. A sound started for another call's item goes on.
            if (item && item->MediaPlaying) {
                StopCallSound();
                item->MediaPlaying = false;
            }
        }
        if (m_CurrentCall)
            m_ShownCallState = m_CurrentCall->ConnectionState();
        return;
    }
    if (m_AsideCallInfoFrame)
        m_AsideCallInfoFrame->Clear();
    // With no current call the sound ends whichever item it was started for. The script panel is
    // not closed here.
    StopCallSound();
    m_ShownCallState = CSNone;
}

void TCallPresenter::UpdateCallWaitListDisplay() {
    if (m_CurrentCall && m_CallWaitList)
        m_CallWaitList->UDisplay(m_CurrentCall);
}

void TCallPresenter::UpdateControls() {
    UpdateCallControls();
}

// ---- Script panel and per-call sound ----

void TCallPresenter::ShowIncomingCallScript(TCall *call) {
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
    // Has to come before the tests below, which read the item's ScriptFile and MediaFile that are
    // handed over here.
    m_Sources.IncomingCallFiles(call->CallingNumber(), call->CalledNumber(), item->ScriptFile,
                                item->MediaFile);
    if (!item->ScriptFile.isEmpty())
        ShowScriptFile(item->ScriptFile, call->Id());
    else
        CloseScriptPanelButtonClick();
    // Judged by the current call, not by the one whose files are shown. With the current call
    // connected and a second, ringing one selected, the second one's script appears but no sound
    // starts, and a playing sound is stopped. A held call counts as answered, so holding it does
    // not bring the sound back.
    const bool answered = m_CurrentCall && (m_CurrentCall->ConnectionState() == CSConnected ||
                                            m_CurrentCall->ConnectionState() == CSOnHold);
    if (!item->MediaFile.isEmpty() && !answered) {
        PlayCallMediaFile(item);
    } else if (answered && m_CallMediaPlaying) {
        // Also when the file is no longer named: the sound never outlasts the ringing.
        StopCallSound();
        item->MediaPlaying = false;
    }
}

void TCallPresenter::ShowScriptFile(const QString &fileName, const QString &callId) {
    // If the file is missing or can't be read, the method returns before it changes anything: the
    // panel, its text and m_ScriptCallId stay as they were.
    if (!QFileInfo(fileName).isFile())
        return;
    QString text;
    if (!ReadTextFile(fileName, text))
        return;
    // Plain text, never markup.
    m_Ui.ScriptMemo->setPlainText(text);
    m_ScriptCallId = callId;
    SetBsidePanelMode(1);
}

// Serves the button and also ShowIncomingCallScript, for a call without a script. Mode 0 brings
// the directory back.
void TCallPresenter::CloseScriptPanelButtonClick() {
    m_ScriptCallId.clear();
    SetBsidePanelMode(0);
}

bool TCallPresenter::ScriptPanelShown() const {
    return m_BsidePanelMode == 1;
}

void TCallPresenter::PlayCallMediaFile(TCallListItem *item) {
    if (!item || !m_CallSound)
        return;
    try {
        // The earlier sound is stopped before the new file is checked, so a missing file or a
        // failed Open leaves silence with m_CallMediaPlaying false. Both marks are set only after
        // Play has returned. A repeated call for the same item starts its file from the beginning.
        if (m_CallMediaPlaying)
            StopCallSound();
        if (!QFileInfo(item->MediaFile).isFile())
            return;
        if (!m_CallSound->Open(item->MediaFile))
            return;
        m_CallSound->Play();
        m_CallMediaPlaying = true;
        item->MediaPlaying = true;
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::PlayCallMediaFile(): Exception: %s", e.what());
    }
}

void TCallPresenter::MediaPlayerNotify() {
    // This flag ends the loop: StopCallSound clears it, and a notice that arrives afterwards plays
    // nothing.
    if (!m_CallMediaPlaying || !m_CallSound)
        return;
    try {
        // Loops until stopped.
        m_CallSound->Play();
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::MediaPlayerNotify(): Exception: %s", e.what());
    }
}

// Mode 1 shows the script, 2 the call information frame, and any other value the directory. Each
// branch hides the other two panels before it shows its own, so one of the three is visible at a
// time.
void TCallPresenter::SetBsidePanelMode(int mode) {
    m_BsidePanelMode = mode;
    if (mode == 1) {
        m_Ui.DirectoryViewPanel->hide();
        if (m_BsideCallInfoFrame)
            m_BsideCallInfoFrame->hide();
        m_Ui.ScriptFilePanel->show();
        m_Ui.CloseScriptPanelButton->setFocus();
    } else if (mode == 2) {
        m_Ui.DirectoryViewPanel->hide();
        m_Ui.ScriptFilePanel->hide();
        if (m_BsideCallInfoFrame) {
            m_BsideCallInfoFrame->show();
            FitListViewLastColumn(m_BsideCallInfoFrame->CallInfoListView);
            m_BsideCallInfoFrame->setFocus();
        }
    } else {
        m_Ui.ScriptFilePanel->hide();
        if (m_BsideCallInfoFrame)
            m_BsideCallInfoFrame->hide();
        m_Ui.DirectoryViewPanel->show();
        // Asked for at each call that ends in the directory view, even if that view was already
        // shown.
        emit SearchFocusAsked();
    }
}

// ---- Durations ----

void TCallPresenter::UpdateCurrentCallDuration() {
    try {
        if (m_AsideCallInfoFrame)
            m_AsideCallInfoFrame->UpdateDuration();
        if (!m_CallWaitList)
            return;
        // Without a call the panel and the controls stay as the event that ended the last one left
        // them: every change of the controls' inputs updates them itself.
        if (!m_CurrentCall && (!gp_CallList || gp_CallList->Count() == 0) &&
            m_CallWaitList->GetCount() == 0 && !m_bCallWaitlistViewFlag)
            return;
        // With 0 or 1 call in the wait list the info panel is shown and the controls are refreshed
        // every second. From 2 calls on the tick only switches the panel, and the controls wait
        // for the next event that updates them.
        if (m_CallWaitList->GetCount() < 2) {
            ShowCallInfoPanel(true);
            UpdateCallControls();
        } else {
            ShowCallInfoPanel(false);
        }
    } catch (...) {
        m_Host.Trace("UpdateCurrentCallDuration() - Exception");
    }
}

void TCallPresenter::Timer1SecondTimer() {
    UpdateCurrentCallDuration();
    if (m_HeldCallsFrame)
        m_HeldCallsFrame->UpdateHoldTimes();
    // Only in key mode, and only when template settings exist. Entries of m_LineControl can be
    // null.
    if (gp_TemplateSettings && gp_TemplateSettings->Mode == 1)
        for (TLineControl *line : m_LineControl)
            if (line)
                line->UpdateDuration();
}

// ---- Call history ----

void TCallPresenter::ApplyHistoryChange(const THistoryChange &change, TCall *call) {
    if (!call || (change.Remove.empty() && change.Add.empty()))
        return;
    try {
        // Removals go first, so a call whose list is named in both Remove and Add ends up in it;
        // the other way round it would be taken out again. One guard spans both loops: an
        // exception skips all signals still to come.
        for (THistoryList list : change.Remove)
            emit HistoryCallRemoved(list, call);
        for (THistoryList list : change.Add)
            emit HistoryCallAdded(list, call);
    } catch (const std::exception &e) {
        m_Host.Trace("TPultraForm::UpdateCallHistory: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("TPultraForm::UpdateCallHistory: Exception");
    }
}

void TCallPresenter::UpdateCallHistory(TCall *call) {
    if (!call)
        return;
    THistoryChange change;
    // Only additions are filled in, so this never takes a call out of a list.
    change.Add = CallHistoryLists(THistoryCall::Of(*call));
    ApplyHistoryChange(change, call);
}

void TCallPresenter::UpdateCallHistoryPanel() {
    // The menu item's check state is the source. It is copied to the member and to the template
    // settings, so it must have its new value before this method runs.
    m_ShowCallHistory = m_Ui.ViewHistory->isChecked();
    if (gp_TemplateSettings)
        gp_TemplateSettings->ShowCallHistory = m_ShowCallHistory;
    // Made whether History is checked or not, so that the lists record calls while hidden.
    if (!m_ShowCallHistory) {
        emit HistoryShown(false);
        emit HeldCallsPanelsChanged();
        return;
    }
    // The history takes the place of the busy-lamp panel, so that panel and its splitter go, while
    // the panels around the held calls are shown.
    m_Ui.BLFPanel->hide();
    m_Ui.HeldCallsBLFSplitter->hide();
    m_Ui.HeldCallsBLFPanel->show();
    m_Ui.HeldCallsPanel->show();
    m_Ui.Splitter2->show();
    // The hidden splitter is also moved to x equal to the window's width, for example 1200 in a
    // window 1200 wide; its y is kept.
    m_Ui.HeldCallsBLFSplitter->move(m_Host.Window()->width(), m_Ui.HeldCallsBLFSplitter->y());
    emit HistoryShown(true);
}

void TCallPresenter::ViewHistoryClick() {
    if (m_Session.AdminMode()) {
        // In administrator mode the two other view commands are disabled while History is checked
        // and enabled again once it is not. Outside that mode their state is left alone here.
        m_Ui.ViewBLF->setEnabled(!m_Ui.ViewHistory->isChecked());
        m_Ui.ViewHeldCalls->setEnabled(!m_Ui.ViewHistory->isChecked());
    }
    UpdateCallHistoryPanel();
}
