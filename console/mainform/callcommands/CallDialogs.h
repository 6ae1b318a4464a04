#pragma once
// The dialogs the call commands open, one slot each. A slot takes its record, runs the dialog and
// returns the modal result; an empty slot acts as Cancel (2) and writes a trace line. The dialogs'
// own forms fill the slots; tests fill them to answer.
#include "console/calls/Annotation.h"
#include "console/calls/Dialpad.h"
#include "console/calls/Grouppage.h"
#include "console/calls/Makecall.h"
#include "console/calls/Sendmsgext.h"
#include "console/calls/Vmtransferform.h"

#include <QString>
#include <QStringList>

#include <functional>

constexpr int DialogOK = 1;
constexpr int DialogCancel = 2;
// The make-call dialog's other results.
constexpr int MakeCallVoicemail = 6;
constexpr int MakeCallRingBack = 7;

struct TCallDialogs {
    // caption: the dial pad's title ("Dial Pad" or the translated "Transfer").
    std::function<int(DialPadInfo_t &record, const QString &caption)> DialPad;
    // The kept dial pad for authorisation and account codes, with DTMF dialling on and locked: each
    // key goes to TCallCommands::CodeDialPadKey at once. Shown modally; Close ends a showing.
    std::function<int(DialPadInfo_t &record, const QString &caption)> CodeDialPad;
    std::function<void()> CloseCodeDialPad;
    std::function<int(AnnotationInfo_t &record)> Annotation;
    std::function<int(MakeCallInfo_t &record)> MakeCall;
    std::function<int(SendMessageInfo_t &record)> SendMessage;
    std::function<int(VMTransferInfo_t &record)> VMTransfer;
    std::function<int(GroupPageInfo_t &record)> GroupPage;
    // Modeless: shows the mailbox list (made visible and brought to the front), or with refresh
    // only refreshes the rows of the one already shown. One line per mailbox: "name, count".
    std::function<void(const QStringList &boxes, bool refresh)> MailboxList;
};

// The program's slots.
TCallDialogs &CallDialogs();

// Each runs its slot, or traces "<dialog>: no dialog" and gives Cancel when the slot is empty.
int RunDialPad(DialPadInfo_t &record, const QString &caption);
int RunCodeDialPad(DialPadInfo_t &record, const QString &caption);
void CloseCodeDialPad();
int RunAnnotation(AnnotationInfo_t &record);
int RunMakeCall(MakeCallInfo_t &record);
int RunSendMessage(SendMessageInfo_t &record);
int RunVMTransfer(VMTransferInfo_t &record);
int RunGroupPage(GroupPageInfo_t &record);
void RunMailboxList(const QStringList &boxes, bool refresh);
