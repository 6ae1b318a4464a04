#pragma once
// The upgrade check and offer of the main window: the check started once per process after the
// phone system's lists have arrived, the operator asked when a newer package is offered, and on
// consent the console closed through its exit path and PultraUpdater started with the download's
// parameters (the credentials down its standard input, never on its command line).
#include "console/mainform/AreaHost.h"
#include "platform/Messages.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class CheckUpdateThread;
class TClosingController;
class TLanguage;
class TSessionController;

// What the upgrade check needs of the window.
class TUpgradeHost : public virtual TAreaHost {
public:
    virtual HWND WindowHandle() const = 0;
    virtual TLanguage *FormLanguage() const = 0;
};

// How the updater is started: program, arguments, the bytes for its standard input; false when it
// could not be.
using TUpdaterStart =
    std::function<bool(const QString &program, const QStringList &arguments, const std::string &input)>;

class TUpgradeController : public QObject {
public:
    // The session has the login in use; closing the orderly end with its save question, after which
    // Terminating() tells whether it goes on.
    TUpgradeController(TUpgradeHost &host, const TSessionController &session, TClosingController &closing);
    ~TUpgradeController();
    TUpgradeController(const TUpgradeController &) = delete;
    TUpgradeController &operator=(const TUpgradeController &) = delete;

    // Starts the check unless it was started before in this process or the version gate says no;
    // true when it started it now.
    bool StartUpgradeCheck();
    // WM_UPDATE_AVAILABLE.
    void OnUpdateAvailable();
    // Before the window goes: a running request is aborted and the thread joined.
    void Stop();

    CheckUpdateThread *Thread() const { return m_Thread.get(); }
    QString OfferedVersion() const;
    // Tests put their own start in place; an empty one restores the real start.
    void SetUpdaterStart(TUpdaterStart start);
    // A system package's installation (the build's choice; tests set it): the offer only tells that
    // the package manager installs the newer version, and starts no updater.
    void SetSystemPackage(bool systemPackage) { m_SystemPackage = systemPackage; }

private:
    QString Translate(const QString &text) const;

    TUpgradeHost &m_Host;
    const TSessionController &m_Session;
    TClosingController &m_Closing;
    std::unique_ptr<CheckUpdateThread> m_Thread;
    TUpdaterStart m_Start;
    bool m_SystemPackage = PULTRA_SYSTEM_PACKAGE_BUILD != 0;
};
