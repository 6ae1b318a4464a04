// Server addresses, login history and the status bar.
#include "console/mainform/messaging/InstantMessaging.h"
#include "console/mainform/statusbar/StatusBarController.h"

#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callcommands/CallCommands.h"
#include "console/mainform/profile/ProfileController.h"
#include "console/mainform/session/SessionController.h"

#include "console/Localeutil.h"
#include "console/settings/Templatesettings.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <exception>

namespace {

class THintFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::StatusTip; }
};

} // namespace

TStatusBarController::TStatusBarController(TStatusBarHost &host, const TStatusBarControls &ui,
                                           TSessionController &session, TProfileController &profile)
    : m_Host(host), m_Ui(ui), m_Session(session), m_Profile(profile),
      m_LoginHistoryTimer(std::make_unique<QTimer>()), m_NoticeTimer(std::make_unique<QTimer>()) {
    m_NoticeTimer->setObjectName(QStringLiteral("NoticeTimer"));
    m_NoticeTimer->setSingleShot(true);
    m_NoticeTimer->setInterval(15000);
    QObject::connect(m_NoticeTimer.get(), &QTimer::timeout, [this] { ShowNoticePanel(m_StandingNotice); });
    m_LoginHistoryTimer->setObjectName(QStringLiteral("LoginHistoryTimer"));
    m_LoginHistoryTimer->setInterval(120000);
    QObject::connect(m_LoginHistoryTimer.get(), &QTimer::timeout, [this] { LoginHistoryTimerTimer(); });
    // The history shown is the last login's: a new one, the administrator's among them, takes it off.
    // A messaging start still waiting on a look-up was the last login's: the new one asks again.
    QObject::connect(&m_Session, &TSessionController::LoggingIn, m_LoginHistoryTimer.get(), [this] {
        ForgetLoginHistory();
        m_Session.ServerAddressReader().WhenResolved({});
    });
    QObject::connect(&m_Session, &TSessionController::ConnectionStatusChanged, m_Ui.NoticePanel, [this] {
        if (m_Session.ConnectionState() != CS_CONNECTED)
            EndNotice();
    });
    // Hints show as tool tips; in the status bar they would stand where the panels are, and one left
    // behind by a modal dialog would stay there.
    m_Host.Window()->installEventFilter(new THintFilter(m_Host.Window()));
}

TStatusBarController::~TStatusBarController() = default;

void TStatusBarController::ShowStatusMessage(const QString &text) {
    m_Ui.MessagePanel->setText(text);
}

void TStatusBarController::ShowNoticePanel(const QString &text) {
    m_Ui.NoticePanel->setText(text);
    m_Ui.NoticePanel->setVisible(!text.isEmpty());
}

void TStatusBarController::ShowNotice(const QString &text) {
    m_StandingNotice = text;
    if (!m_NoticeTimer->isActive())
        ShowNoticePanel(text);
}

void TStatusBarController::ShowPassingNotice(const QString &text) {
    ShowNoticePanel(text);
    m_NoticeTimer->start();
}

void TStatusBarController::EndNotice() {
    m_StandingNotice.clear();
    if (!m_NoticeTimer->isActive())
        ShowNoticePanel(QString());
}

void TStatusBarController::StartMessaging(bool needLoggedIn) {
    const bool enabled = gp_TemplateSettings && gp_TemplateSettings->EnabledInstantMessaging;
    const bool running =
        m_Messaging->PortalAdaptorExists() && (!needLoggedIn || m_Messaging->PortalAdaptorLoggedIn());
    if (!enabled || running)
        m_Messaging->UpdateIMStatus();
    else
        m_Messaging->InitIMAdaptor();
}

void TStatusBarController::StartMessagingWhenResolved(bool needLoggedIn) {
    // The sign-in needs the portal's address: it waits for the look-up, the window does not.
    m_Session.ServerAddressReader().WhenResolved([this, needLoggedIn] {
        if (m_Host.Terminating())
            return;
        TracingFailures([&] { StartMessaging(needLoggedIn); });
    });
}

void TStatusBarController::TracingFailures(const std::function<void()> &step) {
    try {
        step();
    } catch (const std::exception &e) {
        m_Host.Trace("KorvoTFTPPultraAddresses: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("KorvoTFTPPultraAddresses: Unknown Exception");
    }
}

void TStatusBarController::KorvoTFTPPultraAddresses(const std::uint8_t *pData, int len) {
    m_Host.Trace("KorvoTFTPPultraAddresses(): len=%d", len);
    if (!m_ServerAddressesPending) {
        if (!m_Host.Terminating())
            StartMessagingWhenResolved(true);
        return;
    }
    m_ServerAddressesPending = false;
    if (m_Host.Terminating())
        return;
    TracingFailures([&] {
        const QString text = WrapServerAddresses(pData, len);
        m_Session.ServerAddressReader().Read(text, [this](const char *line) { m_Host.Trace("%s", line); });
        const ServerAddresses_t &addresses = m_Session.ServerAddresses();
        m_Ui.InstantMessagingMenuItem->setVisible(addresses.PortalPrimaryConfigured ||
                                                  addresses.CloudAccountEnabled);
        WriteServersConfig(text);
        StartMessagingWhenResolved(false);
    });
}

void TStatusBarController::KorvoTFTPLoginHistory(const std::uint8_t *pData, int len) {
    // The administrator mode has no phone-system user whose history it could be.
    if (m_Host.Terminating() || m_Session.AdminMode())
        return;
    TLoginHistory history;
    if (!ReadLoginHistory(pData, len, history)) {
        // Nothing changes: the labels keep what they showed.
        m_Host.Trace("KorvoTFTPLoginHistory: not two numbers, len=%d", len);
        return;
    }
    m_LoginFailedCount = history.FailedCount;
    m_LoginHistoryTexts = {history.FailedCountText, history.LastLoginText};
    UpdateLoginHistoryLabels();
    m_LoginHistoryTimer->start();
}

void TStatusBarController::UpdateLoginHistoryLabels() {
    // Translations are filled in, never used as formats: a text without a placeholder gets the
    // date after it and the count before it.
    m_Ui.lblLastLogin->setText(FillPlaceholder(
        TranslateMessage(QStringLiteral("Last successful login was on")), m_LoginHistoryTexts[1]));
    m_Ui.lblLastLogin->adjustSize();
    m_Ui.lblLoginDetails->setText(TranslateMessage(QStringLiteral("LoginDetails")));
    m_Ui.lblLoginDetails->adjustSize();
    QString hint = m_Ui.lblLastLogin->text();
    if (m_LoginFailedCount > 0) {
        m_Ui.lblFailedAttempt->setText(FillPlaceholder(
            TranslateMessage(QStringLiteral("failed login attempt since last successful login.")),
            m_LoginHistoryTexts[0], true));
        m_Ui.lblFailedAttempt->adjustSize();
        hint += QLatin1Char('\n') + m_Ui.lblFailedAttempt->text();
    }
    m_Ui.lblLoginDetails->setToolTip(hint);
    AlignLoginHistoryLabels();
}

void TStatusBarController::UpdateLanguage() {
    m_Session.UpdateConnectionStatus();
    m_Profile.ShowProfileStatus();
    m_Commands->UpdateVoicemailStatus();
    UpdateLoginHistoryLabels();
    // The labels show only for their two minutes after a login; the new texts wait for the next.
    if (!m_LoginHistoryTimer->isActive())
        HideLoginHistoryLabels();
}

void TStatusBarController::AlignLoginHistoryLabels() {
    QToolBar *bar = m_Ui.MainToolBar;
    // Judged on the bar laid out over its whole width: the long labels fit right of the last tool
    // button, or the short one gets room of its own below.
    ReserveToolBarRoom(0);
    const int width = bar->width();
    const int height = bar->height();
    const bool failed = m_LoginFailedCount > 0;
    const int lines = failed ? 2 : 1;
    const int top = qMax(0, (height - lines * m_Ui.lblLastLogin->height()) / 2);
    m_Ui.lblLastLogin->move(width - m_Ui.lblLastLogin->width(), top);
    if (failed)
        m_Ui.lblFailedAttempt->move(width - m_Ui.lblFailedAttempt->width(),
                                    top + m_Ui.lblLastLogin->height());
    // A divider the tool bar has moved into its overflow leaves no room at all.
    const int limit =
        m_Ui.ToolBarDivider4->isVisible() ? m_Ui.ToolBarDivider4->geometry().left() + 10 : width;
    const bool fits = m_Ui.lblLastLogin->x() >= limit && (!failed || m_Ui.lblFailedAttempt->x() >= limit);
    if (!fits) {
        m_Ui.lblLastLogin->hide();
        m_Ui.lblFailedAttempt->hide();
        // The bar keeps the short label's room free: the buttons that no longer fit go into its
        // overflow menu instead of under the label.
        ReserveToolBarRoom(m_Ui.lblLoginDetails->width() + LoginDetailsGap);
        m_Ui.lblLoginDetails->move(width - m_Ui.lblLoginDetails->width(),
                                   qMax(0, (height - m_Ui.lblLoginDetails->height()) / 2));
        m_Ui.lblLoginDetails->show();
        m_Ui.lblLoginDetails->raise();
        return;
    }
    m_Ui.lblLastLogin->show();
    m_Ui.lblLastLogin->raise();
    m_Ui.lblFailedAttempt->setVisible(failed);
    if (failed)
        m_Ui.lblFailedAttempt->raise();
    m_Ui.lblLoginDetails->hide();
}

void TStatusBarController::ReserveToolBarRoom(int right) {
    QToolBar *bar = m_Ui.MainToolBar;
    if (bar->contentsMargins().right() != right)
        bar->setContentsMargins(0, 0, right, 0);
    // Laid out now, so that the buttons' places are those of the room left.
    if (bar->layout())
        bar->layout()->activate();
}

void TStatusBarController::HideLoginHistoryLabels() {
    m_Ui.lblLastLogin->hide();
    m_Ui.lblFailedAttempt->hide();
    m_Ui.lblLoginDetails->hide();
    ReserveToolBarRoom(0);
}

void TStatusBarController::ForgetLoginHistory() {
    m_LoginHistoryTimer->stop();
    m_LoginFailedCount = 0;
    m_LoginHistoryTexts = {QString(), QString()};
    HideLoginHistoryLabels();
}

void TStatusBarController::FormResize() {
    if (m_LoginHistoryTimer->isActive())
        AlignLoginHistoryLabels();
}

void TStatusBarController::LoginHistoryTimerTimer() {
    m_LoginHistoryTimer->stop();
    HideLoginHistoryLabels();
}
