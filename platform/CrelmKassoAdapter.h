#pragma once
// The cloud messaging service as the console reaches it, over the messaging link
// (docs/messaging-link.md), always with TLS: the access token goes nowhere else. The server is
// keys "Host" and "Port" of section "Cloud Messaging" of the services file. The listener's methods
// are called in the link's thread (OnDisconnected also in the caller's, for a failed Initialize).
#include "platform/MessagingLink.h"

#include <QString>
#include <QStringList>

#include <mutex>

class IKassoEvents {
public:
    virtual ~IKassoEvents() = default;
    // extra: a third text of the service, not used by the console.
    virtual void OnMessageReceived(const QString &senderAddress, const QString &text,
                                   const QString &extra) = 0;
    // known: the addresses the service knows; status: a second value, not used by the console.
    virtual void OnConnected(const QStringList &known, int status) = 0;
    virtual void OnDisconnected() = 0;
};

class TCrelmKassoAdapter {
public:
    // servicesFile: the path of "Data/Services.ini", read at each Initialize.
    explicit TCrelmKassoAdapter(const QString &servicesFile);
    // Stops and joins the link's thread.
    ~TCrelmKassoAdapter();
    TCrelmKassoAdapter(const TCrelmKassoAdapter &) = delete;
    TCrelmKassoAdapter &operator=(const TCrelmKassoAdapter &) = delete;

    void AddListener(IKassoEvents *listener);
    // Receives the link's trace lines; never the token.
    void SetTrace(TMessagingLink::TraceSink trace);

    // Ends a link still open, then connects; OnConnected or OnDisconnected follows. Without a
    // usable host or port OnDisconnected comes at once.
    void Initialize(const QString &accessToken, const QString &ownAddress, const QStringList &addresses);
    void SendMessageW(const QString &toAddress, const QString &text);
    // Not 0 when the address is one the service said it knows (ignoring case); no network wait.
    int IsEmailAddressValid(const QString &address) const;
    // Asks the service to disconnect; OnDisconnected follows.
    void Deintialize();
    // Ends the link without further events and joins its thread.
    void Stop();

private:
    void OnEvent(const QJsonObject &object);
    void Disconnected();
    void Trace(const std::string &text) const;

    QString m_ServicesFile;
    IKassoEvents *m_Listener = nullptr;
    TMessagingLink::TraceSink m_Trace;
    mutable std::mutex m_Lock;
    QJsonObject m_Hello; // the initialize request, until the link is up
    QStringList m_Known;
    bool m_Active = false; // from Initialize until the disconnect is reported
    TMessagingLink m_Link;
};
