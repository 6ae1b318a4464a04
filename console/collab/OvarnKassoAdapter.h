#pragma once
// The cloud-service messaging adaptor: connects through the cloud wrapper, queues the messages it
// receives and posts the window messages of engine/WindowMessages.h to its target window. Created
// and used in the GUI thread; its event methods run in the wrapper's link thread.
#include "console/collab/MessagingAdapterBase.h"
#include "platform/CrelmKassoAdapter.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class TUserList;

class OvarnKassoAdapter : public IKassoEvents, public TMessagingAdapterBase {
public:
    // The user list is the main window's global one; it must outlive the adaptor. The services
    // file is "Data/Services.ini" of the data folder unless one is given.
    OvarnKassoAdapter(QObject *owner, HWND targetWindow, const QString &accessToken, const QString &idToken,
                      const QString &ownAddress, TUserList &userList,
                      const QString &servicesFile = QString());
    // Stops and joins the link's thread first, so that no event runs into a freed adaptor.
    ~OvarnKassoAdapter() override;

    // GUI thread: the user list's cloud addresses that are neither empty nor "0", in list order.
    void Initialize();
    bool IsEmailAddressValid(const QString &address);
    bool LoggedIn() const { return m_LoggedIn.load(); }

    void SendInstantMessage(const QString &userId, const QString &message) override;
    QString GetJIDForUID(const QString &userId) override;
    QString GetUIDForJID(const QString &address) override;
    std::int32_t GetAdapterType() override { return 2; }
    void Logout() override;

protected:
    void OnMessageReceived(const QString &senderAddress, const QString &text, const QString &extra) override;
    void OnConnected(const QStringList &known, int status) override;
    void OnDisconnected() override;

private:
    QString m_AccessToken;
    QString m_IdToken;
    QString m_OwnAddress;
    std::unique_ptr<TCrelmKassoAdapter> m_CloudAdapter;
    QObject *m_Owner;
    std::atomic<bool> m_LoggedIn{false};
    TUserList &m_UserList;
};
