#pragma once
// The directory's side of the main window: the three sources of the directory manager (local file,
// phone system, contacts store) made at each session's start, the contacts store's connection, the
// phone-system source's feeding from the list replies, its refresh thread and reloads, and what the
// call display asks of the directory (a caller's name, an incoming call's script and sound).
#include "console/calls/DisplayName.h"
#include "console/mainform/AreaHost.h"
#include "console/mainform/callpresenter/CallPresenterReads.h"
#include "console/mainform/directoryview/DirectoryViewNeighbours.h"

#include <QObject>
#include <QString>

#include <memory>

class DirectoryRefreshThread;
class TDirectoryEntries;
class THollexDirectory;
class TSessionController;
class TLocalDirectory;
class TOutlookDirectory;
class TVCardContacts;

// What the directory needs of the window.
class TDirectorySourcesHost : public virtual TAreaHost {};

class TDirectorySources final : public QObject, public TCallDirectoryReads, public TDirectoryViewSources {
    Q_OBJECT
public:
    // The session tells whether the phone system's source belongs to this session (not in
    // administrator mode).
    TDirectorySources(TDirectorySourcesHost &host, const TSessionController &session);
    // Stops the refresh thread and frees the sources.
    ~TDirectorySources() override;
    TDirectorySources(const TDirectorySources &) = delete;
    TDirectorySources &operator=(const TDirectorySources &) = delete;

    // The session's start: the old sources out of their slots and freed, new ones registered, then
    // the manager's Load.
    void StartDirectorySources();
    // The directory settings applied to the running sources (after the session's start and after the
    // options dialog): the local file read again, the contacts source made and loaded when switched
    // on and freed when off, each source enabled as its settings say.
    void ApplyDirectorySettings() override;
    // The local file read again, so that nothing saved later writes an older list over it.
    void ReloadLocalDirectory();
    // Each registered source enabled or disabled as its settings say (before every search too).
    void ApplySourceSettings() override;
    // The session's reset: every source cleared, before the user list is emptied.
    void ClearDirectory();
    // The contacts store opened or closed; false when it is not configured.
    bool ConnectOutlook();
    void DisconnectOutlook();
    // Before the window frees the sources: the refresh thread stopped and joined.
    void StopRefreshThread();
    // The sources freed (after the manager).
    void FreeSources();

    // The list replies' directory part, once each list is stored: the user list (changed tells
    // whether it did), the hunt list, the directory list; each true when all three are loaded. A list
    // request that failed ends loading.
    // Entries built already (off the GUI thread, one per list entry, user entries linked to their
    // users) are taken over in one step instead of being made from the list here.
    bool UserListStored(bool changed, TDirectoryEntries *built = nullptr);
    bool HuntListStored(TDirectoryEntries *built = nullptr);
    bool DirectoryListStored(TDirectoryEntries *built = nullptr);
    void ListRequestFailed(const std::string &cmd);

    // The refresh thread's check: reloads the phone-system source when automatic refresh is on and
    // its last refresh lies at least `minutes` back; true when it reloaded.
    bool ReloadIfStale(int minutes);
    // A user the phone system removed.
    void RemoveUser(const QString &extension);

    // The call display's questions.
    void AddNameSearches(TDisplayNameSources &sources) const override;
    // An incoming call's script and media file: the local entry of the calling number, else of the
    // called number, else the "Other Incoming Calls" files.
    void IncomingCallFiles(const QString &callingNumber, const QString &calledNumber, QString &scriptFile,
                           QString &mediaFile) const override;
    void OtherIncomingCallsFiles(QString &scriptFile, QString &mediaFile) const;
    int DirectoryViewMode() const override;
    bool PhoneSystemDirectoryEnabled() const override;

    THollexDirectory *HollexDirectory() const { return m_HollexDirectory.get(); }
    TLocalDirectory *LocalDirectory() const override { return m_LocalDirectory.get(); }
    TOutlookDirectory *OutlookDirectory() const { return m_OutlookDirectory.get(); }
    int LocalDirIndex() const override { return m_LocalDirIndex; }
    int HollexDirIndex() const { return m_HollexDirIndex; }
    int OutlookDirIndex() const override { return m_OutlookDirIndex; }
    bool RefreshThreadRunning() const { return m_RefreshThread != nullptr; }

signals:
    // A source's entries came in after its load ran off the GUI thread: the search shows them.
    void SourceLoaded();

private:
    void RemoveSources();
    void RemoveOutlookSource();
    std::unique_ptr<TOutlookDirectory> MakeOutlookDirectory(int sortMode);
    bool LoadedKind(const char *from);

    TDirectorySourcesHost &m_Host;
    const TSessionController &m_Session;
    std::unique_ptr<TLocalDirectory> m_LocalDirectory;
    std::unique_ptr<THollexDirectory> m_HollexDirectory;
    std::unique_ptr<TOutlookDirectory> m_OutlookDirectory;
    std::shared_ptr<const TVCardContacts> m_Contacts;
    int m_LocalDirIndex = -1;
    int m_HollexDirIndex = -1;
    int m_OutlookDirIndex = -1;
    std::unique_ptr<DirectoryRefreshThread> m_RefreshThread;
    int m_RefreshIntervalMs;
};
