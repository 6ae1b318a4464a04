/*
 * Links one event listener to a messaging server by exchanging JSON objects over m_Link.
 * Initialize reads the server from the services file, prepares the hello message and starts the
 * link; the hello goes out once the link is connected, and incoming events pass through OnEvent to
 * the listener. m_Lock guards m_Known, m_Active and m_Hello, and is released before any call to
 * the link or the listener.
 */
#include "platform/CrelmKassoAdapter.h"

#include "platform/IniFile.h"

#include <QJsonArray>

TCrelmKassoAdapter::TCrelmKassoAdapter(const QString &servicesFile) : m_ServicesFile(servicesFile) {}

// The link's handlers hold a pointer to this object, so the link is stopped before the members go.
TCrelmKassoAdapter::~TCrelmKassoAdapter() {
    Stop();
}

// Holds a single listener, and a second call replaces the first. Set it before Initialize, which
// may itself call OnDisconnected; the pointer is read without the lock.
void TCrelmKassoAdapter::AddListener(IKassoEvents *listener) {
    m_Listener = listener;
}

void TCrelmKassoAdapter::SetTrace(TMessagingLink::TraceSink trace) {
    m_Trace = std::move(trace);
}

void TCrelmKassoAdapter::Trace(const std::string &text) const {
    if (m_Trace)
        m_Trace(text);
}

void TCrelmKassoAdapter::Initialize(const QString &accessToken, const QString &ownAddress,
                                    const QStringList &addresses) {
    Stop();
    QString host;
    uint port = 0;
    try {
        const TMemIniFile services(m_ServicesFile);
        host = services.ReadString(QStringLiteral("Cloud Messaging"), QStringLiteral("Host"), QString())
                   .trimmed();
        bool ok = false;
        port = services.ReadString(QStringLiteral("Cloud Messaging"), QStringLiteral("Port"), QString())
                   .trimmed()
                   .toUInt(&ok);
        // Zero stands for "no port". Without the range check, 70000 would be cut to 4464 by the
        // cast to 16 bits below.
        if (!ok || port > 65535)
            port = 0;
    } catch (const std::exception &e) {
        // A failed read leaves the host empty or the port zero, so the next check reports it like
        // a missing setting.
        Trace(std::string("CrelmKassoAdapter: cannot read the services file: ") + e.what());
    }
    if (host.isEmpty() || port == 0) {
        Trace("CrelmKassoAdapter: no cloud messaging server is set");
        if (m_Listener)
            m_Listener->OnDisconnected();
        return;
    }
    {
        // The state must be complete before the link starts, because Connected takes m_Hello and
        // Disconnected does nothing unless m_Active is set.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Known.clear();
        m_Active = true;
        m_Hello = QJsonObject{{QStringLiteral("op"), QStringLiteral("initialize")},
                              {QStringLiteral("token"), accessToken},
                              {QStringLiteral("own"), ownAddress},
                              {QStringLiteral("addresses"), QJsonArray::fromStringList(addresses)}};
    }
    TMessagingLink::Handlers handlers;
    handlers.Connected = [this] {
        QJsonObject hello;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Swapping empties m_Hello, so the access token doesn't stay in the member after the
            // hello is taken.
            hello.swap(m_Hello);
        }
        if (!m_Link.Send(hello))
            m_Link.Shutdown();
    };
    handlers.Event = [this](const QJsonObject &object) { OnEvent(object); };
    handlers.ConnectFailed = [this](TMessagingConnectFailure) { Disconnected(); };
    handlers.Closed = [this] { Disconnected(); };
    m_Link.Start(host.toStdString(), static_cast<std::uint16_t>(port), true, std::move(handlers), m_Trace);
}

// Once per Initialize: the first of "disconnected", a failed connect or the end of the link.
void TCrelmKassoAdapter::Disconnected() {
    {
        // Testing and clearing m_Active under one lock lets a single caller through, even when the
        // "disconnected" event and the closing of the link coincide.
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Active)
            return;
        m_Active = false;
        m_Hello = QJsonObject();
    }
    Trace("CrelmKassoAdapter: disconnected");
    m_Link.Shutdown();
    if (m_Listener)
        m_Listener->OnDisconnected();
}

// Events with another "ev" are ignored; absent fields reach the listener as empty strings or 0.
void TCrelmKassoAdapter::OnEvent(const QJsonObject &object) {
    const QString ev = object.value(QStringLiteral("ev")).toString();
    if (ev == QLatin1String("connected")) {
        QStringList known;
        for (const QJsonValue value : object.value(QStringLiteral("known")).toArray())
            known.append(value.toString());
        {
            // Stored before OnConnected is called, so the listener can already use
            // IsEmailAddressValid there.
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Known = known;
        }
        Trace("CrelmKassoAdapter: connected");
        if (m_Listener)
            m_Listener->OnConnected(known, object.value(QStringLiteral("status")).toInt());
    } else if (ev == QLatin1String("message")) {
        if (m_Listener)
            m_Listener->OnMessageReceived(object.value(QStringLiteral("from")).toString(),
                                          object.value(QStringLiteral("text")).toString(),
                                          object.value(QStringLiteral("extra")).toString());
    } else if (ev == QLatin1String("disconnected")) {
        Disconnected();
    }
}

void TCrelmKassoAdapter::SendMessageW(const QString &toAddress, const QString &text) {
    if (!m_Link.Send(QJsonObject{{QStringLiteral("op"), QStringLiteral("send")},
                                 {QStringLiteral("to"), toAddress},
                                 {QStringLiteral("text"), text}}))
        Trace("CrelmKassoAdapter: no link for \"send\"");
}

// Looks the address up in the list from the "connected" event and doesn't check its syntax. The
// result is 0 until that event arrives; a disconnect alone keeps the list, which Stop clears.
int TCrelmKassoAdapter::IsEmailAddressValid(const QString &address) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return !address.isEmpty() && m_Known.contains(address, Qt::CaseInsensitive) ? 1 : 0;
}

// Leaves m_Active set, so the end of the link is still reported through Disconnected. If the
// request can't be sent, the link is shut down directly.
void TCrelmKassoAdapter::Deintialize() {
    if (!m_Link.Send(QJsonObject{{QStringLiteral("op"), QStringLiteral("deinitialize")}}))
        m_Link.Shutdown();
}

void TCrelmKassoAdapter::Stop() {
    // Called without m_Lock held, since the handlers take that lock themselves and waiting for one
    // here while holding it would block both.
    m_Link.Stop();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Active = false;
    m_Known.clear();
    m_Hello = QJsonObject();
}
