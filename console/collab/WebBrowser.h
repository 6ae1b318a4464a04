#pragma once
// The cloud service's sign-in window. The sign-in runs in the desktop's browser; a listener on the
// loopback interface takes the browser's redirect, and the window exchanges the code it brings for
// the access and id tokens. The window shows the address and can open it again. Its result is 1
// once both tokens are in; closing it any other way leaves none.
//
// The tokens are never traced, shown or written anywhere.
#include "console/collab/CloudSignIn.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTcpServer;
class QTcpSocket;

class TWebBrowserForm : public QDialog {
    Q_OBJECT
public:
    // Settings from section "Cloud Sign-In" of the services file ("Data/Services.ini" of the data
    // folder unless one is given).
    explicit TWebBrowserForm(QWidget *owner, const QString &servicesFile = QString());
    ~TWebBrowserForm() override;

    // Starts the redirect listener and returns the authorisation address on `accountsHost` (the
    // server-address record's cloud accounts address; the "Host" setting when empty). Empty when no
    // usable host name is known or the listener cannot start.
    QString SignInAddress(const QString &accountsHost);
    // Shows the address and opens it in the desktop's browser.
    void Navigate(const QString &address);

    QString AccessToken() const { return m_AccessToken; }
    QString IdToken() const { return m_IdToken; }

    // How the desktop's browser is opened; tests put their own in place, an empty one restores the
    // desktop's.
    using TBrowserLauncher = std::function<bool(const QUrl &address)>;
    static void SetBrowserLauncher(TBrowserLauncher launcher);

    // The token request's limit (15 s); tests on a loaded machine lengthen it.
    static void SetExchangeTimeoutMs(int ms);

    void done(int result) override;

private:
    struct TExchangeResult {
        TTokenReply Tokens;
        QString Failure; // for the trace and the status line; empty on success
    };

    void OpenInBrowser();
    void ShowStatus(const QString &text);
    void StopListening();
    void Accept(QTcpSocket *socket);
    void Read(QTcpSocket *socket);
    void TakeRequest(QTcpSocket *socket, const QByteArray &head);
    void StartExchange(const QString &code);
    void ExchangeDone(const TExchangeResult &result);
    static void Answer(QTcpSocket *socket, int status, const QString &text);

    QString m_ServicesFile;
    QString m_AccessToken;
    QString m_IdToken;

    TCloudSignInSettings m_Settings;
    QString m_Address;
    QString m_Host;
    QString m_RedirectUri;
    QString m_RedirectPath;
    QString m_State;
    QString m_Verifier;
    bool m_SignedIn = false;
    bool m_Closed = false;
    bool m_Exchanging = false;

    QTcpServer *m_Listener;
    // Requests whose head is still coming, with the order they came in.
    struct TPendingHead {
        QByteArray Head;
        quint64 Arrival = 0;
    };
    std::map<QTcpSocket *, TPendingHead> m_Heads;
    quint64 m_Arrivals = 0;
    // The redirect whose code is being exchanged; answered when the exchange ends.
    QPointer<QTcpSocket> m_Redirect;
    std::thread m_Exchange;
    std::atomic<bool> m_CancelExchange{false};

    QPlainTextEdit *m_AddressText;
    QPushButton *m_OpenAgainButton;
    QLabel *m_StatusLabel;
};
