/*
 * Connects the messaging interface to the portal wrapper, which also translates between user ids
 * and addresses. A login only starts in LoginAndLoad; its outcome arrives later as an event in the
 * link's thread, which updates the login state under the queue's lock and then posts to the
 * window. Presence takes another path: it goes straight into the user list, and the window is only
 * told to redraw.
 */
#include "console/collab/TirraAdaptor.h"

#include "console/Utilities.h"
#include "console/people/UserList.h"
#include "engine/WindowMessages.h"

#include <algorithm>
#include <exception>
#include <mutex>

TirraAdaptor::TirraAdaptor(QObject *owner, HWND targetWindow, TUserList &userList)
    : TMessagingAdapterBase(targetWindow), m_PortalServer(std::make_unique<TQuibServer>()), m_Owner(owner),
      m_UserList(userList) {
    m_PortalServer->SetTrace([](const std::string &text) { HelperTracer().Trace("%s", text.c_str()); });
    m_PortalServer->AddListener(this);
}

TirraAdaptor::~TirraAdaptor() {
    m_PortalServer->Stop();
}

void TirraAdaptor::LoginAndLoad(const QString &user, const QString &password, const QString &server,
                                const QString &port, bool secure) {
    {
        // The user name is stored before the wrapper starts, because OnLoginSuccess looks up the
        // own identity by it from the link's thread. The events do not touch the server and port,
        // so these need no lock.
        const std::lock_guard<TCriticalSection> lock(m_QueueLock);
        m_User = user;
    }
    m_Server = server;
    m_Port = port;
    m_PortalServer->LoginAndLoad(user, password, server, port, secure ? 1 : 0);
}

int TirraAdaptor::GetErrorCodeOnLoginFailure() {
    return m_PortalServer->GetErrorCodeOnLoginFailure();
}

void TirraAdaptor::Logout() {
    // Only a call that finds the flag set reaches the wrapper, so a second logout in a row does
    // nothing.
    if (ClearLoggedIn())
        m_PortalServer->Logout();
}

void TirraAdaptor::LogoutBlocking() {
    if (ClearLoggedIn())
        m_PortalServer->LogoutBlocking();
}

bool TirraAdaptor::ClearLoggedIn() {
    // Reading and clearing happen under one lock, so of two callers at the same time only one gets
    // true.
    const std::lock_guard<TCriticalSection> lock(m_QueueLock);
    const bool was = m_LoggedIn;
    m_LoggedIn = false;
    return was;
}

bool TirraAdaptor::LoggedIn() const {
    const std::lock_guard<TCriticalSection> lock(m_QueueLock);
    return m_LoggedIn;
}

QString TirraAdaptor::User() const {
    const std::lock_guard<TCriticalSection> lock(m_QueueLock);
    return m_User;
}

QString TirraAdaptor::OwnUserId() const {
    const std::lock_guard<TCriticalSection> lock(m_QueueLock);
    return m_OwnUserId;
}

QString TirraAdaptor::OwnAddress() const {
    const std::lock_guard<TCriticalSection> lock(m_QueueLock);
    return m_OwnAddress;
}

void TirraAdaptor::SendInstantMessage(const QString &userId, const QString &message) {
    // OwnAddress returns a copy taken under the lock, which is released again before the wrapper
    // sends.
    m_PortalServer->SendInstantMessage(OwnAddress(), m_PortalServer->GetJIDForUID(userId), message);
}

QString TirraAdaptor::GetJIDForUID(const QString &userId) {
    return m_PortalServer->GetJIDForUID(userId);
}

QString TirraAdaptor::GetUIDForJID(const QString &address) {
    return m_PortalServer->GetUIDForJID(address);
}

void TirraAdaptor::SetPresenceState(const QString &address, const QString &note, int mode, int type,
                                    std::int16_t flag) {
    m_PortalServer->SetPresenceState(address, note, mode, type, flag);
}

int TirraAdaptor::GetIMPresenceForAllUsers(QStringList &ids, QStringList &texts, std::vector<int> &modes,
                                           std::vector<int> &types, std::vector<bool> &flags) {
    return m_PortalServer->GetIMPresenceForAllUsers(ids, texts, modes, types, flags);
}

void TirraAdaptor::OnLoginSuccess() {
    {
        // Flag, identity and address change under one lock: whoever sees the flag set does not
        // then read the identity of an earlier login. The lock is released before the window is
        // told.
        const std::lock_guard<TCriticalSection> lock(m_QueueLock);
        m_LoggedIn = true;
        QString id;
        // A name that is not in the list clears the identity, so none is left over from an earlier
        // user.
        m_OwnUserId = m_UserList.GetIMUserIdByName(m_User, id) ? id : QString();
        m_OwnAddress = m_PortalServer->GetJIDForUID(m_OwnUserId);
    }
    PostMessage(m_TargetWindow.load(), WM_IM_LOGGED_IN, 0, 0);
}

void TirraAdaptor::OnLoginFailure() {
    ClearLoggedIn();
    PostMessage(m_TargetWindow.load(), WM_IM_LOGIN_FAILED, 0, 0);
}

void TirraAdaptor::OnReloadServers() {
    PostMessage(m_TargetWindow.load(), WM_IM_RELOAD_SERVERS, 0, 0);
}

void TirraAdaptor::OnLoggedOut() {
    ClearLoggedIn();
    PostMessage(m_TargetWindow.load(), WM_IM_LOGGED_OUT, 0, 0);
}

// The logged-in flag stays as it is, unlike in OnLoggedOut, so messages that still arrive are
// queued.
void TirraAdaptor::OnServerLinkDown() {
    PostMessage(m_TargetWindow.load(), WM_IM_LINK_DOWN, 0, 0);
}

void TirraAdaptor::OnMessageReceived(const QString &senderAddress, const QString &text) {
    const std::lock_guard<TCriticalSection> lock(m_QueueLock);
    if (m_LoggedIn)
        QueueReceivedMessage(senderAddress, text, false);
}

void TirraAdaptor::OnPresenceChanged(const QStringList &ids, const QStringList &,
                                     const std::vector<int> &modes, const std::vector<int> &types,
                                     const std::vector<bool> &flags) {
    HWND window = m_TargetWindow.load();
    bool posted = false;
    try {
        // The shortest list sets the count, so no index runs past an end: 5 ids with only 4 modes
        // update 4 users.
        const std::size_t count =
            std::min({static_cast<std::size_t>(ids.size()), modes.size(), types.size(), flags.size()});
        for (std::size_t i = 0; i < count; ++i)
            m_UserList.SetPresenceByIMUserId(ids[static_cast<qsizetype>(i)], modes[i], types[i], flags[i]);
        // The second message is posted only if the first one was; if either post fails, the window
        // counts as gone.
        posted = PostMessage(window, WM_IM_PRESENCE_CHANGED, 0, 0) &&
                 PostMessage(window, WM_IM_PRESENCE_REFRESH, 0, 0);
    } catch (const std::exception &) {
        posted = false;
    }
    // Nothing more is posted until a window is set again; one the chat window set meanwhile stays.
    if (!posted)
        m_TargetWindow.compare_exchange_strong(window, 0);
}
