// The call commands' dialogs in the logged-in main window, against the in-process phone system: each
// dialog is answered from inside its own modal loop, as the operator would.
#include "console/SharedLists.h"
#include "console/calls/Annotation.h"
#include "console/calls/Dialpad.h"
#include "console/calls/Grouppage.h"
#include "console/calls/Makecall.h"
#include "console/calls/Vmtransferform.h"
#include "console/calls/Voicemesgboxunit.h"
#include "console/mainform/PultraForm.h"
#include "console/people/HuntList.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/TelephonyEngine.h"
#include "tests/support/CMRequestSummary.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallMessage.h"
#include "tests/support/FakeRecords.h"
#include "tests/support/PhoneSystemFixtures.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Upper limit in milliseconds handed to the waits in these tests. It bounds how long a failing
// wait can hold up the run.
constexpr int kWaitMs = 5000;

// GoogleTest builds a new fixture for each test, so each one starts with its own main window and
// phone system. A test installs a dialog script with Answer, triggers the command, and then checks
// the captured values and the recorded requests.
class CallDialogsTest : public ::testing::Test {
protected:
    // The ASSERT macros only leave this function, not the test that called it. Tests therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would carry on with a window that never
    // logged in.
    void LogIn() {
        ASSERT_TRUE(window.LogIn());
        ASSERT_TRUE(ActivateMainWindow(Form(), kWaitMs));
    }
    // The scripts given to Answer hold references to locals of the test body, which are gone by
    // now. Replacing the runner here, before the window member is destroyed, keeps a late dialog
    // from running a script with dangling references.
    void TearDown() override {
        SetModalRunner([](QDialog *) { return 2; });
    }
    TPultraForm &Form() { return window.Form(); }
    // A connected call with voicemail on, once the phone system's users have reached the user list.
    void ConnectedWithVoicemail(MainWindowCallPlayer::Call &call) {
        // The lookup of 202 doubles as the sign that the users have arrived. The pointer is tested
        // first because the list may not exist yet.
        ASSERT_TRUE(
            PumpEventsUntil([] { return gp_UserList && gp_UserList->FindByExtension(Q("202")); }, kWaitMs));
        if (!window.Engine().Voicemail())
            window.Engine().SetVoicemail(true);
        // The call has to ring before it can be connected. The parameter is a reference, so the
        // test's own call object is the one that moves on.
        ASSERT_TRUE(call.Ringing(Q("204")));
        ASSERT_TRUE(call.ConnectWithInfo());
        ASSERT_NE(Form().Calls().GetCurrentCall(), nullptr);
    }
    // Dialogs of that form run the script inside their modal loop; any other is cancelled.
    template <typename Form> void Answer(const std::function<void(Form *)> &script) {
        // Inside this template the name Form means the dialog type and hides the fixture's Form()
        // method. The script is copied into the runner and so outlives this function, but whatever
        // it captured by reference must live until the dialog has closed.
        SetModalRunner([script](QDialog *dialog) {
            // qobject_cast gives null for a dialog of another class, which the next test turns
            // into the cancel result 2.
            auto *form = qobject_cast<Form *>(dialog);
            if (!form)
                return 2;
            return MainWindowSandbox::RunDialog(dialog, [form, script] { script(form); });
        });
    }
    // The request with that first text, waiting for it.
    bool Sent(int command, const QString &text) {
        // The whole record is searched again on each check, so a matching request from earlier
        // also counts. Tests call ClearRecords just before the action they want to observe.
        return PumpEventsUntil(
            [&] {
                for (const auto &packet : window.Phone().CallControl().Packets()) {
                    const CMRequestSummary sent = SummarizeRequest(packet);
                    if (sent.Command == command && sent.Text == text)
                        return true;
                }
                return false;
            },
            kWaitMs);
    }

    CallingMainWindow window;
};

} // namespace

// The captions and texts are copied out while the dialog is open and compared after the trigger
// returns, when the pad may no longer exist.
TEST_F(CallDialogsTest, DialPadRefusesALetterAndCallsTheNumber) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    QString caption;
    Answer<TDialPadForm>([&](TDialPadForm *pad) {
        caption = pad->windowTitle();
        // The letter must be dropped as it is typed: the keys 2, a, 0, 3 leave 203, which is the
        // text the request is expected to carry.
        TypeKeys(pad->NumberEdit, Q("2a03"));
        pad->DialButton->click();
    });
    window.Phone().CallControl().ClearRecords();
    ASSERT_TRUE(Form().DialPadMenuItem->isEnabled());
    Form().DialPadMenuItem->trigger();
    EXPECT_EQ(caption, Q("Dial Pad"));
    EXPECT_TRUE(Sent(CMInformation, Q("203")));
}

// No menu command opens this prompt. A progress message with the display text ENTER AUTHCODE
// brings it up, and a second progress message with another text takes it down again.
TEST_F(CallDialogsTest, CodePromptTakesDtmfKeysUntilTheSetUpProgresses) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    auto call = window.Call({12, 34, 7});
    ASSERT_TRUE(call.Dialled(Q("2005")));
    ASSERT_NE(Form().Calls().GetCurrentCall(), nullptr);
    bool shown = false;
    bool locked = false;
    QString caption;
    Answer<TDialPadForm>([&](TDialPadForm *pad) {
        shown = true;
        caption = pad->windowTitle();
        // Both halves matter: the box must be ticked, so that keys go out at once, and disabled,
        // so that the operator cannot untick it.
        locked = pad->checkBoxDTMF->isChecked() && !pad->checkBoxDTMF->isEnabled();
        window.Phone().CallControl().ClearRecords();
        pad->Dial5Button->click();
        // If the digit never arrives, the script ends without playing the second message, and the
        // checks after the dialog report the failure.
        if (!Sent(CMInformation, Q("5")))
            return;
        // The phone system takes the code: the prompt closes itself.
        call.Play(FakeCallMessage::CopyCall(CMProgress, call.Id()).Display(Q("PROGRESSING")));
    });
    ASSERT_TRUE(call.Play(FakeCallMessage::CopyCall(CMProgress, call.Id()).Display(Q("ENTER AUTHCODE"))));
    // The shown flag is part of the condition because the pad is also invisible before it has
    // opened. Without it the wait could end too early.
    ASSERT_TRUE(PumpEventsUntil([&] { return shown && !Form().Commands().CodeDialPadVisible(); }, kWaitMs));
    EXPECT_EQ(caption, Q("Enter Authorization Code"));
    EXPECT_TRUE(locked);
    EXPECT_TRUE(Sent(CMInformation, Q("5")));
}

TEST_F(CallDialogsTest, NewCallNamesTheUserAndHerReplyOffersVoicemail) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Until the user-list reply fills it, the test does.
    for (const FixtureUser &u : PhoneSystemFixtures::Users())
        gp_UserList->AddUser(QString::fromStdString(u.UserName), QString::fromStdString(u.Extension),
                             QString::fromStdString(u.FullName), QString(), QString(), QString(), false);
    // Showing users is switched on for the name lookup, and the last line of the test checks that
    // using the dialog has not switched it off.
    gp_TemplateSettings->MakeCallShowUsers = true;
    // The reply is put in place before the dialog opens, because typing the extension is what
    // leads to the request for this file.
    window.Phone().Files().SetFile("nasystemw/user_info2/Extn202",
                                   FakeRecords::Utf16BE(Q("Extn202,Anna Berg,202,0,0,0,,,0,,0,1")));
    QString name;
    bool voicemail = false;
    Answer<TMakeCallForm>([&](TMakeCallForm *dialog) {
        EXPECT_EQ(Form().Commands().MakeCallForm(), dialog);
        TypeKeys(dialog->NumberEdit, Q("202"));
        name = dialog->NameEdit->text();
        // The name is read straight after typing, but the voicemail button depends on a reply from
        // the phone system, so it needs a wait with events running.
        voicemail = PumpEventsUntil([&] { return dialog->VoicemailBtn->isEnabled(); }, kWaitMs);
        dialog->CancelBtn->click();
    });
    // Requests made during login are dropped here, so finding the user's file below proves that
    // the dialog asked for it.
    window.Phone().Files().ClearRequests();
    Form().Commands().MakeCallMenuItemClick();
    EXPECT_EQ(name, Q("Anna Berg"));
    EXPECT_TRUE(voicemail);
    const std::vector<std::string> requests = window.Phone().Files().Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "nasystemw/user_info2/Extn202"), requests.end());
    // The accessor returned the dialog while it was open, as checked in the script, and must be
    // null again once it has closed.
    EXPECT_EQ(Form().Commands().MakeCallForm(), nullptr);
    EXPECT_TRUE(gp_TemplateSettings->MakeCallShowUsers);
}

// The note is typed with a space on either side and must be stored trimmed, so " VIP " becomes
// "VIP".
TEST_F(CallDialogsTest, AnnotateCallWritesTheNoteIntoTheCall) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    auto call = window.Call({12, 34, 8});
    ASSERT_TRUE(call.Ringing(Q("202")));
    ASSERT_TRUE(call.ConnectWithInfo());
    Answer<TAnnotationForm>([](TAnnotationForm *dialog) {
        dialog->NotesEdit->setText(Q(" VIP "));
        dialog->OKButton->click();
    });
    Form().Commands().AnnotateCallMenuItemClick();
    ASSERT_NE(Form().Calls().GetCurrentCall(), nullptr);
    EXPECT_EQ(Form().Calls().GetCurrentCall()->Tag(), Q("VIP"));
}

// The section is appended before LogIn, and the file is closed so that the text is on disk by
// then. Append mode keeps what the profile already holds.
TEST_F(CallDialogsTest, ANamedDoorOfTheProfileIsOfferedAndSendsItsCode) {
    QFile profile(window.ProfilePath());
    ASSERT_TRUE(profile.open(QIODevice::Append));
    profile.write("[Door Entry]\r\nDoor 1 Name=Front\r\nDoor 1 Entry Code=5\r\n");
    profile.close();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_EQ(Form().ToolsDoorRelease1->text(), Q("Front"));
    EXPECT_TRUE(Form().ToolsDoorRelease1->isEnabled());
    EXPECT_FALSE(Form().ToolsDoorRelease2->isEnabled()) << "door 2 has no name";
    // A door without a name keeps the numbered default caption, in which the ampersand marks 2 as
    // the shortcut key.
    EXPECT_EQ(Form().ToolsDoorRelease2->text(), Q("Door &2"));
    window.Phone().CallControl().ClearRecords();
    Form().ToolsDoorRelease1->trigger();
    EXPECT_TRUE(Sent(CMShortCode, Q("5")));
}

TEST_F(CallDialogsTest, PageWithoutASelectionOffersTheGroupsByName) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The phone system's groups, Main and Support.
    ASSERT_TRUE(PumpEventsUntil([] { return gp_HuntList && gp_HuntList->Count() == 2; }, kWaitMs));
    QStringList offered;
    // Tells a dialog that never opened apart from one that opened with an empty group list.
    bool shown = false;
    Answer<TGroupPageForm>([&](TGroupPageForm *page) {
        shown = true;
        for (int i = 0; i < page->GroupComboBox->count(); ++i)
            offered << page->GroupComboBox->itemText(i);
        page->OKButton->click();
    });
    Form().PageMenuItem->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(offered, (QStringList{Q("Main"), Q("Support")}));
}

TEST_F(CallDialogsTest, VoicemailTransferCompletesAUserAndSendsTheCallToThatBox) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    auto call = window.Call({12, 34, 9});
    ASSERT_NO_FATAL_FAILURE(ConnectedWithVoicemail(call));
    // A number that is nobody's leaves the box blank, so the call cannot go to voicemail.
    bool unknownRefused = false;
    Answer<TVMTransfer>([&](TVMTransfer *dialog) {
        if (!dialog->UsersChkBox->isChecked())
            dialog->UsersChkBox->click();
        TypeKeys(dialog->NumberEdit, Q("999"));
        // The name is trimmed before the test, so a field holding only blanks counts as empty too.
        unknownRefused = dialog->NameEdit->text().trimmed().isEmpty() && !dialog->VoicemailBtn->isEnabled();
        dialog->CancelBtn->click();
    });
    window.Phone().CallControl().ClearRecords();
    Form().Commands().VMTransferMenuItemClick();
    EXPECT_TRUE(unknownRefused);
    // A request that must not be sent cannot be waited for. The count of zero is therefore read
    // only after the barrier has been passed.
    ASSERT_TRUE(window.Barrier());
    EXPECT_EQ(window.RequestCount(CMTransfer), 0);
    // Focus comes back to the main window once the dialog has gone.
    ASSERT_TRUE(ActivateMainWindow(Form(), kWaitMs));

    QString completed;
    Answer<TVMTransfer>([&](TVMTransfer *dialog) {
        if (!dialog->UsersChkBox->isChecked())
            dialog->UsersChkBox->click();
        TypeKeys(dialog->NumberEdit, Q("202"));
        completed = dialog->NameEdit->text();
        if (dialog->VoicemailBtn->isEnabled())
            dialog->VoicemailBtn->click();
    });
    Form().Commands().VMTransferMenuItemClick();
    EXPECT_EQ(completed, Q("Extn202")) << "the user name, not the full name";
    // The target is a hash sign followed by the completed user name: typing 202 completes to
    // Extn202, and the transfer goes to #Extn202.
    EXPECT_TRUE(Sent(CMTransfer, Q("#Extn202")));
}

TEST_F(CallDialogsTest, PageSendsTheChosenGroupToThePhoneSystem) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(PumpEventsUntil([] { return gp_HuntList && gp_HuntList->Count() == 2; }, kWaitMs));
    QString chosen;
    Answer<TGroupPageForm>([&](TGroupPageForm *page) {
        // Nothing is picked in the script, so this is the group the dialog preselects, and its
        // name is the text the request must carry.
        chosen = page->GroupComboBox->currentText();
        page->OKButton->click();
    });
    window.Phone().CallControl().ClearRecords();
    Form().PageMenuItem->trigger();
    EXPECT_EQ(chosen, Q("Main"));
    EXPECT_TRUE(Sent(CMShortCode, Q("Main")));
}

TEST_F(CallDialogsTest, AMailboxStatusListsTheBoxAndAClickAsksForItsMessages) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The list shows once another user's box has messages, so the own user must be known.
    ASSERT_TRUE(
        PumpEventsUntil([] { return gp_UserList && gp_UserList->FindByExtension(Q("201")); }, kWaitMs));
    if (!window.Engine().Voicemail())
        window.Engine().SetVoicemail(true);
    auto status = window.Call({0, 0, 0});
    // The status text "202 Msgs=3" has to come out as the list entry "202, 3", which is what the
    // wait below looks for.
    ASSERT_TRUE(status.Play(FakeCallMessage::VoicemailStatus({0, 0, 0}, Q("202 Msgs=3"))));
    ASSERT_TRUE(
        PumpEventsUntil([&] { return Form().Commands().VoicemailBoxes().contains(Q("202, 3")); }, kWaitMs))
        << Form().Commands().VoicemailBoxes().join(Q("|")).toStdString();

    {
        const QPoint at(2, 2);
        // A double click is sent straight to the status panel, which opens the list of boxes. The
        // list is then found as a child of the main window.
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, Form().VMStatusPanel->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form().VMStatusPanel, &twice);
    }
    TVoiceMesgBoxForm *boxes = Form().findChild<TVoiceMesgBoxForm *>();
    ASSERT_NE(boxes, nullptr);
    ASSERT_TRUE(PumpEventsUntil([&] { return boxes->isVisible(); }, kWaitMs));
    EXPECT_EQ(boxes->windowTitle(), Q("Messages"));
    QTreeWidget *rows = boxes->VoiceMesgBoxListView;
    ASSERT_GE(rows->topLevelItemCount(), 1);
    QTreeWidgetItem *box = nullptr;
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
        if (rows->topLevelItem(i)->text(0) == Q("202"))
            box = rows->topLevelItem(i);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(1), Q("3"));

    window.Phone().CallControl().ClearRecords();
    // Scrolling comes first because visualItemRect depends on the current scroll position; a row
    // out of view would give a point outside the viewport.
    rows->scrollToItem(box);
    const QRect where = rows->visualItemRect(box);
    // A click needs both events. On release the set of buttons still held is empty, hence NoButton
    // there. They go to the viewport because the rectangle is in its coordinates.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, where.center(), rows->viewport()->mapToGlobal(where.center()), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(rows->viewport(), &click);
    }
    // Asking for the messages is an ordinary call set-up to the box number with a question mark in
    // front, and the list hides itself afterwards.
    EXPECT_TRUE(Sent(CMSetup, Q("?202")));
    EXPECT_TRUE(PumpEventsUntil([&] { return !boxes->isVisible(); }, kWaitMs));
}
