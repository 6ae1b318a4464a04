/*
 * Supplies the checks and texts for an OAuth authorisation-code sign-in with PKCE, from the
 * settings to the tokens. One random token serves as the verifier, whose hash goes into the
 * authorisation address, while the verifier itself goes out only in the token request. The state
 * sent in that address must come back unchanged in the redirect before its code is taken. The
 * redirect URI has to be the same text in the authorisation address and the token request, as
 * OAuth servers compare the two. Nothing here opens a connection, and bad input gives false, an
 * empty text or an invalid result.
 */
#include "console/collab/CloudSignIn.h"

#include "console/Utilities.h"
#include "platform/IniFile.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/rand.h>

#include <exception>

// Starts from the defaults in the struct and overwrites them key by key. An exception is traced
// and ends the reading, so the values read before it stay and the rest keep their defaults.
TCloudSignInSettings TCloudSignInSettings::Load(const QString &servicesFile) {
    TCloudSignInSettings settings;
    const QString section = QStringLiteral("Cloud Sign-In");
    try {
        const TMemIniFile ini(servicesFile);
        settings.Host = ini.ReadString(section, QStringLiteral("Host"), settings.Host);
        // An empty value keeps the default rather than breaking the address.
        for (auto [key, value] :
             {std::pair{"Token Path", &settings.TokenPath}, std::pair{"Client Id", &settings.ClientId},
              std::pair{"Redirect Address", &settings.RedirectAddress}}) {
            const QString read = ini.ReadString(section, QString::fromLatin1(key), *value);
            if (!read.isEmpty())
                *value = read;
        }
    } catch (const std::exception &e) {
        HelperTracer().Trace("TCloudSignInSettings::Load: %s", e.what());
    }
    return settings;
}

namespace {

bool IsHostNameChar(QChar c) {
    // The ASCII bound comes first because isLetterOrNumber also accepts letters and digits of
    // other scripts.
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('.') || c == QLatin1Char('-');
}

bool IsPort(const QString &text) {
    // Five digits at most keep toInt far from overflow: 99999 still converts and is then turned
    // down by the range check.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

bool IsHostName(const QString &name) {
    // 253 characters is the longest a DNS name can be in text form. The tests for dots rule out
    // empty labels.
    if (name.isEmpty() || name.size() > 253 || name.startsWith(QLatin1Char('.')) ||
        name.startsWith(QLatin1Char('-')) || name.endsWith(QLatin1Char('.')) ||
        name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name)
        if (!IsHostNameChar(c))
            return false;
    return true;
}

} // namespace

// Colons separate the port in a name or IPv4 address but belong to an IPv6 address, so the
// bracketed form is handled apart. For "[::1]:8443" the address is "::1" and the rest ":8443",
// whose port goes through IsPort.
bool IsPlainAccountsHost(const QString &host) {
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        const QHostAddress address(host.mid(1, close - 1));
        const QString rest = host.mid(close + 1);
        // The percent sign would introduce an IPv6 scope id, which QHostAddress accepts, so it is
        // excluded separately.
        return address.protocol() == QAbstractSocket::IPv6Protocol && !host.contains(QLatin1Char('%')) &&
               (rest.isEmpty() || (rest.startsWith(QLatin1Char(':')) && IsPort(rest.mid(1))));
    }
    const QStringList parts = host.split(QLatin1Char(':'));
    // A second colon means an IPv6 address without brackets, where the port could not be told from
    // the address.
    if (parts.size() > 2)
        return false;
    return IsHostName(parts[0]) && (parts.size() == 1 || IsPort(parts[1]));
}

// Expects a host that IsPlainAccountsHost accepts, since the closing bracket is not checked again
// here. "[::1]:8443" gives "::1", and "example.com:8443" gives "example.com".
QString AccountsHostName(const QString &host) {
    if (host.startsWith(QLatin1Char('[')))
        return host.mid(1, host.indexOf(QLatin1Char(']')) - 1);
    return host.section(QLatin1Char(':'), 0, 0);
}

bool IsTokenPath(const QString &path) {
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    // "#" is refused as well, because it would start a fragment and cut the path short.
    for (const QChar c : path)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('#'))
            return false;
    return true;
}

QString Base64UrlNoPadding(const QByteArray &bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString NewRandomToken() {
    unsigned char bytes[32];
    // An empty result means the random source failed; callers must test for it. RedirectCode
    // refuses every request when the state is empty.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    return Base64UrlNoPadding(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes));
}

QString PkceChallenge(const QString &verifier) {
    // The hash is taken over the verifier's characters, not over the bytes they encode, as PKCE's
    // S256 method requires.
    return Base64UrlNoPadding(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

// Valid is set only at the very end. Address may already be filled in on a refused setting, so
// callers must look at Valid first.
TRedirectTarget ReadRedirectTarget(const QString &redirectAddress) {
    TRedirectTarget target;
    const QUrl url(redirectAddress, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return target;
    const QString host = url.host();
    if (host == QLatin1String("localhost")) {
        target.Address = QHostAddress(QHostAddress::LocalHost);
    } else {
        target.Address = QHostAddress(host);
        if (target.Address.isNull() || !target.Address.isLoopback())
            return target;
    }
    target.Path = url.path(QUrl::FullyEncoded);
    // A browser requests "/" for an address without a path, so the expected path has to be "/" too
    // for RedirectCode to match it.
    if (target.Path.isEmpty())
        target.Path = QStringLiteral("/");
    target.Valid = true;
    return target;
}

QString RedirectUri(const QString &redirectAddress, quint16 port) {
    QUrl url(redirectAddress, QUrl::StrictMode);
    url.setPort(port);
    return url.toString(QUrl::FullyEncoded);
}

QString AuthorizationAddress(const QString &host, const QString &clientId, const QString &redirectUri,
                             const QString &state, const QString &challenge) {
    return QStringLiteral("https://") + host + QStringLiteral("/oauth2/authorize?") +
           QStringLiteral("client_id=") + clientId + QStringLiteral("&redirect_uri=") + redirectUri +
           QStringLiteral("&response_type=code&access_type=online&scope=email+profile+kasso&state=") + state +
           QStringLiteral("&code_challenge=") + challenge + QStringLiteral("&code_challenge_method=S256");
}

// For path "/" and state "xyz", the line "GET /?code=abc&state=xyz HTTP/1.1" gives "abc". A
// present but empty code gives the same empty result as a refusal.
QString RedirectCode(const QByteArray &head, const QString &path, const QString &state) {
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QList<QByteArray> line = head.left(lineEnd < 0 ? head.size() : lineEnd).split(' ');
    // A well-formed request line splits into exactly three parts at its single spaces: method,
    // target and version.
    if (line.size() != 3 || line[0] != "GET" || !line[2].startsWith("HTTP/1.") || !line[1].startsWith('/') ||
        line[1].contains('#'))
        return {};
    const QString target = QString::fromLatin1(line[1]);
    const qsizetype mark = target.indexOf(QLatin1Char('?'));
    if (mark < 0 || target.left(mark) != path)
        return {};
    const QUrlQuery query(target.mid(mark + 1));
    // All values are collected, not just the first, so that a repeated state or code is noticed
    // and refused.
    const QStringList states = query.allQueryItemValues(QStringLiteral("state"), QUrl::FullyDecoded);
    const QStringList codes = query.allQueryItemValues(QStringLiteral("code"), QUrl::FullyDecoded);
    if (state.isEmpty() || states.size() != 1 || states[0] != state || codes.size() != 1)
        return {};
    return codes[0];
}

std::string TokenRequestBody(const QString &code, const QString &redirectUri, const QString &clientId,
                             const QString &verifier) {
    QByteArray body = "grant_type=authorization_code";
    for (const auto &[key, value] :
         {std::pair{"code", &code}, std::pair{"redirect_uri", &redirectUri},
          std::pair{"client_id", &clientId}, std::pair{"code_verifier", &verifier}})
        body += QByteArray("&") + key + "=" + QUrl::toPercentEncoding(*value);
    return body.toStdString();
}

TTokenReply ReadTokenReply(const std::string &body) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    TTokenReply reply;
    if (!document.isObject())
        return reply;
    const QJsonObject object = document.object();
    reply.AccessToken = object.value(QStringLiteral("access_token")).toString();
    reply.IdToken = object.value(QStringLiteral("id_token")).toString();
    // A missing key or a value that is not a string reads as empty. One token alone is dropped, so
    // callers never see half a reply.
    if (!reply.Ok())
        reply = TTokenReply();
    return reply;
}
