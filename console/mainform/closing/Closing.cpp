// Exit, closing and the notification-area icon.
#include "console/mainform/closing/ClosingController.h"

#include "console/SharedLists.h"
#include "console/mainform/PultraFormControls.h"
#include "console/mainform/callcommands/CallCommands.h"
#include "console/mainform/callpresenter/CallPresenter.h"
#include "console/mainform/closing/ClosingRules.h"
#include "console/mainform/history/CallHistoryController.h"
#include "console/mainform/profile/ProfileController.h"
#include "console/mainform/session/SessionController.h"

#include "console/Localeutil.h"
#include "console/calls/Calllist.h"
#include "console/settings/Login.h"
#include "console/settings/Templatesettings.h"
#include "console/settings/UserProfile.h"
#include "console/widgets/MessageBox.h"
#include "platform/TrayIcon.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {

// The Windows mouse messages WM_LBUTTONDOWN, WM_LBUTTONDBLCLK and WM_RBUTTONDOWN, which
// OnTrayNotify looks for in the LParam of the tray's message.
constexpr LPARAM kLeftButtonDown = 513;
constexpr LPARAM kLeftButtonDoubleClick = 515;
constexpr LPARAM kRightButtonDown = 516;

// The icon lists are the form's data: a handset-coloured disc, and the same blinking for a call.
QIcon TrayImage(const QColor &fill, const QColor &ring) {
    // A new QPixmap has undefined pixels, so it is made transparent before painting. The circle
    // spans 2 to 14 and half of the 2-pixel pen lies outside it, so the ring reaches from 1 to 15
    // and stays within the 16 pixels.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(fill);
    painter.drawEllipse(2, 2, 12, 12);
    return QIcon(pixmap);
}

TTemplateSettings *Settings() {
    return gp_TemplateSettings;
}

} // namespace

TClosingController::TClosingController(TClosingHost &host, const TClosingControls &ui,
                                       TSessionController &session, TProfileController &profile)
    : m_Host(host), m_Ui(ui), m_Session(session), m_Profile(profile) {}

// Must run before a close or a tray update: FormCloseQuery (outside administrator mode), FormClose
// and UpdateSystemTray count on these pointers being set. They are borrowed, so the areas must
// outlive their use here.
void TClosingController::SetCallAreas(TCallPresenter &calls, TCallCommands &commands,
                                      TCallHistoryController &history) {
    m_Calls = &calls;
    m_Commands = &commands;
    m_History = &history;
}

// The window is the context of the menu connections, so they end with it. A second call would
// connect the items again, and one click would then run its handler twice.
void TClosingController::SetUpTray() {
    TTrayIcon *tray = m_Host.TrayIcon();
    tray->SetIdleImage(TrayImage(QColor(0x1f, 0x5f, 0xa8), QColor(0x0b, 0x2f, 0x5c)));
    tray->SetAlertingImages({TrayImage(QColor(0xe8, 0x3a, 0x2e), QColor(0x7a, 0x10, 0x0a)),
                             TrayImage(QColor(0xff, 0xd2, 0x3c), QColor(0x7a, 0x5a, 0x0a))});
    tray->SetTrayIconIdle();
    // Minimising goes to the task bar until FormClose turns this on for "Hide on Close"; the
    // icon's double click turns it off again.
    tray->SetMinimizeToTray(false);
    tray->SetPopupMenu(m_Ui.TrayIconPopupMenu);
    tray->SetNotifyWindow(m_Host.WindowHandle());
    tray->OnDblClick = [this](QObject *) { bsTrayIconDblClick(); };
    QObject::connect(m_Ui.TrayIconCancelMenuItem, &QAction::triggered, m_Host.Window(),
                     [this] { TrayIconCancelMenuItemClick(); });
    QObject::connect(m_Ui.TrayIconExitMenuItem, &QAction::triggered, m_Host.Window(),
                     [this] { TrayIconExitMenuItemClick(); });
    QObject::connect(m_Ui.FileExit, &QAction::triggered, m_Host.Window(), [this] { FileExitClick(); });
}

// Reports through canClose, which is written when a save was tried or the operator cancelled. The
// other paths leave the caller's true standing.
void TClosingController::FormCloseQuery(bool &canClose) {
    TProfileController &profile = m_Profile;
    TCloseQueryInputs inputs;
    inputs.SaveOption = Settings() ? Settings()->SaveOption : 0;
    inputs.SessionStarted = m_Session.SessionStarted();
    inputs.AdminMode = m_Session.AdminMode();
    inputs.TemplateProfile = m_Session.TemplateProfile();
    inputs.ProfileName = QFileInfo(profile.CurrentProfilePath()).completeBaseName();
    const bool saveHistory = !inputs.AdminMode && (m_History->Frame() != nullptr);

    // A failed save is reported through a flag on the profile controller, not by a return value.
    // The flag is cleared first so that an earlier failure cannot keep the window open after a
    // save that worked.
    const auto saveProfile = [&] {
        profile.SetProfileSaveFailed(false);
        profile.FileSaveProfileClick();
        canClose = !profile.ProfileSaveFailed();
    };
    // With option 1 there is no question. Without a started session the function returns before
    // the history step; otherwise the history is saved even if the profile save failed and
    // canClose is now false.
    if (inputs.SaveOption == 1) {
        if (CloseQueryAction(inputs).Action != TCloseQueryAction::Save)
            return;
        saveProfile();
        if (saveHistory)
            m_History->SaveCallHistory();
        return;
    }

    // Geometry and settings come ahead of the comparison, which judges the profile as a save would
    // write it. They and the history are therefore stored whatever the operator answers below.
    profile.SaveWindowGeometry();
    profile.SaveSettingsObjects();
    if (saveHistory)
        m_History->SaveCallHistory();
    {
        // The file as it is, in lists of its own that go when the comparison is made.
        TProfileSections sections;
        // The sections are declared first, so they outlive the profile that is read into them.
        const TUserProfile saved(sections, profile.CurrentProfilePath());
        // A file that holds only some keys (a new profile) differs from what a save writes even
        // when nothing changed: then what was written after the login decides, as long as the file
        // is there to keep the settings.
        inputs.ProfileUnchanged =
            profile.UserProfile() &&
            (profile.UserProfile()->IsSame(saved, inputs.AdminMode) ||
             (saved.ReadSucceeded() && profile.UnchangedSinceRemembered(inputs.AdminMode)));
    }
    // An unchanged profile or a session that has not started gives Allow, and the close goes on
    // without a question.
    const TCloseQueryDecision decision = CloseQueryAction(inputs);
    if (decision.Action != TCloseQueryAction::Ask)
        return;
    switch (ShowMessageBox(m_Host.Window(), decision.Question,
                           TranslateMessage(QStringLiteral("Hollex Pultra")),
                           MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        saveProfile();
        break;
    // No drops the profile changes but still records which profile was last used, and the close
    // goes on.
    case IDNO:
        WriteLastProfileUsed(m_Session.LastProfileUsed());
        break;
    // Cancel, or a result other than Yes and No, keeps the program running.
    default:
        canClose = false;
        break;
    }
}

// Does not pass through FormClose, so "Hide on Close" has no say here: Exit ends the program.
// ProgramEnding is emitted before the terminate request so that its receivers can finish while the
// application still runs.
void TClosingController::ExitApplication() {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    emit ProgramEnding();
    m_Host.RequestTerminate(nullptr);
}

void TClosingController::TrayIconExitMenuItemClick() {
    TLoginForm *login = m_Session.LoginForm();
    // With no profile chosen yet and the login dialog open there is nothing to save, so the close
    // query is skipped.
    if (m_Profile.CurrentProfilePath().isEmpty() && login && login->isVisible()) {
        // The start-up dialog ends as cancelled, and with it the program.
        login->close();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    m_Host.Trace("m_Terminating = true, location 8");
    emit ProgramEnding();
    // No location is passed because the trace was already written above.
    m_Host.RequestTerminate(nullptr);
}

void TClosingController::TrayIconCancelMenuItemClick() {
    m_Host.Trace("User has selected Cancel menu from the system tray popup menu.");
}

// The event is ignored in two cases: the close query refused, or FormClose hid the window instead.
// The query runs first, so the operator may be asked about the profile even when the window is
// then merely hidden.
void TClosingController::CloseEvent(QCloseEvent *event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    TCloseAction action = TCloseAction::Free;
    FormClose(action);
    if (action == TCloseAction::None) {
        event->ignore();
        return;
    }
    event->accept();
    // The main window's close ends the program, whatever other windows are open.
    m_Host.RequestTerminate(nullptr);
}

// Leaves action as it came unless the window is hidden, so callers start with Free. When hiding,
// neither signal is emitted and the dial pad is kept, because the program goes on running.
void TClosingController::FormClose(TCloseAction &action) {
    if (Settings() && Settings()->HideOnClose) {
        // Without a notification area the window only goes to the task bar, where it can be found.
        if (TTrayIcon::IsAvailable())
            m_Host.TrayIcon()->SetMinimizeToTray(true);
        m_Host.Window()->showMinimized();
        action = TCloseAction::None;
        return;
    }
    emit WindowClosing();
    emit ProgramEnding();
    m_Commands->FreeCodeDialPad();
}

void TClosingController::AppMinimize() {
    // Set before the tray check, since UpdateSystemTray also follows a window that stays on the
    // task bar.
    m_AppMinimized = true;
    if (!m_Host.TrayIcon()->MinimizeToTray() || !TTrayIcon::IsAvailable())
        return;
    // Hidden once the minimise is through; the tray icon brings it back.
    QWidget *window = m_Host.Window();
    // Both conditions are tested again when the timer fires: AppRestore or a double click on the
    // icon may have come in between, and hiding then would take away a window just brought back.
    // With the window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, window, [this, window] {
        if (m_AppMinimized && m_Host.TrayIcon()->MinimizeToTray())
            window->hide();
    });
}

void TClosingController::AppRestore() {
    m_AppMinimized = false;
}

// The icon follows calls while "Hide on Close" is set or the application is minimised; otherwise
// it is left as it is.
void TClosingController::UpdateSystemTray() {
    if (!(Settings() && Settings()->HideOnClose) && !m_AppMinimized)
        return;
    TTrayIcon *tray = m_Host.TrayIcon();
    TCall *incoming = gp_CallList ? gp_CallList->FindIncomingCall() : nullptr;
    // An incoming call that is not the current call changes nothing, and an icon already alerting
    // is not started again, so repeated updates do not disturb its blinking.
    if (!incoming)
        tray->SetTrayIconIdle();
    else if (incoming == m_Calls->GetCurrentCall() && !tray->Alerting())
        tray->SetTrayIconAlerting();
}

// Passes left clicks on to the window as kClickMessage with 1 for a single and 0 for a double
// click. Windows sends the button-down before the double-click message, so a double click posts 1
// and then 0.
void TClosingController::OnTrayNotify(const TMessage &msg) {
    const HWND handle = m_Host.WindowHandle();
    switch (msg.LParam) {
    case kLeftButtonDown:
        PostMessage(handle, TTrayIcon::kClickMessage, 1, 0);
        break;
    case kLeftButtonDoubleClick:
        PostMessage(handle, TTrayIcon::kClickMessage, 0, 0);
        break;
    case kRightButtonDown:
        m_Ui.TrayIconPopupMenu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void TClosingController::bsTrayIconDblClick() {
    if (!m_Host.FormShown())
        return;
    m_Host.Window()->setVisible(true);
    // Turned off before restoring, so the next minimise goes to the task bar and a hide still
    // queued by AppMinimize finds its condition false.
    m_Host.TrayIcon()->SetMinimizeToTray(false);
    RestoreApplication();
}

// showNormal ends the minimised state but does not by itself bring the window to the front; raise
// and activateWindow do that.
void TClosingController::RestoreApplication() {
    QWidget *window = m_Host.Window();
    window->showNormal();
    window->raise();
    window->activateWindow();
}

#include "moc_ClosingController.cpp"
