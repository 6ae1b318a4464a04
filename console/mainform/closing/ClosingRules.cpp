/*
 * Decides from plain inputs what closing does with the profile, without saving or showing anything
 * itself, so the caller must carry out the returned action.
 */
#include "console/mainform/closing/ClosingRules.h"

#include "console/Localeutil.h"

TCloseQueryDecision CloseQueryAction(const TCloseQueryInputs &inputs) {
    TCloseQueryDecision decision;
    if (inputs.SaveOption == 1) {
        // Without a started session nothing is saved.
        if (inputs.SessionStarted) {
            decision.Action = TCloseQueryAction::Save;
            decision.SaveHistory = !inputs.AdminMode;
        }
        return decision;
    }
    decision.SaveHistory = !inputs.AdminMode;
    // An unchanged profile needs no question even in a started session. For example, option 0 with
    // a started session and a changed profile reaches Ask, while the same without a session stays
    // at Allow.
    if (inputs.ProfileUnchanged || !inputs.SessionStarted)
        return decision;
    decision.Action = TCloseQueryAction::Ask;
    decision.Question =
        inputs.TemplateProfile
            ? TranslateMessage(QStringLiteral("Do you wish to save changes as personal profile?"))
            : FillPlaceholder(
                  TranslateMessage(QStringLiteral("Do you wish to save changes to profile '%s'?")),
                  inputs.ProfileName);
    return decision;
}
