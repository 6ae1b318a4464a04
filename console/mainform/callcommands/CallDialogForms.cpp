// The call commands' dialogs: the program's forms in the dialog slots, the kept dial pad for codes,
// and what the dialogs reach of the window through their host.
#include "console/SharedLists.h"
#include "console/calls/Annotation.h"
#include "console/calls/Dialpad.h"
#include "console/calls/Grouppage.h"
#include "console/calls/Makecall.h"
#include "console/calls/Sendmsgext.h"
#include "console/calls/Vmtransferform.h"
#include "console/calls/Voicemesgboxunit.h"
#include "console/mainform/callcommands/CallCommands.h"
#include "console/mainform/callcommands/CallDialogs.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/session/SessionController.h"
#include "console/people/Directory.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/Korvo.h"

namespace {

// Gives the dialogs their view of the window. It keeps references only, so the host, the session
// and the presenter must outlive it. Each getter looks its value up when called, so a dialog gets
// the current call or shared list of that moment and not the one from when the link was made.
class TCallDialogLink : public TCallDialogHost {
public:
    TCallDialogLink(TCallCommandsHost &host, const TSessionController &session, TCallPresenter &calls)
        : m_Host(host), m_Session(session), m_Calls(calls) {}
    TTelephonyEngine *Engine() const override { return m_Host.Engine(); }
    TCall *CurrentCall() const override { return m_Calls.GetCurrentCall(); }
    bool VoicemailSupport() const override { return m_Session.SystemInfo().VoicemailSupport; }
    TUserList *Users() const override { return gp_UserList; }
    THuntList *HuntGroups() const override { return m_Host.GetTmpHuntList(); }
    THuntList *GlobalHuntGroups() const override { return gp_HuntList; }
    // The shared directory list's names and numbers; false while there is none.
    bool DirectoryEntries(std::vector<TDialogEntry> &entries) const override {
        // Without a list the caller's vector is left untouched; with one it is cleared first, so a
        // reused vector never holds entries twice.
        const TDirectoryList *list = gp_DirectoryList;
        if (!list)
            return false;
        entries.clear();
        entries.reserve(static_cast<std::size_t>(list->Count()));
        for (int i = 0; i < list->Count(); ++i) {
            const TDirectoryListEntry *entry = list->GetEntry(i);
            // Name and number are taken entry by entry in list order, so position i in the result
            // matches entry i of the list.
            entries.push_back({entry->Name, entry->Number});
        }
        return true;
    }
    TKorvo *Korvo() const override { return gp_Korvo; }

private:
    TCallCommandsHost &m_Host;
    const TSessionController &m_Session;
    TCallPresenter &m_Calls;
};

// Clears the make-call pointer however the dialog ends.
class TShownMakeCallForm {
public:
    // The slot is a reference to the commands' own pointer, so storing the form here is what
    // MakeCallForm() then returns.
    TShownMakeCallForm(TMakeCallForm *&slot, TMakeCallForm *form) : m_Slot(slot) { m_Slot = form; }
    ~TShownMakeCallForm() { m_Slot = nullptr; }
    TShownMakeCallForm(const TShownMakeCallForm &) = delete;
    TShownMakeCallForm &operator=(const TShownMakeCallForm &) = delete;

private:
    TMakeCallForm *&m_Slot;
};

} // namespace

void TCallCommands::FillCallDialogs() {
    // The host comes first: the slots below dereference m_DialogHost when they run, and
    // CreateCodeDialPad does nothing until it exists.
    m_DialogHost = std::make_unique<TCallDialogLink>(m_Host, m_Session, m_Calls);
    TCallDialogs &dialogs = CallDialogs();
    // Each of these slots captures this, so EmptyCallDialogs must run before the commands are
    // destroyed. The form is a local that lives for one showing, so nothing typed in it carries
    // over to the next one except through the record.
    dialogs.DialPad = [this](DialPadInfo_t &record, const QString &caption) {
        TDialPadForm form(m_Host.Window(), &m_Host.ChildSkinData(), &record, *m_DialogHost, caption);
        return ShowModalNoShortCut(&form);
    };
    dialogs.Annotation = [this](AnnotationInfo_t &record) {
        TAnnotationForm form(m_Host.Window(), &m_Host.ChildSkinData(), &record);
        return ShowModalNoShortCut(&form);
    };
    dialogs.MakeCall = [this](MakeCallInfo_t &record) {
        TMakeCallForm form(m_Host.Window(), &m_Host.ChildSkinData(), &record, *m_DialogHost);
        // Declared after the form and so destroyed before it: m_MakeCallForm is null again by the
        // time the form's destructor runs, on a return as well as on an exception.
        const TShownMakeCallForm shown(m_MakeCallForm, &form);
        return ShowModalNoShortCut(&form);
    };
    dialogs.SendMessage = [this](SendMessageInfo_t &record) {
        TSendMessageFormExt form(m_Host.Window(), &m_Host.ChildSkinData(), &record);
        return ShowModalNoShortCut(&form);
    };
    dialogs.VMTransfer = [this](VMTransferInfo_t &record) {
        // One for the run: it keeps its last selection.
        if (!m_VMTransfer)
            m_VMTransfer = new TVMTransfer(m_Host.Window(), *m_DialogHost);
        // The form outlives the record of a single run, so it is handed the current record and
        // skin before each showing.
        m_VMTransfer->updateVMTransferFrom(&record, &m_Host.ChildSkinData());
        return ShowModalNoShortCut(m_VMTransfer);
    };
    dialogs.GroupPage = [this](GroupPageInfo_t &record) {
        TGroupPageForm form(m_Host.Window(), &m_Host.ChildSkinData(), &record, *m_DialogHost);
        return ShowModalNoShortCut(&form);
    };
    // The list passed in is ignored. The form is given the address of m_VoicemailBoxes when it is
    // made, so the rows come from that member.
    dialogs.MailboxList = [this](const QStringList &, bool refresh) {
        if (!m_VoiceMesgBoxForm)
            m_VoiceMesgBoxForm = new TVoiceMesgBoxForm(m_Host.Window(), &m_VoicemailBoxes, *m_DialogHost);
        // A refresh never brings the list up: a form that is hidden, or was made just above, stays
        // hidden.
        if (refresh) {
            if (m_VoiceMesgBoxForm->isVisible())
                m_VoiceMesgBoxForm->OnVoiceMesgBoxShow();
            return;
        }
        m_VoiceMesgBoxForm->show();
        m_VoiceMesgBoxForm->OnVoiceMesgBoxShow();
        m_VoiceMesgBoxForm->raise();
    };
}

void TCallCommands::CreateCodeDialPad() {
    // A second call keeps the existing pad, and a call before FillCallDialogs makes none and
    // leaves both code slots as they are.
    if (m_CodeDialPad || !m_DialogHost)
        return;
    // The pad starts with no record and no caption; the slot below supplies both through Reset
    // before each showing.
    m_CodeDialPad =
        new TDialPadForm(m_Host.Window(), &m_Host.ChildSkinData(), nullptr, *m_DialogHost, QString());
    m_CodeDialPad->LockDTMF([this](const QString &key) { CodeDialPadKey(key); });
    CallDialogs().CodeDialPad = [this](DialPadInfo_t &record, const QString &caption) {
        m_CodeDialPad->Reset(&record, caption);
        return ShowModalNoShortCut(m_CodeDialPad);
    };
    CallDialogs().CloseCodeDialPad = [this] {
        // Ending the dialog lets the modal call in the CodeDialPad slot return, after which
        // ShowCodeDialPad clears its flag and data. With no pad showing there is nothing to end.
        if (m_CodeDialPad->isVisible())
            m_CodeDialPad->done(DialogCancel);
    };
}

// The slots go before the forms, so no slot can reach a deleted form; from then on the Run
// functions answer Cancel. m_DialogHost is kept, so DialogHost() stays non-null afterwards.
void TCallCommands::EmptyCallDialogs() {
    TCallDialogs &dialogs = CallDialogs();
    dialogs.DialPad = nullptr;
    dialogs.Annotation = nullptr;
    dialogs.MakeCall = nullptr;
    dialogs.SendMessage = nullptr;
    dialogs.VMTransfer = nullptr;
    dialogs.GroupPage = nullptr;
    dialogs.MailboxList = nullptr;
    // Deleting a null pointer does nothing, so forms that were never opened need no test, and
    // nulling the pointers makes a second call harmless.
    delete m_VMTransfer;
    m_VMTransfer = nullptr;
    delete m_VoiceMesgBoxForm;
    m_VoiceMesgBoxForm = nullptr;
    FreeCodeDialPad();
}

void TCallCommands::FreeCodeDialPad() {
    TCallDialogs &dialogs = CallDialogs();
    // Both code slots use m_CodeDialPad without testing it, so they are emptied before the pad is
    // deleted. The null pointer also lets CreateCodeDialPad build a new one.
    dialogs.CodeDialPad = nullptr;
    dialogs.CloseCodeDialPad = nullptr;
    delete m_CodeDialPad;
    m_CodeDialPad = nullptr;
}
