/*
 * Turns chat data into display values: a presence image index, a conversation transcript and a row
 * number. The three functions are independent, hold no state and leave their arguments unchanged.
 */
#include "console/collab/ChatRules.h"

#include "console/DateTimeText.h"
#include "console/collab/Chat.h"
#include "console/people/UserList.h"

int ChatPresenceIcon(std::int32_t messagingState, const TUserPresence *presence) {
    if (messagingState != 0)
        return ChatImage::NotLoggedIn;
    if (!presence)
        return ChatImage::Offline;
    const int mode = presence->Mode;
    const int type = presence->Type;
    if (mode == 2)
        return ChatImage::Busy;
    if ((mode == 0 || mode == 3) && type == 0)
        return ChatImage::Available;
    // Mode 3 arrives here only with a non-zero type: type 1 falls through to Offline, another
    // gives Away. Mode 0 with a non-zero type also ends as Offline.
    if (mode == 1 || (mode == 3 && type != 1))
        return ChatImage::Away;
    return ChatImage::Offline;
}

QString ConversationText(const IMConversation &conversation) {
    const QString lineEnd = QStringLiteral("\r\n");
    QString text;
    const IMMessage *previous = nullptr;
    for (const auto &message : conversation.Messages) {
        if (!previous || previous->Direction != message->Direction) {
            text += lineEnd;
            text += message->Direction == 0 ? conversation.OwnName : conversation.PeerName;
            // The header on a line of its own, so that the first text does not run on from the time.
            text += QStringLiteral(" [") + DateTimeText(message->Time) + QLatin1Char(']') + lineEnd;
        }
        text += message->Text + lineEnd;
        previous = message.get();
    }
    return text;
}

int RowSelectedAfterClose(int closedRow, int rowCount) {
    if (closedRow < 0 || closedRow >= rowCount || rowCount <= 1)
        return -1;
    // The row above takes over; closing row 2 of 4 gives 1, and closing row 0 gives 0, the former
    // row 1.
    return closedRow > 0 ? closedRow - 1 : 0;
}
