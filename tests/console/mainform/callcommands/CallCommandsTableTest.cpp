// The call commands of the logged-in main window against calls the fake phone system plays: each
// command's requests as the fake received them.
#include "console/calls/OnHoldFrame.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/callcommands/CallDialogs.h"
#include "console/mainform/statusbar/StatusBarController.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/Dialogutilunit.h"
#include "engine/CallCauses.h"
#include "engine/TelephonyEngine.h"
#include "tests/support/CMRequestSummary.h"
#include "tests/support/EventPump.h"
#include "tests/support/LoggedInMainWindow.h"
#include "tests/support/MainWindowCallPlayer.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// What the tests read of a request: its command, the first block's short code and text, and the
// flag byte; a flag left at -1 matches any.
struct TSent {
    int Command = -1;
    int Code = -1;
    QString Text;
    int Flag = -1;
    bool operator==(const TSent &o) const {
        return Command == o.Command && Code == o.Code && Text == o.Text &&
               (Flag < 0 || o.Flag < 0 || Flag == o.Flag);
    }
};

std::ostream &operator<<(std::ostream &out, const TSent &s) {
    return out << "{" << CMCommandName(s.Command) << ", " << s.Code << ", \"" << s.Text.toStdString()
               << "\", " << s.Flag << "}";
}

TSent Decode(const std::vector<std::uint8_t> &p) {
    const CMRequestSummary request = SummarizeRequest(p);
    return {request.Command, request.Code, request.Text, request.Flag};
}

TSent Req(int command, int code, const QString &text = {}, int flag = -1) {
    return {command, code, text, flag};
}

constexpr int kDial = 100;

class CallCommandsTable : public ::testing::Test {
protected:
    void SetUp() override {
        StartUpSeams().MakeTelephonyEngine = [](QObject *) -> TTelephonyEngine * {
            return new ScriptedEngine();
        };
        ASSERT_TRUE(window.LogIn());
        form = &window.Form();
        engine = static_cast<ScriptedEngine *>(form->TelephonyEngine);
        player = std::make_unique<MainWindowCallPlayer>(*engine, window.Phone().CallControl(),
                                                        window.Phone().Files());
        ASSERT_TRUE(ActivateMainWindow(*form, 5000));
    }
    void TearDown() override {
        player.reset();
        CallDialogs() = TCallDialogs();
    }

    FakeCallControl &Control() { return window.Phone().CallControl(); }
    void Clear() { Control().ClearRecords(); }
    // Waits for `count` requests, then a little longer so that one too many shows.
    std::vector<TSent> Sent(std::size_t count) {
        Control().WaitForPackets(count, 5000);
        PumpEventsFor(150);
        std::vector<TSent> out;
        for (const auto &p : Control().Packets())
            out.push_back(Decode(p));
        return out;
    }
    MainWindowCallPlayer::Call Connected(const CMCallId &id, const char *calling) {
        MainWindowCallPlayer::Call call(*player, id);
        EXPECT_TRUE(call.Ringing(Q(calling)));
        EXPECT_TRUE(call.ConnectWithInfo());
        return call;
    }
    TCall *Find(const MainWindowCallPlayer::Call &call) { return engine->Find(call.IdText()); }

    LoggedInMainWindow window;
    TPultraForm *form = nullptr;
    ScriptedEngine *engine = nullptr;
    std::unique_ptr<MainWindowCallPlayer> player;
};

} // namespace

TEST_F(CallCommandsTable, NewCall) {
    // Search text of digits with blanks and dashes dials the digits alone.
    Clear();
    form->SearchEditBox->setText(Q("20 1-2"));
    form->Commands().MakeCallMenuItemClick();
    EXPECT_EQ(Sent(2),
              (std::vector<TSent>{Req(CMSetup, kDial, {}, 0), Req(CMInformation, kDial, Q("2012"))}));
    EXPECT_TRUE(form->SearchEditBox->text().isEmpty());

    // Neither: the make-call dialog; its filters go back into the settings.
    gp_TemplateSettings->MakeCallShowUsers = false;
    MakeCallInfo_t seen;
    CallDialogs().MakeCall = [&](MakeCallInfo_t &record) {
        seen = record;
        record.Number = Q("205");
        record.Tag = Q("VIP");
        record.ShowUsers = true;
        return DialogOK;
    };
    Clear();
    form->Commands().MakeCallMenuItemClick();
    EXPECT_EQ(Sent(2), (std::vector<TSent>{Req(CMSetup, kDial, {}, 0), Req(CMInformation, kDial, Q("205"))}));
    EXPECT_EQ(seen.TagMaxLength, gp_TemplateSettings->CallNotesMaximumLength);
    EXPECT_TRUE(gp_TemplateSettings->MakeCallShowUsers);

    // With a current call: that call shows as held at once and the set-up carries flag 126.
    auto call = Connected({12, 34, 5}, "202");
    ASSERT_NE(form->Calls().GetCurrentCall(), nullptr);
    Clear();
    form->Commands().MakeCallMenuItemClick();
    EXPECT_EQ(Sent(2),
              (std::vector<TSent>{Req(CMSetup, kDial, {}, 126), Req(CMInformation, kDial, Q("205"))}));
    EXPECT_EQ(form->Calls().GetHeldCallsFrame()->FindHeldCall(call.IdText()), 0);
    // Voicemail and ring back of the dialog.
    CallDialogs().MakeCall = [&](MakeCallInfo_t &record) {
        record.Number = Q("203");
        return MakeCallRingBack;
    };
    Clear();
    form->Commands().MakeCallMenuItemClick();
    ASSERT_EQ(Sent(1).size(), 1u);
    const TSent ringBack = Sent(1)[0];
    EXPECT_EQ(ringBack.Text, Q("203")) << ringBack;
}

TEST_F(CallCommandsTable, AnswerReleasesTheOwnRingingOutCallFirst) {
    MainWindowCallPlayer::Call out1(*player, {20, 1, 1});
    ASSERT_TRUE(out1.Dialled(Q("202")));
    ASSERT_TRUE(out1.AlertingWithInfo());
    MainWindowCallPlayer::Call out2(*player, {20, 2, 1});
    ASSERT_TRUE(out2.Dialled(Q("203")));
    MainWindowCallPlayer::Call ringing(*player, {20, 3, 1});
    ASSERT_TRUE(ringing.Ringing(Q("204")));
    ASSERT_EQ(Find(out1)->ConnectionState(), CSOutRing);
    ASSERT_EQ(Find(ringing)->ConnectionState(), CSIncoming);
    // The ringing call chosen, as from the wait list.
    form->Calls().SetCurrentCall(Find(ringing));
    Clear();
    form->AnswerCallMenuItem->setEnabled(true);
    form->AnswerCallMenuItem->trigger();
    // One release (of two calls ringing out only the first), then the ringing call recalled.
    EXPECT_EQ(Sent(2), (std::vector<TSent>{Req(CCMRelease, 0), Req(CMRecall, 0, ringing.IdText())}));
}

TEST_F(CallCommandsTable, AnswerRecallsAHeldCurrentCall) {
    auto call = Connected({21, 1, 1}, "202");
    ASSERT_TRUE(call.Hold());
    ASSERT_EQ(Find(call)->ConnectionState(), CSOnHold);
    form->Calls().SetCurrentCall(Find(call));
    Clear();
    form->Commands().AnswerCallMenuItemClick();
    EXPECT_EQ(Sent(1), (std::vector<TSent>{Req(CMRecall, 0, call.IdText())}));
    // A ringing call is answered.
    MainWindowCallPlayer::Call ringing(*player, {21, 2, 1});
    ASSERT_TRUE(ringing.Ringing(Q("205")));
    form->Calls().SetCurrentCall(Find(ringing));
    Clear();
    form->Commands().AnswerCallMenuItemClick();
    EXPECT_EQ(Sent(1), (std::vector<TSent>{Req(CMConnect, 0)}));
}

TEST_F(CallCommandsTable, Transfer) {
    auto call = Connected({22, 1, 1}, "202");
    ASSERT_EQ(form->Calls().GetCurrentCall(), Find(call));
    // The search text as typed, when it selects no entry.
    form->SearchEditBox->setText(Q("90 3"));
    Clear();
    form->Commands().TransferCallMenuItemClick();
    EXPECT_EQ(Sent(1), (std::vector<TSent>{Req(CMTransfer, kDial, Q("90 3"))}));
    EXPECT_TRUE(Find(call)->XferedCall());
    EXPECT_TRUE(form->SearchEditBox->text().isEmpty());
    // Nothing: the dial pad titled "Transfer".
    QString title;
    CallDialogs().DialPad = [&](DialPadInfo_t &record, const QString &caption) {
        title = caption;
        record.Number = "204";
        return DialogOK;
    };
    Clear();
    form->Commands().TransferCallMenuItemClick();
    EXPECT_EQ(title, Q("Transfer"));
    EXPECT_EQ(Sent(1), (std::vector<TSent>{Req(CMTransfer, kDial, Q("204"))}));
    // Voicemail transfer through its dialog.
    CallDialogs().VMTransfer = [&](VMTransferInfo_t &record) {
        record.Mailbox = Q("Sales");
        return DialogOK;
    };
    Clear();
    form->Commands().VMTransferMenuItemClick();
    EXPECT_EQ(Sent(1), (std::vector<TSent>{Req(CMTransfer, 102, Q("#Sales"))}));
}

// The phone system refuses a transfer as it refuses a call: the status bar says so, and the caller stays
// connected with its own numbers, to be transferred again.
TEST_F(CallCommandsTable, ARefusedTransferIsSaidAndTheCallerStaysConnected) {
    auto call = Connected({24, 1, 1}, "202");
    form->SearchEditBox->setText(Q("999"));
    Clear();
    form->Commands().TransferCallMenuItemClick();
    ASSERT_EQ(Sent(1), (std::vector<TSent>{Req(CMTransfer, kDial, Q("999"))}));
    ASSERT_TRUE(call.ReleaseComplete(CallCauses::Refused));
    const QString refused = Q("The transfer to 999 was refused. The caller is still connected.");
    EXPECT_TRUE(form->NoticePanel->isVisibleTo(form));
    EXPECT_EQ(form->NoticePanel->text(), refused);
    TCall *current = form->Calls().GetCurrentCall();
    ASSERT_EQ(current, Find(call));
    EXPECT_EQ(current->ConnectionState(), CSConnected);
    EXPECT_EQ(current->CallingNumber(), Q("202"));
    EXPECT_TRUE(form->TransferButton->isEnabled());
    // The missed-call count written after it (the call's history, the queue mode's second) goes to the
    // message panel beside it and leaves the notice in sight.
    TStatusBarController &statusBar = form->StatusBarArea();
    statusBar.ShowStatusMessage(Q("Missed Calls(0)"));
    EXPECT_EQ(form->MessagePanel->text(), Q("Missed Calls(0)"));
    EXPECT_EQ(form->NoticePanel->text(), refused);
    ASSERT_TRUE(statusBar.NoticeTimer()->isActive());
    // A list over the limit told meanwhile stands behind it and shows when the refusal has had its time.
    statusBar.ShowNotice(Q("over the limit"));
    EXPECT_EQ(form->NoticePanel->text(), refused);
    statusBar.NoticeTimer()->start(1);
    EXPECT_TRUE(PumpEventsUntil([&] { return form->NoticePanel->text() == Q("over the limit"); }, 5000));
    statusBar.NoticeTimer()->setInterval(15000);
    statusBar.EndNotice();
    EXPECT_FALSE(form->NoticePanel->isVisibleTo(form));
    // A refusal of nothing asked for is no transfer's.
    ASSERT_TRUE(call.ReleaseComplete(CallCauses::Refused));
    EXPECT_FALSE(form->NoticePanel->isVisibleTo(form));
    EXPECT_FALSE(statusBar.NoticeTimer()->isActive());
}

TEST_F(CallCommandsTable, TransferOfASelectedHeldCallNeedsCause129) {
    auto call = Connected({23, 1, 1}, "202");
    ASSERT_TRUE(call.Play(call.Own(CMLocalHold).Cause(128)));
    ASSERT_EQ(form->Calls().GetCurrentCall(), nullptr);
    TOnHold *held = form->Calls().GetHeldCallsFrame();
    ASSERT_EQ(held->GetHeldCallCount(), 1);
    held->HeldCallsListView->setCurrentItem(held->HeldCallsListView->topLevelItem(0));
    ASSERT_EQ(held->GetSelectedHeldCall(), Find(call));
    form->SearchEditBox->setText(Q("205"));
    Clear();
    form->Commands().TransferCallMenuItemClick();
    EXPECT_TRUE(Sent(0).empty()) << "cause 128";
    EXPECT_EQ(form->Calls().GetCurrentCall(), nullptr);

    ASSERT_TRUE(call.Play(call.Own(CMLocalHold).Cause(CallCauses::HeldForTransfer)));
    ASSERT_EQ(Find(call)->Cause(), CallCauses::HeldForTransfer);
    held->HeldCallsListView->setCurrentItem(held->HeldCallsListView->topLevelItem(0));
    Clear();
    form->Commands().TransferCallMenuItemClick();
    EXPECT_EQ(form->Calls().GetCurrentCall(), Find(call));
    const std::vector<TSent> sent = Sent(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Command, CMTransfer);
    EXPECT_EQ(sent[0].Text, Q("205"));
}

TEST_F(CallCommandsTable, HangUpOfAnOutgoingCall) {
    MainWindowCallPlayer::Call out(*player, {24, 1, 1});
    ASSERT_TRUE(out.Dialled(Q("202")));
    ASSERT_EQ(form->Calls().GetCurrentCall(), Find(out));
    Clear();
    form->HangupButton->setEnabled(true);
    form->HangupButton->click();
    EXPECT_EQ(Sent(1), (std::vector<TSent>{Req(CCMRelease, 0)}));
}

TEST_F(CallCommandsTable, LetterOpensTheNoteWithTheLetterAndDigitsOfACodeGoOutAsDtmf) {
    auto call = Connected({25, 1, 1}, "202");
    Find(call)->SetTag(Q("VIP"));
    gp_TemplateSettings->AlphabeticKeyAction = 1;
    AnnotationInfo_t seen;
    CallDialogs().Annotation = [&](AnnotationInfo_t &record) {
        seen = record;
        record.Notes = "VIP x";
        return DialogOK;
    };
    form->SearchItemsListView->setFocus();
    PressKey(form->SearchItemsListView, Qt::Key_X, Qt::NoModifier, Q("x"));
    EXPECT_EQ(seen.Notes, "VIPx");
    EXPECT_TRUE(seen.CaretAtEnd);
    EXPECT_EQ(Find(call)->Tag(), Q("VIP x"));
    // The note goes to the phone system.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            for (const auto &p : Control().Packets())
                if (Decode(p) == Req(CMShortCode, 54, Q("VIP x")))
                    return true;
            return false;
        },
        5000));

    // The code dial pad's keys: each at once, never traced.
    Clear();
    form->Commands().CodeDialPadKey(Q("7"));
    EXPECT_EQ(Sent(1), (std::vector<TSent>{Req(CMInformation, kDial, Q("7"))}));
    EXPECT_FALSE(MainWindowSandbox::TraceText().contains(Q("Digits=7")));
}

TEST_F(CallCommandsTable, VoicemailThreeThenNoneLeavesTheCountZeroAndThePanelOff) {
    if (!engine->Voicemail()) {
        engine->SetVoicemail(true);
        // Its short code goes out before the records are cleared, not among what is counted below.
        ASSERT_TRUE(PumpEventsUntil(
            [&] {
                for (const auto &p : Control().Packets())
                    if (Decode(p) == Req(CMShortCode, 17, {}, 0))
                        return true;
                return false;
            },
            5000));
    }
    ASSERT_TRUE(engine->Voicemail());
    form->Commands().TelephonyEngineVoicemailStatus(Q("Extn201"), 3);
    EXPECT_TRUE(form->VMStatusPanel->isEnabled());
    EXPECT_EQ(form->VMStatusPanel->text(), Q(" New Messages: 3"));
    form->Commands().TelephonyEngineVoicemailStatus(Q("Extn201"), 0);
    EXPECT_EQ(form->Commands().VoicemailBoxes(), QStringList{Q("Extn201, 0")});
    EXPECT_EQ(form->Commands().NewMessages(), 0);
    EXPECT_FALSE(form->VMStatusPanel->isEnabled());
    EXPECT_EQ(form->VMStatusPanel->text(), Q(" No New Messages"));
    // Only the own mailbox: Call Voice Mail calls it.
    Clear();
    EXPECT_TRUE(form->Commands().ShowVoicemailBoxes());
    EXPECT_EQ(Sent(1).size(), 1u);
}
