#pragma once
// The console's main window logged in to the in-process small phone system, for tests that play
// calls or session events against it. Make one in a test (or as a test fixture's member), then
//     ASSERT_TRUE(window.LogIn());
// LogIn writes the profile "Desk" (user Extn201 on 127.0.0.1 and the fake's port) as the last one
// used, makes TPultraForm, answers the start-up login dialog with the password and OK, and waits for
// "Connected" in the status bar. Then Form() is the window and Phone() the phone system:
// Phone().CallControl() sends call-control messages and records what the console sent,
// Phone().Files() serves the data files and records the requests, Phone().Phone() is the link.
// MessageBoxes() holds the texts of the message boxes shown (each answered OK); every modal dialog
// after the login is answered Cancel unless the test sets its own runner (SetModalRunner). The
// destructor frees the window, stops the phone system and fails the test when a thread is left.
// With EnableMessaging before LogIn the window goes on to log in to a portal of its own (Portal()).
#include "tests/support/MainWindowSandbox.h"
#include "tests/support/SmallPhoneSystem.h"
#include "tests/support/SmallPortal.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class LoggedInMainWindow : public MainWindowSandbox {
public:
    LoggedInMainWindow();
    ~LoggedInMainWindow() override;

    // Makes the window and logs in through the start-up dialog; fails unless "Connected" shows.
    ::testing::AssertionResult LogIn();
    // The same in demo mode ("-demo"): the link still opens to the phone system, but the demo engine
    // answers the session and the data files.
    ::testing::AssertionResult LogInDemo();
    // Makes the window and logs in as the administrator, which opens no connection; fails unless
    // the start-up got through in administrator mode.
    ::testing::AssertionResult LogInAsAdministrator();

    SmallPhoneSystem &Phone() const { return *m_Phone; }
    // The operator's credentials the phone system takes, and the profile file in use.
    static std::string UserName();
    std::string Password() const { return m_Password; }
    QString ProfilePath() const;
    // Adds sections to the profile before LogIn reads it.
    void AppendToProfile(const QByteArray &sections) const;

    // Before LogIn: starts a portal that takes the operator with this window's password, names it in
    // the addresses file the phone system serves and turns "Enabled Instant Messaging" on in the
    // profile, so that the logged-in window goes on to log in to messaging. Portal() is null until then.
    void EnableMessaging();
    SmallPortal *Portal() const { return m_Portal.get(); }

    // The texts of the short-code requests with that code the console sent, in order; and a wait
    // until there are at least `count` of them.
    QStringList ShortCodeTexts(int code) const;
    bool WaitForShortCodes(int code, int count, int timeoutMs = 5000) const;
    // Every short-code request the console sent whose text starts with `prefix`, in order, as
    // "<code> <text>".
    QStringList ShortCodeRequests(const QString &prefix) const;

    // Stops the phone system (its port closed) and starts it again on the same port.
    void StopPhoneSystem();
    void StartPhoneSystem();

private:
    ::testing::AssertionResult LogInWith(const QStringList &arguments);
    // Every short-code request: its code and first text.
    std::vector<std::pair<int, QString>> ShortCodes() const;

    std::string m_Password;
    std::uint16_t m_Port = 0;
    std::unique_ptr<SmallPhoneSystem> m_Phone;
    std::unique_ptr<SmallPortal> m_Portal;
};
