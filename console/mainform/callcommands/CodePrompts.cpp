// The prompts for authorisation and account codes during a call set-up. The prompt is posted, so
// that its modal dial pad opens after the engine's event has returned. No code digit is traced or
// kept: each key goes out as DTMF at once and the dial pad's number is emptied when a prompt ends.
#include "console/Localeutil.h"
#include "console/SharedLists.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callcommands/CallCommands.h"
#include "console/mainform/callcommands/CallDialogs.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/session/SessionController.h"
#include "engine/TelephonyEngine.h"
#include "engine/WindowMessages.h"

void TCallCommands::TelephonyEngineCodeRequestToMakeCall(const QString &displayText, const QString &callId) {
    m_Host.Trace("TelephonyEngineCodeRequestToMakeCall - Display String: %s, Call id:%s",
                 qUtf8Printable(displayText), qUtf8Printable(callId));
    m_CodeDialPadCallId = callId;
    unsigned message = 0;
    if (displayText == QLatin1String("ENTER AUTHCODE"))
        message = WM_ENTER_AUTH_CODE;
    else if (displayText == QLatin1String("ENTER ACCOUNT"))
        message = WM_ENTER_ACCOUNT_CODE;
    else if (displayText == QLatin1String("PROGRESSING"))
        message = WM_CLOSE_CODE_PROMPT;
    if (message != 0)
        m_Host.PostToWindow(message);
}

void TCallCommands::ShowCodeDialPad(const char *caption) {
    if (!m_Host.IsMainFormActive() || m_CodeDialPadShown)
        return;
    m_CodeDialPadData = DialPadInfo_t();
    m_CodeDialPadShown = true;
    RunCodeDialPad(m_CodeDialPadData, TranslateMessage(QString::fromLatin1(caption)));
    m_CodeDialPadShown = false;
    m_CodeDialPadData = DialPadInfo_t();
}

void TCallCommands::OnEnterAuthCode() {
    ShowCodeDialPad("Enter Authorization Code");
}

void TCallCommands::OnEnterAccountCode() {
    ShowCodeDialPad("Enter Account Code");
}

void TCallCommands::OnCloseCodePrompt() {
    CloseCodeDialPadPrompt();
}

void TCallCommands::CloseCodeDialPadPrompt() {
    m_CodeDialPadData = DialPadInfo_t();
    if (m_CodeDialPadShown)
        CloseCodeDialPad();
}

void TCallCommands::CodeDialPadKey(const QString &digit) {
    if (CurrentCall())
        Engine()->SendDTMFKey(digit);
}

void TCallCommands::CloseCodePromptOf(TCall *call) {
    if (call && m_CodeDialPadShown && call->Id() == m_CodeDialPadCallId)
        CloseCodeDialPadPrompt();
}
