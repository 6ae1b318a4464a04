#pragma once
// What the call frames (call information, held calls, wait list) use of the main window. The main
// window implements it; tests give the frames a host of their own. GUI thread only.
#include "engine/TraceLog.h"

#include <QString>

#include <string>

class QTreeWidget;
class TCall;
class TTelephonyEngine;

// Puts the call into a slot that holds one reference: adds one on the new call, releases the old
// one's; nothing when it is the same call.
void ReplaceHeldCall(TCall *&slot, TCall *call);

// Its Trace is the engine's trace, written only while the engine traces; outside text goes in as an
// argument.
class TCallFrameHost : public TTraced {
public:
    virtual ~TCallFrameHost() = default;

    // The main window's engine; null when there is none.
    virtual TTelephonyEngine *GetTelephonyEngine() const = 0;
    // The current call (the main window holds a reference on it); null when there is none.
    virtual TCall *GetCurrentCall() const = 0;
    // The screen's active form is the main window.
    virtual bool IsMainFormActive() const = 0;
    // The phone system said at the login that it joins calls into a conference.
    virtual bool ConferenceSupported() const = 0;
    // Re-evaluates the call menus, tool buttons and the held-calls frame's buttons.
    virtual void UpdateControls() = 0;
    // true: the current call's information frame in the A-side panel; false: the wait list there.
    virtual void ShowCallInfoPanel(bool showFrame) = 0;
    // The wait-list-shown flag: the A-side panel shows the wait list.
    virtual bool IsWaitListShown() const = 0;
    // The text shown for a party.
    virtual QString LookupDisplayName(const QString &name, const QString &number) const = 0;
    // Shows the call's script and plays its media file.
    virtual void ShowIncomingCallScript(TCall *call) = 0;
    // The dial-pad transfer of a call.
    virtual void TransferCallWithDialPad(TCall *call) = 0;
    // Takes the focus and drop highlights off the wait list's rows; its row count.
    virtual int ClearWaitListHighlight() = 0;
    // The list view of the current call's information frame; null when there is none.
    virtual QTreeWidget *GetCallInfoListView() const = 0;
    // The dragged-call slot: the call being dragged, on which the slot holds a reference; null when
    // the drag is over.
    virtual void SetDraggedCall(TCall *call) = 0;

    // LookupDisplayName, followed by " (" + number + ")" when the number is not empty.
    QString PartyText(const QString &user, const QString &number) const;

protected:
    // The formatted line, written as it stands.
    void WriteTrace(const std::string &text) const override = 0;
};
