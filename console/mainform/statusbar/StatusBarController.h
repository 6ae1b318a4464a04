#pragma once
// The status-bar area of the main window: the message panel, the phone system's product-addresses
// reply (the server-address record, its local copy "Data/ServersConfig.xml" and the messaging start
// it drives) and the operator's login history in the tool bar, shown for two minutes after a login.
#include "console/mainform/AreaHost.h"
#include "console/mainform/statusbar/ServerAddresses.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TInstantMessaging;
class QTimer;

// What the status bar needs of the window and of the other areas.
class TStatusBarHost : public virtual TAreaHost {
public:
    // The session's record, which the reconnect reads.
    virtual ServerAddresses_t &ServerAddresses() = 0;
    // The messaging neighbour: its status, its start and its portal adaptor.
    // Messaging's steps (logging in and out, the status texts, the chat window).
    virtual TInstantMessaging &Messaging() = 0;
    // The other areas' texts on the status bar: connection state, profile, voicemail.
    virtual void UpdateConnectionStatus() = 0;
    virtual void ShowProfileStatus() = 0;
    virtual void UpdateVoicemailStatus() = 0;
};

class TStatusBarController {
public:
    explicit TStatusBarController(TStatusBarHost &host);
    ~TStatusBarController();
    TStatusBarController(const TStatusBarController &) = delete;
    TStatusBarController &operator=(const TStatusBarController &) = delete;

    // The data-file client's replies.
    void KorvoTFTPPultraAddresses(const std::uint8_t *pData, int len);
    void KorvoTFTPLoginHistory(const std::uint8_t *pData, int len);
    // Label texts and visibility; the language switch calls it again.
    void UpdateLoginHistoryLabels();
    // Every text of the status bar and the login labels in the language now in use.
    void UpdateLanguage();
    void LoginHistoryTimerTimer();
    void FormResize();
    void ShowStatusMessage(const QString &text);
    // The local copy read into the record, after a failed connect before any reply came.
    void LoadServerAddresses();

    QTimer *LoginHistoryTimer() const { return m_LoginHistoryTimer.get(); }
    bool ServerAddressesPending() const { return m_ServerAddressesPending; }
    int LoginFailedCount() const { return m_LoginFailedCount; }
    // The failed-attempt count and the date and time of the last successful login.
    const QStringList &LoginHistoryTexts() const { return m_LoginHistoryTexts; }

private:
    // Right-aligns the labels to the tool bar and shows the short form where they do not fit.
    void AlignLoginHistoryLabels();
    // The messaging step of a product-addresses reply; a later reply asks for the portal adaptor
    // logged in, not only made.
    void StartMessaging(bool needLoggedIn);

    TStatusBarHost &m_Host;
    std::unique_ptr<QTimer> m_LoginHistoryTimer;
    // Only the first reply of the process fills the record and the file.
    bool m_ServerAddressesPending = true;
    int m_LoginFailedCount = 0;
    QStringList m_LoginHistoryTexts{QString(), QString()};
};
