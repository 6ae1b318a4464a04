#include "console/collab/Chat.h"

#include "console/collab/Messagingadapterinterface.h"

TChatForm::TChatForm(QWidget *owner, const std::int32_t *messagingState, const QString &ownUserName,
                     IMessagingAdapter *adaptor, const TSkinData *, TUserList &userList)
    : QWidget(nullptr), m_MessagingState(messagingState), m_OwnUserName(ownUserName), m_Adaptor(adaptor),
      m_UserList(userList) {
    Q_UNUSED(owner);
    if (m_Adaptor) {
        m_PreviousWindow = m_Adaptor->GetWindowHandle();
        m_Adaptor->SetWindowHandle(Handle());
    }
}

TChatForm::~TChatForm() {
    ReleaseHandle();
    if (m_Adaptor)
        m_Adaptor->SetWindowHandle(m_PreviousWindow);
}

IMConversation *TChatForm::OpenConversation(const QString &, bool) {
    return nullptr;
}

void TChatForm::ProcessIncomingMessages() {}

void TChatForm::RefreshPresenceIcons() {}

void TChatForm::WndProc(TMessage &) {}
