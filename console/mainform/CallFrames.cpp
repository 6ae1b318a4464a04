// The main window's call frames: the current call's information frame and the B-side one, the
// held-calls frame and the wait list, and what those frames use of the main window.
#include "console/calls/CallInfo.h"
#include "console/calls/CallWaitListFrame.h"
#include "console/calls/DisplayName.h"
#include "console/calls/OnHoldFrame.h"
#include "console/mainform/PultraForm.h"
#include "engine/TelephonyEngine.h"

#include <QLayout>
#include <QTreeWidget>

void TPultraForm::CreateCallFrames() {
    m_HeldCallsFrame = new TOnHold(FormComponent, HeldCallsPanel, *this);
    HeldCallsPanel->layout()->addWidget(m_HeldCallsFrame);
    AsideCallInfoFrame = new TCallInfoFrame(AsidePanel, FormComponent, QStringLiteral("AsideCallInfoFrame"), *this,
                                            gp_CallList, gp_UserList);
    AsidePanel->layout()->addWidget(AsideCallInfoFrame);
    // The wait list alternates with the current call's frame on the A-side panel.
    m_CallWaitList = new TCallWaitList(FormComponent, AsidePanel, *this, gp_CallList);
    AsidePanel->layout()->addWidget(m_CallWaitList);
    m_CallWaitList->hide();
    m_bCallWaitlistViewFlag = false;
    // Shown only in one of the right-hand panel modes, never given a call.
    BsideCallInfoFrame = new TCallInfoFrame(BsidePanel, FormComponent, QStringLiteral("BsideCallInfoFrame"), *this,
                                            gp_CallList, gp_UserList);
    BsidePanel->layout()->addWidget(BsideCallInfoFrame);
    BsideCallInfoFrame->hide();
}

void TPultraForm::FreeCallFrames() {
    // Before the lists they read; each frame releases the calls its rows hold.
    m_DraggingWaitingCall = false;
    m_DraggedCall = nullptr;
    delete m_CallWaitList;
    m_CallWaitList = nullptr;
    delete m_HeldCallsFrame;
    m_HeldCallsFrame = nullptr;
    delete AsideCallInfoFrame;
    AsideCallInfoFrame = nullptr;
    delete BsideCallInfoFrame;
    BsideCallInfoFrame = nullptr;
    SetCurrentCall(nullptr);
}

void TPultraForm::ShowCallInfoPanel(bool showFrame) {
    if (!AsideCallInfoFrame || !m_CallWaitList)
        return;
    QTreeWidget *shown = nullptr;
    if (showFrame) {
        m_CallWaitList->hide();
        if (AsideCallInfoFrame->CallInfoListView->topLevelItemCount() == 0) {
            if (TCall *single = m_CallWaitList->GetSingleCall()) {
                SetCurrentCall(single);
                AsideCallInfoFrame->UpdateDisplay(single);
            }
        }
        m_bCallWaitlistViewFlag = m_WaitListVisible = false;
        AsideCallInfoFrame->show();
        shown = AsideCallInfoFrame->CallInfoListView;
    } else {
        AsideCallInfoFrame->hide();
        m_CallWaitList->setGeometry(AsidePanel->rect());
        m_CallWaitList->show();
        m_bCallWaitlistViewFlag = m_WaitListVisible = true;
        shown = m_CallWaitList->CallsWaitListView;
    }
    shown->viewport()->update();
}

QString TPultraForm::LookupDisplayName(const QString &name, const QString &number) const {
    // The directory sources join as their area registers them.
    TDisplayNameSources sources;
    sources.Users = gp_UserList;
    sources.Hunts = gp_HuntList;
    return ::LookupDisplayName(sources, name, number);
}

int TPultraForm::ClearWaitListHighlight() {
    return m_CallWaitList ? m_CallWaitList->ClearItemStates() : 0;
}

QTreeWidget *TPultraForm::GetCallInfoListView() const {
    return AsideCallInfoFrame ? AsideCallInfoFrame->CallInfoListView : nullptr;
}

void TPultraForm::SetDraggedCall(TCall *call) {
    m_DraggingWaitingCall = call != nullptr;
    m_DraggedCall = call;
}

void TPultraForm::Trace(const std::string &text) {
    if (TTelephonyEngine *engine = TelephonyEngine)
        engine->Trace("%s", text.c_str());
}
