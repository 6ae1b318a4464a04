// The logged-in main window with a portal of its own: the addresses file the phone system serves
// names it, and the profile has messaging on.
#include "console/mainform/PultraForm.h"
#include "console/settings/Templatesettings.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"

#include <QAction>
#include <gtest/gtest.h>

TEST(LoggedInMessaging, TheWindowReadsThePortalAndMessagingIsOn) {
    LoggedInMainWindow window;
    window.EnableMessaging();
    ASSERT_NE(window.Portal(), nullptr);
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    ASSERT_TRUE(
        PumpEventsUntil([&] { return form.Session().ServerAddresses().PortalPrimaryConfigured; }, 15000));
    const ServerAddresses_t &addresses = form.Session().ServerAddresses();
    EXPECT_EQ(addresses.PortalPrimaryResolved, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(addresses.PortalPrimaryPort, QString::number(window.Portal()->Port()));
    EXPECT_FALSE(addresses.PortalSecondaryConfigured);
    EXPECT_TRUE(form.InstantMessagingMenuItem->isVisible());
    ASSERT_NE(gp_TemplateSettings, nullptr);
    EXPECT_TRUE(gp_TemplateSettings->EnabledInstantMessaging);
}
