// What closing does with the profile, and translated texts that take a value.
#include "console/mainform/closing/ClosingRules.h"
#include "console/Localeutil.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

TEST(ClosingRules, CloseQueryActionTable) {
    using A = TCloseQueryAction;
    const QString desk = Q("Do you wish to save changes to profile 'Desk'?");
    const QString personal = Q("Do you wish to save changes as personal profile?");
    const struct {
        int SaveOption;
        bool SessionStarted, AdminMode, Unchanged, Template;
        A Action;
        bool SaveHistory;
        QString Question;
    } cases[] = {
        // "Save Option" 1 saves a started session without asking, and nothing without one.
        {1, true, false, false, false, A::Save, true, {}},
        {1, true, false, true, false, A::Save, true, {}},
        {1, false, true, false, false, A::Allow, false, {}},
        {1, false, false, false, false, A::Allow, false, {}},
        // Any other value asks about a changed profile of a started session.
        {2, true, false, true, false, A::Allow, true, {}},
        {2, true, false, false, false, A::Ask, true, desk},
        {0, true, false, false, true, A::Ask, true, personal},
        {2, false, false, false, false, A::Allow, true, {}},
        {2, false, true, false, false, A::Allow, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.SaveOption << c.SessionStarted << c.AdminMode << c.Unchanged << c.Template);
        TCloseQueryInputs in;
        in.SaveOption = c.SaveOption;
        in.SessionStarted = c.SessionStarted;
        in.AdminMode = c.AdminMode;
        in.ProfileUnchanged = c.Unchanged;
        in.TemplateProfile = c.Template;
        in.ProfileName = Q("Desk");
        const TCloseQueryDecision d = CloseQueryAction(in);
        EXPECT_EQ(d.Action, c.Action);
        EXPECT_EQ(d.SaveHistory, c.SaveHistory);
        EXPECT_EQ(d.Question, c.Question);
    }
}

TEST(ClosingRules, TranslatedTextsTakeTheirValueInTheirPlaceholderNeverAsAFormat) {
    const struct {
        const char *Text;
        const char *Value;
        bool ValueFirst;
        const char *Result;
    } cases[] = {
        {"Save '%s'?", "Desk", false, "Save 'Desk'?"},
        {"%d attempts", "3", false, "3 attempts"},
        {"Am %1 zuletzt", "Montag", false, "Am Montag zuletzt"},
        // A value that looks like a format stays as it is; only the first placeholder takes it.
        {"'%s' and %s", "%n%s", false, "'%n%s' and %s"},
        // Without a placeholder: the date after the text, the count before it.
        {"Last successful login was on", "15/12/2025 09:00:00", false,
         "Last successful login was on 15/12/2025 09:00:00"},
        {"failed login attempt since last successful login.", "2", true,
         "2 failed login attempt since last successful login."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FillPlaceholder(Q(c.Text), Q(c.Value), c.ValueFirst), Q(c.Result)) << c.Text;
}
