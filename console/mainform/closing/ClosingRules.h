#pragma once
// What closing the main window does with the profile: save it, ask the operator, or just close.
#include <QString>

enum class TCloseQueryAction {
    // Save as File > Save Profile does; close only when that worked.
    Save,
    // Ask Yes, No or Cancel with the question.
    Ask,
    // Close without a question and without a save.
    Allow,
};

struct TCloseQueryInputs {
    // "Save Option" of the template settings: 1 saves without asking.
    int SaveOption = 0;
    bool SessionStarted = false;
    bool AdminMode = false;
    // The profile as it would be saved equals the file.
    bool ProfileUnchanged = false;
    bool TemplateProfile = false;
    // The profile file's name without folder and extension.
    QString ProfileName;
};

struct TCloseQueryDecision {
    TCloseQueryAction Action = TCloseQueryAction::Allow;
    // The call history is saved as well (outside administrator mode).
    bool SaveHistory = false;
    // With Ask: the translated question, the profile's name put in.
    QString Question;
};

TCloseQueryDecision CloseQueryAction(const TCloseQueryInputs &inputs);
