/*
 * Logs in to the messaging server over a TMessagingLink and turns its events into listener calls.
 * A login moves m_State from Greeting through Answering to LoggedIn, and a logout goes through
 * LoggingOut back to Idle. m_Lock guards the state, the password, the domain and the pending
 * presence requests, and it is released before the listener is called or anything is sent. Apart
 * from a bad port, events reach the listener in the link's thread, where LoginAndLoad,
 * LogoutBlocking and Stop must not be called, since they join that thread.
 */
#include "platform/QuibServer.h"

#include <QJsonValue>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> g_AnswerTimeoutMs{10000};
std::atomic<int> g_LogoutTimeoutMs{5000};

struct TPresenceItem {
    QString Id;
    QString Text;
    int Mode;
    int Type;
    bool Flag;
};

// Missing fields become empty texts and zeros. The flag may be a JSON boolean or a number: true
// and 1 both set it, while 0, a text or no flag at all leave it clear.
TPresenceItem ReadPresenceItem(const QJsonValue &value) {
    const QJsonObject item = value.toObject();
    const QJsonValue flag = item.value(QStringLiteral("flag"));
    return TPresenceItem{
        item.value(QStringLiteral("id")).toString(), item.value(QStringLiteral("text")).toString(),
        item.value(QStringLiteral("mode")).toInt(), item.value(QStringLiteral("type")).toInt(),
        flag.isBool() ? flag.toBool() : flag.toDouble() != 0};
}

int CauseOf(TMessagingConnectFailure failure) {
    switch (failure) {
    case TMessagingConnectFailure::Unreachable:
        return QuibLoginUnreachable;
    case TMessagingConnectFailure::Tls:
        return QuibLoginTls;
    case TMessagingConnectFailure::Other:
        break;
    }
    return QuibLoginOther;
}

} // namespace

int TQuibServer::AnswerTimeoutMs() {
    return g_AnswerTimeoutMs.load();
}
void TQuibServer::SetAnswerTimeoutMs(int ms) {
    // At least 1 ms, so zero and negative values still give a short wait.
    g_AnswerTimeoutMs.store(std::max(ms, 1));
}
int TQuibServer::LogoutTimeoutMs() {
    return g_LogoutTimeoutMs.load();
}
void TQuibServer::SetLogoutTimeoutMs(int ms) {
    g_LogoutTimeoutMs.store(std::max(ms, 1));
}

TQuibServer::TQuibServer() = default;

TQuibServer::~TQuibServer() {
    // The link's handlers point to this object, so its thread must end first.
    Stop();
}

void TQuibServer::AddListener(IQuibServerEvents *listener) {
    // Holds one listener, and a second call replaces the first. It is read without a lock in the
    // link's thread, so set it before LoginAndLoad; null is allowed and drops the calls.
    m_Listener = listener;
}

void TQuibServer::SetTrace(TMessagingLink::TraceSink trace) {
    // The link gets its copy at LoginAndLoad, so a sink set later receives only this class's own
    // lines until the next login.
    m_Trace = std::move(trace);
}

void TQuibServer::Trace(const std::string &text) const {
    if (m_Trace)
        m_Trace(text);
}

void TQuibServer::LoginAndLoad(const QString &user, const QString &password, const QString &server,
                               const QString &port, std::int16_t secure) {
    // Ends an earlier session without telling the listener.
    Stop();
    bool ok = false;
    const uint portNumber = port.trimmed().toUInt(&ok);
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Set before the link starts, because a greeting is accepted in this state only.
        m_State = TState::Greeting;
        m_User = user;
        m_Password.AssignText(password);
        m_Domain.clear();
    }
    // "5222" with blanks around it passes; "0", "65536" and "abc" do not. This failure reaches the
    // listener in the caller's thread, before the method returns.
    if (!ok || portNumber == 0 || portNumber > 65535) {
        Trace("QuibServer: the port is not a port number");
        Fail(QuibLoginOther);
        return;
    }
    TMessagingLink::Handlers handlers;
    handlers.Connected = [this] { OnConnected(); };
    handlers.Event = [this](const QJsonObject &object) { OnEvent(object); };
    handlers.ConnectFailed = [this](TMessagingConnectFailure failure) { OnConnectFailed(failure); };
    handlers.Deadline = [this] { OnDeadline(); };
    handlers.Closed = [this] { OnClosed(); };
    m_Link.Start(server.toStdString(), static_cast<std::uint16_t>(portNumber), secure != 0,
                 std::move(handlers), m_Trace);
}

int TQuibServer::GetErrorCodeOnLoginFailure() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_FailureCause;
}

void TQuibServer::Fail(int cause) {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Idle comes first, so the Closed that follows the Shutdown below finds nothing left to
        // report. The cause is stored before the listener is told, so it can ask for it from
        // within OnLoginFailure.
        m_State = TState::Idle;
        m_FailureCause = cause;
        m_Password.Clear();
    }
    WakeWaiters();
    Trace("QuibServer: login failed, cause " + std::to_string(cause));
    m_Link.SetDeadline(-1);
    m_Link.Shutdown();
    if (m_Listener)
        m_Listener->OnLoginFailure();
}

void TQuibServer::WakeWaiters() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Changed.notify_all();
}

void TQuibServer::OnConnected() {
    // Limits the wait for the greeting; the same time is granted again once the login has been
    // sent.
    m_Link.SetDeadline(AnswerTimeoutMs());
}

void TQuibServer::OnConnectFailed(TMessagingConnectFailure failure) {
    Fail(CauseOf(failure));
}

void TQuibServer::OnDeadline() {
    TState state;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        state = m_State;
    }
    // Only an unfinished login can time out here.
    if (state == TState::Greeting || state == TState::Answering)
        Fail(QuibLoginNoAnswer);
}

void TQuibServer::OnClosed() {
    TState state;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        state = m_State;
        // The old state is kept in a local because it decides what the end means: a failed login,
        // a lost link or a finished logout. Waiting callers are woken even without a listener.
        m_State = TState::Idle;
        m_Password.Clear();
        m_Changed.notify_all();
    }
    if (!m_Listener)
        return;
    switch (state) {
    case TState::Greeting:
    case TState::Answering:
        Fail(QuibLoginOther);
        break;
    case TState::LoggedIn:
        m_Listener->OnServerLinkDown();
        break;
    case TState::LoggingOut:
        m_Listener->OnLoggedOut();
        break;
    // The end was already reported by Fail or by the "loggedOut" event.
    case TState::Idle:
        break;
    }
}

void TQuibServer::SendOp(const QJsonObject &object) {
    if (!m_Link.Send(object))
        Trace("QuibServer: no link for \"" + object.value(QStringLiteral("op")).toString().toStdString() +
              "\"");
}

void TQuibServer::OnEvent(const QJsonObject &object) {
    // An object with "re" answers a request by its number. One whose caller has stopped waiting
    // has no entry left and is ignored.
    if (object.contains(QStringLiteral("re"))) {
        std::lock_guard<std::mutex> lock(m_Lock);
        const auto found = m_Presence.find(object.value(QStringLiteral("re")).toInt(-1));
        if (found != m_Presence.end()) {
            found->second.Done = true;
            found->second.Items = object.value(QStringLiteral("items")).toArray();
            m_Changed.notify_all();
        }
        return;
    }
    const QString ev = object.value(QStringLiteral("ev")).toString();
    std::unique_lock<std::mutex> lock(m_Lock);
    const TState state = m_State;
    if (state == TState::Greeting && ev == QLatin1String("hello")) {
        const std::string nonce = object.value(QStringLiteral("nonce")).toString().toStdString();
        // The password is used for this one proof and cleared at once. A second "hello" finds the
        // state Answering and is ignored.
        const QString proof = QString::fromStdString(MessagingLoginProof(m_Password.View(), nonce));
        m_Password.Clear();
        m_State = TState::Answering;
        const QJsonObject login{{QStringLiteral("op"), QStringLiteral("login")},
                                {QStringLiteral("user"), m_User},
                                {QStringLiteral("proof"), proof}};
        // Sending may block up to the write timeout, and other callers need the lock meanwhile.
        lock.unlock();
        m_Link.SetDeadline(AnswerTimeoutMs());
        SendOp(login);
        return;
    }
    if (state == TState::Answering && ev == QLatin1String("loggedIn")) {
        // Kept after a logout or a lost link; the next LoginAndLoad clears it.
        m_Domain = object.value(QStringLiteral("domain")).toString();
        m_State = TState::LoggedIn;
        lock.unlock();
        m_Link.SetDeadline(-1);
        Trace("QuibServer: logged in");
        if (m_Listener)
            m_Listener->OnLoginSuccess();
        return;
    }
    if (state == TState::Answering && ev == QLatin1String("loginFailed")) {
        lock.unlock();
        // The server's number is passed on as it came; without a number the cause is
        // QuibLoginOther.
        Fail(object.value(QStringLiteral("cause")).toInt(QuibLoginOther));
        return;
    }
    // Nothing else counts before the login is done. During a logout, messages and presence still
    // reach the listener.
    if (state != TState::LoggedIn && state != TState::LoggingOut)
        return;
    // Also accepted when no logout was asked for. With the state Idle, the Closed that follows
    // does not report it a second time.
    if (ev == QLatin1String("loggedOut")) {
        m_State = TState::Idle;
        m_Changed.notify_all();
        lock.unlock();
        Trace("QuibServer: logged out");
        m_Link.Shutdown();
        if (m_Listener)
            m_Listener->OnLoggedOut();
        return;
    }
    lock.unlock();
    if (!m_Listener)
        return;
    if (ev == QLatin1String("message")) {
        m_Listener->OnMessageReceived(object.value(QStringLiteral("from")).toString(),
                                      object.value(QStringLiteral("text")).toString());
    } else if (ev == QLatin1String("presence")) {
        const QJsonArray items = object.value(QStringLiteral("items")).toArray();
        QStringList ids, texts;
        std::vector<int> modes, types;
        std::vector<bool> flags;
        for (const QJsonValue value : items) {
            const TPresenceItem item = ReadPresenceItem(value);
            ids.append(item.Id);
            texts.append(item.Text);
            modes.push_back(item.Mode);
            types.push_back(item.Type);
            flags.push_back(item.Flag);
        }
        m_Listener->OnPresenceChanged(ids, texts, modes, types, flags);
    } else if (ev == QLatin1String("reloadServers")) {
        m_Listener->OnReloadServers();
    }
}

void TQuibServer::Logout() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_State != TState::LoggedIn)
            return;
        // Changed before sending, so a quick answer already finds the logout under way.
        m_State = TState::LoggingOut;
    }
    SendOp(QJsonObject{{QStringLiteral("op"), QStringLiteral("logout")}});
}

void TQuibServer::LogoutBlocking() {
    Logout();
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // Returns at once when no logout is under way. When the time runs out, Stop ends the link
        // all the same, and no OnLoggedOut follows.
        m_Changed.wait_for(lock, std::chrono::milliseconds(LogoutTimeoutMs()),
                           [this] { return m_State != TState::LoggingOut; });
    }
    Stop();
}

void TQuibServer::SendInstantMessage(const QString &fromAddress, const QString &toAddress,
                                     const QString &text) {
    SendOp(QJsonObject{{QStringLiteral("op"), QStringLiteral("message")},
                       {QStringLiteral("from"), fromAddress},
                       {QStringLiteral("to"), toAddress},
                       {QStringLiteral("text"), text}});
}

QString TQuibServer::GetJIDForUID(const QString &userId) const {
    if (userId.isEmpty())
        return {};
    std::lock_guard<std::mutex> lock(m_Lock);
    return userId + QLatin1Char('@') + m_Domain;
}

QString TQuibServer::GetUIDForJID(const QString &address) const {
    // Splits at the last "@", so the user part may contain one itself. An address of another
    // domain gives an empty text; upper and lower case count as equal in the domain.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return {};
    std::lock_guard<std::mutex> lock(m_Lock);
    if (address.mid(at + 1).compare(m_Domain, Qt::CaseInsensitive) != 0)
        return {};
    return address.left(at);
}

void TQuibServer::SetPresenceState(const QString &address, const QString &note, int mode, int type,
                                   std::int16_t flag) {
    SendOp(QJsonObject{{QStringLiteral("op"), QStringLiteral("presence")},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("note"), note},
                       {QStringLiteral("mode"), mode},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("flag"), flag}});
}

// Asks for everyone's presence and blocks until the answer, the end of the session or the answer
// timeout. The answer arrives through OnEvent in the link's thread, so a call from a listener
// callback would only hold it up.
int TQuibServer::GetIMPresenceForAllUsers(QStringList &ids, QStringList &texts, std::vector<int> &modes,
                                          std::vector<int> &types, std::vector<bool> &flags) {
    int request;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_State != TState::LoggedIn)
            return 0;
        request = m_NextRequest++;
        // Entered before the request is sent, or a fast answer would find no entry and be lost.
        m_Presence[request] = TPresenceAnswer();
    }
    QJsonArray items;
    const bool sent = m_Link.Send(
        QJsonObject{{QStringLiteral("op"), QStringLiteral("presenceAll")}, {QStringLiteral("id"), request}});
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (sent)
            m_Changed.wait_for(lock, std::chrono::milliseconds(AnswerTimeoutMs()), [this, request] {
                // Idle ends the wait early, because no answer can come after the session has
                // ended.
                return m_Presence[request].Done || m_State == TState::Idle;
            });
        items = m_Presence[request].Items;
        // Removed whatever the outcome, so a late answer leaves nothing behind.
        m_Presence.erase(request);
    }
    // The caller sizes the lists beforehand and the shortest one sets the limit. With room for 5,
    // an answer of 8 items fills 5 and returns 5; one of 3 fills 3 and leaves the other two
    // entries as they were.
    const std::size_t room =
        std::min({static_cast<std::size_t>(ids.size()), static_cast<std::size_t>(texts.size()), modes.size(),
                  types.size(), flags.size()});
    const std::size_t count = std::min(room, static_cast<std::size_t>(items.size()));
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = static_cast<qsizetype>(i);
        const TPresenceItem item = ReadPresenceItem(items.at(at));
        ids[at] = item.Id;
        texts[at] = item.Text;
        modes[i] = item.Mode;
        types[i] = item.Type;
        flags[i] = item.Flag;
    }
    return static_cast<int>(count);
}

void TQuibServer::Stop() {
    // Called without m_Lock: it waits for a running handler, and that handler may need the lock.
    // Afterwards no handler can change the state set below.
    m_Link.Stop();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_State = TState::Idle;
    m_Password.Clear();
    m_Changed.notify_all();
}
