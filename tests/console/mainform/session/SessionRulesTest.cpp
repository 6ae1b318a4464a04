/*
 * Pins down the decisions behind a login without opening a window or a connection. A failed
 * connect is followed in two stages: the exception becomes a reason, and the reason with a set of
 * flags becomes a path that has its own interval. Tables of inputs and expected rows cover the
 * error paths and the login timer. The administrator password tests work on real settings files
 * and the registry instead, and their steps build on what earlier steps have stored.
 */
#include "console/mainform/session/SessionRules.h"

#include "console/settings/AdminPassword.h"
#include "console/settings/StoredPassword.h"
#include "engine/WebSocketConnection.h"
#include "platform/Registry.h"
#include "platform/SocketTransport.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/TestText.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(SessionRules, ExceptionToReason) {
    const auto reason = [](auto error) {
        // The expectations look only at the returned reason. The variable starts at 0 for every
        // call, so no case inherits a value from the one before.
        int last = 0;
        // The generic parameter keeps the concrete exception class. A common base type here would
        // slice the object, and the function could no longer tell the classes apart.
        return ConnectExceptionReason(std::make_exception_ptr(error), last);
    };
    EXPECT_EQ(reason(ETlsError("bad")), SRTlsFailed);
    // No answer in time is not a host that cannot be reached.
    EXPECT_EQ(reason(EHostUnreachableError("no answer", ETIMEDOUT)), SRNoAnswer);
    // Same class as the case above, so the error code alone decides: ETIMEDOUT gives SRNoAnswer,
    // EHOSTUNREACH gives SRUnreachable.
    EXPECT_EQ(reason(EHostUnreachableError("down", EHOSTUNREACH)), SRUnreachable);
    EXPECT_EQ(reason(ESocketError("refused", ECONNREFUSED)), SRUnreachable);
    // A socket error is unreachable only for some codes: ECONNREFUSED is, while EACCES ends with
    // the same reason as a TLS error.
    EXPECT_EQ(reason(ESocketError("other", EACCES)), SRTlsFailed);
    EXPECT_EQ(reason(WebSocketException(1)), SRUpgradeRefused);
    // An exception of an unrelated type still gets a reason, and one that can lead to a retry.
    EXPECT_EQ(reason(std::runtime_error("x")), SRUnreachable);
    EXPECT_EQ(SessionErrorDetailKey(SRPhoneSystemError), Q("PhoneError"));
    EXPECT_EQ(SessionErrorDetailKey(SRUnreachable), Q("CredentialError"));
    EXPECT_EQ(SessionErrorDetailKey(SRUpgradeRefused), Q("CredentialError"));
    EXPECT_EQ(SessionErrorDetailKey(SRTlsFailed), Q("CertificateError"));
    EXPECT_EQ(SessionErrorDetailKey(SRNoAnswer), Q("NoAnswerError"));
    EXPECT_EQ(SessionErrorDetailKey(SRNone), Q(""));
}

// The flags are told apart by position. With only the second and last set, a refused upgrade fails
// over; adding the third turns that into a report, while an unreachable host still fails over.
// With only the last set, unreachable retries but refused reports.
TEST(SessionRules, SessionErrorPaths) {
    struct Case {
        TSessionErrorInputs In;
        TSessionErrorPath Path;
    } cases[] = {
        {{SRUnreachable, true, false, false, false, true}, TSessionErrorPath::Terminating},
        {{SRUnreachable, false, false, false, true, true}, TSessionErrorPath::RefreshConfig},
        {{SRUnreachable, false, true, true, false, true}, TSessionErrorPath::FailOver},
        {{SRUpgradeRefused, false, true, false, false, true}, TSessionErrorPath::FailOver},
        {{SRUpgradeRefused, false, true, true, false, true}, TSessionErrorPath::Report},
        {{SRUnreachable, false, false, false, false, true}, TSessionErrorPath::Retry},
        {{SRUnreachable, false, false, true, false, true}, TSessionErrorPath::Report},
        {{SRUpgradeRefused, false, false, false, false, true}, TSessionErrorPath::Report},
        {{SRTlsFailed, false, true, false, false, true}, TSessionErrorPath::Report},
        // Unanswered retries and fails over as unreachable does.
        {{SRNoAnswer, false, true, true, false, true}, TSessionErrorPath::FailOver},
        {{SRNoAnswer, false, false, false, false, true}, TSessionErrorPath::Retry},
        {{SRNoAnswer, false, false, true, false, true}, TSessionErrorPath::Report},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecideSessionError(c.In), c.Path) << c.In.Reason << c.In.FallbackKnown << c.In.OKPressed;
    EXPECT_EQ(SessionErrorInterval(TSessionErrorPath::FailOver), 3000);
    EXPECT_EQ(SessionErrorInterval(TSessionErrorPath::Retry), 1000);
    EXPECT_STREQ(SessionErrorCancelTrace(TSessionErrorPath::FailOver), "m_Terminating = true, location 4");
    EXPECT_STREQ(SessionErrorCancelTrace(TSessionErrorPath::Retry), "m_Terminating = true, location 5");
}

// Most rows are for state 2, where the flags pick the case. The fourth flag alone gives Case 3,
// which switches the address and waits 3000; adding the fifth or sixth gives Case 4, which keeps
// the address and waits 1000. Flags left out of a row keep their defaults.
TEST(SessionRules, LoginTimerTable) {
    struct Case {
        TLoginTimerInputs In;
        bool Show;
        const char *CaseTrace;
        const char *Status;
        bool Reconnect, Switch, Enable;
        int Interval;
    } cases[] = {
        {{1}, true, "", "Disconnected", false, false, false, 3000},
        {{2, false, false, true, true, false, false},
         true,
         "CS_SESSION_CLOSED : Case 1",
         "Unable to connect server.",
         true,
         true,
         false,
         3000},
        {{2, false, false, true, false, false, false},
         true,
         "CS_SESSION_CLOSED : Case 2",
         "Session Closed",
         false,
         false,
         true,
         3000},
        {{2, false, false, false, true, false, true},
         true,
         "CS_SESSION_CLOSED : Case 4",
         "Session Closed",
         true,
         false,
         false,
         1000},
        {{2, false, false, false, false, false, false},
         true,
         "CS_SESSION_CLOSED : Case 4",
         "Session Closed",
         true,
         false,
         false,
         1000},
        {{2, false, false, false, true, true, false},
         true,
         "CS_SESSION_CLOSED : Case 4",
         "Session Closed",
         true,
         false,
         false,
         1000},
        {{2, false, false, false, true, false, false},
         true,
         "CS_SESSION_CLOSED : Case 3",
         "Unable to connect server.",
         true,
         true,
         false,
         3000},
        {{3, true}, true, "", "", false, false, true, 3000},
        {{0}, true, "", "", false, false, false, 3000},
        {{1, true}, false, "", "", false, false, false, 3000},
        {{2, false, true}, false, "", "", false, false, false, 3000},
    };
    for (const Case &c : cases) {
        const TLoginTimerRow row = LoginTimerRow(c.In);
        SCOPED_TRACE(c.In.State);
        EXPECT_EQ(row.Show, c.Show);
        // A row that is not shown has no further meaning, so the remaining columns of such table
        // entries are fillers and are not compared.
        if (!row.Show)
            continue;
        EXPECT_STREQ(row.CaseTrace, c.CaseTrace);
        EXPECT_EQ(row.StatusKey, Q(c.Status));
        EXPECT_EQ(row.SetReconnect, c.Reconnect);
        EXPECT_EQ(row.SwitchAddress, c.Switch);
        EXPECT_EQ(row.Enable, c.Enable);
        EXPECT_EQ(row.Interval, c.Interval);
    }
    // The table has no column for this flag, so it is checked apart from the rows.
    EXPECT_TRUE(LoginTimerRow({3, true}).KeepStatus);
}

TEST(SessionRules, VersionGate) {
    // Both the number and the form count: 12 fails for want of a dot and x.1 for want of a number.
    // 10.0 passes although it starts with the same digit as the rejected 1.4(3).
    EXPECT_FALSE(IsSystemVersionSupported(Q("1.4(3)")));
    EXPECT_FALSE(IsSystemVersionSupported(Q("12")));
    EXPECT_FALSE(IsSystemVersionSupported(Q("x.1")));
    EXPECT_TRUE(IsSystemVersionSupported(Q("10.0")));
    EXPECT_TRUE(IsSystemVersionSupported(Q("2.0")));
}

class AdminPasswordTest : public ConsoleTest {};

// The order matters: nothing stored, then a default, then an older stored value, then a new one
// over it. Each stage relies on the state the previous one left.
TEST_F(AdminPasswordTest, Store) {
    // None stored, no installation default: no administrator login at all.
    EXPECT_FALSE(ReadAdminPassword().has_value());
    // A missing password must not count as an empty one, or a blank entry would log in.
    EXPECT_FALSE(CheckAdminPassword(""));
    EXPECT_FALSE(CheckAdminPassword("anything"));
    // The installation's default, in the stored form.
    WriteBytes(ProgramDir() + Q("/Data/Installation.ini"),
               (Q("[Administrator]\nDefault Password=") + MakeAdminPasswordHash("install-pw", 10) + Q("\n"))
                   .toUtf8());
    EXPECT_TRUE(CheckAdminPassword("install-pw"));
    EXPECT_FALSE(CheckAdminPassword("Install-pw"));
    // The older scrambled form is still accepted, exactly.
    std::string older = "OldSecret1";
    // Scrambles the string in place, so from here on it holds the stored form and the checks below
    // spell out the plain text.
    ScramblePassword(older);
    // Written straight to the registry because WriteAdminPassword produces only the marked form.
    TRegistry registry(TRegistryRoot::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(Q("Software\\Ovarn\\Korvo\\Pultra"), true));
    ASSERT_TRUE(registry.WriteString(Q("Admin"), QString::fromStdString(older)));
    EXPECT_TRUE(CheckAdminPassword("OldSecret1"));
    EXPECT_FALSE(CheckAdminPassword("oldsecret1"));
    EXPECT_FALSE(CheckAdminPassword("install-pw")) << "a stored value replaces the default";
    // Written always in the marked form, never holding the password.
    ASSERT_TRUE(WriteAdminPassword("NewSecret99", 10));
    const QString stored = ReadAdminPassword().value_or(QString());
    EXPECT_TRUE(stored.startsWith(AdminPasswordMarker));
    EXPECT_FALSE(stored.contains(Q("NewSecret99")));
    EXPECT_TRUE(CheckAdminPassword("NewSecret99"));
    EXPECT_FALSE(CheckAdminPassword("newsecret99"));
    EXPECT_FALSE(CheckAdminPassword("OldSecret1"));
    // Two writes of one password differ by their salt.
    EXPECT_NE(MakeAdminPasswordHash("x", 10), MakeAdminPasswordHash("x", 10));
    // A value with the marker but malformed fields after it is a plain mismatch.
    EXPECT_FALSE(MatchesAdminPasswordValue("x", AdminPasswordMarker + Q("10$bad$bad")));
}

// The site's default is read before the one an older installation kept in the program folder.
TEST_F(AdminPasswordTest, TheSitesDefaultComesBeforeTheProgramFolders) {
    const auto write = [](const QString &path, const char *password) {
        WriteBytes(path,
                   (Q("[Administrator]\nDefault Password=") + MakeAdminPasswordHash(password, 10) + Q("\n"))
                       .toUtf8());
    };
    write(ProgramDir() + Q("/Data/Installation.ini"), "older-pw");
    // Shows that the older file is in use at first, so its later rejection can only come from the
    // site's file.
    EXPECT_TRUE(CheckAdminPassword("older-pw"));
    // A site file without the key leaves the older default in force.
    WriteBytes(SiteDir() + Q("/Installation.ini"), "[Administrator]\n");
    EXPECT_TRUE(CheckAdminPassword("older-pw"));
    write(SiteDir() + Q("/Installation.ini"), "site-pw");
    EXPECT_TRUE(CheckAdminPassword("site-pw"));
    EXPECT_FALSE(CheckAdminPassword("older-pw"));
    EXPECT_EQ(AdminPasswordStore().File, SiteDir() + Q("/Installation.ini"));
    EXPECT_FALSE(AdminPasswordStore().MachineWide);
}

// A settings file the operator cannot read holds no default for them, and checking against it does not
// throw out of the login.
TEST_F(AdminPasswordTest, AnUnreadableInstallationSettingsFileHoldsNoDefault) {
    // Creates a directory under the file's name. It cannot be read as a file whatever rights the
    // test runs with, which permission bits would not ensure.
    ASSERT_TRUE(QDir().mkpath(ProgramDir() + Q("/Data/Installation.ini")));
    EXPECT_TRUE(ReadDefaultAdminPassword().isEmpty());
    EXPECT_FALSE(CheckAdminPassword("install-pw"));
}
