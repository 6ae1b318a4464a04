// The status-bar area logged in to the small phone system: the product addresses and their local
// copy, the login history in the tool bar, and the profile commands (options pages, Save Profile As).
#include "console/Browseutilunit.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/directoryview/SearchListModel.h"
#include "console/mainform/layout/ToolBarOverflow.h"
#include "console/mainform/messaging/InstantMessaging.h"
#include "console/settings/AdminPassword.h"
#include "console/settings/Login.h"
#include "console/settings/LoginRules.h"
#include "console/settings/Options.h"
#include "console/settings/ServerAddresses.h"
#include "console/settings/UserProfile.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/Korvo.h"
#include "platform/StringList.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/PhoneSystemFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr int kWaitMs = 15000;

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.LogIn()); }
    void TearDown() override { SetSaveFileHook(nullptr); }
    TPultraForm &Form() { return window.Form(); }
    // Waits until the login history of the login is shown.
    bool HistoryShown() {
        return PumpEventsUntil([&] { return Form().StatusBarArea().LoginHistoryTimer()->isActive(); },
                               kWaitMs);
    }

    LoggedInMainWindow window;
};

} // namespace

TEST_F(StatusBarTest, TheFirstAddressesReplyFillsTheRecordAndTheLocalCopyALaterOneChangesNothing) {
    ASSERT_TRUE(PumpEventsUntil([&] { return !Form().StatusBarArea().ServerAddressesPending(); }, kWaitMs));
    EXPECT_TRUE(Form().Session().ServerAddresses().Loaded);
    EXPECT_EQ(Form().Session().ServerAddresses().PrimaryAddress, Q("127.0.0.1"));
    EXPECT_FALSE(Form().InstantMessagingMenuItem->isVisible()) << "no portal, no cloud account";
    ASSERT_TRUE(QFile::exists(ServersConfigPath()));
    EXPECT_EQ(ReadServersConfig(), Q("<Addresses><hollex><ipaddr>127.0.0.1</ipaddr></hollex></Addresses>"));
    // Messaging's part of the status bar: no portal and no cloud account, so no image and no text.
    EXPECT_TRUE(PumpEventsUntil([&] { return Form().Messaging().PresenceImage() == -1; }, kWaitMs));
    EXPECT_EQ(Form().ConnectionStatusPanel->text(), Q("Connected"));

    // A second reply, as after the next login of the process: neither parsed nor written.
    const QByteArray file = FileBytes(ServersConfigPath());
    const std::string second = "<hollex><ipaddr>10.9.9.9</ipaddr></hollex>";
    ASSERT_TRUE(gp_Korvo && gp_Korvo->OnTFTPPultraAddresses);
    gp_Korvo->OnTFTPPultraAddresses(gp_Korvo, reinterpret_cast<const std::uint8_t *>(second.data()),
                                    static_cast<int>(second.size()));
    EXPECT_EQ(Form().Session().ServerAddresses().PrimaryAddress, Q("127.0.0.1"));
    EXPECT_EQ(FileBytes(ServersConfigPath()), file);
}

// The portal named by a host name that a slow name server answers late: the window runs on while it
// is looked up, and messaging signs in to the portal once the address is in.
TEST(StatusBarPortal, ThePortalNamedByAHostNameIsSignedInToOnceItsLateAnswerComes) {
    LoggedInMainWindow window;
    window.EnableMessaging();
    // The addresses come when the test asks for them, with its resolver in place.
    window.Phone().Files().RemoveFile("nasystemw/pultra_addresses");
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    ASSERT_TRUE(form.StatusBarArea().ServerAddressesPending());
    std::vector<std::pair<QString, THostAnswer>> asked;
    form.Session().ServerAddressReader().SetResolver([&](const QString &name, QObject *, THostAnswer answer) {
        asked.emplace_back(name, std::move(answer));
    });
    window.Portal()->Serve(window.Phone().Files(), Q("portal.slow.test"));
    ASSERT_TRUE(gp_Korvo->TFTPPultraAddresses());
    ASSERT_TRUE(PumpEventsUntil([&] { return !asked.empty(); }, kWaitMs));
    EXPECT_EQ(asked[0].first, Q("portal.slow.test"));
    EXPECT_FALSE(form.StatusBarArea().ServerAddressesPending());
    EXPECT_TRUE(form.InstantMessagingMenuItem->isVisible()) << "configured before its address is known";
    EXPECT_TRUE(ReadServersConfig().contains(Q("portal.slow.test")));

    // While the name server is silent the window's timers fire, and no sign-in is tried.
    bool fired = false;
    QTimer::singleShot(50, &form, [&] { fired = true; });
    ASSERT_TRUE(PumpEventsUntil([&] { return fired; }, kWaitMs));
    EXPECT_FALSE(form.Messaging().PortalAdaptorExists());
    EXPECT_EQ(window.Portal()->Server().Connections(), 0);

    asked[0].second(Q("127.0.0.1"));
    EXPECT_EQ(form.Session().ServerAddresses().PortalPrimaryResolved, Q("127.0.0.1"));
    ASSERT_TRUE(PumpEventsUntil([&] { return form.Messaging().PortalAdaptorLoggedIn(); }, kWaitMs));
    EXPECT_EQ(asked.size(), 1u);
}

// A failed login during an outage reads the saved addresses file: the portal's name there is looked
// up off the way, the login dialog runs on meanwhile, and the late answer reaches the record.
TEST(StatusBarPortal, AFailedLoginLooksUpTheSavedPortalNameWhileTheDialogRunsOn) {
    LoggedInMainWindow window;
    const std::string saved = PhoneSystemFixtures::PortalAddresses(1, 2, 0, 0, Q("portal.slow.test"));
    WriteServersConfig(WrapServerAddresses(reinterpret_cast<const std::uint8_t *>(saved.data()),
                                           static_cast<int>(saved.size())));
    window.StopPhoneSystem();
    std::vector<std::pair<QString, THostAnswer>> asked;
    bool fired = false;
    bool waitedForAddress = false;
    QString resolved;
    window.MakeForm({}, [&](TLoginForm *dialog) {
        return MainWindowSandbox::RunLoginDialog(dialog, [&](TLoginForm *d) {
            TSessionController &session = PultraForm->Session();
            session.ServerAddressReader().SetResolver(
                [&](const QString &name, QObject *, THostAnswer answer) {
                    asked.emplace_back(name, std::move(answer));
                });
            d->UserPasswordEdit->setText(QString::fromStdString(window.Password()));
            d->OKButton->click();
            if (!PumpEventsUntil([&] { return !asked.empty(); }, kWaitMs))
                return;
            QTimer::singleShot(50, d, [&] { fired = true; });
            PumpEventsUntil([&] { return fired; }, kWaitMs);
            waitedForAddress = session.ServerAddresses().PortalPrimaryConfigured &&
                               session.ServerAddresses().PortalPrimaryResolved.isEmpty() &&
                               PultraForm->InstantMessagingMenuItem->isVisible();
            asked[0].second(Q("192.0.2.7"));
            resolved = session.ServerAddresses().PortalPrimaryResolved;
            d->CancelButton->click();
        });
    });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, Q("portal.slow.test"));
    EXPECT_TRUE(fired);
    EXPECT_TRUE(waitedForAddress);
    EXPECT_EQ(resolved, Q("192.0.2.7"));
}

TEST_F(StatusBarTest, TheLoginHistoryShowsInTheToolBarUntilItsTimerTicks) {
    ASSERT_TRUE(HistoryShown());
    EXPECT_EQ(Form().StatusBarArea().LoginFailedCount(), 2);
    const QString date = DateTimeText(QDateTime::fromSecsSinceEpoch(1765785600, Qt::UTC).toLocalTime());
    const QString last = Q("Last successful login was on ") + date;
    const QString failed = Q("2 failed login attempt since last successful login.");
    EXPECT_EQ(Form().lblLastLogin->text(), last);
    EXPECT_EQ(Form().lblFailedAttempt->text(), failed);
    EXPECT_EQ(Form().lblLoginDetails->toolTip(), last + Q("\n") + failed);

    // Wide: both labels at the bar's right end, below each other.
    Form().resize(2600, 700);
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().lblLastLogin->isVisible(); }, kWaitMs));
    EXPECT_TRUE(Form().lblFailedAttempt->isVisible());
    EXPECT_FALSE(Form().lblLoginDetails->isVisible());
    const int barWidth = Form().MainToolBar->width();
    EXPECT_EQ(Form().lblLastLogin->geometry().right() + 1, barWidth);
    EXPECT_EQ(Form().lblFailedAttempt->geometry().right() + 1, barWidth);
    EXPECT_GT(Form().lblFailedAttempt->y(), Form().lblLastLogin->y());

    // Narrow: the short form, its hint carrying both texts.
    Form().resize(500, 700);
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().lblLoginDetails->isVisible(); }, kWaitMs));
    EXPECT_FALSE(Form().lblLastLogin->isVisible());
    EXPECT_FALSE(Form().lblFailedAttempt->isVisible());
    EXPECT_EQ(Form().lblLoginDetails->text(), Q("LoginDetails"));

    QTimer *timer = Form().StatusBarArea().LoginHistoryTimer();
    EXPECT_EQ(timer->interval(), 120000);
    timer->start(1);
    ASSERT_TRUE(PumpEventsUntil([&] { return !timer->isActive(); }, kWaitMs));
    EXPECT_FALSE(Form().lblLastLogin->isVisible());
    EXPECT_FALSE(Form().lblFailedAttempt->isVisible());
    EXPECT_FALSE(Form().lblLoginDetails->isVisible());
    // Once the timer is off a resize shows nothing again.
    Form().resize(2600, 700);
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().MainToolBar->width() > 2000; }, kWaitMs));
    EXPECT_FALSE(Form().lblLastLogin->isVisible());
}

// At the size a first start gives the window and narrower or wider, the label the history shows
// stands clear of every tool button and of the overflow button, and the bar gives its room back
// once the history is gone.
TEST_F(StatusBarTest, TheLoginHistoryCoversNoToolButton) {
    ASSERT_TRUE(HistoryShown());
    Form().show();
    // Shown as it came in, before any resize.
    EXPECT_TRUE(Form().lblLastLogin->isVisible() || Form().lblLoginDetails->isVisible());
    QToolBar *bar = Form().MainToolBar;
    for (const QSize size : {QSize(800, 635), QSize(640, 635), QSize(1000, 635), QSize(2600, 700)}) {
        SCOPED_TRACE(size.width());
        Form().resize(size);
        ASSERT_TRUE(PumpEventsUntil([&] { return bar->width() == size.width(); }, kWaitMs));
        QLabel *shown = nullptr;
        for (QLabel *label : {Form().lblLastLogin, Form().lblLoginDetails})
            if (label->isVisible())
                shown = label;
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->text().isEmpty());
        EXPECT_LE(shown->geometry().right(), bar->width() - 1);
        for (QWidget *child : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || qobject_cast<QLabel *>(child) || child->isWindow())
                continue;
            EXPECT_FALSE(child->geometry().intersects(shown->geometry()))
                << child->objectName().toStdString() << " under " << shown->text().toStdString();
        }
        EXPECT_TRUE(Form().ConferenceRoom1Button->isVisible() ||
                    HiddenToolButtons(bar).contains(Form().ConferenceRoom1Button));
    }
    Form().resize(800, 635);
    const QList<QToolButton *> hiddenWithLabel = HiddenToolButtons(bar);
    Form().StatusBarArea().LoginHistoryTimerTimer();
    EXPECT_FALSE(Form().lblLoginDetails->isVisible());
    EXPECT_EQ(bar->contentsMargins(), QMargins());
    ASSERT_TRUE(
        PumpEventsUntil([&] { return HiddenToolButtons(bar).size() <= hiddenWithLabel.size(); }, kWaitMs));
}

// The history is the logged-in user's: a login as the administrator, who has none, takes the last
// user's off the tool bar.
TEST_F(StatusBarTest, TheAdministratorModeShowsNoLoginHistoryOfTheLastUser) {
    ASSERT_TRUE(HistoryShown());
    Form().resize(2600, 700);
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().lblFailedAttempt->isVisible(); }, kWaitMs));
    const std::string password = "admin-" + window.Password();
    ASSERT_TRUE(WriteAdminPassword(password, 1000));
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *d) {
        d->UserNameEdit->setText(AdminUserName);
        d->UserPasswordEdit->setText(QString::fromStdString(password));
        d->OKButton->click();
    });
    Form().FileLogin->trigger();
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().Session().AdminMode(); }, kWaitMs));
    EXPECT_FALSE(Form().StatusBarArea().LoginHistoryTimer()->isActive());
    EXPECT_EQ(Form().StatusBarArea().LoginFailedCount(), 0);
    for (QLabel *label : {Form().lblLastLogin, Form().lblFailedAttempt, Form().lblLoginDetails})
        EXPECT_FALSE(label->isVisible()) << label->text().toStdString();
    // Nor does a resize bring them back.
    Form().resize(2000, 700);
    ASSERT_TRUE(PumpEventsUntil([&] { return Form().MainToolBar->width() == 2000; }, kWaitMs));
    EXPECT_FALSE(Form().lblFailedAttempt->isVisible());
    EXPECT_FALSE(Form().lblLastLogin->isVisible());
}

TEST_F(StatusBarTest, ALoginHistoryWithoutTwoNumbersChangesNothing) {
    ASSERT_TRUE(HistoryShown());
    const QString before = Form().lblLastLogin->text();
    const std::uint8_t reply[] = {0, 'x'};
    gp_Korvo->OnTFTPLoginHistory(gp_Korvo, reply, static_cast<int>(sizeof reply));
    EXPECT_EQ(Form().lblLastLogin->text(), before);
    EXPECT_EQ(Form().StatusBarArea().LoginFailedCount(), 2);
}

TEST_F(StatusBarTest, EveryOptionsCommandOpensItsPage) {
    const struct {
        std::function<void()> Command;
        int Page;
    } commands[] = {
        {[&] { Form().OptionsToolButton->click(); }, 0},
        {[&] { Form().ViewPreferences->trigger(); }, 5},
        {[&] { Form().IncomingCallsOptionsMenuItem->trigger(); }, 0},
        {[&] { Form().DoorEntryOptionsMenuItem->trigger(); }, 4},
        {[&] { Form().DirectoriesOptionsMenuItem->trigger(); }, 5},
        {[&] { Form().AppearanceOptionsMenuItem->trigger(); }, 9},
        {[&] { Form().PultraOptionsMenuItem->trigger(); }, 10},
        // Hidden without a portal, and the dialog then has no messaging page: it opens at the first.
        {[&] { Form().InstantMessagingMenuItem->trigger(); }, 0},
    };
    // Each command opens the options dialog at its page; the dialog is cancelled.
    int opened = 0;
    int page = -1;
    SetModalRunner([&](QDialog *dialog) {
        if (auto *options = qobject_cast<TOptionsForm *>(dialog)) {
            ++opened;
            page = options->OptionsPageControl->currentIndex();
        }
        return 2;
    });
    // The search view searches again after each: the search list follows the directory anew.
    int resets = 0;
    const QMetaObject::Connection counting =
        QObject::connect(Form().SearchItemsModel, &QAbstractItemModel::modelReset, [&] { ++resets; });
    for (const auto &c : commands) {
        const int before = opened;
        page = -1;
        const int refreshes = resets;
        c.Command();
        EXPECT_EQ(opened, before + 1) << c.Page;
        EXPECT_EQ(page, c.Page);
        EXPECT_GT(resets, refreshes) << c.Page;
    }
    QObject::disconnect(counting);
    SetModalRunner(nullptr);
    EXPECT_EQ(Form().ToolsOptions->actions().size(), 12);
}

TEST_F(StatusBarTest, SaveProfileAsRefusesATemplateAndWritesAPersonalProfile) {
    const QString folder = window.ProfilesFolder();
    TOpenFileRequest asked;
    QString answer = folder + Q("AdminTemplate1.pfs");
    SetSaveFileHook([&](const TOpenFileRequest &request, QString &chosen) {
        asked = request;
        chosen = answer;
        return true;
    });
    {
        QFile file(answer);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Profile Header]\r\nType=Template\r\n");
    }
    const QString before = Form().Profile().CurrentProfilePath();
    const std::size_t boxes = window.MessageBoxes().size();
    Form().FileSaveProfileAs->trigger();
    EXPECT_EQ(asked.Title, Q("Save Profile As"));
    EXPECT_EQ(asked.DefaultExtension, Q("pfs"));
    EXPECT_EQ(asked.Filter, Q("Pultra Profile Files (*.pfs)"));
    EXPECT_EQ(asked.Folder + Q("/"), folder);
    EXPECT_EQ(asked.FileName, Q("Desk.pfs"));
    ASSERT_EQ(window.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(window.MessageBoxes().back(),
              Q("AdminTemplate cannot be modified\r\n"
                "Please select an existing personal profile or create new profile"));
    EXPECT_EQ(Form().Profile().CurrentProfilePath(), before);
    EXPECT_TRUE(Form().Profile().ProfileSaveFailed());

    answer = folder + Q("Other.pfs");
    Form().FileSaveProfileAs->trigger();
    EXPECT_FALSE(Form().Profile().ProfileSaveFailed());
    EXPECT_TRUE(QFile::exists(answer));
    EXPECT_EQ(Form().Profile().CurrentProfilePath(), answer);
    EXPECT_EQ(Form().ProfileStatusPanel->text(), Q("Profile: Other "));
    EXPECT_EQ(Form().Session().LoginInfo().ProfilePath, answer);
    TProfileSections sections;
    EXPECT_EQ(TUserProfile(sections, answer).UserName(),
              QString::fromStdString(LoggedInMainWindow::UserName()));

    // A cancelled dialog is a Save Profile As that did not complete.
    SetSaveFileHook([](const TOpenFileRequest &, QString &) { return false; });
    Form().FileSaveProfileAs->trigger();
    EXPECT_TRUE(Form().Profile().ProfileSaveFailed());
    EXPECT_EQ(Form().Profile().CurrentProfilePath(), answer);
}

TEST(ProfileCommands, TheStartUpReadsTheUserProfilesWhereTheUserListWritesThem) {
    MainWindowSandbox sandbox;
    QDir().mkpath(sandbox.ProfilesFolder());
    QFile file(sandbox.ProfilesFolder() + Q("UserProfiles.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Other]\r\nx=1\r\n[User Profiles]\r\nExtn201=201\r\nExtn202=202\r\n");
    file.close();
    sandbox.MakeForm({}, [](TLoginForm *) { return 2; });
    const TStringList &profiles = sandbox.Form().Profile().UserProfilesList();
    ASSERT_EQ(profiles.Count(), 2);
    EXPECT_EQ(profiles.Values(Q("Extn202")), Q("202"));
}

TEST_F(StatusBarTest, HintsAndPassingMessagesNeverCoverTheConnectionAndProfileTexts) {
    TPultraForm &form = Form();
    form.show();
    ASSERT_TRUE(PumpEventsUntil([&] { return form.ConnectionStatusPanel->isVisible(); }, kWaitMs));
    ASSERT_EQ(form.ConnectionStatusPanel->text(), Q("Connected"));
    const QString profile = form.ProfileStatusPanel->text();
    ASSERT_FALSE(profile.isEmpty());
    // A hover hint, left standing as when a modal dialog opens under the pointer, and a message of
    // the bar itself.
    QStatusTipEvent hint(Q("Answer the selected call"));
    QApplication::sendEvent(form.AnswerCallButton, &hint);
    EXPECT_TRUE(form.StatusBar->currentMessage().isEmpty());
    form.StatusBar->showMessage(Q("passing"));
    // Then the link is lost.
    form.Session().SetConnectionState(CS_DISCONNECTED);
    for (QLabel *panel : {form.ConnectionStatusPanel, form.ProfileStatusPanel, form.MessagePanel})
        EXPECT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
    EXPECT_EQ(form.ConnectionStatusPanel->text(), Q("Disconnected"));
    EXPECT_EQ(form.ProfileStatusPanel->text(), profile);
}

TEST_F(StatusBarTest, RelabellingShowsEveryStatusTextAgain) {
    TPultraForm &form = Form();
    ASSERT_TRUE(HistoryShown());
    for (QLabel *label : {form.ConnectionStatusPanel, form.ProfileStatusPanel, form.lblLastLogin})
        label->setText(QString());
    form.StatusBarArea().UpdateLanguage();
    EXPECT_EQ(form.ConnectionStatusPanel->text(), Q("Connected"));
    EXPECT_TRUE(form.ProfileStatusPanel->text().contains(Q("Profile:")));
    EXPECT_TRUE(form.lblLastLogin->text().contains(Q("Last successful login was on")));
}
