/*
 * Records what the call frames ask of their host and answers from values the test has set. The
 * current call is changed through ReplaceHeldCall, also when the destructor lets go of it.
 */
#include "tests/support/FakeCallFrameHost.h"

#include "engine/Call.h"

#include <algorithm>

FakeCallFrameHost::~FakeCallFrameHost() {
    SetCurrentCall(nullptr);
}

void FakeCallFrameHost::SetCurrentCall(TCall *call) {
    ReplaceHeldCall(m_CurrentCall, call);
}

bool FakeCallFrameHost::Traced(const std::string &text) const {
    return std::find(Traces.begin(), Traces.end(), text) != Traces.end();
}

void FakeCallFrameHost::ShowCallInfoPanel(bool showFrame) {
    CallInfoPanelShown.push_back(showFrame);
    WaitListShown = !showFrame;
}

QString FakeCallFrameHost::LookupDisplayName(const QString &name, const QString &number) const {
    // The leading :: is needed: the member of the same name hides the free function that takes the
    // name list.
    return ::LookupDisplayName(Names, name, number);
}

int FakeCallFrameHost::ClearWaitListHighlight() {
    ++ClearWaitListHighlightCount;
    // Without a hook the answer is 0.
    return OnClearWaitListHighlight ? OnClearWaitListHighlight() : 0;
}

void FakeCallFrameHost::ShowStatusMessage(const QString &text) {
    StatusMessage = text;
    StatusMessages.push_back(text);
}

void FakeCallFrameHost::SetDraggedCall(TCall *call) {
    DraggedCalls.push_back(call);
    DraggedCall = call;
}
