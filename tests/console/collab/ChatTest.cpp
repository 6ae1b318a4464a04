// The chat window offscreen: on a portal adaptor logged in to the fake messaging server where the
// link matters, on the fake adaptor elsewhere.
#include "console/collab/Chat.h"
#include "console/collab/ChatRules.h"
#include "console/collab/OvarnKassoAdapter.h"
#include "console/collab/TirraAdaptor.h"
#include "console/people/UserList.h"
#include "console/widgets/MessageBox.h"
#include "engine/WindowMessages.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeMessagingAdapter.h"
#include "tests/support/FakeMessagingServer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kWaitMs = 10000;

// The main window as the adaptor's first target.
using TWindow = MessageRecorder;

// Sends the event straight to the viewport and returns after it has been handled, so a test can
// check the result on the next line. A move is sent with no button held down, which makes it
// hovering and not dragging.
void Mouse(QWidget *viewport, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// Holds what a chat form borrows: the user list, the link state and a recorder in the main
// window's place. Tests create their adaptor first and the form after it, so the form is destroyed
// first and can still hand the target window back to a living adaptor.
class ChatFormTest : public ConsoleTest {
protected:
    ChatFormTest() {
        // The users differ where the form has to choose. The operator's messaging name "op" is not
        // the login name, so a mix-up of the two shows. Bert has no full name and carl no
        // messaging name.
        m_Users.AddUser(Q("operator"), Q("200"), Q("Olga Operator"), Q("op"), QString(), QString(), true);
        m_Users.AddUser(Q("anna"), Q("201"), Q("Anna Berg"), Q("anna"), QString(), QString(), true);
        m_Users.AddUser(Q("bert"), Q("202"), QString(), Q("bert"), QString(), QString(), true);
        m_Users.AddUser(Q("carl"), Q("203"), Q("Carl Dahl"), QString(), QString(), QString(), false);
        m_Users.AddUser(Q("dora"), Q("204"), Q("Dora Eck"), Q("dora"), QString(), QString(), true);
    }
    // A hook set by a test captures that test's local variables by reference. They are gone by the
    // time the fixture is destroyed, so the hook must not stay installed for the next test.
    ~ChatFormTest() override { SetMessageBoxHook(nullptr); }

    // The form gets the address of m_State, not a copy, so a test can change the link state under
    // a form that already exists.
    std::unique_ptr<TChatForm> NewForm(IMessagingAdapter &adaptor) {
        return std::make_unique<TChatForm>(nullptr, &m_State, Q("operator"), &adaptor, nullptr, m_Users);
    }

    static int Rows(const TChatForm &form) { return form.ConverstationListView->topLevelItemCount(); }
    static QString Name(const TChatForm &form, int row) {
        return form.ConverstationListView->topLevelItem(row)->text(1);
    }
    // Gives -1 for a cell without an image. Column 0 carries the new message mark, column 1 the
    // presence and column 2 the close image.
    static int Image(const TChatForm &form, int row, int column) {
        const QVariant index =
            form.ConverstationListView->topLevelItem(row)->data(column, TChatForm::ImageIndexRole);
        return index.isValid() ? index.toInt() : -1;
    }
    static int Selected(const TChatForm &form) {
        const QList<QTreeWidgetItem *> items = form.ConverstationListView->selectedItems();
        return items.isEmpty() ? -1 : form.ConverstationListView->indexOfTopLevelItem(items.first());
    }
    // Making an item current selects it only in some selection modes, so it is selected explicitly
    // as well.
    static void Select(TChatForm &form, int row) {
        QTreeWidgetItem *item = form.ConverstationListView->topLevelItem(row);
        form.ConverstationListView->setCurrentItem(item);
        item->setSelected(true);
    }
    static QString History(const TChatForm &form) { return form.reConversationText->toPlainText(); }

    TUserList m_Users;
    std::int32_t m_State = 0;
    TWindow m_Main;
};

class PortalChatTest : public ChatFormTest {
protected:
    // The login has to finish before a test creates its form. The form makes itself the adaptor's
    // target window, and a login message arriving later would go there and not to m_Main, where
    // this wait looks for it.
    void SetUp() override {
        m_Adaptor.LoginAndLoad(Q("operator"), Q("secret"), Q("127.0.0.1"), QString::number(m_Server.Port()),
                               false);
        ASSERT_TRUE(PumpEventsUntil([&] { return m_Main.Count(WM_IM_LOGGED_IN) == 1; }, kWaitMs));
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // to its own wait for the message.
    void SendMessageEvent(const QString &from, const QString &text) {
        ASSERT_TRUE(
            m_Server.Send(QJsonObject{{Q("ev"), Q("message")}, {Q("from"), from}, {Q("text"), text}}));
    }

    FakeMessagingServer m_Server;
    // Declared after the server, so it is built once the server exists and destroyed before it.
    // The recorder and the user list it is given belong to the base class and outlive it too.
    TirraAdaptor m_Adaptor{nullptr, m_Main.Handle(), m_Users};
};

} // namespace

TEST_F(PortalChatTest, MessageGoesIntoItsConversationIgnoringCase) {
    auto form = NewForm(m_Adaptor);
    IMConversation *anna = form->OpenConversation(Q("anna"), true);
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->PeerAddress, Q("anna@portal.example"));
    // Opening bert moves the selection to row 1, which leaves anna's row 0 in the background for
    // the message that follows.
    form->OpenConversation(Q("bert"), true);
    ASSERT_EQ(Selected(*form), 1);

    SendMessageEvent(Q("ANNA@Portal.Example"), Q("Hello"));
    ASSERT_TRUE(PumpEventsUntil([&] { return anna->Messages.size() == 1; }, kWaitMs));
    EXPECT_EQ(anna->Messages[0]->Text, Q("Hello"));
    EXPECT_EQ(anna->Messages[0]->Direction, 1);
    EXPECT_EQ(Rows(*form), 2);
    // Not the selected row: marked, and the shown conversation stays bert's.
    EXPECT_EQ(Image(*form, 0, 0), ChatImage::NewMessage);
    EXPECT_FALSE(History(*form).contains(Q("Hello")));
    {
        // The form must have taken the message out of the adaptor's list and not just read it. The
        // list is shared, so it is read under its lock, and the braces give the lock up before the
        // test waits for further messages.
        const std::lock_guard<TCriticalSection> lock(*m_Adaptor.GetMessageLock());
        EXPECT_TRUE(m_Adaptor.GetMessageList()->empty());
    }

    Select(*form, 0);
    // Selecting the row counts as reading it, which removes the mark.
    EXPECT_EQ(Image(*form, 0, 0), -1);
    // The speaker and the time on a line of their own, the text on the next.
    const QStringList lines = History(*form).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // The pattern has to match a whole line and leaves the format of the time open.
    const qsizetype header = lines.indexOf(QRegularExpression(Q("^Anna Berg \\[[^\\]]+\\]$")));
    ASSERT_GE(header, 0) << History(*form).toStdString();
    EXPECT_EQ(lines.value(header + 1), Q("Hello")) << History(*form).toStdString();
    // This time the row is selected: the text must show up at once and the row must stay unmarked.
    SendMessageEvent(Q("anna@portal.example"), Q("Still there?"));
    ASSERT_TRUE(PumpEventsUntil([&] { return History(*form).contains(Q("Still there?")); }, kWaitMs));
    EXPECT_EQ(Image(*form, 0, 0), -1);
}

TEST_F(PortalChatTest, UnknownSenderOpensAMarkedConversationAndTheFirstRowIsSelected) {
    auto form = NewForm(m_Adaptor);
    form->OpenConversation(Q("anna"), true);
    form->OpenConversation(Q("bert"), true);
    ASSERT_EQ(Selected(*form), 1);

    SendMessageEvent(Q("dora@portal.example"), Q("Hi"));
    ASSERT_TRUE(PumpEventsUntil([&] { return Rows(*form) == 3; }, kWaitMs));
    EXPECT_EQ(Name(*form, 2), Q("Dora Eck"));
    EXPECT_EQ(Image(*form, 2, 0), ChatImage::NewMessage);
    EXPECT_EQ(Image(*form, 2, 1), ChatImage::Available);
    // The selection leaves bert in row 1 for row 0, although the new conversation is in row 2.
    // Anna's conversation has no messages, so the empty history also shows that the text followed
    // the selection and that "Hi" isn't shown under the wrong name.
    EXPECT_EQ(Selected(*form), 0);
    EXPECT_TRUE(History(*form).isEmpty());
}

TEST_F(PortalChatTest, OneHeaderPerRunAndOnlyRealTextIsSent) {
    auto form = NewForm(m_Adaptor);
    IMConversation *anna = form->OpenConversation(Q("anna"), true);
    SendMessageEvent(Q("anna@portal.example"), Q("First"));
    SendMessageEvent(Q("anna@portal.example"), Q("Second"));
    ASSERT_TRUE(PumpEventsUntil([&] { return anna->Messages.size() == 2; }, kWaitMs));
    EXPECT_EQ(History(*form).count(Q("Anna Berg [")), 1);

    // Text of blanks alone is not sent, and it stays in the input instead of being cleared.
    TypeKeys(form->reChatText, Q("   "));
    PressReturn(form->reChatText);
    EXPECT_EQ(anna->Messages.size(), 2u);
    EXPECT_EQ(form->reChatText->toPlainText(), Q("   "));
    form->reChatText->clear();
    // The blanks around real text belong to the message: they have to reach the server and the
    // history untrimmed.
    TypeKeys(form->reChatText, Q(" Fine, thanks "));
    PressReturn(form->reChatText);
    ASSERT_TRUE(m_Server.WaitForRequests(Q("message"), 1, kWaitMs));
    const std::vector<QJsonObject> sent = m_Server.Requests(Q("message"));
    // Exactly one request also proves that the line of blanks never went out.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value(Q("to")).toString(), Q("anna@portal.example"));
    EXPECT_EQ(sent[0].value(Q("from")).toString(), Q("op@portal.example"));
    EXPECT_EQ(sent[0].value(Q("text")).toString(), Q(" Fine, thanks "));
    EXPECT_TRUE(form->reChatText->toPlainText().isEmpty());
    EXPECT_EQ(History(*form).count(Q("Anna Berg [")), 1);
    EXPECT_EQ(History(*form).count(Q("Olga Operator [")), 1);
    // The conversation text is built with "\r\n", but the edit's plain text has a single "\n" per
    // line break.
    EXPECT_TRUE(History(*form).endsWith(Q("]\n Fine, thanks \n")));

    SendMessageEvent(Q("anna@portal.example"), Q("Good"));
    // First, Second, the operator's own reply and Good make four. The reply ended Anna's first
    // run, so Good starts a second one with a header of its own.
    ASSERT_TRUE(PumpEventsUntil([&] { return anna->Messages.size() == 4; }, kWaitMs));
    EXPECT_EQ(History(*form).count(Q("Anna Berg [")), 2);
}

TEST_F(ChatFormTest, OpenConversationSelectsOrAdds) {
    FakeMessagingAdapter adaptor(m_Main.Handle());
    auto form = NewForm(adaptor);
    EXPECT_EQ(form->windowTitle(), Q("Instant Messaging / Olga Operator"));
    EXPECT_FALSE(form->parentWidget());
    EXPECT_EQ(Rows(*form), 0);

    IMConversation *anna = form->OpenConversation(Q("anna"), true);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Rows(*form), 1);
    EXPECT_EQ(Name(*form, 0), Q("Anna Berg"));
    EXPECT_EQ(Selected(*form), 0);
    EXPECT_EQ(Image(*form, 0, 0), -1);
    EXPECT_EQ(Image(*form, 0, 1), ChatImage::Available);
    EXPECT_EQ(Image(*form, 0, 2), ChatImage::Close);
    EXPECT_EQ(anna->PeerUserId, Q("anna"));
    EXPECT_EQ(anna->PeerAddress, Q("anna@fake.example"));
    EXPECT_EQ(anna->OwnUserId, Q("op"));
    EXPECT_EQ(anna->OwnName, Q("Olga Operator"));

    // Without a full name the row falls back to "bert".
    EXPECT_EQ(form->OpenConversation(Q("bert"), true)->PeerName, Q("bert"));
    // The lookup ignores case and returns the existing conversation object, so no row is added and
    // the selection goes back from bert to row 0.
    EXPECT_EQ(form->OpenConversation(Q("ANNA"), true), anna);
    EXPECT_EQ(Selected(*form), 0);
    EXPECT_EQ(Rows(*form), 2);
    // Without activating, always a row of its own, marked.
    EXPECT_NE(form->OpenConversation(Q("anna"), false), anna);
    EXPECT_EQ(Rows(*form), 3);
    EXPECT_EQ(Image(*form, 2, 0), ChatImage::NewMessage);
    EXPECT_EQ(Selected(*form), 0);

    // Ids that match no listed user still open a row, with Offline as presence. "0" and "1" have
    // fixed names, while an unknown id gets an empty one. The empty id must not be matched with
    // carl's empty messaging name, which would put "Carl Dahl" in the row.
    const struct {
        const char *Id;
        const char *Name;
    } unlisted[] = {{"0", "everyone"},
                    {"1", "mybuddy"},
                    {"ghost", ""},
                    // Not carl, who has no messaging identity either.
                    {"", ""}};
    for (const auto &c : unlisted) {
        SCOPED_TRACE(c.Id);
        const int row = Rows(*form);
        IMConversation *opened = form->OpenConversation(Q(c.Id), false);
        EXPECT_EQ(opened->PeerName, Q(c.Name));
        EXPECT_EQ(Name(*form, row), Q(c.Name));
        EXPECT_EQ(Image(*form, row, 1), ChatImage::Offline);
    }
    // Finds the row the loop opened for "0". Three rows before the loop and four from it make
    // seven, so this call added none.
    EXPECT_EQ(form->OpenConversation(Q("0"), true)->PeerName, Q("everyone"));
    EXPECT_EQ(Rows(*form), 7);

    // A changed state isn't noticed by itself; the icons follow only when they are refreshed.
    m_State = -1;
    form->RefreshPresenceIcons();
    EXPECT_EQ(Image(*form, 0, 1), ChatImage::NotLoggedIn);
    m_State = 0;
    // Now the refresh comes from the posted message alone. Mode 2 with state 0 gives Busy, which
    // is different from both icons seen before, so the wait can't end on an old one.
    m_Users.FindByName(Q("anna"))->SetPresence(2, 0, false);
    PostMessage(form->Handle(), WM_IM_PRESENCE_CHANGED, 0, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return Image(*form, 0, 1) == ChatImage::Busy; }, kWaitMs));
}

TEST_F(ChatFormTest, OwnMessagesAreDroppedAndTheQueueIsEmptied) {
    FakeMessagingAdapter adaptor(m_Main.Handle(), 2);
    auto form = NewForm(adaptor);
    // The last argument marks the message as the user's own, echoed back. It has to leave the
    // queue without opening a row or reaching the history.
    adaptor.Receive(Q("anna@fake.example"), Q("echo of my own"), true);
    adaptor.Receive(Q("anna@fake.example"), Q("real"));
    ASSERT_TRUE(PumpEventsUntil([&] { return Rows(*form) == 1 && adaptor.QueueSize() == 0; }, kWaitMs));
    // Running it again on an empty queue must not repeat anything: still one row, and "real" still
    // once in the history.
    form->ProcessIncomingMessages();
    ASSERT_EQ(Rows(*form), 1);
    EXPECT_EQ(Name(*form, 0), Q("Anna Berg"));
    EXPECT_EQ(Selected(*form), 0);
    EXPECT_EQ(History(*form).count(Q("real")), 1);
    EXPECT_FALSE(History(*form).contains(Q("echo")));
}

TEST_F(ChatFormTest, ClosingAsksOnlyWithMoreThanOneConversation) {
    std::vector<MessageBoxInfo_t> asked;
    // The hook reads this through its reference at the time of each question, so changing it later
    // changes the next answer.
    int answer = IDNO;
    SetMessageBoxHook([&](const MessageBoxInfo_t &info) {
        asked.push_back(info);
        return answer;
    });
    FakeMessagingAdapter adaptor(m_Main.Handle());
    auto form = NewForm(adaptor);
    form->OpenConversation(Q("anna"), true);
    form->OpenConversation(Q("bert"), true);

    // Answering no must leave everything as it was: the window visible, both rows kept and the
    // form still the adaptor's target.
    EXPECT_FALSE(form->close());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text,
              Q("All the current coversations will be closed. \r\nAre you sure you want to close?"));
    EXPECT_EQ(asked[0].Caption, Q("Instant Messaging"));
    // The low four bits of the flags hold the choice of buttons; the icon and default button bits
    // are left out of the comparison.
    EXPECT_EQ(asked[0].Flags & 0xF, MB_YESNO);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Rows(*form), 2);
    EXPECT_EQ(adaptor.GetWindowHandle(), form->Handle());

    answer = IDYES;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Rows(*form), 0);
    EXPECT_EQ(adaptor.GetWindowHandle(), m_Main.Handle());

    // The same form is used again after it was closed. With one conversation it closes without a
    // question, so the count stays at two.
    form->OpenConversation(Q("anna"), true);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Rows(*form), 0);
}

TEST_F(ChatFormTest, TheTargetWindowIsTakenAndHandedBack) {
    FakeMessagingAdapter adaptor(m_Main.Handle());
    {
        auto form = NewForm(adaptor);
        EXPECT_EQ(adaptor.GetWindowHandle(), form->Handle());
        EXPECT_EQ(form->PreviousWindow(), m_Main.Handle());

        adaptor.Receive(Q("anna@fake.example"), Q("Hello"));
        ASSERT_TRUE(PumpEventsUntil([&] { return Rows(*form) == 1; }, kWaitMs));
        // The form deals with incoming messages itself and doesn't pass them on to the main
        // window.
        EXPECT_EQ(m_Main.Count(WM_IM_MESSAGE_RECEIVED), 0);

        // Losing the link and logging out disable the input and are passed on once to the previous
        // window; the others stay with the form. Each step that disables the input is followed by
        // one that enables it, so no step finds it disabled by an earlier one of the same kind.
        const struct {
            UINT Msg;
            bool Enabled;
            int PassedOn;
        } steps[] = {{WM_IM_LINK_DOWN, false, 1},  {WM_IM_CHAT_ENABLE, true, 0},
                     {WM_IM_LOGGED_OUT, false, 1}, {WM_IM_CHAT_ENABLE, true, 0},
                     {WM_IM_LOGGED_IN, true, 0},   {WM_IM_RELOAD_SERVERS, true, 0}};
        for (const auto &step : steps) {
            SCOPED_TRACE(step.Msg);
            ASSERT_TRUE(PostMessage(form->Handle(), step.Msg, 0, 0));
            // Markers posted after it: once the main window has the first, the step has been handled,
            // and with the second also what the step passed on.
            for (int round = 0; round < 2; ++round) {
                const int markers = m_Main.Count(WM_USER + 99);
                ASSERT_TRUE(PostMessage(m_Main.Handle(), WM_USER + 99, 0, 0));
                ASSERT_TRUE(
                    PumpEventsUntil([&] { return m_Main.Count(WM_USER + 99) == markers + 1; }, kWaitMs));
            }
            EXPECT_EQ(form->reChatText->isEnabled(), step.Enabled);
            EXPECT_EQ(m_Main.Count(step.Msg), step.PassedOn);
            // Clears the markers together with the step's message, so the next step counts from
            // zero; WM_IM_CHAT_ENABLE occurs twice in the table.
            m_Main.Messages.clear();
        }

        EXPECT_TRUE(form->close());
        EXPECT_EQ(adaptor.GetWindowHandle(), m_Main.Handle());
    }
    // The form was closed before it was destroyed, and destroying it must not change the target
    // again.
    EXPECT_EQ(adaptor.GetWindowHandle(), m_Main.Handle());
    {
        // This form is never closed, so its destructor alone has to hand the target back.
        auto form = NewForm(adaptor);
        EXPECT_EQ(adaptor.GetWindowHandle(), form->Handle());
    }
    EXPECT_EQ(adaptor.GetWindowHandle(), m_Main.Handle());
}

TEST_F(ChatFormTest, EscapeClosesTheSelectedConversation) {
    // Three rows with the last, the middle and the first closed, then a single row. Closing row 2
    // or 1 selects the row above, closing row 0 selects the new first row, and closing the only
    // row leaves nothing selected.
    const struct {
        int Rows;
        int Selected;
        const char *Left;
        const char *SelectedAfter;
    } cases[] = {
        {3, 2, "Anna Berg|bert", "bert"},
        {3, 1, "Anna Berg|Dora Eck", "Anna Berg"},
        {3, 0, "bert|Dora Eck", "bert"},
        {1, 0, "", ""},
    };
    const char *const ids[] = {"anna", "bert", "dora"};
    int widget = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Selected << " of " << c.Rows);
        FakeMessagingAdapter adaptor(m_Main.Handle());
        auto form = NewForm(adaptor);
        for (int i = 0; i < c.Rows; ++i)
            form->OpenConversation(Q(ids[i]), false);
        Select(*form, c.Selected);
        // Escape has to work wherever the focus is. The counter runs on across the cases, so they
        // press it in the list, the input, the history and then the list again.
        QWidget *const where[] = {form->ConverstationListView, form->reChatText, form->reConversationText};
        PressKey(where[widget++ % 3], Qt::Key_Escape);

        QStringList left;
        for (int row = 0; row < Rows(*form); ++row)
            left.append(Name(*form, row));
        EXPECT_EQ(left.join(Q("|")), Q(c.Left));
        const int selected = Selected(*form);
        EXPECT_EQ(selected < 0 ? QString() : Name(*form, selected), Q(c.SelectedAfter));
        if (selected >= 0) {
            EXPECT_TRUE(History(*form).isEmpty());
        }
        // Closing the last conversation also closes the window, which gives the target back to the
        // main window.
        EXPECT_EQ(form->isVisible(), c.Rows > 1);
        EXPECT_EQ(adaptor.GetWindowHandle(), c.Rows > 1 ? form->Handle() : m_Main.Handle());
    }
}

TEST_F(ChatFormTest, TheCloseColumnClosesItsRowAndLightsUnderTheMouse) {
    FakeMessagingAdapter adaptor(m_Main.Handle());
    auto form = NewForm(adaptor);
    form->OpenConversation(Q("anna"), true);
    form->OpenConversation(Q("bert"), false);
    QWidget *viewport = form->ConverstationListView->viewport();
    const int y1 = form->ConverstationListView->visualItemRect(form->ConverstationListView->topLevelItem(1))
                       .center()
                       .y();
    // Guards the mouse positions below: a row that hasn't been laid out has an empty rectangle,
    // and its centre would not be below zero.
    ASSERT_GT(y1, 0);

    // At x 60 the mouse is far from the close image, yet the image lights: being anywhere on the
    // row is enough, and only that row changes.
    Mouse(viewport, QEvent::MouseMove, QPoint(60, y1));
    EXPECT_EQ(Image(*form, 1, 2), ChatImage::CloseHot);
    EXPECT_EQ(Image(*form, 0, 2), ChatImage::Close);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(Image(*form, 1, 2), ChatImage::Close);

    // The positions test the strip's edges: 180 and 190 are just outside it, while 185 and 181
    // further down are inside.
    for (int x : {180, 190}) {
        Mouse(viewport, QEvent::MouseButtonPress, QPoint(x, y1));
        Mouse(viewport, QEvent::MouseButtonRelease, QPoint(x, y1));
    }
    // Outside the close strip a click only selects.
    EXPECT_EQ(Rows(*form), 2);
    EXPECT_EQ(Selected(*form), 1);
    Select(*form, 0);
    // The press alone closes the row, without a release, and it closes the row under the mouse and
    // not the selected one. Anna's row stays and keeps the selection.
    Mouse(viewport, QEvent::MouseButtonPress, QPoint(185, y1));
    ASSERT_EQ(Rows(*form), 1);
    EXPECT_EQ(Name(*form, 0), Q("Anna Berg"));
    EXPECT_EQ(Selected(*form), 0);

    const int y0 = form->ConverstationListView->visualItemRect(form->ConverstationListView->topLevelItem(0))
                       .center()
                       .y();
    Mouse(viewport, QEvent::MouseButtonPress, QPoint(181, y0));
    EXPECT_EQ(Rows(*form), 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(adaptor.GetWindowHandle(), m_Main.Handle());
}

TEST_F(ChatFormTest, ClipboardKeysCarryPlainTextOnly) {
    FakeMessagingAdapter adaptor(m_Main.Handle());
    auto form = NewForm(adaptor);
    form->OpenConversation(Q("anna"), true);
    QClipboard *clipboard = QGuiApplication::clipboard();

    // The clipboard takes ownership of the data, so it isn't deleted here.
    auto *html = new QMimeData;
    html->setHtml(Q("<b>bold</b>"));
    clipboard->setMimeData(html);
    // The paste below means something only if the clipboard offers no plain text at all.
    ASSERT_FALSE(clipboard->mimeData()->hasText());
    PressKey(form->reChatText, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(form->reChatText->toPlainText().isEmpty());

    // Here the markup is plain text and must arrive character for character, with the tags unread.
    // The selected "xyz" is replaced by it.
    clipboard->setText(Q("<i>as typed</i>"));
    TypeKeys(form->reChatText, Q("xyz"));
    form->reChatText->selectAll();
    PressKey(form->reChatText, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->reChatText->toPlainText(), Q("<i>as typed</i>"));

    PressReturn(form->reChatText);
    ASSERT_EQ(adaptor.Sent.size(), 1u);
    EXPECT_EQ(adaptor.Sent[0].Text, Q("<i>as typed</i>"));
    EXPECT_TRUE(History(*form).contains(Q("<i>as typed</i>")));
    // Emptied so that the text compared at the end can only have come from the copy key.
    clipboard->clear();
    form->reConversationText->selectAll();
    PressKey(form->reConversationText, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), History(*form));
}
