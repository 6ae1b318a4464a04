#pragma once
// The call-history area of the main window: it owns the history frame on the held-calls panel, makes
// it the first time it is needed, shows or hides it, and takes the main window's history steps
// (record a call in a list, take it out, a new note, the profile's load and save) to it. Until the
// frame exists those steps do nothing.
#include "console/calls/CallHistoryFrame.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/history/CallHistoryRules.h"

#include <QPointer>
#include <QString>

#include <optional>

class QTreeView;
class TCall;
class TCallFrameHost;
class TComponent;

// What the history needs of the window and of the other areas.
class TCallHistoryControllerHost : public virtual TAreaHost, public TCallHistoryFrameHost {
public:
    // The window's component, owner of the frame's components.
    virtual TComponent *WindowComponent() const = 0;
    // What every call frame uses of the window.
    virtual TCallFrameHost &CallFrameHost() = 0;
};

class TCallHistoryController {
public:
    explicit TCallHistoryController(TCallHistoryControllerHost &host);
    ~TCallHistoryController();
    TCallHistoryController(const TCallHistoryController &) = delete;
    TCallHistoryController &operator=(const TCallHistoryController &) = delete;

    // Null until it is first needed and after FreeFrame.
    TCallHistory *Frame() const { return m_CallHistory; }
    // Makes the frame when it does not exist yet; it starts hidden.
    void MakeFrame();
    // Makes the frame when missing, then shows or hides it.
    void ShowFrame(bool shown);
    void FreeFrame();

    // The session's start: the retention period from the template settings, then the stored lists
    // of the profile folder, read once per folder.
    void LoadCallHistory();
    // The profile folder changed during the session: its lists are read while this session has
    // recorded no call yet; otherwise the calls shown stay and go to the new folder at the next save.
    void FollowProfileFolder();
    void SaveCallHistory();
    void AddCallToHistoryList(THistoryList list, TCall *call);
    void RemoveCallFromHistoryList(THistoryList list, TCall *call);
    void UpdateCallTag(TCall *call);
    void UpdateLanguage();
    void ShowMissedCallCount();

private:
    QTreeView *ListView(THistoryList list) const;

    TCallHistoryControllerHost &m_Host;
    QPointer<TCallHistory> m_CallHistory;
    // The folder whose files the lists hold; a new session on the same folder keeps the lists.
    // The profile folder whose lists were read; none before the first read.
    std::optional<QString> m_LoadedFolder;
};
