/*
 * Builds directory entries in a worker thread and hands them to a callback in the GUI thread.
 * Start gives the worker the current generation number; the worker stores its result only if that
 * number still holds, then queues Deliver. Finish joins the worker and calls Deliver directly.
 * m_Lock guards the result and the generation between the two threads.
 */
#include "console/people/DirectoryLoad.h"

#include <QMetaObject>

#include <exception>
#include <utility>

TDirectoryLoad::~TDirectoryLoad() {
    Cancel();
    // Cancel has moved a running worker to this list, so no thread outlives the members it uses.
    for (TWorker &worker : m_Retired)
        worker.Thread.join();
}

void TDirectoryLoad::Join() {
    if (m_Worker.Thread.joinable())
        m_Worker.Thread.join();
}

void TDirectoryLoad::Retire() {
    if (m_Worker.Thread.joinable())
        m_Retired.push_back(std::move(m_Worker));
    m_Worker = TWorker();
    std::erase_if(m_Retired, [](TWorker &worker) {
        if (!worker.Ended->load())
            return false;
        worker.Thread.join();
        return true;
    });
}

void TDirectoryLoad::Cancel() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // A worker started as generation 4 finds 5 here and drops its entries; a Deliver already
        // queued for 4 returns early.
        ++m_Generation;
        m_Result.reset();
    }
    Retire();
    m_Pending = false;
    m_Done = nullptr;
}

void TDirectoryLoad::Start(TBuild build, TDone done) {
    Cancel();
    m_Done = std::move(done);
    m_Pending = true;
    const unsigned generation = m_Generation;
    m_Worker.Ended = std::make_shared<std::atomic<bool>>(false);
    m_Worker.Thread = std::thread([this, generation, ended = m_Worker.Ended, build = std::move(build)] {
        auto result = std::make_unique<TResult>();
        result->Entries = std::make_unique<TDirectoryEntries>();
        try {
            result->Ok = build(*result->Entries);
        } catch (const std::exception &) {
            // Out of memory, say: what was built stays, the load is not whole.
            result->Ok = false;
        }
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (generation == m_Generation) {
                m_Result = std::move(result);
                // The context lives until every worker is joined; a call still queued when it goes
                // is dropped.
                QMetaObject::invokeMethod(
                    &m_Context, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
            }
        }
        // An older load's entries go here, in the worker, not in the GUI thread.
        result.reset();
        ended->store(true);
    });
}

void TDirectoryLoad::Finish() {
    if (!m_Pending)
        return;
    Join();
    Deliver(m_Generation);
}

void TDirectoryLoad::Deliver(unsigned generation) {
    std::unique_ptr<TResult> result;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // After Finish has delivered, the queued call for the same generation finds no result and
        // does nothing.
        if (generation != m_Generation || !m_Result)
            return;
        result = std::move(m_Result);
    }
    Join();
    m_Pending = false;
    // Moved out before the call, so a callback that calls Start again does not have its new m_Done
    // cleared here.
    const TDone done = std::move(m_Done);
    m_Done = nullptr;
    if (done)
        done(result->Ok, *result->Entries);
}

void SortEntries(TDirectoryEntries &entries, int sortMode) {
    if (sortMode == 0)
        entries.SortBy(&TDirectoryEntry::CompareByName);
    else if (sortMode == 1)
        entries.SortBy(&TDirectoryEntry::CompareByNumber);
}
