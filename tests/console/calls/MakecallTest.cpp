// The make-call dialog, offscreen, with the fixtures' users, hunt groups and directory; its status
// requests go to the fake phone system of an engine on loopback.
#include "console/calls/Makecall.h"
#include "engine/Korvo.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/EngineLoopback.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeCallDialogHost.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The dialogs send real status requests through a loopback engine, and the tests read them back as
// file names. The loop is declared before the host, so the host, which holds a plain pointer to
// the engine, is destroyed first.
class MakecallFormTest : public ConsoleTest {
protected:
    MakecallFormTest() {
        host.UseFixtureUsers();
        host.UseFixtureGroups();
        host.UseFixtureDirectory();
        host.voicemailSupport = true;
    }
    // This is in SetUp because GoogleTest's ASSERT macros cannot be used in a constructor. The
    // loop must be open before its engine and gp_Korvo are handed to the host.
    void SetUp() override {
        ASSERT_TRUE(loop.Open());
        host.engine = loop.engine.get();
        host.korvo = gp_Korvo;
        ASSERT_NE(host.korvo, nullptr);
    }
    // All forms of a test share one record, and each call resets it. After a second Open the
    // record belongs to the newer form, so read the results of the first one before that.
    std::unique_ptr<TMakeCallForm> Open(bool users, bool groups, bool directory) {
        record = MakeCallInfo_t();
        record.ShowUsers = users;
        record.ShowHuntGroups = groups;
        record.ShowDirectory = directory;
        record.TagMaxLength = 6;
        return std::make_unique<TMakeCallForm>(nullptr, nullptr, &record, host);
    }
    // Gives the rows in display order as "name=number", which also checks the sorting.
    static QStringList Rows(const TMakeCallForm &form) {
        QStringList rows;
        for (int i = 0; i < form.NameNumLv->topLevelItemCount(); ++i)
            rows << form.NameNumLv->topLevelItem(i)->text(0) + QLatin1Char('=') +
                        form.NameNumLv->topLevelItem(i)->text(1);
        return rows;
    }
    // The data files asked for since the last call, waiting for `count`.
    std::vector<std::string> Requests(std::size_t count) {
        // With a count this waits for that many requests, with 0 it does not wait. The pumping
        // afterwards lets a surplus request arrive too, so a comparison with the result also shows
        // that nothing more was sent.
        loop.FileRequests(count, count ? 5000 : 0);
        PumpEventsFor(100);
        std::vector<std::string> requests = loop.files.Requests();
        loop.files.ClearRequests();
        return requests;
    }

    EngineLoopback loop;
    FakeCallDialogHost host;
    MakeCallInfo_t record;
};

using Files = std::vector<std::string>;

} // namespace

TEST_F(MakecallFormTest, ListsNarrowWhileTypingAndAnExactNumberNamesTheUser) {
    auto form = Open(true, true, true);
    EXPECT_EQ(form->windowTitle(), Q("Make Call"));
    EXPECT_EQ(form->HelpContext(), 8);
    EXPECT_EQ(form->TagEdit->maxLength(), 6);
    EXPECT_EQ(form->NumberEdit->maxLength(), 50);
    // Users, groups and directory entries are sorted together by name, not listed kind by kind.
    EXPECT_EQ(Rows(*form), (QStringList{Q("Anna Berg=202"), Q("Carl Dahl=203"), Q("Eva Frost=204"),
                                        Q("Gus Holm=205"), Q("Main=200"), Q("Oper Ator=201"),
                                        Q("Reception=100"), Q("Support=110"), Q("Taxi=01632960999")}));
    EXPECT_FALSE(form->MakeCallBtn->isEnabled());

    TypeKeys(form->NumberEdit, Q("20"));
    EXPECT_EQ(Rows(*form), (QStringList{Q("Anna Berg=202"), Q("Carl Dahl=203"), Q("Eva Frost=204"),
                                        Q("Gus Holm=205"), Q("Main=200"), Q("Oper Ator=201")}));
    // Six numbers start with 20 but none equals it, so no name is filled in and no status is
    // requested.
    EXPECT_TRUE(form->NameEdit->text().isEmpty());
    EXPECT_TRUE(form->MakeCallBtn->isEnabled());
    EXPECT_TRUE(Requests(0).empty());

    // 202 is Anna Berg's extension; she is busy, so Ringback is offered.
    TypeKeys(form->NumberEdit, Q("2"));
    EXPECT_EQ(form->NameEdit->text(), Q("Anna Berg"));
    EXPECT_EQ(Rows(*form), QStringList{Q("Anna Berg=202")});
    // Ringback is offered before any reply has come, from the user's state in the host's list.
    // Voicemail has to wait for the reply.
    EXPECT_TRUE(form->RingbackBtn->isEnabled());
    EXPECT_FALSE(form->VoicemailBtn->isEnabled());
    // The edit shows the full name, but the request must carry the user name Extn202.
    EXPECT_EQ(Requests(1), Files{"nasystemw/user_info2/Extn202"});

    // Her reply: 11 fields leave Voicemail off, 12 with field 11 "1" turn it on.
    form->ProcessUserInfo2Reply(Q("UserInfo2|UserEntry:GetStatus"), Q("Extn202,x,202,0,0,0,,,0,,0"), 0);
    EXPECT_FALSE(form->VoicemailBtn->isEnabled());
    // Fields are counted from 0: the reply before ended at field 10, and this one adds field 11.
    form->ProcessUserInfo2Reply(Q("UserInfo2|UserEntry:GetStatus"), Q("Extn202,x,202,0,0,0,,,0,,0,1"), 0);
    EXPECT_TRUE(form->VoicemailBtn->isEnabled());
    // The host is asked again on each reply, so the reply that just turned Voicemail on now turns
    // it off.
    host.voicemailSupport = false;
    form->ProcessUserInfo2Reply(Q("UserInfo2|UserEntry:GetStatus"), Q("Extn202,x,202,0,0,0,,,0,,0,1"), 0);
    EXPECT_FALSE(form->VoicemailBtn->isEnabled()) << "the phone system has no voicemail";
    host.voicemailSupport = true;

    // One more digit matches nothing: the name goes.
    TypeKeys(form->NumberEdit, Q("1"));
    EXPECT_TRUE(form->NameEdit->text().isEmpty());
    EXPECT_TRUE(Rows(*form).isEmpty());

    // A group's number: its name, its status request, and Voicemail.
    form->NumberEdit->clear();
    TypeKeys(form->NumberEdit, Q("200"));
    EXPECT_EQ(form->NameEdit->text(), Q("Main"));
    // For a group Voicemail is on at once, without a reply from the phone system.
    EXPECT_TRUE(form->VoicemailBtn->isEnabled());
    EXPECT_EQ(Requests(1), Files{"nasystemw/hunt_info/Main"});
    // Emptying the name empties the number, and the reverse.
    form->NameEdit->clear();
    EXPECT_TRUE(form->NumberEdit->text().isEmpty());
    // With both edits empty nothing narrows the list, so all nine entries are back.
    EXPECT_EQ(Rows(*form).size(), 9);
    form->NumberEdit->setText(Q("100"));
    // Reception is neither a user nor a group here, so the number lookup covers the directory as
    // well.
    EXPECT_EQ(form->NameEdit->text(), Q("Reception"));
    form->NumberEdit->clear();
    EXPECT_TRUE(form->NameEdit->text().isEmpty());
}

TEST_F(MakecallFormTest, TypedNamesNarrowTheListAndAnExactNameGivesTheNumber) {
    auto form = Open(true, false, false);
    EXPECT_EQ(Rows(*form).size(), 5) << "users only";
    TypeKeys(form->NameEdit, Q("e"));
    // Matching is from the start of the name and ignores case: Anna Berg and Oper Ator contain an
    // "e" too but drop out.
    EXPECT_EQ(Rows(*form), QStringList{Q("Eva Frost=204")});
    form->NameEdit->clear();
    TypeKeys(form->NameEdit, Q("carl dahl"));
    EXPECT_EQ(form->NumberEdit->text(), Q("203"));
    EXPECT_FALSE(form->RingbackBtn->isEnabled()) << "Carl is not busy";
    // The cursor sits behind all nine characters of "carl dahl", so filling in the number has not
    // moved it and typing can go on.
    EXPECT_EQ(form->NameEdit->cursorPosition(), 9);
    // One request in all: the single row left by "e" earlier was not an exact name and asked for
    // nothing.
    EXPECT_EQ(Requests(1), Files{"nasystemw/user_info2/Extn203"});

    // Ticking a box lists its kind too; unticking all empties the list.
    form->HuntGrpChkBox->click();
    form->NameEdit->clear();
    // Five users and two groups, since the name edit is empty again.
    EXPECT_EQ(Rows(*form).size(), 7);
    form->HuntGrpChkBox->click();
    form->UsersChkBox->click();
    EXPECT_TRUE(Rows(*form).isEmpty());
}

TEST_F(MakecallFormTest, SelectingARowFillsBothEditsAndADoubleClickCalls) {
    auto form = Open(true, true, false);
    form->show();
    QTreeWidgetItem *carl = form->NameNumLv->findItems(Q("Carl Dahl"), Qt::MatchExactly).value(0);
    // value(0) gives null when no row is found, so the test stops here instead of using a null
    // item.
    ASSERT_NE(carl, nullptr);
    // Clicked as the operator does: the list is rebuilt while the click is handled.
    const QPoint at = form->NameNumLv->visualItemRect(carl).center();
    QWidget *viewport = form->NameNumLv->viewport();
    // An item view takes its mouse events on the viewport, in viewport coordinates. On release the
    // button is no longer among those held down, hence NoButton.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &click);
    }
    // From here on the old item pointer must not be used, as its row may have been deleted in the
    // rebuild.
    EXPECT_EQ(form->SelectedName(), Q("Carl Dahl"));
    EXPECT_EQ(form->SelectedNumber(), Q("203"));
    EXPECT_EQ(form->NumberEdit->text(), Q("203"));
    EXPECT_EQ(form->NameEdit->text(), Q("Carl Dahl"));
    EXPECT_EQ(Rows(*form), QStringList{Q("Carl Dahl=203")});
    // Three characters, within the limit of 6 set by Open. QLineEdit cuts longer text.
    form->TagEdit->setText(Q("VIP"));
    // Beside the one row left.
    const QPoint below(at.x(), form->NameNumLv->viewport()->height() - 2);
    QMouseEvent twice(QEvent::MouseButtonDblClick, below, viewport->mapToGlobal(below), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &twice);
    // The double click hit no row, yet it calls with the number and tag already in the edits.
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(record.Number, Q("203"));
    EXPECT_EQ(record.Tag, Q("VIP"));
}

TEST_F(MakecallFormTest, WithoutListsAFoundValueStaysAndAPastedNumberCallsAtOnce) {
    auto form = Open(false, false, false);
    EXPECT_TRUE(Rows(*form).isEmpty());
    // The first change looks nothing up, but the buttons follow it.
    TypeKeys(form->NumberEdit, Q("2"));
    EXPECT_TRUE(form->NameEdit->text().isEmpty());
    EXPECT_TRUE(form->MakeCallBtn->isEnabled());
    EXPECT_TRUE(Requests(0).empty());
    TypeKeys(form->NumberEdit, Q("02"));
    // The text is now 202. The lookup works with all three boxes unticked, so they control the
    // list and not what can be found.
    EXPECT_EQ(form->NameEdit->text(), Q("Anna Berg"));
    EXPECT_TRUE(form->RingbackBtn->isEnabled());
    // The request carries the user name, as with lists.
    EXPECT_EQ(Requests(1), Files{"nasystemw/user_info2/Extn202"});
    TypeKeys(form->NumberEdit, Q("9"));
    // A number without a match clears the name that was filled in, but must not touch what the
    // user typed.
    EXPECT_EQ(form->NumberEdit->text(), Q("2029")) << "the typed number is kept";
    EXPECT_TRUE(form->NameEdit->text().isEmpty());

    // A name typed leads: the number follows.
    form->NumberEdit->clear();
    TypeKeys(form->NameEdit, Q("Support"));
    EXPECT_EQ(form->NumberEdit->text(), Q("110"));
    EXPECT_EQ(form->NameEdit->text(), Q("Support"));
    EXPECT_EQ(Requests(1), Files{"nasystemw/hunt_info/Support"});

    // A pasted number on a fresh dialog enables Make Call at once.
    auto pasted = Open(false, false, false);
    pasted->NumberEdit->setText(Q("203"));
    // The whole number arrives as one change, so the buttons must be right after the first change
    // and not wait for a second.
    EXPECT_TRUE(pasted->MakeCallBtn->isEnabled());
    EXPECT_TRUE(pasted->MakeCallBtn->isDefault());
}

TEST_F(MakecallFormTest, RefusedCharactersBlanksEnterAndCancel) {
    auto form = Open(false, false, false);
    TypeKeys(form->NumberEdit, Q("2a0"));
    EXPECT_EQ(form->NumberEdit->text(), Q("20"));
    // Blanks only in both edits never enable Make Call; Enter then does nothing.
    form->NumberEdit->clear();
    form->NameEdit->setText(Q("   "));
    EXPECT_FALSE(form->MakeCallBtn->isEnabled());
    EXPECT_FALSE(form->MakeCallBtn->isDefault());
    form->show();
    // With Make Call off and not the default, Enter must neither close the dialog nor set a
    // result. The form is shown first so that closing can be seen.
    PressReturn(form->NameEdit);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->result(), 0);
    form->NameEdit->clear();
    form->NumberEdit->setText(Q("205"));
    ASSERT_TRUE(form->MakeCallBtn->isEnabled());
    PressReturn(form->NumberEdit);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), 1);

    // Cancel still writes the boxes, the number and the tag.
    auto cancelled = Open(false, true, false);
    // The users box was opened unticked, so this click ticks it and ShowUsers must come back true.
    cancelled->UsersChkBox->click();
    cancelled->NumberEdit->setText(Q("204"));
    cancelled->TagEdit->setText(Q("later"));
    cancelled->CancelBtn->click();
    // Cancel gives 2 where a call gives 1. As the record is filled either way, the caller has to
    // decide by the result and not by whether there is a number.
    EXPECT_EQ(cancelled->result(), 2);
    EXPECT_TRUE(record.ShowUsers);
    EXPECT_TRUE(record.ShowHuntGroups);
    EXPECT_FALSE(record.ShowDirectory);
    EXPECT_EQ(record.Number, Q("204"));
    EXPECT_EQ(record.Tag, Q("later"));
}

TEST_F(MakecallFormTest, AMissingListIsSkipped) {
    // Both lists are removed before the form is built. All three boxes are asked for, and the
    // groups are what is left to show.
    host.users.reset();
    host.directory.reset();
    auto form = Open(true, true, true);
    EXPECT_EQ(Rows(*form), (QStringList{Q("Main=200"), Q("Support=110")}));
    // The lookup of a typed number must pass over the missing lists as well, not just the filling
    // of the rows.
    TypeKeys(form->NumberEdit, Q("110"));
    EXPECT_EQ(form->NameEdit->text(), Q("Support"));
}
