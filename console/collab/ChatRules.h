#pragma once
// The chat window's decisions that need no window: which presence image a row shows, the text of a
// conversation, and which row is selected once the selected one is closed.
#include <QString>

#include <cstdint>

struct IMConversation;
struct TUserPresence;

// Indexes of the chat window's image list.
namespace ChatImage {
constexpr int Close = 0;
constexpr int NewMessage = 1;
constexpr int NotLoggedIn = 2;
constexpr int CloseHot = 3;
constexpr int Available = 4;
constexpr int Away = 5;
constexpr int Busy = 6;
constexpr int Offline = 7;
constexpr int Count = 8;
} // namespace ChatImage

// The peer's presence image: NotLoggedIn while the messaging state is not 0 (logged in), Offline
// for a peer that is not in the user list (null presence).
int ChatPresenceIcon(std::int32_t messagingState, const TUserPresence *presence);

// The conversation's messages in order, each run of one speaker under one header: CR LF, the
// speaker's name, " [", the message time, "]", CR LF; every message text followed by CR LF.
QString ConversationText(const IMConversation &conversation);

// The row to select once the selected row of rowCount rows is closed, counted in the rows that are
// left; -1 for none.
int RowSelectedAfterClose(int closedRow, int rowCount);
