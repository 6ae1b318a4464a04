#pragma once
// The operator's call commands: the handlers of the Actions and Tools menu items and tool buttons,
// the typed-key shortcuts, the voicemail count and the code prompts of a call set-up. They act on
// the call presenter's calls; the dialogs they open go through CallDialogs.
#include "console/calls/CallDialogHost.h"
#include "console/calls/Dialpad.h"
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/history/CallHistoryRules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TBLFManager;
class TCallHistorySteps;
class QChar;
class QObject;
class TCall;
class TCallPresenter;
class TSessionController;
class TDirectoryEntry;
class THuntList;
class TMakeCallForm;
class TVMTransfer;
class TVoiceMesgBoxForm;
class TSkinData;
struct TSystemInfo;

// What the call commands need of the window and of the other areas.
class TCallCommandsHost : public virtual TAreaHost {
public:
    virtual bool IsMainFormActive() const = 0;
    // Posted to the window's message map, handled once the current event has returned.
    virtual void PostToWindow(unsigned message) = 0;
    // What the dialogs show: the child-dialog skin and the second hunt-group list.
    virtual TSkinData &ChildSkinData() = 0;
    virtual THuntList *GetTmpHuntList() const = 0;
};

// Typing into the search box, as the typed-key shortcuts do.
class TSearchTyping {
public:
    virtual ~TSearchTyping() = default;
    virtual bool SearchBoxFocused() const = 0;
    // The box takes the focus, drops what it held and gets the character.
    virtual void TypeIntoSearch(QChar key) = 0;
    // The box's next change empties it instead (a dialog opened by a typed key has ended, and the
    // key reaches the box after it).
    virtual bool ClearSearchOnChange() const = 0;
    virtual void SetClearSearchOnChange(bool on) = 0;
};

// What the commands use of the search view: the selected entry they call or transfer to (null and
// empty without one), the search cleared once that entry is used, the search box's text and the
// selected item's details.
class TCommandsSearchView : public TSearchTyping {
public:
    virtual TDirectoryEntry *GetSelectedEntry() const = 0;
    virtual QString GetSelectedEntryNumber() const = 0;
    virtual QString GetSelectedEntryKeyName() const = 0;
    // The search box empty and no row selected.
    virtual void ClearSearch() = 0;
    // The search box's text, and the box emptied (the selection stays).
    virtual QString SearchText() const = 0;
    virtual void ClearSearchText() = 0;
    // The selected item's details, as its double click shows them.
    virtual void SearchItemsListViewDblClick() = 0;
};

// The main-window controls the call commands uses, each under its name in the widget tree.
struct TCallCommandControls {
    PULTRA_AREA_CONTROLS(TCallCommandControls, MakeCallMenuItem, AnswerCallMenuItem, HangupMenuItem,
                         HoldCallMenuItem, HoldAutoAnswerMenuItem, HoldAgainstMenuItem,
                         AlternateCallsMenuItem, TransferCallMenuItem, TransferCompleteMenuItem,
                         ReattemptTransferMenuItem, VMTransferMenuItem, ConferenceCallMenuItem,
                         IntrudeMenuItem, PageMenuItem, ReclaimCallMenuItem, RecordCallMenuItem,
                         AnnotateCallMenuItem, SendMessageMenuItem, CallVoiceMailMenuItem, ParkMenuItem,
                         UnparkMenuItem, ItemDetailsMenuItem, DirectorySendMessageMenuItem, DialPadMenuItem,
                         ToolsDoorRelease1, ToolsDoorRelease2, MakeCallButton, AnswerCallButton, HangupButton,
                         HoldCallButton, TransferButton, TransferCompleteButton, ReattemptTransferButton,
                         ConferenceButton, PageButton, RecordCallButton, DialPadButton, VMStatusPanel,
                         UserSendMessageMenuItem)
};

class TCallCommands : public QObject {
    Q_OBJECT
public:
    // session: the login in use and the phone system's abilities.
    TCallCommands(TCallCommandsHost &host, const TCallCommandControls &ui, const TSessionController &session,
                  TCallPresenter &calls, TCallHistorySteps &history);
    ~TCallCommands();
    TCallCommands(const TCallCommands &) = delete;
    TCallCommands &operator=(const TCallCommands &) = delete;

    // Binds the menu items, tool buttons, typed keys and the engine's voicemail and code events;
    // once, after the call frames exist.
    void ConnectCallCommands();
    // The dialog slots get the program's forms (the main window's constructor), and lose them
    // before the window goes.
    void FillCallDialogs();
    void EmptyCallDialogs();
    // The kept dial pad for codes, DTMF dialling on and locked; it fills the code slots.
    void CreateCodeDialPad();
    // The kept code dial pad goes when the window closes; a later prompt finds its slot empty.
    void FreeCodeDialPad();
    // The busy-lamp field, which shows a hunt group's voicemail count; it is made after the commands.
    void SetBLFManager(TBLFManager *lamps);
    // The search view, made after the commands.
    void SetSearchView(TCommandsSearchView &searchView) { m_SearchView = &searchView; }
    // The make-call dialog while it is shown, so that user-information replies reach it.
    TMakeCallForm *MakeCallForm() const { return m_MakeCallForm; }
    // What the call dialogs reach of the window; null before the dialog slots are filled.
    TCallDialogHost *DialogHost() const { return m_DialogHost.get(); }

    void MakeCallMenuItemClick();
    void TransferCallMenuItemClick();
    void TransferCallWithDialPad(TCall *call);
    void VMTransferMenuItemClick();
    void AlternateCallsMenuItemClick();
    void AnswerCallMenuItemClick();
    void CallInfoListViewDblClick();
    void HangupMenuItemClick();
    void TransferCompleteMenuItemClick();
    void ReattemptTransferMenuItemClick();
    void HoldCallMenuItemClick();
    void HoldAutoAnswerMenuItemClick();
    void HoldAgainstMenuItemClick();
    void IntrudeMenuItemClick();
    void PageMenuItemClick();
    void ReclaimCallMenuItemClick();
    // The sender is the Park (Unpark) sub-item; its data is the park slot's index.
    void ParkMenuItemClick(QObject *sender);
    void UnparkMenuItemClick(QObject *sender);
    void SendMessageMenuItemClick();
    void ConferenceCallMenuItemClick();
    void AnnotateCallMenuItemClick();
    void DialPadMenuItemClick();
    void ToolsDoorRelease1Click();
    void ToolsDoorRelease2Click();
    void RecordCallMenuItemClick();
    void RecordCallButtonClick();
    void CallVoiceMailMenuItemClick();
    void VMStatusPanelDblClick();
    void ItemDetailsMenuItemClick();
    // A typed character the main window previews; it also reaches the focused control.
    void FormKeyPress(QChar key);

    // Voicemail.
    void TelephonyEngineVoicemailStatus(const QString &mailbox, int count);
    void UpdateVoicemailStatus();
    bool ShowVoicemailBoxes();
    // left: the text before the first ","; right: the text after the comma and the blank behind it.
    static void SplitCommaPair(const QString &text, QString &left, QString &right);
    // One line per mailbox: "name, count".
    const QStringList &VoicemailBoxes() const { return m_VoicemailBoxes; }
    int NewMessages() const { return m_NewMessages; }
    void ResetNewMessages() { m_NewMessages = 0; }

    // Code prompts.
    void TelephonyEngineCodeRequestToMakeCall(const QString &displayText, const QString &callId);
    void OnEnterAuthCode();
    void OnEnterAccountCode();
    void OnCloseCodePrompt();
    // A key of the code dial pad: sent at once as DTMF on the current call, never traced.
    void CodeDialPadKey(const QString &digit);
    bool CodeDialPadVisible() const { return m_CodeDialPadShown; }
    // Ends a showing code dial pad; its number and notes are emptied.
    void CloseCodeDialPadPrompt();
    void CloseCodePromptOf(TCall *call);
    // What the code dial pad holds while it shows; emptied when it ends.
    const DialPadInfo_t &CodeDialPadData() const { return m_CodeDialPadData; }
    // The call whose set-up asked for a code.
    const QString &CodeDialPadCallId() const { return m_CodeDialPadCallId; }

signals:
    // The current call's recording was switched on or off.
    void RecordingChanged();

private:
    void ShowCodeDialPad(const char *caption);
    void ReleaseDoor(int door);
    bool RecordingPossible() const;
    TTelephonyEngine *Engine() const { return m_Host.Engine(); }
    TCall *CurrentCall() const;

    TCallCommandsHost &m_Host;
    TCommandsSearchView *m_SearchView = nullptr;
    const TCallCommandControls m_Ui;
    const TSessionController &m_Session;
    TCallPresenter &m_Calls;
    TCallHistorySteps &m_History;
    // Null while there is no lamp field.
    QPointer<TBLFManager> m_Lamps;
    QStringList m_VoicemailBoxes;
    int m_NewMessages = 0;
    bool m_OtherMailboxHasMessages = false;
    DialPadInfo_t m_CodeDialPadData;
    QString m_CodeDialPadCallId;
    bool m_CodeDialPadShown = false;
    // Hands typed keys and double clicks to the commands; it goes before they do.
    QObject *m_Filter = nullptr;
    std::unique_ptr<TCallDialogHost> m_DialogHost;
    TMakeCallForm *m_MakeCallForm = nullptr;
    TDialPadForm *m_CodeDialPad = nullptr;
    TVMTransfer *m_VMTransfer = nullptr;
    // Made at its first showing and kept (modeless).
    TVoiceMesgBoxForm *m_VoiceMesgBoxForm = nullptr;
};
