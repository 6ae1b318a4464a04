#pragma once
// The contacts store source of the directory: read-only entries from the contacts store, a snapshot
// taken at each Load. The store is read off the GUI thread; its entries come in one step when the
// read is through. GUI thread only, but for the load's own worker.
#include "console/people/Directory.h"
#include "console/people/DirectoryLoad.h"

#include <functional>
#include <memory>

class TVCardContacts;
struct TVCardContact;

class TOutlookDirectory : public TEntriesDirectory {
public:
    // The source keeps the store as long as it lives.
    TOutlookDirectory(bool enabled, int sortMode, std::shared_ptr<const TVCardContacts> contacts);
    ~TOutlookDirectory() override;

    QString GetName() const override { return QStringLiteral("Outlook Contacts Folder"); }
    // Starts reading the store; its contacts, sorted, replace the entries when the read is through
    // (what was read before a limit stopped it too). False without a store.
    bool Load() override;
    // A load started and not yet taken over.
    bool Loading() const { return m_Load.Pending(); }
    // Waits for a running load and takes its entries over now.
    void FinishLoading() { m_Load.Finish(); }
    // Told once a load's entries are in, with whether the read was whole.
    std::function<void(bool whole)> OnLoaded;
    bool Clear() override;

private:
    std::shared_ptr<const TVCardContacts> m_Contacts;
    // Last, so that its worker is joined before the members above go.
    TDirectoryLoad m_Load;
};

// The contacts store's path from "Data/Services.ini" (section "Contacts", key "Path"; default the data
// folder's "Data/Contacts").
QString ContactsStorePath();
// -1 when the configured store is missing (the contacts are not used), else 0.
int GetOutlookVersion();
