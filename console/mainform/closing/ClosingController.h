#pragma once
// How the console ends and how it lives in the notification area: the close query that saves or
// asks about the profile, File > Exit and the tray's Exit, the window's close (or its hiding in the
// tray with "Hide on Close"), the application's minimise and restore, and the tray icon that blinks
// while an incoming call is the current call.
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/session/SessionReads.h"
#include "platform/Messages.h"

#include <QObject>
#include <QString>

class QCloseEvent;
class TCallCommands;
class TCallHistoryController;
class TCallPresenter;
class TProfileController;
class TSessionController;
class TTrayIcon;

// What closing needs of the window.
class TClosingHost : public virtual TAreaHost {
public:
    virtual TTrayIcon *TrayIcon() const = 0;
    // The window as the receiver of the tray's messages.
    virtual HWND WindowHandle() const = 0;
    // The window's show event has run once.
    virtual bool FormShown() const = 0;
    // Sets the program ending and asks the application to end; traces the location when given.
    virtual void RequestTerminate(const char *location) = 0;
};

// The main-window controls the closing and tray uses, each under its name in the widget tree.
struct TClosingControls {
    PULTRA_AREA_CONTROLS(TClosingControls, FileExit, TrayIconPopupMenu, TrayIconCancelMenuItem,
                         TrayIconExitMenuItem)
};

class TClosingController : public QObject, public TSessionCloseQuery {
    Q_OBJECT

public:
    TClosingController(TClosingHost &host, const TClosingControls &ui, TSessionController &session,
                       TProfileController &profile);
    // The call areas are made after this one, since the call presenter asks it about the tray.
    void SetCallAreas(TCallPresenter &calls, TCallCommands &commands, TCallHistoryController &history);
    TClosingController(const TClosingController &) = delete;
    TClosingController &operator=(const TClosingController &) = delete;

    // The tray icon's images, menu, messages and double click; once, after the window is built.
    void SetUpTray();

    // Every caller starts with canClose true.
    void FormCloseQuery(bool &canClose) override;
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

signals:
    // The window closes for good: its chat window goes.
    void WindowClosing();
    // The program ends by the operator's choice, once the close query let it: messaging logs out
    // and waits for it.
    void ProgramEnding();

private:
    TClosingHost &m_Host;
    const TClosingControls m_Ui;
    TSessionController &m_Session;
    TProfileController &m_Profile;
    TCallPresenter *m_Calls = nullptr;
    TCallCommands *m_Commands = nullptr;
    TCallHistoryController *m_History = nullptr;
    bool m_AppMinimized = false;
};
