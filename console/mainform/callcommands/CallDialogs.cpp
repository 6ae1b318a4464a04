/*
 * Keeps one process-wide set of dialog slots and runs them on behalf of the call commands. Callers
 * use the Run functions, which look the slot up at each call, so filling or emptying a slot takes
 * effect at the next one. An empty slot is traced and treated as a cancelled dialog, so callers
 * need no test of their own.
 */
#include "console/mainform/callcommands/CallDialogs.h"

#include "console/Utilities.h"

namespace {

int Cancelled(const char *dialog) {
    HelperTracer().Trace("%s: no dialog", dialog);
    return DialogCancel;
}

// The test comes first because calling an empty std::function throws std::bad_function_call.
template <typename Slot, typename... Args> int Run(const Slot &slot, const char *dialog, Args &&...args) {
    if (!slot)
        return Cancelled(dialog);
    return slot(std::forward<Args>(args)...);
}

} // namespace

TCallDialogs &CallDialogs() {
    // Built at the first call, so it is ready whichever source file asks first.
    static TCallDialogs dialogs;
    return dialogs;
}

int RunDialPad(DialPadInfo_t &record, const QString &caption) {
    return Run(CallDialogs().DialPad, "TDialPadForm", record, caption);
}

int RunCodeDialPad(DialPadInfo_t &record, const QString &caption) {
    return Run(CallDialogs().CodeDialPad, "TDialPadForm (codes)", record, caption);
}

void CloseCodeDialPad() {
    // Returns nothing, so the Cancel result of the empty case is dropped and just the trace
    // remains.
    if (CallDialogs().CloseCodeDialPad)
        CallDialogs().CloseCodeDialPad();
    else
        Cancelled("TDialPadForm (codes) close");
}

int RunAnnotation(AnnotationInfo_t &record) {
    return Run(CallDialogs().Annotation, "TAnnotationForm", record);
}

int RunMakeCall(MakeCallInfo_t &record) {
    return Run(CallDialogs().MakeCall, "TMakeCallForm", record);
}

int RunSendMessage(SendMessageInfo_t &record) {
    return Run(CallDialogs().SendMessage, "TSendMessageFormExt", record);
}

int RunVMTransfer(VMTransferInfo_t &record) {
    return Run(CallDialogs().VMTransfer, "TVMTransfer", record);
}

int RunGroupPage(GroupPageInfo_t &record) {
    return Run(CallDialogs().GroupPage, "TGroupPageForm", record);
}

void RunMailboxList(const QStringList &boxes, bool refresh) {
    if (CallDialogs().MailboxList)
        CallDialogs().MailboxList(boxes, refresh);
    else
        Cancelled("TVoiceMesgBoxForm");
}
