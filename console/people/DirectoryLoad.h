#pragma once
// A source's entries built off the GUI thread: the worker makes them from its own copies (a file
// name, the contacts store, the sort mode) into entries of its own, and the GUI thread takes them
// over in one step, so a large file never holds the window up. One load counts per source: a new one
// or Cancel drops the result of the one before, whose worker is joined once it has ended (never
// waited for then) and at the latest by the destructor.
#include "console/people/Directory.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TDirectoryLoad {
public:
    // Runs in the worker: fills `entries`, false when reading stopped early.
    using TBuild = std::function<bool(TDirectoryEntries &entries)>;
    // Runs in the GUI thread with what the worker built.
    using TDone = std::function<void(bool ok, TDirectoryEntries &entries)>;

    TDirectoryLoad() = default;
    ~TDirectoryLoad();
    TDirectoryLoad(const TDirectoryLoad &) = delete;
    TDirectoryLoad &operator=(const TDirectoryLoad &) = delete;

    void Start(TBuild build, TDone done);
    // The running load's result is dropped.
    void Cancel();
    // A load started and not yet handed over.
    bool Pending() const { return m_Pending; }
    // For a caller that needs the entries now (a save): waits for the worker and hands its result
    // over at once.
    void Finish();

private:
    struct TResult {
        bool Ok = false;
        std::unique_ptr<TDirectoryEntries> Entries;
    };
    struct TWorker {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Ended;
    };
    void Join();
    // The current worker to the retired ones, without waiting; those that have ended are joined.
    void Retire();
    void Deliver(unsigned generation);

    QObject m_Context;
    TWorker m_Worker;
    std::vector<TWorker> m_Retired;
    std::mutex m_Lock;
    unsigned m_Generation = 0;
    bool m_Pending = false;
    // Written by the worker under the lock, taken by the GUI thread.
    std::unique_ptr<TResult> m_Result;
    TDone m_Done;
};

// The entries sorted as a source's sort mode says (0 by name, 1 by number, else as they are).
void SortEntries(TDirectoryEntries &entries, int sortMode);
