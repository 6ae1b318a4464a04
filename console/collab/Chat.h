#pragma once
// The chat window: one conversation per peer, fed from the active messaging adaptor's queue and
// sending through that adaptor. While it exists it is the adaptor's target window; closing it gives
// the target back to the window that had it.
//
// Conversations keep their peer by messaging identity and user name, never by user-list entry: the
// user list can be renewed while a conversation is open, so the entry is looked up at each use.
#include "platform/Messages.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class IMessagingAdapter;
class TUserList;
class TUserListEntry;

// One line of a conversation.
struct IMMessage {
    QString Text;
    // 0 sent by the operator, 1 received.
    std::int32_t Direction = 0;
    QDateTime Time;
};

struct IMConversation {
    std::vector<std::unique_ptr<IMMessage>> Messages;
    QString PeerName;
    QString OwnName;
    QString PeerUserId;
    QString OwnUserId;
    // The adaptor's address of the peer when the conversation was opened; received messages are
    // matched on it.
    QString PeerAddress;
    // The peer's user name in the user list (empty when the peer is not in it); the entry itself is
    // found again at each use.
    QString PeerUserName;
};

class TChatForm : public QWidget, public TMessageReceiver {
    Q_OBJECT
public:
    // Takes over the adaptor's target window (remembered as the previous window). The state is the
    // main window's messaging state (0 logged in); it, the adaptor and the user list outlive the
    // window. Skin data: the caller's, worn when the custom skin is usable.
    TChatForm(QWidget *owner, const std::int32_t *messagingState, const QString &ownUserName,
              IMessagingAdapter *adaptor, const TSkinData *skinData, TUserList &userList);
    ~TChatForm() override;

    IMConversation *OpenConversation(const QString &userId, bool activate);
    // Drains the adaptor's queue under its lock.
    void ProcessIncomingMessages();
    void RefreshPresenceIcons();

    // The window the adaptor posted to before this one took over.
    HWND PreviousWindow() const { return m_PreviousWindow; }

    void WndProc(TMessage &msg) override;

private:
    const std::int32_t *m_MessagingState;
    QString m_OwnUserName;
    QString m_OwnDisplayName;
    IMessagingAdapter *m_Adaptor;
    TUserList &m_UserList;
    HWND m_PreviousWindow = 0;
};
