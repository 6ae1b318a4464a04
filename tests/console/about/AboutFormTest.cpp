/*
 * Builds the about dialog and the splash screen against a small German language file and checks
 * their captions, version line, sizes and region-dependent company label. The language file has to
 * be in place before a form is constructed, and so does the region in the registry. Both forms
 * hold the same kind of frame, so the label and version checks are made on each.
 */
#include "console/Utilities.h"
#include "console/about/AboutFormUnit.h"
#include "console/about/AboutFrameUnit.h"
#include "console/about/SplashScreenUnit.h"
#include "console/widgets/Dialogutilunit.h"
#include "platform/Registry.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

class AboutFormTest : public ConsoleTest {
protected:
    // Runs after the base class has set up the folders, so Path() is usable. The base destructor
    // clears g_LanguageFile again.
    AboutFormTest() {
        g_LanguageFile = Path(QStringLiteral("Pultra.ini"));
        WriteBytes(g_LanguageFile,
                   "[Translations]\nAboutForm.Caption=Info\nAboutForm.CloseButton.Caption=Schliessen\n"
                   "[Messages]\nVersion=Fassung\n");
    }
    // The modal runner is set globally and would otherwise stay in place for later tests.
    ~AboutFormTest() override { SetModalRunner(nullptr); }

    // Creates the key if needed, as the test's registry starts empty. A failed ASSERT leaves only
    // this helper, not the calling test.
    static void SetNation(const QString &nation) {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Control Panel\\International\\Geo"), true));
        ASSERT_TRUE(registry.WriteString(QStringLiteral("Nation"), nation));
    }
};

TEST_F(AboutFormTest, TranslatedWithVersionAndClose) {
    TAboutForm form(nullptr, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(form.CloseButton->text(), QStringLiteral("Schliessen"));
    EXPECT_EQ(form.AboutFrame->VersionLabel->text(), QStringLiteral("Fassung ") + GetDisplayVersion());
    // The numbers that --version and the package show, in their order.
    EXPECT_EQ(form.AboutFrame->VersionLabel->text(), QStringLiteral("Fassung %1.%2.%3 Build %4")
                                                         .arg(PULTRA_VERSION_MAJOR)
                                                         .arg(PULTRA_VERSION_MINOR)
                                                         .arg(PULTRA_VERSION_PATCH)
                                                         .arg(PULTRA_VERSION_BUILD + 0));
    // No region has been written in this test, so this is the label's default text.
    EXPECT_EQ(form.AboutFrame->HollexLabel->text(), QStringLiteral("Ovarn Hollex"));
    EXPECT_EQ(form.AboutFrame->OvarnLabel->text(), QStringLiteral("Pultra"));
    EXPECT_EQ(form.AboutFrame->size(), QSize(540, 400));
    // isHidden() is asked because the form is never shown up to here; isVisible() would be false
    // for every child.
    EXPECT_TRUE(form.AboutFrame->UnofficialLabel->isHidden());
    EXPECT_EQ(form.AboutFrame->RightsLabel->textFormat(), Qt::PlainText);

    // Stands in for the modal event loop: it sends Escape and returns the dialog's result instead
    // of waiting for a user.
    SetModalRunner([](QDialog *dialog) {
        PressKey(dialog, Qt::Key_Escape);
        return dialog->result();
    });
    // Escape must give 2, not the 0 of QDialog::Rejected.
    EXPECT_EQ(ShowModalNoShortCut(&form), 2);
}

TEST_F(AboutFormTest, JapaneseRegionShowsHollex) {
    // Written before either form is built, because the label is checked straight after
    // construction.
    SetNation(QStringLiteral("122"));
    TAboutForm form(nullptr, nullptr);
    EXPECT_EQ(form.AboutFrame->HollexLabel->text(), QStringLiteral("Hollex"));
    TSplashScreen splash(nullptr);
    EXPECT_EQ(splash.AboutFrame1->HollexLabel->text(), QStringLiteral("Hollex"));
}

TEST_F(AboutFormTest, SplashScreen) {
    TSplashScreen splash(nullptr);
    EXPECT_EQ(splash.AboutFrame1->size(), QSize(640, 480));
    EXPECT_EQ(splash.AboutFrame1->VersionLabel->text(), QStringLiteral("Fassung ") + GetDisplayVersion());
    EXPECT_EQ(splash.AboutFrame1->HollexLabel->text(), QStringLiteral("Ovarn Hollex"));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
}

} // namespace
