#pragma once
// The cloud sign-in's decisions: its settings, the authorisation address (authorisation code with
// PKCE), what the redirect listener takes, and the token exchange's request and reply. The sign-in
// window carries them out.
#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <string>

// Section "Cloud Sign-In" of the services file; a missing file or key keeps its default.
struct TCloudSignInSettings {
    QString Host;
    QString TokenPath = QStringLiteral("/oauth2/token");
    QString ClientId = QStringLiteral("3c0e7d19b2f6a08e4d51");
    QString RedirectAddress = QStringLiteral("http://127.0.0.1");

    static TCloudSignInSettings Load(const QString &servicesFile);
};

// A host name, an IPv4 address or a bracketed IPv6 address, each with an optional ":port": nothing
// that could change the scheme, the path or the user of an address built on it.
bool IsPlainAccountsHost(const QString &host);
// The host without its port and brackets (the name of its certificate folder).
QString AccountsHostName(const QString &host);

// A token path starts with "/" and holds no blank or control character, so it cannot change the host.
bool IsTokenPath(const QString &path);

// 32 random bytes from the system's secure source, base64url without padding (43 characters).
QString NewRandomToken();
// base64url without padding of the SHA-256 of the verifier.
QString PkceChallenge(const QString &verifier);
QString Base64UrlNoPadding(const QByteArray &bytes);

// Where the redirect listener listens and what the browser is sent back to: the redirect setting
// must be "http://" to a loopback host ("localhost" listens on 127.0.0.1), without user, query or
// fragment. Its port, if any, gives way to the listener's.
struct TRedirectTarget {
    QHostAddress Address;
    QString Path; // "/" when the setting has none
    bool Valid = false;
};
TRedirectTarget ReadRedirectTarget(const QString &redirectAddress);
// The redirect address with the listener's port, e.g. "http://127.0.0.1:45123".
QString RedirectUri(const QString &redirectAddress, quint16 port);

QString AuthorizationAddress(const QString &host, const QString &clientId, const QString &redirectUri,
                             const QString &state, const QString &challenge);

// The code a redirect request brings: its head (request line and headers) must be a GET of the
// redirect path carrying exactly one "state", equal to `state`, and exactly one non-empty "code".
// Empty for anything else.
QString RedirectCode(const QByteArray &head, const QString &path, const QString &state);

// The token request's form body.
std::string TokenRequestBody(const QString &code, const QString &redirectUri, const QString &clientId,
                             const QString &verifier);

struct TTokenReply {
    QString AccessToken;
    QString IdToken;
    bool Ok() const { return !AccessToken.isEmpty() && !IdToken.isEmpty(); }
};
// "access_token" and "id_token" of a JSON object; both empty unless both are there.
TTokenReply ReadTokenReply(const std::string &body);
