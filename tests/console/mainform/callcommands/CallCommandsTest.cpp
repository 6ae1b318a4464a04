// The main window's call commands, typed keys, voicemail count and code prompts, without call
// traffic: the dialogs answer through their slots.
#include "console/calls/Voicemesgboxunit.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/callcommands/CallDialogs.h"
#include "console/people/HuntList.h"
#include "console/widgets/Dialogutilunit.h"
#include "console/widgets/MessageBox.h"
#include "platform/Registry.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/EventPump.h"
#include "tests/support/TestText.h"
#include "tests/support/TraceLogMark.h"
#include "tests/support/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <limits>
#include <vector>

namespace {

// Builds the main window without a login and answers each message box and modal dialog through a
// hook, so that no test waits for a user. The seams, hooks and dialog slots are global, not
// members, so whatever a test puts there lasts until the destructor resets it.
class CallCommandsTest : public ConsoleTest {
protected:
    CallCommandsTest() {
        StartUpSeams().SplashTimeMs = 0;
        StartUpSeams().Arguments = std::make_unique<QStringList>(QStringList{Q("-trace")});
        // Message boxes answer OK and modal dialogs return 2 without being run. Both hooks stand
        // before the window is made, so they also cover what its constructor might raise.
        SetMessageBoxHook([](const MessageBoxInfo_t &) { return IDOK; });
        SetModalRunner([](QDialog *) { return 2; });
        TRegistry registry(TRegistryRoot::CurrentUser);
        registry.OpenKey(Q("Software\\Ovarn\\Korvo\\Pultra"), true);
        registry.WriteString(Q("Language"), Q("enu"));
        // Made without the start-up: no login runs; the window stays for the commands.
        form = std::make_unique<TPultraForm>();
    }
    // The windows go first, while the hooks still answer. The slots are then replaced because
    // their lambdas capture locals of the finished test by reference, and a later test must not
    // call them.
    ~CallCommandsTest() override {
        other.reset();
        form.reset();
        CallDialogs() = TCallDialogs();
        SetMessageBoxHook(nullptr);
        SetModalRunner(nullptr);
        StartUpSeams() = TStartUpSeams();
    }

    QString TraceText() const { return traceMark.Text(); }

    // Activation arrives through the event loop, so the helper pumps events for up to five seconds
    // until the form itself reports that it is active.
    void ActivateMainWindow() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(PumpEventsUntil([&] { return form->IsMainFormActive(); }, 5000));
    }
    // Checks both sides: Qt names the other window as active, and the form no longer counts itself
    // active. The second is what the commands go by. The window is made once and reused by later
    // calls.
    void ActivateOtherWindow() {
        if (!other) {
            other = std::make_unique<QWidget>();
            other->resize(100, 100);
        }
        other->show();
        other->activateWindow();
        ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::activeWindow() == other.get(); }, 5000));
        ASSERT_FALSE(form->IsMainFormActive());
    }

    // As a member it is constructed before the constructor's body runs, so the mark is set before
    // the window exists and can trace anything.
    TTraceLogMark traceMark;
    std::unique_ptr<TPultraForm> form;
    std::unique_ptr<QWidget> other;
};

} // namespace

// The first comma decides, so "Sales, 0, 4" gives "Sales" and "0, 4". Either side may be empty:
// "x," has no right part and ", 7" no left part.
TEST(SplitCommaPair, LeftBeforeTheFirstCommaRightBehindTheBlank) {
    const struct {
        const char *Text, *Left, *Right;
    } cases[] = {
        {"201, 3", "201", "3"},
        {"Sales, 12", "Sales", "12"},
        {"Sales, 0, 4", "Sales", "0, 4"},
        {"x,", "x", ""},
        {", 7", "", "7"},
    };
    for (const auto &c : cases) {
        // Fresh strings for each row, so a result left over from the row before cannot pass for
        // this one.
        QString left, right;
        TCallCommands::SplitCommaPair(Q(c.Text), left, right);
        EXPECT_EQ(left, Q(c.Left)) << c.Text;
        EXPECT_EQ(right, Q(c.Right)) << c.Text;
    }
}

// A second status for a mailbox replaces its line in place and is not added to the old count: 3 +
// 2 gives 5, then 201 falling to 0 gives 0 + 2 = 2. A mailbox with no messages keeps its line.
TEST_F(CallCommandsTest, VoicemailCountKeepsOneLinePerMailboxAndTheSum) {
    form->Commands().TelephonyEngineVoicemailStatus(Q("201"), 3);
    form->Commands().TelephonyEngineVoicemailStatus(Q("Sales"), 2);
    EXPECT_EQ(form->Commands().VoicemailBoxes(), (QStringList{Q("201, 3"), Q("Sales, 2")}));
    EXPECT_EQ(form->Commands().NewMessages(), 5);
    form->Commands().TelephonyEngineVoicemailStatus(Q("201"), 0);
    EXPECT_EQ(form->Commands().VoicemailBoxes(), (QStringList{Q("201, 0"), Q("Sales, 2")}));
    EXPECT_EQ(form->Commands().NewMessages(), 2);
    EXPECT_TRUE(TraceText().contains(Q("TelephonyEngineVoiceMailStatus(): Extn=201, Msgs=0")));
    // Not connected: the panel is off and empty.
    EXPECT_FALSE(form->VMStatusPanel->isEnabled());
    EXPECT_TRUE(form->VMStatusPanel->text().isEmpty());
    // Nor is there a mailbox list to show.
    EXPECT_FALSE(form->Commands().ShowVoicemailBoxes());
}

// A mailbox name may hold ", ": each status of it replaces its own line, and "Sales" is another box.
// Counts near the largest number add up without wrapping.
TEST_F(CallCommandsTest, VoicemailLinesKeepMailboxNamesWithACommaAndTheSumStaysInRange) {
    // Five statuses must leave one line with the last count. Split at the first comma, the stored
    // line would yield the name "Sales" and never match "Sales, North", so each status would add
    // another line.
    for (int count = 1; count <= 5; ++count)
        form->Commands().TelephonyEngineVoicemailStatus(Q("Sales, North"), count);
    form->Commands().TelephonyEngineVoicemailStatus(Q("Sales"), 2);
    EXPECT_EQ(form->Commands().VoicemailBoxes(), (QStringList{Q("Sales, North, 5"), Q("Sales, 2")}));
    EXPECT_EQ(form->Commands().NewMessages(), 7);
    QString mailbox, count;
    // Unlike SplitCommaPair, this takes the count from behind the last comma, which keeps the
    // comma inside the name.
    SplitMailboxLine(Q("Sales, North, 5"), mailbox, count);
    EXPECT_EQ(mailbox, Q("Sales, North"));
    EXPECT_EQ(count, Q("5"));

    // With 5 and 2 already counted, the first of these alone takes the sum past the range of int.
    // The total has to stop at the largest value instead of turning negative.
    form->Commands().TelephonyEngineVoicemailStatus(Q("201"), std::numeric_limits<int>::max());
    form->Commands().TelephonyEngineVoicemailStatus(Q("202"), std::numeric_limits<int>::max());
    EXPECT_EQ(form->Commands().NewMessages(), std::numeric_limits<int>::max());
}

TEST_F(CallCommandsTest, EmptySlotActsAsCancelAndTraces) {
    // The window filled them with its forms.
    ASSERT_TRUE(CallDialogs().DialPad && CallDialogs().MakeCall);
    // Emptied only now, because constructing the window filled the slots. A caller then gets
    // DialogCancel, the same answer as from a user who closes the dialog, and the trace names the
    // form that was not there.
    CallDialogs().DialPad = nullptr;
    CallDialogs().MakeCall = nullptr;
    DialPadInfo_t pad;
    EXPECT_EQ(RunDialPad(pad, Q("Dial Pad")), DialogCancel);
    MakeCallInfo_t call;
    EXPECT_EQ(RunMakeCall(call), DialogCancel);
    EXPECT_TRUE(TraceText().contains(Q("TDialPadForm: no dialog")));
    EXPECT_TRUE(TraceText().contains(Q("TMakeCallForm: no dialog")));
}

// The slot plays the dialog: it stays up in a loop of its own until the progressing report closes
// it. The test also follows the typed code, which may remain neither in the prompt's data nor in
// the trace.
TEST_F(CallCommandsTest, CodePromptOpensOnlyWhileTheMainWindowIsActiveAndProgressingClosesIt) {
    int opened = 0;
    QString caption;
    bool closedByPrompt = false;
    DialPadInfo_t *shown = nullptr;
    CallDialogs().CodeDialPad = [&](DialPadInfo_t &record, const QString &title) {
        ++opened;
        caption = title;
        shown = &record;
        // A recognisable code, looked for at the end of the test in the trace.
        record.Number = "4711";
        // While it is up the phone system reports the set-up progressing.
        form->Commands().TelephonyEngineCodeRequestToMakeCall(Q("PROGRESSING"), Q("1.2.3"));
        QEventLoop loop;
        // Set only after the progressing report was made, so the close has to come from the event
        // loop and not from within that call.
        CallDialogs().CloseCodeDialPad = [&] {
            closedByPrompt = true;
            loop.quit();
        };
        // Ends the loop if no close comes, so the test fails on closedByPrompt and does not hang.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        // The lambda refers to the local loop, so it must be gone before this function returns.
        CallDialogs().CloseCodeDialPad = nullptr;
        return DialogCancel;
    };

    ActivateOtherWindow();
    form->Commands().TelephonyEngineCodeRequestToMakeCall(Q("ENTER AUTHCODE"), Q("1.2.3"));
    // Time for a late prompt to show itself. The request opens nothing, yet its call id is kept.
    PumpEventsFor(100);
    EXPECT_EQ(opened, 0) << "another window is active";
    EXPECT_EQ(form->Commands().CodeDialPadCallId(), Q("1.2.3"));

    // An ASSERT inside the helper leaves only the helper. This wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
    form->Commands().TelephonyEngineCodeRequestToMakeCall(Q("ENTER AUTHCODE"), Q("1.2.3"));
    // The count rises while the dialog is still up, so the wait also asks for the prompt to be
    // gone. Its eight seconds outlast the five that the slot may take.
    ASSERT_TRUE(PumpEventsUntil([&] { return opened == 1 && !form->Commands().CodeDialPadVisible(); }, 8000));
    EXPECT_EQ(caption, Q("Enter Authorization Code"));
    EXPECT_TRUE(closedByPrompt);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(form->Commands().CodeDialPadData().Number.empty()) << "the code is not kept";

    form->Commands().TelephonyEngineCodeRequestToMakeCall(Q("ENTER ACCOUNT"), Q("1.2.4"));
    CallDialogs().CodeDialPad = [&](DialPadInfo_t &, const QString &title) {
        ++opened;
        caption = title;
        return DialogCancel;
    };
    ASSERT_TRUE(PumpEventsUntil([&] { return opened == 2; }, 5000));
    EXPECT_EQ(caption, Q("Enter Account Code"));
    // Any other display text prompts nothing.
    form->Commands().TelephonyEngineCodeRequestToMakeCall(Q("ENTER AUTHCODE "), Q("1.2.5"));
    // The blank at the end is enough to make it a different text: the display text has to match
    // exactly.
    PumpEventsFor(100);
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(TraceText().contains(Q("4711")));
}

// The same actions are triggered twice and only the active window differs, so the empty first
// result comes from the commands' own check of the window.
TEST_F(CallCommandsTest, CommandsDoNothingWhileAnotherWindowIsActive) {
    gp_HuntList->AddEntry(Q("Sales"), Q("400"), 0, 1, 0, 0, 0, true);
    std::vector<std::string> opened;
    CallDialogs().DialPad = [&](DialPadInfo_t &, const QString &) {
        opened.push_back("dial pad");
        return DialogCancel;
    };
    CallDialogs().MakeCall = [&](MakeCallInfo_t &) {
        opened.push_back("make call");
        return DialogCancel;
    };
    CallDialogs().SendMessage = [&](SendMessageInfo_t &) {
        opened.push_back("send message");
        return DialogCancel;
    };
    CallDialogs().GroupPage = [&](GroupPageInfo_t &) {
        opened.push_back("group page");
        return DialogCancel;
    };
    // The order matters: the expected list of opened dialogs follows it.
    const std::vector<QAction *> items = {
        form->MakeCallMenuItem,
        form->TransferCallMenuItem,
        form->VMTransferMenuItem,
        form->AlternateCallsMenuItem,
        form->AnswerCallMenuItem,
        form->HangupMenuItem,
        form->TransferCompleteMenuItem,
        form->ReattemptTransferMenuItem,
        form->HoldCallMenuItem,
        form->HoldAutoAnswerMenuItem,
        form->HoldAgainstMenuItem,
        form->IntrudeMenuItem,
        form->PageMenuItem,
        form->ReclaimCallMenuItem,
        form->SendMessageMenuItem,
        form->DirectorySendMessageMenuItem,
        form->UserSendMessageMenuItem,
        form->ConferenceCallMenuItem,
        form->AnnotateCallMenuItem,
        form->DialPadMenuItem,
        form->ToolsDoorRelease1,
        form->ToolsDoorRelease2,
        form->RecordCallMenuItem,
        form->CallVoiceMailMenuItem,
    };
    const auto triggerAll = [&] {
        for (QAction *item : items) {
            // QAction ignores a trigger while disabled, which would hide whether the command
            // itself held back.
            item->setEnabled(true);
            item->trigger();
        }
    };
    ASSERT_NO_FATAL_FAILURE(ActivateOtherWindow());
    triggerAll();
    EXPECT_TRUE(opened.empty());

    ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
    triggerAll();
    // Without a call, the transfer item opens no dial pad, or "dial pad" would stand second. The
    // one at the end belongs to DialPadMenuItem, and the three messages to the three send items.
    EXPECT_EQ(opened, (std::vector<std::string>{"make call", "group page", "send message", "send message",
                                                "send message", "dial pad"}));
}

TEST_F(CallCommandsTest, TypedKeysGoToTheSearchBoxOrOpenTheDialPad) {
    ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
    form->SearchEditBox->setText(Q("old"));
    form->SearchItemsListView->setFocus();
    ASSERT_TRUE(
        PumpEventsUntil([&] { return QApplication::focusWidget() == form->SearchItemsListView; }, 5000));
    // Both actions are 2 by default: the search box takes the focus and the character.
    PressKey(form->SearchItemsListView, Qt::Key_B, Qt::NoModifier, Q("b"));
    // The typed character replaces the old text: "b", not "oldb".
    EXPECT_EQ(form->SearchEditBox->text(), Q("b"));
    EXPECT_EQ(QApplication::focusWidget(), form->SearchEditBox);
    // Typed in the search box itself, the key is the box's alone.
    PressKey(form->SearchEditBox, Qt::Key_C, Qt::NoModifier, Q("c"));
    // Handled a second time by the window, the key would leave "c" or "bcc" here.
    EXPECT_EQ(form->SearchEditBox->text(), Q("bc"));

    // "Numeric Key Action" 1: a dial pad with the digit, the caret at the end; Dial makes the call.
    gp_TemplateSettings->NumericKeyAction = 1;
    DialPadInfo_t seen;
    CallDialogs().DialPad = [&](DialPadInfo_t &record, const QString &) {
        seen = record;
        return DialogCancel;
    };
    // Pressed in the search box on purpose: the box still holds "bc" and takes the digit too,
    // while the dial pad must receive "7" alone.
    PressKey(form->SearchEditBox, Qt::Key_7, Qt::NoModifier, Q("7"));
    EXPECT_EQ(seen.Number, "7");
    EXPECT_TRUE(seen.CaretAtEnd);
    // The dialog opened while the search box was focused: the digit the box took is emptied again.
    EXPECT_FALSE(form->DirectoryView().ClearSearchOnChange());
    EXPECT_TRUE(form->SearchEditBox->text().isEmpty());
    // "Alphabetic Key Action" 1 without a current call acts as 2.
    gp_TemplateSettings->AlphabeticKeyAction = 1;
    // The focus has to leave the search box first. Typed there, the letter would land in the box
    // anyway and prove nothing about the fallback to action 2.
    form->SearchItemsListView->setFocus();
    ASSERT_TRUE(
        PumpEventsUntil([&] { return QApplication::focusWidget() == form->SearchItemsListView; }, 5000));
    PressKey(form->SearchItemsListView, Qt::Key_D, Qt::NoModifier, Q("d"));
    EXPECT_EQ(form->SearchEditBox->text(), Q("d"));
    EXPECT_FALSE(form->DirectoryView().ClearSearchOnChange());
}
