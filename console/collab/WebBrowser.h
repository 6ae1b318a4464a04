#pragma once
// The cloud service's sign-in window. The sign-in runs in the desktop's browser; a listener on the
// loopback interface takes the browser's redirect, and the window exchanges the code it brings for
// the access and id tokens. The window shows the address and can open it again. Its result is 1
// once both tokens are in; closing it any other way leaves none.
//
// The tokens are never traced, shown or written anywhere.
#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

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

private:
    QString m_ServicesFile;
    QString m_AccessToken;
    QString m_IdToken;
};
