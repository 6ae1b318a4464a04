#pragma once
// The chat window: one conversation per peer, fed from the active messaging adaptor's queue and
// sending through that adaptor. While it exists it is the adaptor's target window; closing it gives
// the target back to the window that had it.
//
// Conversations keep their peer by messaging identity and user name, never by user-list entry: the
// user list can be renewed while a conversation is open, so the entry is looked up at each use.
#include "console/collab/ChatRules.h"
#include "platform/Messages.h"
#include "platform/SkinData.h"
#include "platform/SkinForm.h"

#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <array>

#include <cstdint>
#include <memory>
#include <vector>

class IMessagingAdapter;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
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

    // The image of the peer's presence (indexes of ChatRules.h); entry null when the peer is not in
    // the user list.
    int GetPresenceIcon(const TUserListEntry *entry) const;

    // The image index each column of a conversation row shows (-1 none) is kept in this role.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    TSkinForm SkinForm;
    TSkinData SkinData;
    // Columns: new-message image, peer name with its presence image, close button.
    QTreeWidget *ConverstationListView;
    QPlainTextEdit *reChatText;
    QPlainTextEdit *reConversationText;
    std::array<QIcon, ChatImage::Count> ImageList;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The user-list entry of the conversation's peer as the list holds it now; null when gone.
    TUserListEntry *PeerEntry(const IMConversation &conversation) const;
    int SelectedRow() const;
    int RowOf(const IMConversation *conversation) const;
    void SetImage(int row, int column, int index);
    void ConversationSelected();
    void SelectRow(int row);
    void ShowConversationText();
    void SendChatText();
    // Frees the row's conversation and removes the row; selects `selectAfter` (in the rows left, -1
    // none) when the closed row was the selected one. The window closes with its last row.
    void CloseConversation(int row, int selectAfter);
    void CloseSelectedConversation();
    void ShowCloseHot(int row);
    // Ctrl+C and Ctrl+V of the two boxes; true when the key was one of them.
    bool ClipboardKey(QPlainTextEdit *box, int key);

    const std::int32_t *m_MessagingState;
    QString m_OwnUserName;
    QString m_OwnDisplayName;
    IMessagingAdapter *m_Adaptor;
    TUserList &m_UserList;
    HWND m_PreviousWindow = 0;
    // In row order, one per row of the conversation list.
    std::vector<std::unique_ptr<IMConversation>> m_Conversations;
    IMConversation *m_CurrentConversation = nullptr;
    // Set while rows are removed, so that the list's passing selections are not acted on.
    bool m_Removing = false;
};
