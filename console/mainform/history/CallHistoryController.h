#pragma once
// The call-history area of the main window: it owns the history frame on the held-calls panel, makes
// it the first time it is needed, shows or hides it, and takes the main window's history steps
// (record a call in a list, take it out, a new note, the profile's load and save) to it. Until the
// frame exists those steps do nothing.
#include "console/calls/CallHistoryFrame.h"
#include "console/mainform/AreaControls.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/history/CallHistoryRules.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QTreeView;
class TCall;
class TCallFrameHost;
class TComponent;
class TSessionController;
class TStatusBarController;

// What the history needs of the window.
class TCallHistoryControllerHost : public virtual TAreaHost {
public:
    // The window's component, owner of the frame's components.
    virtual TComponent *WindowComponent() const = 0;
};

// What the call commands and the operator panel record in the history.
class TCallHistorySteps {
public:
    virtual ~TCallHistorySteps() = default;
    virtual void AddCallToHistoryList(THistoryList list, TCall *call) = 0;
    // The call's new note into its history rows.
    virtual void UpdateCallTag(TCall *call) = 0;
    virtual void ShowMissedCallCount() = 0;
};

// The main-window controls the call history uses, each under its name in the widget tree.
struct TCallHistoryControls {
    PULTRA_AREA_CONTROLS(TCallHistoryControls, HeldCallsPanel)
};

class TCallHistoryController : public QObject, public TCallHistorySteps, private TCallHistoryFrameHost {
public:
    // frames: the call presenter, which the history frame serves as every call frame does; session:
    // the profile folder; statusBar: the missed calls' message.
    TCallHistoryController(TCallHistoryControllerHost &host, const TCallHistoryControls &ui,
                           TCallFrameHost &frames, TSessionController &session,
                           TStatusBarController &statusBar);
    ~TCallHistoryController() override;
    TCallHistoryController(const TCallHistoryController &) = delete;
    TCallHistoryController &operator=(const TCallHistoryController &) = delete;

    // Null until it is first needed and after FreeFrame.
    TCallHistory *Frame() const { return m_CallHistory; }
    // Makes the frame when it does not exist yet; it starts hidden.
    void MakeFrame();
    void ShowFrame(bool shown);
    void FreeFrame();

    // The session's start: the retention period from the template settings, then the stored lists
    // of the profile folder, read once per folder.
    void LoadCallHistory();
    // The profile folder changed during the session: its lists are read while this session has
    // recorded no call yet; otherwise the calls shown stay and go to the new folder at the next save.
    void FollowProfileFolder();
    void SaveCallHistory();
    void AddCallToHistoryList(THistoryList list, TCall *call) override;
    void RemoveCallFromHistoryList(THistoryList list, TCall *call);
    void UpdateCallTag(TCall *call) override;
    void UpdateLanguage();
    void ShowMissedCallCount() override;

private:
    QTreeView *ListView(THistoryList list) const;
    // The frame's host.
    void ShowStatusMessage(const QString &text) override;
    QString GetProfileDirPath() override;

    TCallHistoryControllerHost &m_Host;
    const TCallHistoryControls m_Ui;
    TCallFrameHost &m_Frames;
    TSessionController &m_Session;
    TStatusBarController &m_StatusBar;
    QPointer<TCallHistory> m_CallHistory;
    // The folder whose files the lists hold; a new session on the same folder keeps the lists.
    // The profile folder whose lists were read; none before the first read.
    std::optional<QString> m_LoadedFolder;
};
