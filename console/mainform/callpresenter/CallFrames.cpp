// The call presenter's frames: the current call's information frame and the B-side one, the
// held-calls frame and the wait list, and what those frames use of the presenter as their host.
#include "console/calls/CallInfo.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/DisplayName.h"
#include "console/calls/OnHoldFrame.h"
#include "console/mainform/callpresenter/CallPresenter.h"

#include "console/SharedLists.h"
#include "console/mainform/PultraFormControls.h"
#include "engine/TelephonyEngine.h"

#include <QLayout>
#include <QTreeWidget>

// Each frame gets the presenter as its host and the shared lists as they are now, so gp_CallList
// and gp_UserList must be set first. The panels must already have layouts, because layout() is
// used without a null test. Afterwards the A side shows the call information, with the wait list
// hidden and its flag false.
void TCallPresenter::CreateCallFrames() {
    m_HeldCallsFrame = new TOnHold(m_Host.WindowComponent(), m_Ui.HeldCallsPanel, *this);
    m_Ui.HeldCallsPanel->layout()->addWidget(m_HeldCallsFrame);
    m_AsideCallInfoFrame =
        new TCallInfoFrame(m_Ui.AsidePanel, m_Host.WindowComponent(), QStringLiteral("AsideCallInfoFrame"),
                           *this, gp_CallList, gp_UserList);
    m_Ui.AsidePanel->layout()->addWidget(m_AsideCallInfoFrame);
    // The wait list alternates with the current call's frame on the A-side panel.
    m_CallWaitList = new TCallWaitList(m_Host.WindowComponent(), m_Ui.AsidePanel, *this, gp_CallList);
    m_Ui.AsidePanel->layout()->addWidget(m_CallWaitList);
    m_CallWaitList->hide();
    m_bCallWaitlistViewFlag = false;
    // Shown only in one of the right-hand panel modes, never given a call.
    m_BsideCallInfoFrame =
        new TCallInfoFrame(m_Ui.BsidePanel, m_Host.WindowComponent(), QStringLiteral("BsideCallInfoFrame"),
                           *this, gp_CallList, gp_UserList);
    m_Ui.BsidePanel->layout()->addWidget(m_BsideCallInfoFrame);
    m_BsideCallInfoFrame->hide();
}

void TCallPresenter::UpdateFramesLanguage() {
    if (m_HeldCallsFrame)
        m_HeldCallsFrame->UpdateLanguage();
    if (m_CallWaitList)
        m_CallWaitList->UpdateLanguage();
}

void TCallPresenter::FreeCallFrames() {
    // Before the lists they read; each frame releases the calls its rows hold, the drag its own.
    emit DraggedCallChanged(nullptr);
    // Every pointer is set to null after its delete, so the null tests in the other methods hold
    // and the destructor's later deletes do nothing.
    delete m_CallWaitList;
    m_CallWaitList = nullptr;
    delete m_HeldCallsFrame;
    m_HeldCallsFrame = nullptr;
    delete m_AsideCallInfoFrame;
    m_AsideCallInfoFrame = nullptr;
    delete m_BsideCallInfoFrame;
    m_BsideCallInfoFrame = nullptr;
    // Drops the presenter's own reference and sets the shown state back to CSNone.
    SetCurrentCall(nullptr);
}

// Shows one of the two A-side widgets and hides the other, keeping m_bCallWaitlistViewFlag in
// step. Does nothing unless both exist.
void TCallPresenter::ShowCallInfoPanel(bool showFrame) {
    if (!m_AsideCallInfoFrame || !m_CallWaitList)
        return;
    QTreeWidget *shown = nullptr;
    if (showFrame) {
        m_CallWaitList->hide();
        // Only an empty frame is filled from the wait list; a frame that already has rows keeps
        // them, and the current call stays as it is.
        if (m_AsideCallInfoFrame->CallInfoListView->topLevelItemCount() == 0) {
            if (TCall *single = m_CallWaitList->GetSingleCall()) {
                SetCurrentCall(single);
                m_AsideCallInfoFrame->UpdateDisplay(single);
            }
        }
        m_bCallWaitlistViewFlag = false;
        m_AsideCallInfoFrame->show();
        shown = m_AsideCallInfoFrame->CallInfoListView;
    } else {
        m_AsideCallInfoFrame->hide();
        // A layout passes over hidden widgets, so the list may still have an old size; it gets the
        // panel's whole rectangle before it shows.
        m_CallWaitList->setGeometry(m_Ui.AsidePanel->rect());
        m_CallWaitList->show();
        m_bCallWaitlistViewFlag = true;
        shown = m_CallWaitList->CallsWaitListView;
    }
    // A tree widget paints on its viewport, so the repaint is asked for there.
    shown->viewport()->update();
}

bool TCallPresenter::ConferenceSupported() const {
    return m_Session.CallAbilities().ConferenceSupport;
}

QString TCallPresenter::LookupDisplayName(const QString &name, const QString &number) const {
    TDisplayNameSources sources;
    sources.Users = gp_UserList;
    sources.Hunts = gp_HuntList;
    m_Sources.AddNameSearches(sources);
    // The leading :: picks the free function; without it the name would find this two-argument
    // member.
    return ::LookupDisplayName(sources, name, number);
}

int TCallPresenter::ClearWaitListHighlight() {
    // Returns 0 when there is no wait list.
    return m_CallWaitList ? m_CallWaitList->ClearItemStates() : 0;
}

QTreeWidget *TCallPresenter::GetCallInfoListView() const {
    return m_AsideCallInfoFrame ? m_AsideCallInfoFrame->CallInfoListView : nullptr;
}

void TCallPresenter::SetDraggedCall(TCall *call) {
    emit DraggedCallChanged(call);
}

void TCallPresenter::TransferCallWithDialPad(TCall *call) {
    emit DialPadTransferAsked(call);
}

// The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
// Without an engine it is dropped.
void TCallPresenter::WriteTrace(const std::string &text) const {
    if (TTelephonyEngine *engine = Engine())
        engine->Trace("%s", text.c_str());
}
