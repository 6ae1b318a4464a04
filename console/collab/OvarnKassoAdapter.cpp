/*
 * Connects the messaging interface to the cloud wrapper. Calls from the GUI go down to the
 * wrapper, with messaging ids turned into cloud addresses through the user list. Events come back
 * in the link's thread, where they change the logged-in flag or the locked queue and post a
 * message to the window. Initialize has to be called after construction, as the constructor only
 * registers the listener.
 */
#include "console/collab/OvarnKassoAdapter.h"

#include "console/Browseutilunit.h"
#include "console/Utilities.h"
#include "console/people/UserList.h"
#include "engine/WindowMessages.h"

#include <mutex>

OvarnKassoAdapter::OvarnKassoAdapter(QObject *owner, HWND targetWindow, const QString &accessToken,
                                     const QString &idToken, const QString &ownAddress, TUserList &userList,
                                     const QString &servicesFile)
    : TMessagingAdapterBase(targetWindow), m_AccessToken(accessToken), m_IdToken(idToken),
      m_OwnAddress(ownAddress),
      m_CloudAdapter(std::make_unique<TCrelmKassoAdapter>(
          servicesFile.isEmpty() ? GetUserDataPath(QStringLiteral("/Data/Services.ini")) : servicesFile)),
      m_Owner(owner), m_UserList(userList) {
    m_CloudAdapter->SetTrace([](const std::string &text) { HelperTracer().Trace("%s", text.c_str()); });
    m_CloudAdapter->AddListener(this);
}

OvarnKassoAdapter::~OvarnKassoAdapter() {
    m_CloudAdapter->Stop();
}

void OvarnKassoAdapter::Initialize() {
    QStringList addresses;
    for (int i = 0; i < m_UserList.Count(); ++i) {
        const QString address = m_UserList.GetEntry(i)->CloudAddress();
        if (!address.isEmpty() && address != QLatin1String("0"))
            addresses.append(address);
    }
    m_CloudAdapter->Initialize(m_AccessToken, m_OwnAddress, addresses);
}

bool OvarnKassoAdapter::IsEmailAddressValid(const QString &address) {
    return m_CloudAdapter->IsEmailAddressValid(address) != 0;
}

void OvarnKassoAdapter::SendInstantMessage(const QString &userId, const QString &message) {
    m_CloudAdapter->SendMessageW(GetJIDForUID(userId), message);
}

QString OvarnKassoAdapter::GetJIDForUID(const QString &userId) {
    // Users without an identity all have the empty one: it names nobody.
    if (userId.isEmpty())
        return {};
    // An id that is not in the list gives an empty address.
    const TUserListEntry *entry = m_UserList.FindByIMUserId(userId);
    return entry ? entry->CloudAddress() : QString();
}

QString OvarnKassoAdapter::GetUIDForJID(const QString &address) {
    const TUserListEntry *entry = m_UserList.FindByCloudAddress(address);
    return entry ? entry->IMUserId() : QString();
}

void OvarnKassoAdapter::Logout() {
    m_CloudAdapter->Deintialize();
}

void OvarnKassoAdapter::OnMessageReceived(const QString &senderAddress, const QString &text,
                                          const QString &) {
    // QueueReceivedMessage expects the lock to be held; the GUI thread takes messages off the same
    // queue.
    const std::lock_guard<TCriticalSection> lock(m_QueueLock);
    // The comparison is exact, including case, with the own address given to the constructor.
    QueueReceivedMessage(senderAddress, text, senderAddress == m_OwnAddress);
}

void OvarnKassoAdapter::OnConnected(const QStringList &, int) {
    // Set before the post, so a window that handles WM_IM_LOGGED_IN already finds LoggedIn() true.
    m_LoggedIn.store(true);
    PostMessage(m_TargetWindow.load(), WM_IM_LOGGED_IN, 0, 0);
}

void OvarnKassoAdapter::OnDisconnected() {
    m_LoggedIn.store(false);
    PostMessage(m_TargetWindow.load(), WM_IM_LOGGED_OUT, 0, 0);
}
