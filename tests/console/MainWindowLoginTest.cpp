// The main window logged in through its login dialog against the in-process small phone system.
#include "console/Dialogutilunit.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/SessionRules.h"
#include "console/settings/AdminPassword.h"
#include "console/settings/Login.h"
#include "engine/TelephonyEngine.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakePhoneSystemProcess.h"
#include "tests/support/LoggedInMainWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Upper limit in milliseconds for each wait; a wait ends as soon as its condition holds.
constexpr int kWaitMs = 15000;

// Looks for an exact name in the list of file requests as it stands now, so a caller has to ask
// again until the request has arrived.
bool Requested(SmallPhoneSystem &phone, const std::string &name) {
    const std::vector<std::string> requests = phone.Files().Requests();
    return std::find(requests.begin(), requests.end(), name) != requests.end();
}

} // namespace

TEST(MainWindowLogin, DigestLoginShowsConnectedAndAsksForTheAddressesAndTheLoginHistory) {
    LoggedInMainWindow window;
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.m_LoginForm->isVisible());
    EXPECT_EQ(form.m_ConnectionState, CS_CONNECTED);
    EXPECT_TRUE(form.Timer1Second->isActive());
    EXPECT_TRUE(window.MessageBoxes().empty());
    const std::vector<std::string> upgrades = window.Phone().Phone().UpgradeRequests();
    ASSERT_FALSE(upgrades.empty());
    // Digest credentials are computed from a challenge the server sends, so an earlier upgrade can
    // lack the header. That is why the last request is examined, and its text is printed on
    // failure.
    EXPECT_NE(upgrades.back().find("Authorization: Digest "), std::string::npos) << upgrades.back();
    // The files are asked for while events are processed, so the test pumps the event loop until
    // each name turns up. The order of the two requests is left open.
    EXPECT_TRUE(PumpEventsUntil([&] { return Requested(window.Phone(), "nasystemw/pultra_addresses"); }, kWaitMs));
    EXPECT_TRUE(PumpEventsUntil(
        [&] { return Requested(window.Phone(), "nasystemw/login_history/" + LoggedInMainWindow::UserName()); },
        kWaitMs));
}

