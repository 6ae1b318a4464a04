/*
 * Checks how a message box turns its flags into buttons, icon, default button, layout and result.
 * Forms are built but not run in a modal loop: tests click their buttons or press Escape directly
 * and read the dialog result. Where the code under test would run a dialog, a runner set with
 * SetModalRunner takes over and supplies the answer, and a hook set with SetMessageBoxHook can
 * answer ShowMessageBox. Both are global, like the application shortcut, so the fixture clears
 * them after each test.
 */
#include "console/widgets/MessageBox.h"

#include "console/widgets/Dialogutilunit.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <vector>

namespace {

class MessageBoxTest : public ConsoleTest {
protected:
    ~MessageBoxTest() override {
        // These callbacks capture locals of the test body by reference, so one left in place would
        // use dead variables when a later test opens a box.
        SetModalRunner(nullptr);
        SetMessageBoxHook(nullptr);
        SetApplicationShortCut(nullptr);
    }

    // Builds the box without showing it; the null third argument means no skin.
    std::unique_ptr<TMessageBoxForm> MakeBox(uint32_t flags, bool upgrade = false,
                                             const QString &text = QStringLiteral(" Message")) {
        return std::make_unique<TMessageBoxForm>(nullptr, upgrade, nullptr, flags, QStringLiteral("Caption"),
                                                 text);
    }

    static std::vector<QPushButton *> Shown(const TMessageBoxForm &form) {
        std::vector<QPushButton *> shown;
        // The forms are not shown, so isVisible would be false for every button; isHidden reports
        // only those that were hidden explicitly. The order from Button1 to Button4 is kept, which
        // the callers rely on for captions and positions.
        for (QPushButton *b : {form.Button1, form.Button2, form.Button3, form.Button4})
            if (!b->isHidden())
                shown.push_back(b);
        return shown;
    }

    static void PressEscape(QWidget *form) { PressKey(form, Qt::Key_Escape); }
};

// Captions and Results run in parallel: the button at index i must give the result at index i.
struct TButtonsCase {
    uint32_t Flags;
    std::vector<const char *> Captions;
    std::vector<int> Results;
    int Escape; // the result Escape gives, 0 when it does nothing
};

TEST_F(MessageBoxTest, ButtonsAndReturnCodes) {
    // Escape gives Cancel where there is one and No for plain Yes/No; with OK alone or
    // Abort/Retry/Ignore it does nothing. The set numbers 6 and 15 fall back to a single OK.
    // MB_HELP adds a button to the set, and clicking it leaves the result at 0.
    const TButtonsCase cases[] = {
        {MB_OK, {"OK"}, {IDOK}, 0},
        {MB_OKCANCEL, {"OK", "Cancel"}, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {"&Abort", "&Retry", "&Ignore"}, {IDABORT, IDRETRY, IDIGNORE}, 0},
        {MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO, {"&Yes", "&No"}, {IDYES, IDNO}, IDNO},
        {MB_RETRYCANCEL, {"&Retry", "Cancel"}, {IDRETRY, IDCANCEL}, IDCANCEL},
        {6, {"OK"}, {IDOK}, 0},
        {15, {"OK"}, {IDOK}, 0},
        {MB_OKCANCEL | MB_HELP, {"OK", "Cancel", "&Help"}, {IDOK, IDCANCEL, 0}, IDCANCEL},
    };
    for (const TButtonsCase &c : cases) {
        SCOPED_TRACE(c.Flags);
        for (std::size_t i = 0; i < c.Captions.size(); ++i) {
            // Each click gets a fresh box, since the one before has already set a result; a set of
            // three buttons builds three boxes here and a fourth for Escape.
            auto form = MakeBox(c.Flags);
            const std::vector<QPushButton *> shown = Shown(*form);
            ASSERT_EQ(shown.size(), c.Captions.size());
            EXPECT_EQ(shown[i]->text(), QString::fromLatin1(c.Captions[i]));
            form->setResult(0);
            shown[i]->click();
            EXPECT_EQ(form->result(), c.Results[i]) << c.Captions[i];
        }
        auto form = MakeBox(c.Flags);
        form->setResult(0);
        PressEscape(form.get());
        EXPECT_EQ(form->result(), c.Escape);
    }
}

TEST_F(MessageBoxTest, ShowMessageBoxMapsTheModalResult) {
    int answer = 0;
    uint32_t seenFlags = 0;
    QString seenText;
    // The runner returns answer, captured by reference, so the loops below can change the modal
    // result without setting a new runner.
    SetModalRunner([&](QDialog *dialog) {
        auto *form = qobject_cast<TMessageBoxForm *>(dialog);
        // A dialog of another type leaves the text empty, so the test fails at the comparison and
        // does not crash here.
        seenText = form ? form->Message->text() : QString();
        return answer;
    });
    MessageBoxInfo_t info;
    info.Text = QStringLiteral("Unable to save profile.\r\nThe folder cannot be written.");
    info.Caption = QStringLiteral("Hollex Pultra");
    info.Flags = MB_YESNO | MB_ICONQUESTION;
    // The comma expression sets the modal result before the call. Codes 1 to 7, IDOK to IDNO, come
    // back unchanged.
    for (int code : {1, 2, 3, 4, 5, 6, 7})
        EXPECT_EQ((answer = code, ShowMessageBox(info)), code);
    // Everything outside that range becomes 0, starting with its neighbours 0 and 8.
    for (int code : {0, 8, -1, 42})
        EXPECT_EQ((answer = code, ShowMessageBox(info)), 0);
    // The text as it stands, every line starting at the same place.
    EXPECT_EQ(seenText, QStringLiteral("Unable to save profile.\r\nThe folder cannot be written."));

    // The hook goes before the runner, whose answer is still 42 and would give 0. It receives the
    // flags whole, icon bits included.
    SetMessageBoxHook([&](const MessageBoxInfo_t &given) {
        seenFlags = given.Flags;
        return IDNO;
    });
    EXPECT_EQ(ShowMessageBox(info), IDNO);
    EXPECT_EQ(seenFlags, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(MessageBoxTest, QuestionWithEscape) {
    // 0x24 is MB_YESNO, 4, together with MB_ICONQUESTION, 0x20.
    auto form = MakeBox(0x24);
    EXPECT_FALSE(form->QuestionImage->isHidden());
    EXPECT_TRUE(form->StopImage->isHidden());
    EXPECT_TRUE(form->InformationImage->isHidden());
    EXPECT_TRUE(form->ExclamationImage->isHidden());
    PressEscape(form.get());
    EXPECT_EQ(form->result(), IDNO);
}

TEST_F(MessageBoxTest, IconsByFlags) {
    const std::pair<uint32_t, QLabel * TMessageBoxForm::*> cases[] = {
        {0x10, &TMessageBoxForm::StopImage},
        {0x20, &TMessageBoxForm::QuestionImage},
        {0x30, &TMessageBoxForm::ExclamationImage},
        {0x40, &TMessageBoxForm::InformationImage},
    };
    for (const auto &[flags, image] : cases) {
        auto form = MakeBox(flags);
        // Counting the labels makes sure that the right icon is the only one, not just that it is
        // there.
        int shown = 0;
        for (QLabel *label :
             {form->StopImage, form->QuestionImage, form->ExclamationImage, form->InformationImage})
            shown += label->isHidden() ? 0 : 1;
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(((*form).*image)->isHidden()) << flags;
        // The message stands right of the icon, the icon centred in the panel.
        EXPECT_EQ(form->Message->x(), 32 + 16 + 10);
        // The icon is 32 pixels high, so in a panel of 64 it would start at 16.
        EXPECT_EQ(((*form).*image)->y(), (form->FormPanel->height() - 32) / 2);
    }
    // 0x50 selects none of the four icons, so the message starts at the plain margin of 16.
    auto plain = MakeBox(0x50);
    EXPECT_EQ(plain->Message->x(), 16);
}

TEST_F(MessageBoxTest, UpgradeButtons) {
    auto form = MakeBox(0x24, true);
    const std::vector<QPushButton *> shown = Shown(*form);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->text(), QStringLiteral("&Upgrade Now"));
    EXPECT_EQ(shown[1]->text(), QStringLiteral("&Later"));
    EXPECT_EQ(shown[0]->width(), 159); // trunc(1.7 x 94)
    EXPECT_EQ(shown[1]->width(), 159);
    // Only the caption and width change; the result is still IDYES, so callers handle it as an
    // ordinary question.
    shown[0]->click();
    EXPECT_EQ(form->result(), IDYES);
    // The upgrade flag means nothing without the Yes/No set.
    EXPECT_EQ(MakeBox(MB_OK, true)->Button1->text(), QStringLiteral("OK"));
}

TEST_F(MessageBoxTest, HelpLeavesTheBoxOpen) {
    auto form = MakeBox(MB_OKCANCEL | MB_HELP);
    int ran = 0;
    // Stands in for the modal loop: it clicks Help while the box is "running" and returns the
    // result, which stays 0 because Help does not close the box with an answer.
    SetModalRunner([&](QDialog *dialog) {
        ++ran;
        dialog->setResult(0);
        form->Button3->click();
        return dialog->result();
    });
    EXPECT_EQ(form->Button3->text(), QStringLiteral("&Help"));
    EXPECT_EQ(ShowModalNoShortCut(form.get()), 0);
    EXPECT_EQ(ran, 1);
}

TEST_F(MessageBoxTest, DefaultButtonByFlags) {
    // The third hex digit picks the button: 0 to 3 mean Button1 to Button4, and 4 falls back to
    // Button1. The choice ignores which buttons are shown: 0x301 marks Button4 although OK/Cancel
    // has two.
    const std::pair<uint32_t, QPushButton * TMessageBoxForm::*> cases[] = {
        {0x102, &TMessageBoxForm::Button2}, {0x002, &TMessageBoxForm::Button1},
        {0x203, &TMessageBoxForm::Button3}, {0x301, &TMessageBoxForm::Button4},
        {0x400, &TMessageBoxForm::Button1},
    };
    for (const auto &[flags, button] : cases) {
        auto form = MakeBox(flags);
        for (QPushButton *b : {form->Button1, form->Button2, form->Button3, form->Button4})
            EXPECT_EQ(b->isDefault(), b == (*form).*button) << flags;
    }
    EXPECT_EQ(MakeBox(0x102)->Button2->text(), QStringLiteral("&Retry"));
}

TEST_F(MessageBoxTest, GeometryOfTheButtonRow) {
    auto form = MakeBox(MB_YESNOCANCEL);
    const std::vector<QPushButton *> shown = Shown(*form);
    // Three buttons of 94 and two gaps of 6 make 294 pixels.
    const int row = 3 * 94 + 2 * 6;
    // The wider of message and button row decides, each with a margin of 16 on both sides, so this
    // box is at least 294 + 32 = 326 wide.
    EXPECT_EQ(form->width(), std::max(form->Message->width() + 16 + 16, row + 2 * 16));
    EXPECT_EQ(shown[0]->x(), (form->width() - row) / 2);
    EXPECT_EQ(shown[1]->x(), shown[0]->x() + 94 + 6);
    EXPECT_EQ(shown[2]->x(), shown[1]->x() + 94 + 6);
    EXPECT_EQ(form->FormPanel->height(), form->Message->height() + 32);
    // The panel takes the message height and 32 for its margins; the 37 pixels below it hold the
    // button row, which starts 6 down.
    EXPECT_EQ(form->height(), form->Message->height() + 32 + 25 + 12);
    EXPECT_EQ(shown[0]->y(), form->FormPanel->height() + 6);
}

TEST_F(MessageBoxTest, EmptyMessageGivesTheMinimumLabel) {
    auto form = MakeBox(MB_OK, false, QString());
    // With no text to measure, the label keeps a minimum size and the box does not collapse.
    EXPECT_EQ(form->Message->size(), QSize(155, 32));
}

TEST_F(MessageBoxTest, CustomSkinKeepsAMinimumWidth) {
    TTemplateSettings settings(QStringLiteral("DejaVu Sans"), 8, QSize(1024, 768));
    const QString skinFile = Path(QStringLiteral("skin.ini"));
    // The skin file holds the style sheet in compressed form, as LoadFromFile expects it.
    WriteBytes(skinFile, TSkinData::Compress(QStringLiteral("QDialog { background: white; }")));
    settings.ApplyCustomSkin = true;
    settings.CustomSkin = skinFile;
    gp_TemplateSettings = &settings;
    TSkinData skin;
    ASSERT_TRUE(skin.LoadFromFile(skinFile));
    TMessageBoxForm form(nullptr, false, &skin, MB_OK, QStringLiteral("c"), QStringLiteral(" Hi"));
    // " Hi" needs far less room, so this width comes from the minimum that a custom skin brings.
    EXPECT_GE(form.width(), 421);
    EXPECT_EQ(form.styleSheet(), skin.StyleSheet());

    // Without a usable custom skin the form wears its own look.
    settings.ApplyCustomSkin = false;
    // The same skin is passed again, but with ApplyCustomSkin off it is ignored: no style sheet
    // and no minimum width.
    TMessageBoxForm own(nullptr, false, &skin, MB_OK, QStringLiteral("c"), QStringLiteral(" Hi"));
    EXPECT_EQ(own.styleSheet(), QString());
    EXPECT_LT(own.width(), 421);
}

TEST_F(MessageBoxTest, TextIsPlainAndFlagsApply) {
    auto form = MakeBox(MB_RIGHT | MB_RTLREADING, false, QStringLiteral(" <b>bold</b>"));
    EXPECT_EQ(form->Message->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->Message->text(), QStringLiteral(" <b>bold</b>"));
    // Tests the one bit, as the alignment value can hold a vertical flag too.
    EXPECT_TRUE(form->Message->alignment() & Qt::AlignRight);
    EXPECT_EQ(form->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Caption"));
}

TEST_F(MessageBoxTest, ModalDialogsSuspendTheShortCutHook) {
    int hookCalls = 0;
    SetApplicationShortCut([&](QKeyEvent *, bool &) { ++hookCalls; });
    bool suspended = false;
    SetModalRunner([&](QDialog *) {
        // The shortcut must be empty while the dialog runs, so that its keys do not reach the
        // application's handler.
        suspended = !ApplicationShortCut();
        return 5;
    });
    QDialog dialog;
    EXPECT_EQ(ShowModalNoShortCut(&dialog), 5);
    EXPECT_TRUE(suspended);
    // It has to be back once the dialog is done. This is an ASSERT because the call below would
    // throw on an empty function.
    ASSERT_TRUE(ApplicationShortCut());
    bool handled = false;
    ApplicationShortCut()(nullptr, handled);
    EXPECT_EQ(hookCalls, 1);
    // A null dialog gives 0 without an answer from the runner, which would have been 5.
    EXPECT_EQ(ShowModalNoShortCut(nullptr), 0);
}

} // namespace
