#pragma once
// The status-bar area of the main window: the message panel, the phone system's product-addresses
// reply (the server-address record, its local copy "Data/ServersConfig.xml" and the messaging start
// it drives) and the operator's login history in the tool bar, shown for two minutes after a login.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/settings/ServerAddresses.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TCallCommands;
class TInstantMessaging;
class TProfileController;
class TSessionController;
class QTimer;

// What the status bar needs of the window.
class TStatusBarHost : public virtual TAreaHost {};

// The main-window controls the status bar uses, each under its name in the widget tree.
struct TStatusBarControls {
    PULTRA_AREA_CONTROLS(TStatusBarControls, InstantMessagingMenuItem, MainToolBar, ToolBarDivider4,
                         lblLastLogin, lblFailedAttempt, lblLoginDetails, NoticePanel, MessagePanel)
};

class TStatusBarController : public QObject {
public:
    // The session holds the server-address record the reconnect reads; the session, the profile and
    // the call commands write their own texts on the bar.
    TStatusBarController(TStatusBarHost &host, const TStatusBarControls &ui, TSessionController &session,
                         TProfileController &profile);
    // The call commands are made after this one, since the call history reports through it.
    void SetCommands(TCallCommands &commands) { m_Commands = &commands; }
    // Messaging (its status, its start, its portal adaptor) is made after the status bar; the window
    // links it once both exist.
    void SetMessaging(TInstantMessaging &messaging) { m_Messaging = &messaging; }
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
    // Notices stand beside the messages, which pass (the one-second timer writes the message panel
    // every second). A standing one (a list over the limit) is told until EndNotice: the user list
    // came or the session ended. A passing one (a refused transfer) stands for a while, then the
    // panel shows the standing notice again, if any.
    void ShowNotice(const QString &text);
    void ShowPassingNotice(const QString &text);
    void EndNotice();
    QTimer *NoticeTimer() const { return m_NoticeTimer.get(); }

    QTimer *LoginHistoryTimer() const { return m_LoginHistoryTimer.get(); }
    bool ServerAddressesPending() const { return m_ServerAddressesPending; }
    int LoginFailedCount() const { return m_LoginFailedCount; }

private:
    void ShowNoticePanel(const QString &text);
    // Right-aligns the labels to the tool bar and shows the short form where they do not fit.
    void AlignLoginHistoryLabels();
    // Keeps that many pixels at the tool bar's right end free of tool buttons (0: none).
    void ReserveToolBarRoom(int right);
    void HideLoginHistoryLabels();
    // Off the bar and out of mind, as at a new login.
    void ForgetLoginHistory();
    // Between the short label and the overflow button left of it.
    static constexpr int LoginDetailsGap = 6;
    // The messaging step of a product-addresses reply; a later reply asks for the portal adaptor
    // logged in, not only made.
    void StartMessaging(bool needLoggedIn);
    // That step once the portal's address is in.
    void StartMessagingWhenResolved(bool needLoggedIn);
    // The reply's steps, a failure traced.
    void TracingFailures(const std::function<void()> &step);

    TStatusBarHost &m_Host;
    const TStatusBarControls m_Ui;
    TSessionController &m_Session;
    TProfileController &m_Profile;
    TCallCommands *m_Commands = nullptr;
    TInstantMessaging *m_Messaging = nullptr;
    std::unique_ptr<QTimer> m_LoginHistoryTimer;
    std::unique_ptr<QTimer> m_NoticeTimer;
    // What the panel shows once a notice has stood its time.
    QString m_StandingNotice;
    // Only the first reply of the process fills the record and the file.
    bool m_ServerAddressesPending = true;
    int m_LoginFailedCount = 0;
    QStringList m_LoginHistoryTexts{QString(), QString()};
};
