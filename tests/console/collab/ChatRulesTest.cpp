// The chat window's pure rules: presence images, conversation text and the selection after a close.
#include "console/collab/ChatRules.h"
#include "console/DateTimeText.h"
#include "console/collab/Chat.h"
#include "console/people/UserList.h"

#include <gtest/gtest.h>

// The link state is looked at first: -1, -2 and 21 all give NotLoggedIn, whether or not the user
// is listed and whatever the mode. With state 0 an unlisted user is Offline. After that mode and
// type combine: type 1 turns modes 0 and 3 into Offline and type 2 turns mode 3 into Away, while
// mode 2 stays Busy with type 5 and mode 1 stays Away with type 7.
TEST(ChatRulesTest, PresenceIconTable) {
    const struct {
        std::int32_t State;
        bool Listed;
        int Mode;
        int Type;
        int Icon;
    } cases[] = {
        {0, true, 0, 0, ChatImage::Available},     {0, true, 3, 0, ChatImage::Available},
        {0, true, 2, 0, ChatImage::Busy},          {0, true, 2, 5, ChatImage::Busy},
        {0, true, 1, 0, ChatImage::Away},          {0, true, 1, 7, ChatImage::Away},
        {0, true, 3, 2, ChatImage::Away},          {0, true, 3, 1, ChatImage::Offline},
        {0, true, 0, 1, ChatImage::Offline},       {0, true, 4, 0, ChatImage::Offline},
        {0, false, 0, 0, ChatImage::Offline},      {-1, true, 0, 0, ChatImage::NotLoggedIn},
        {-2, false, 0, 0, ChatImage::NotLoggedIn}, {21, true, 2, 0, ChatImage::NotLoggedIn},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.State << " listed " << c.Listed << " mode " << c.Mode
                                        << " type " << c.Type);
        const TUserPresence presence{c.Mode, c.Type, false};
        // A null presence stands for a user who isn't in the list.
        EXPECT_EQ(ChatPresenceIcon(c.State, c.Listed ? &presence : nullptr), c.Icon);
    }
}

TEST(ChatRulesTest, ConversationTextHasOneHeaderPerRunOfOneSpeaker) {
    IMConversation conversation;
    conversation.OwnName = QStringLiteral("Olga");
    conversation.PeerName = QStringLiteral("Anna");
    const QDateTime first(QDate(2026, 12, 16), QTime(8, 1, 2));
    const QDateTime reply(QDate(2026, 12, 16), QTime(8, 2, 3));
    const auto add = [&](const char *text, int direction, const QDateTime &time) {
        auto message = std::make_unique<IMMessage>();
        message->Text = QString::fromUtf8(text);
        message->Direction = direction;
        message->Time = time;
        conversation.Messages.push_back(std::move(message));
    };
    // No messages must give empty text, not a header without a body.
    EXPECT_EQ(ConversationText(conversation), QString());
    add("Hello", 1, first);
    // Same direction as the message before, so no new header: the run keeps the time of its first
    // message, and these five extra seconds appear nowhere in the expected text. Direction 1 puts
    // the peer's name in the header, 0 the user's own.
    add("Are you there?", 1, first.addSecs(5));
    add("Yes", 0, reply);
    // Each header on a line of its own, the texts below it.
    EXPECT_EQ(ConversationText(conversation), QStringLiteral("\r\nAnna [") + DateTimeText(first) +
                                                  QStringLiteral("]\r\nHello\r\nAre you there?\r\n") +
                                                  QStringLiteral("\r\nOlga [") + DateTimeText(reply) +
                                                  QStringLiteral("]\r\nYes\r\n"));
}

TEST(ChatRulesTest, RowSelectedAfterClosingTheSelectedRow) {
    const struct {
        int Closed;
        int Rows;
        int Selected;
    } cases[] = {
        {0, 1, -1}, // the only row: none
        {0, 3, 0},  // the first of several: the new first row
        {1, 3, 0},  // any other: the row above
        {2, 3, 1},  {-1, 3, -1}, {3, 3, -1},
    };
    // For three rows the valid indexes are 0 to 2, so -1 and 3 close nothing and must give no
    // selection instead of a neighbouring row.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Closed << " of " << c.Rows);
        EXPECT_EQ(RowSelectedAfterClose(c.Closed, c.Rows), c.Selected);
    }
}
