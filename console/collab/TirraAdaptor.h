#pragma once
// The portal messaging adaptor: logs in through the portal wrapper, queues the messages it receives,
// writes the presence it is told into the user list and posts the window messages of
// engine/WindowMessages.h to its target window. Created and used in the GUI thread (the presence
// request also from the presence refresh thread); its event methods run in the wrapper's link thread.
//
// The queue and its lock live as long as the adaptor. The logged-in flag, read under the lock,
// decides whether a message is queued: one before the first login or after a logout is dropped.
#include "console/collab/MessagingAdapterBase.h"
#include "platform/QuibServer.h"

#include <QObject>
#include <QString>

#include <memory>

class TUserList;

class TirraAdaptor : public IQuibServerEvents, public TMessagingAdapterBase {
public:
    // The user list is the main window's global one; it must outlive the adaptor.
    TirraAdaptor(QObject *owner, HWND targetWindow, TUserList &userList);
    // Stops and joins the link's thread first, so that no event runs into a freed adaptor.
    ~TirraAdaptor() override;

    void LoginAndLoad(const QString &user, const QString &password, const QString &server,
                      const QString &port, bool secure);
    int GetErrorCodeOnLoginFailure();
    // Only while logged in; the flag is cleared at once. LogoutBlocking returns when the logout is
    // done (or after the wrapper's time-out).
    void Logout() override;
    void LogoutBlocking();
    void SetPresenceState(const QString &address, const QString &note, int mode, int type, std::int16_t flag);
    // Blocks its caller; any thread.
    int GetIMPresenceForAllUsers(QStringList &ids, QStringList &texts, std::vector<int> &modes,
                                 std::vector<int> &types, std::vector<bool> &flags);

    bool LoggedIn() const;
    // The values of the last LoginAndLoad.
    QString User() const;
    QString Server() const { return m_Server; }
    // Found at login: the operator's messaging identity and address (empty when the user is not
    // in the list).
    QString OwnUserId() const;
    QString OwnAddress() const;
    TUserList &UserList() const { return m_UserList; }

    void SendInstantMessage(const QString &userId, const QString &message) override;
    QString GetJIDForUID(const QString &userId) override;
    QString GetUIDForJID(const QString &address) override;
    std::int32_t GetAdapterType() override { return 1; }

protected:
    void OnLoginSuccess() override;
    void OnLoginFailure() override;
    void OnReloadServers() override;
    void OnLoggedOut() override;
    void OnServerLinkDown() override;
    void OnMessageReceived(const QString &senderAddress, const QString &text) override;
    void OnPresenceChanged(const QStringList &ids, const QStringList &texts, const std::vector<int> &modes,
                           const std::vector<int> &types, const std::vector<bool> &flags) override;

private:
    // Whether the adaptor was logged in.
    bool ClearLoggedIn();

    std::unique_ptr<TQuibServer> m_PortalServer;
    // The own user by key, not by entry: the entry belongs to the GUI thread's list.
    // The queue's lock also guards the own user and address, the remembered user and the logged-in
    // flag.
    QString m_OwnUserId;
    QString m_OwnAddress;
    QString m_User;
    QString m_Server;
    QString m_Port;
    bool m_LoggedIn = false;
    QObject *m_Owner;
    TUserList &m_UserList;
};
