// The call history in the logged-in main window: calls played by the in-process phone system land
// in their lists, the note of the annotation reaches their rows, Save Profile stores them and the
// next program start reads them back, and a double-click calls a number back.
#include "console/calls/CallHistoryFrame.h"
#include "console/mainform/PultraForm.h"
#include "console/mainform/callcommands/CallDialogs.h"
#include "console/settings/Login.h"
#include "engine/CallCauses.h"
#include "engine/TelephonyEngine.h"
#include "tests/support/CallingMainWindow.h"
#include "tests/support/EventPump.h"
#include "tests/support/TestText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWaitMs = 5000;
using L = TCallHistory::TList;

class CallHistoryControllerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LogIn()); }
    void TearDown() override { CallDialogs().Annotation = nullptr; }

    ::testing::AssertionResult LogIn() {
        ::testing::AssertionResult result = window.LogIn();
        if (!result)
            return result;
        if (::testing::AssertionResult active = ActivateMainWindow(window.Form(), kWaitMs); !active)
            return active;
        return result;
    }
    TPultraForm &Form() { return window.Form(); }
    TCallHistory *Frame() { return Form().History().Frame(); }
    QStringList TabTexts() {
        QStringList texts;
        for (int i = 0; i < Frame()->CallHistoryPgCtrl->count(); ++i)
            texts << Frame()->CallHistoryPgCtrl->tabText(i);
        return texts;
    }
    std::vector<THistoryRow> Rows(L list) {
        const auto &rows = Frame()->Model(list)->Rows();
        return {rows.begin(), rows.end()};
    }
    std::vector<std::vector<THistoryRow>> AllRows() {
        return {Rows(L::InList), Rows(L::OutList), Rows(L::MissedList), Rows(L::AllList)};
    }

    CallingMainWindow window;
};

} // namespace

TEST_F(CallHistoryControllerTest, CallsLandInTheirListsNotesReachTheRowsAndTheNextStartReadsThemBack) {
    // Made by the session's start, before the window's start-up would have made it.
    ASSERT_NE(Frame(), nullptr);
    EXPECT_FALSE(Frame()->isVisibleTo(&Form())) << "History is not checked";

    auto answered = window.Call({60, 1, 1});
    ASSERT_TRUE(answered.Ringing(Q("301")));
    ASSERT_TRUE(answered.ConnectWithInfo());
    // The note through the annotation dialog's slot, while the call is the current one.
    CallDialogs().Annotation = [](AnnotationInfo_t &record) {
        record.Notes = "call back after lunch";
        return DialogOK;
    };
    Form().Commands().AnnotateCallMenuItemClick();
    ASSERT_TRUE(answered.Release(CallCauses::NewCall));
    ASSERT_TRUE(answered.ReleaseComplete(CallCauses::NewCall));
    EXPECT_EQ(TabTexts(), (QStringList{Q("In(1)"), Q("Out(0)"), Q("Missed(0)"), Q("All(1)")}));
    for (L list : {L::InList, L::AllList}) {
        ASSERT_EQ(Frame()->Model(list)->Count(), 1) << list;
        EXPECT_EQ(Frame()->Model(list)->Row(0)->Tag, Q("call back after lunch")) << list;
        EXPECT_EQ(Frame()->Model(list)->Row(0)->Number, Q("301")) << list;
    }

    auto missed = window.Call({60, 1, 2});
    ASSERT_TRUE(missed.Ringing(Q("302")));
    ASSERT_TRUE(missed.Release(CallCauses::NewCall));
    ASSERT_TRUE(missed.ReleaseComplete(CallCauses::NewCall));
    EXPECT_EQ(TabTexts(), (QStringList{Q("In(1)"), Q("Out(0)"), Q("Missed(1)"), Q("All(2)")}));
    EXPECT_EQ(Form().MessagePanel->text(), Q("Missed Calls(1)"));
    EXPECT_EQ(Frame()->Model(L::MissedList)->Row(0)->Image, 2);

    auto outgoing = window.Call({60, 1, 3});
    ASSERT_TRUE(outgoing.Dialled(Q("2005")));
    ASSERT_TRUE(outgoing.ConnectWithInfo());
    ASSERT_TRUE(outgoing.Release(CallCauses::NewCall));
    ASSERT_TRUE(outgoing.ReleaseComplete(CallCauses::NewCall));
    ASSERT_EQ(Frame()->Model(L::OutList)->Count(), 1);

    // View > History shows the frame over the held calls.
    Form().ViewHistory->trigger();
    EXPECT_TRUE(Frame()->isVisibleTo(&Form()));
    Form().ViewHistory->trigger();
    EXPECT_FALSE(Frame()->isVisibleTo(&Form()));

    Form().Profile().FileSaveProfileClick();
    const QString folder = Form().Session().GetProfileDirPath();
    for (const char *file : {"InList", "OutList", "MissedList", "AllList"})
        EXPECT_TRUE(QFileInfo::exists(folder + Q(file))) << file;
    const std::vector<std::vector<THistoryRow>> saved = AllRows();

    window.FreeForm();
    ASSERT_TRUE(LogIn());
    ASSERT_NE(Frame(), nullptr);
    // The lists are those of the operator's own profile folder, read once the user list names it.
    EXPECT_TRUE(PumpEventsUntil([&] { return AllRows() == saved; }, kWaitMs));
    EXPECT_EQ(TabTexts(), (QStringList{Q("In(1)"), Q("Out(1)"), Q("Missed(1)"), Q("All(3)")}));
    EXPECT_EQ(Form().MessagePanel->text(), Q("Missed Calls(1)"));

    // A double-click on the Out row calls its number.
    const int before = window.RequestCount(CMInformation);
    QTreeView *out = Frame()->OutLstView;
    out->setCurrentIndex(out->model()->index(0, 1));
    emit out->doubleClicked(out->currentIndex());
    ASSERT_TRUE(window.WaitForRequests(CMSetup, 1));
    ASSERT_TRUE(window.WaitForRequests(CMInformation, before + 1));
}

TEST_F(CallHistoryControllerTest, ALoginAgainOnTheSameProfileFolderKeepsTheCallsSinceTheLastSave) {
    const auto miss = [&](const CMCallId &id, const char *calling) {
        auto call = window.Call(id);
        return call.Ringing(Q(calling)) && call.Release(CallCauses::NewCall) &&
               call.ReleaseComplete(CallCauses::NewCall);
    };
    ASSERT_TRUE(miss({61, 1, 1}, "303"));
    Form().Profile().FileSaveProfileClick();
    ASSERT_TRUE(miss({61, 1, 2}, "304"));
    ASSERT_EQ(Frame()->Model(L::MissedList)->Count(), 2);
    TCallHistory *frame = Frame();

    // As after a lost link: the session closes and opens again with the same login.
    const QString password = QString::fromStdString(window.Password());
    MainWindowSandbox::AnswerLoginDialogs([&](TLoginForm *dialog) {
        dialog->UserPasswordEdit->setText(password);
        dialog->OKButton->click();
    });
    Form().FileLogin->trigger();
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            return window.Phone().Phone().Connections() == 2 &&
                   Form().ConnectionStatusPanel->text() == Q("Connected");
        },
        kWaitMs));
    EXPECT_EQ(Frame(), frame);
    EXPECT_EQ(Frame()->Model(L::MissedList)->Count(), 2) << "the file holds one call; the list keeps both";
    EXPECT_EQ(Form().MessagePanel->text(), Q("Missed Calls(2)"));
}

// View > History over held calls that share their band with the busy lamps: the history takes the
// whole band at once, not the held calls' part of it until the window is resized.
TEST(CallHistoryView, TheHistoryCoversTheWholeBandBesideTheLampsItReplaces) {
    CallingMainWindow window;
    window.AppendToProfile("[BLF Groups]\r\nGroup List=Desk\r\nDesk Group Members=Extn202,Extn203\r\n"
                           "Desk Group Numbers=202,203\r\n");
    ASSERT_TRUE(window.LogIn());
    TPultraForm &form = window.Form();
    ASSERT_TRUE(ActivateMainWindow(form, kWaitMs));
    QWidget *band = form.HeldCallsBLFPanel;
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            return form.BLFPanel->isVisible() && form.HeldCallsPanel->isVisible() &&
                   form.HeldCallsPanel->width() < band->width();
        },
        kWaitMs));

    form.ViewHistory->trigger();
    TCallHistory *frame = form.History().Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            return frame->isVisible() && frame->mapTo(band, QPoint(0, 0)).x() == 0 &&
                   frame->width() == band->width();
        },
        kWaitMs))
        << "history " << frame->width() << " wide at " << frame->mapTo(band, QPoint(0, 0)).x() << ", band "
        << band->width();
    EXPECT_FALSE(form.BLFPanel->isVisible());

    form.ViewHistory->trigger();
    EXPECT_TRUE(PumpEventsUntil([&] { return form.BLFPanel->isVisible() && !frame->isVisible(); }, kWaitMs));
}
