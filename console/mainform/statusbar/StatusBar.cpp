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

TStatusBarController::TStatusBarController(TStatusBarHost &host, TSessionController &session,
                                           TProfileController &profile)
    : m_Host(host), m_Session(session), m_Profile(profile), m_LoginHistoryTimer(std::make_unique<QTimer>()) {
    m_LoginHistoryTimer->setObjectName(QStringLiteral("LoginHistoryTimer"));
    m_LoginHistoryTimer->setInterval(120000);
    QObject::connect(m_LoginHistoryTimer.get(), &QTimer::timeout, [this] { LoginHistoryTimerTimer(); });
    // Hints show as tool tips; in the status bar they would stand where the panels are, and one left
    // behind by a modal dialog would stay there.
    m_Host.Window()->installEventFilter(new THintFilter(m_Host.Window()));
}

TStatusBarController::~TStatusBarController() = default;

void TStatusBarController::ShowStatusMessage(const QString &text) {
    m_Host.Controls().MessagePanel->setText(text);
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

void TStatusBarController::KorvoTFTPPultraAddresses(const std::uint8_t *pData, int len) {
    m_Host.Trace("KorvoTFTPPultraAddresses(): len=%d", len);
    if (!m_ServerAddressesPending) {
        if (!m_Host.Terminating())
            StartMessaging(true);
        return;
    }
    m_ServerAddressesPending = false;
    if (m_Host.Terminating())
        return;
    try {
        const QString text = WrapServerAddresses(pData, len);
        ServerAddresses_t &addresses = m_Session.ServerAddresses();
        ParseServersConfig(text, addresses, [this](const char *line) { m_Host.Trace("%s", line); });
        m_Host.Controls().InstantMessagingMenuItem->setVisible(addresses.PortalPrimaryConfigured ||
                                                               addresses.CloudAccountEnabled);
        WriteServersConfig(text);
        StartMessaging(false);
    } catch (const std::exception &e) {
        m_Host.Trace("KorvoTFTPPultraAddresses: Exception: %s", e.what());
    } catch (...) {
        m_Host.Trace("KorvoTFTPPultraAddresses: Unknown Exception");
    }
}

void TStatusBarController::LoadServerAddresses() {
    ParseServersConfig(ReadServersConfig(), m_Session.ServerAddresses(),
                       [this](const char *line) { m_Host.Trace("%s", line); });
}

void TStatusBarController::KorvoTFTPLoginHistory(const std::uint8_t *pData, int len) {
    if (m_Host.Terminating())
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
    TPultraFormControls &c = m_Host.Controls();
    // Translations are filled in, never used as formats: a text without a placeholder gets the
    // date after it and the count before it.
    c.lblLastLogin->setText(FillPlaceholder(TranslateMessage(QStringLiteral("Last successful login was on")),
                                            m_LoginHistoryTexts[1]));
    c.lblLastLogin->adjustSize();
    c.lblLoginDetails->setText(TranslateMessage(QStringLiteral("LoginDetails")));
    c.lblLoginDetails->adjustSize();
    QString hint = c.lblLastLogin->text();
    if (m_LoginFailedCount > 0) {
        c.lblFailedAttempt->setText(FillPlaceholder(
            TranslateMessage(QStringLiteral("failed login attempt since last successful login.")),
            m_LoginHistoryTexts[0], true));
        c.lblFailedAttempt->adjustSize();
        hint += QLatin1Char('\n') + c.lblFailedAttempt->text();
    }
    c.lblLoginDetails->setToolTip(hint);
    AlignLoginHistoryLabels();
}

void TStatusBarController::UpdateLanguage() {
    m_Session.UpdateConnectionStatus();
    m_Profile.ShowProfileStatus();
    m_Commands->UpdateVoicemailStatus();
    UpdateLoginHistoryLabels();
    // The labels show only for their two minutes after a login; the new texts wait for the next.
    if (!m_LoginHistoryTimer->isActive()) {
        TPultraFormControls &c = m_Host.Controls();
        c.lblLastLogin->hide();
        c.lblFailedAttempt->hide();
        c.lblLoginDetails->hide();
    }
}

void TStatusBarController::AlignLoginHistoryLabels() {
    TPultraFormControls &c = m_Host.Controls();
    // The bar's own overflow button stays clear, so that the buttons it hides can still be reached.
    const auto *overflow = c.MainToolBar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
    const int width = c.MainToolBar->width() - (overflow && overflow->isVisible() ? overflow->width() : 0);
    const int height = c.MainToolBar->height();
    const bool failed = m_LoginFailedCount > 0;
    const int lines = failed ? 2 : 1;
    const int top = qMax(0, (height - lines * c.lblLastLogin->height()) / 2);
    c.lblLastLogin->move(width - c.lblLastLogin->width(), top);
    if (failed)
        c.lblFailedAttempt->move(width - c.lblFailedAttempt->width(), top + c.lblLastLogin->height());
    c.lblLoginDetails->move(width - c.lblLoginDetails->width(),
                            qMax(0, (height - c.lblLoginDetails->height()) / 2));
    // A divider the tool bar has moved into its overflow leaves no room at all.
    const int limit = c.ToolBarDivider4->isVisible() ? c.ToolBarDivider4->geometry().left() + 10 : width;
    const bool fits = c.lblLastLogin->x() >= limit && (!failed || c.lblFailedAttempt->x() >= limit);
    if (!fits) {
        c.lblLastLogin->hide();
        c.lblFailedAttempt->hide();
        c.lblLoginDetails->show();
        c.lblLoginDetails->raise();
        return;
    }
    c.lblLastLogin->show();
    c.lblLastLogin->raise();
    c.lblFailedAttempt->setVisible(failed);
    if (failed)
        c.lblFailedAttempt->raise();
    c.lblLoginDetails->hide();
}

void TStatusBarController::FormResize() {
    if (m_LoginHistoryTimer->isActive())
        AlignLoginHistoryLabels();
}

void TStatusBarController::LoginHistoryTimerTimer() {
    m_LoginHistoryTimer->stop();
    TPultraFormControls &c = m_Host.Controls();
    c.lblLastLogin->hide();
    c.lblFailedAttempt->hide();
    c.lblLoginDetails->hide();
}
