#pragma once
// The portal's messaging server as the console reaches it: login, instant messages and presence
// over the messaging link (docs/messaging-link.md). The listener's methods are called in the link's
// thread, in the order the server sent the events.
#include "platform/MessagingLink.h"
#include "platform/Secret.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

// One method per event the console handles; the others are not delivered.
class IQuibServerEvents {
public:
    virtual ~IQuibServerEvents() = default;
    virtual void OnLoginSuccess() = 0;
    virtual void OnLoginFailure() = 0;
    virtual void OnReloadServers() = 0;
    virtual void OnLoggedOut() = 0;
    // The link went down while logged in.
    virtual void OnServerLinkDown() = 0;
    virtual void OnMessageReceived(const QString &senderAddress, const QString &text) = 0;
    // Five arrays of one length.
    virtual void OnPresenceChanged(const QStringList &ids, const QStringList &texts,
                                   const std::vector<int> &modes, const std::vector<int> &types,
                                   const std::vector<bool> &flags) = 0;
};

// Causes of a failed login besides the server's own.
enum TQuibLoginFailure : int {
    QuibLoginUnreachable = 5,
    QuibLoginNoAnswer = 8,
    QuibLoginOther = 15,
    QuibLoginTls = 21,
};

class TQuibServer {
public:
    // How long the server may take to greet and to answer the login or a presence request
    // (10,000 ms), and the wait of LogoutBlocking (5,000 ms). For tests.
    static int AnswerTimeoutMs();
    static void SetAnswerTimeoutMs(int ms);
    static int LogoutTimeoutMs();
    static void SetLogoutTimeoutMs(int ms);

    TQuibServer();
    // Stops and joins the link's thread.
    ~TQuibServer();
    TQuibServer(const TQuibServer &) = delete;
    TQuibServer &operator=(const TQuibServer &) = delete;

    // One listener; set it before the first login.
    void AddListener(IQuibServerEvents *listener);
    // Receives the link's trace lines; never a password or a proof.
    void SetTrace(TMessagingLink::TraceSink trace);

    // Ends a link still open, then connects in the link's thread; the outcome comes as
    // OnLoginSuccess or OnLoginFailure. secure: TLS when not 0.
    void LoginAndLoad(const QString &user, const QString &password, const QString &server,
                      const QString &port, std::int16_t secure);
    // The cause of the last failed login (0 before any).
    int GetErrorCodeOnLoginFailure() const;
    // Asks the server to log out; OnLoggedOut follows when it answers.
    void Logout();
    // The same, and returns once the server answered or closed the link, or after LogoutTimeoutMs;
    // the link is closed then.
    void LogoutBlocking();
    void SendInstantMessage(const QString &fromAddress, const QString &toAddress, const QString &text);
    // The identity, "@" and the domain the login gave; empty for an empty identity.
    QString GetJIDForUID(const QString &userId) const;
    // The part before the last "@" when the rest is the domain (ignoring case); else empty.
    QString GetUIDForJID(const QString &address) const;
    void SetPresenceState(const QString &address, const QString &note, int mode, int type, std::int16_t flag);
    // Blocks its caller up to AnswerTimeoutMs; fills the arrays (which the caller sized alike) from
    // the start and returns how many elements it filled: 0 on time-out or without a link.
    int GetIMPresenceForAllUsers(QStringList &ids, QStringList &texts, std::vector<int> &modes,
                                 std::vector<int> &types, std::vector<bool> &flags);
    // Ends the link without further events and joins its thread (also wakes waiting callers).
    void Stop();

private:
    enum class TState { Idle, Greeting, Answering, LoggedIn, LoggingOut };
    struct TPresenceAnswer {
        bool Done = false;
        QJsonArray Items;
    };
    void OnConnected();
    void OnEvent(const QJsonObject &object);
    void OnConnectFailed(TMessagingConnectFailure failure);
    void OnDeadline();
    void OnClosed();
    void Fail(int cause);
    void Trace(const std::string &text) const;
    void SendOp(const QJsonObject &object);
    void WakeWaiters();

    IQuibServerEvents *m_Listener = nullptr;
    TMessagingLink::TraceSink m_Trace;
    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    TState m_State = TState::Idle;
    QString m_User;
    TSecret m_Password; // until the proof is made
    QString m_Domain;
    int m_FailureCause = 0;
    int m_NextRequest = 1;
    std::map<int, TPresenceAnswer> m_Presence;
    TMessagingLink m_Link;
};
