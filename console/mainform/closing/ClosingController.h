#pragma once
// How the console ends and how it lives in the notification area: the close query that saves or
// asks about the profile, File > Exit and the tray's Exit, the window's close (or its hiding in the
// tray with "Hide on Close"), the application's minimise and restore, and the tray icon that blinks
// while an incoming call is the current call.
#include "console/mainform/AreaHost.h"
#include "platform/Messages.h"

#include <QString>

class TInstantMessaging;
class QCloseEvent;
class TCall;
class TLoginForm;
class TProfileController;
class TTrayIcon;

// What closing needs of the window and of the other areas.
class TClosingHost : public virtual TAreaHost {
public:
    virtual TProfileController &ProfileArea() = 0;
    virtual bool SessionStarted() const = 0;
    virtual bool AdminMode() const = 0;
    virtual bool TemplateProfile() const = 0;
    // The registry's "Profile" as the last login read it.
    virtual QString LastProfileUsed() const = 0;
    virtual bool HasCallHistoryFrame() const = 0;
    virtual void SaveCallHistory() = 0;
    // The login dialog; null before the first login.
    virtual TLoginForm *LoginDialog() const = 0;
    virtual TTrayIcon *TrayIcon() const = 0;
    // The window as the receiver of the tray's messages.
    virtual HWND WindowHandle() const = 0;
    // The window's show event has run once.
    virtual bool FormShown() const = 0;
    virtual TCall *CurrentCall() const = 0;
    // Messaging's steps (logging in and out, the status texts, the chat window).
    virtual TInstantMessaging &Messaging() = 0;
    // Sets the program ending and asks the application to end; traces the location when given.
    virtual void RequestTerminate(const char *location) = 0;
    virtual void FreeCodeDialPad() = 0;
};

class TClosingController {
public:
    explicit TClosingController(TClosingHost &host);
    TClosingController(const TClosingController &) = delete;
    TClosingController &operator=(const TClosingController &) = delete;

    // The tray icon's images, menu, messages and double click; once, after the window is built.
    void SetUpTray();

    // Every caller starts with canClose true.
    void FormCloseQuery(bool &canClose);
    void ExitApplication();
    void FileExitClick() { ExitApplication(); }
    void TrayIconExitMenuItemClick();
    void TrayIconCancelMenuItemClick();
    // The window's close button: the close query, then FormClose.
    void CloseEvent(QCloseEvent *event);
    enum class TCloseAction { Free, None };
    void FormClose(TCloseAction &action);

    void AppMinimize();
    void AppRestore();
    bool AppMinimized() const { return m_AppMinimized; }
    // The application restored from its minimised state and brought to the front.
    void RestoreApplication();

    void UpdateSystemTray();
    void OnTrayNotify(const TMessage &msg);
    void bsTrayIconDblClick();

private:
    TClosingHost &m_Host;
    bool m_AppMinimized = false;
};
