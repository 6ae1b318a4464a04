// The very first start on a machine (no program key): the start-up discovers the phone systems on
// loopback and, when more than one answers, lets the operator pick one in the browse dialog before
// the login dialog opens with its address.
#include "console/mainform/PultraForm.h"
#include "console/settings/HollexBrowseForm.h"
#include "console/settings/Login.h"
#include "tests/support/FakeDiscoveryResponder.h"
#include "tests/support/MainWindowSandbox.h"
#include "tests/support/TestFiles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kCancel = 2;

const std::vector<FakeDiscoveryAnswer> ThreeSystems = FakeDiscoveryResponder::ThreeControlUnits();

} // namespace

class BrowseStartUpTest : public ::testing::Test {
protected:
    BrowseStartUpTest() {
        window.ForgetProgramKey();
        StartUpSeams().DiscoveryAddress = QStringLiteral("127.0.0.1");
        StartUpSeams().DiscoveryPort = responder.Port();
        StartUpSeams().DiscoveryWaitSeconds = 2;
    }

    // Starts the window; the browse dialog's script runs inside its modal loop, the login dialog is
    // recorded and cancelled.
    void Start(const std::function<void(THollexBrowseForm *browse)> &browseScript) {
        window.MakeFormWithDialogs({}, [&](QDialog *dialog) {
            if (auto *browse = qobject_cast<THollexBrowseForm *>(dialog)) {
                shown.push_back("browse");
                return MainWindowSandbox::RunDialog(browse,
                                                    [browse, &browseScript] { browseScript(browse); });
            }
            if (auto *login = qobject_cast<TLoginForm *>(dialog)) {
                shown.push_back("login");
                loginAddress = login->PBXAddressEdit->text();
            }
            return kCancel;
        });
    }

    // The sandbox is made first, so that the responder's thread has ended before it counts threads.
    MainWindowSandbox window;
    FakeDiscoveryResponder responder;
    std::vector<std::string> shown;
    QString loginAddress = QStringLiteral("not shown");
};

TEST_F(BrowseStartUpTest, OKOnTheSecondRowPutsItsAddressIntoTheLoginDialog) {
    responder.SetAnswers(ThreeSystems);
    QStringList names;
    Start([&](THollexBrowseForm *browse) {
        for (int i = 0; i < browse->HollexListView->topLevelItemCount(); ++i)
            names << browse->HollexListView->topLevelItem(i)->text(THollexBrowseForm::NameColumn);
        browse->HollexListView->setCurrentItem(browse->HollexListView->topLevelItem(1));
        browse->OKButton->click();
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"browse", "login"}));
    EXPECT_EQ(names,
              QStringList({QStringLiteral("Main"), QStringLiteral("Branch"), QStringLiteral("Annex")}));
    EXPECT_EQ(loginAddress, QStringLiteral("127.0.0.3"));
    // The login dialog is the main window's own, kept after the browse dialog is gone.
    EXPECT_NE(window.Form().Session().LoginForm(), nullptr);
    // Cancelling that login ends the program, as at any first start.
    EXPECT_TRUE(window.Form().TerminateRequested());
}

TEST_F(BrowseStartUpTest, CancelOpensTheLoginDialogWithAnEmptyAddress) {
    responder.SetAnswers(ThreeSystems);
    Start([](THollexBrowseForm *browse) { browse->CancelButton->click(); });
    EXPECT_EQ(shown, (std::vector<std::string>{"browse", "login"}));
    EXPECT_TRUE(loginAddress.isEmpty()) << loginAddress.toStdString();
}

TEST_F(BrowseStartUpTest, OneAnswerOpensTheLoginDialogWithItsAddressAndNoBrowseDialog) {
    responder.SetAnswers({FakeDiscoveryResponder::ControlUnit("Branch", "HX50", "127.0.0.3")});
    Start([](THollexBrowseForm *browse) { browse->CancelButton->click(); });
    EXPECT_EQ(shown, std::vector<std::string>{"login"});
    EXPECT_EQ(loginAddress, QStringLiteral("127.0.0.3"));
    EXPECT_TRUE(responder.WaitForRequests(1, 5000));
}

TEST_F(BrowseStartUpTest, TheFirstLoginDialogOffersTheSitesAddressUnlessAPhoneSystemAnswered) {
    WriteFileBytes(window.Path(QStringLiteral("site/PultraConfig.xml")),
                   "<?xml version=\"1.0\"?>\n<Pultra><HollexServer>192.0.2.10</HollexServer></Pultra>\n");
    const struct {
        const char *Name;
        std::vector<FakeDiscoveryAnswer> Answers;
        const char *Address;
    } cases[] = {
        {"none answers", {}, "192.0.2.10"},
        {"one answers", {FakeDiscoveryResponder::ControlUnit("Branch", "HX50", "127.0.0.3")}, "127.0.0.3"},
        {"several answer, browse cancelled", ThreeSystems, "192.0.2.10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        window.FreeForm();
        window.ForgetProgramKey();
        shown.clear();
        loginAddress = QStringLiteral("not shown");
        responder.SetAnswers(c.Answers);
        Start([](THollexBrowseForm *browse) { browse->CancelButton->click(); });
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "login");
        EXPECT_EQ(loginAddress, QString::fromUtf8(c.Address));
    }
}
