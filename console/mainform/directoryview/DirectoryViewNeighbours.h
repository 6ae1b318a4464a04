#pragma once
// What the directory view calls of the areas made before it, one interface per area: each area
// implements its interface, and the view is given them at construction, so that a test can build the
// view with fakes of them and no window.
#include <QString>

class TCall;
class TLocalDirectory;
class TOnHold;
struct EntryAttributes_t;
struct ServerAddresses_t;

// The session's server-address record: whether instant messaging is set up.
class TDirectoryViewSession {
public:
    virtual ~TDirectoryViewSession() = default;
    virtual const ServerAddresses_t &ServerAddresses() const = 0;
};

// The sources: the view mode, the local file and the Outlook source, the settings the next search
// reads.
class TDirectoryViewSources {
public:
    virtual ~TDirectoryViewSources() = default;
    virtual int DirectoryViewMode() const = 0;
    // Null without a local file.
    virtual TLocalDirectory *LocalDirectory() const = 0;
    // -1 for a source not registered.
    virtual int LocalDirIndex() const = 0;
    virtual int OutlookDirIndex() const = 0;
    virtual void ApplySourceSettings() = 0;
    virtual void ApplyDirectorySettings() = 0;
};

// The call presenter: the current call, held before a call from the directory, and the B-side
// panel's mode.
class TDirectoryViewCalls {
public:
    virtual ~TDirectoryViewCalls() = default;
    virtual TCall *GetCurrentCall() const = 0;
    // Null before the frames are made.
    virtual TOnHold *GetHeldCallsFrame() const = 0;
    virtual int BsidePanelMode() const = 0;
    virtual void SetBsidePanelMode(int mode) = 0;
};
