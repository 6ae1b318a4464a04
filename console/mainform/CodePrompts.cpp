// The prompts for authorisation and account codes during a call set-up. The prompt is posted, so
// that its modal dial pad opens after the engine's event has returned. No code digit is traced or
// kept: each key goes out as DTMF at once and the dial pad's number is emptied when a prompt ends.
#include "console/Localeutil.h"
#include "console/mainform/CallDialogs.h"
#include "console/mainform/PultraForm.h"
#include "engine/TelephonyEngine.h"

void TPultraForm::TelephonyEngineCodeRequestToMakeCall(const QString &displayText, const QString &callId) {
    Trace("TelephonyEngineCodeRequestToMakeCall - Display String: %s, Call id:%s", qUtf8Printable(displayText),
          qUtf8Printable(callId));
    m_CodeDialPadCallId = callId;
    UINT message = 0;
    if (displayText == QLatin1String("ENTER AUTHCODE"))
        message = WM_ENTER_AUTH_CODE;
    else if (displayText == QLatin1String("ENTER ACCOUNT"))
        message = WM_ENTER_ACCOUNT_CODE;
    else if (displayText == QLatin1String("PROGRESSING"))
        message = WM_CLOSE_CODE_PROMPT;
    if (message != 0)
        PostMessage(Handle(), message, 0, 0);
}

namespace {

void ShowCodeDialPad(TPultraForm &form, const char *caption) {
    if (!form.IsMainFormActive() || form.m_CodeDialPadShown)
        return;
    form.m_CodeDialPadData = DialPadInfo_t();
    form.m_CodeDialPadShown = true;
    RunCodeDialPad(form.m_CodeDialPadData, TranslateMessage(QString::fromLatin1(caption)));
    form.m_CodeDialPadShown = false;
    form.m_CodeDialPadData = DialPadInfo_t();
}

} // namespace

void TPultraForm::OnEnterAuthCode(TMessage &) {
    ShowCodeDialPad(*this, "Enter Authorization Code");
}

void TPultraForm::OnEnterAccountCode(TMessage &) {
    ShowCodeDialPad(*this, "Enter Account Code");
}

void TPultraForm::OnCloseCodePrompt(TMessage &) {
    CloseCodeDialPadPrompt();
}

void TPultraForm::CloseCodeDialPadPrompt() {
    m_CodeDialPadData = DialPadInfo_t();
    if (m_CodeDialPadShown)
        CloseCodeDialPad();
}

void TPultraForm::CodeDialPadKey(const QString &digit) {
    if (m_CurrentCall)
        TelephonyEngine->SendDTMFKey(digit);
}

void TPultraForm::CloseCodePromptOf(TCall *call) {
    if (call && m_CodeDialPadShown && call->Id() == m_CodeDialPadCallId)
        CloseCodeDialPadPrompt();
}
