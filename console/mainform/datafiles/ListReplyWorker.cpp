/*
 * Runs list readings and the steps behind them in arrival order, with at most one reading in the
 * worker thread. Run and Defer either act at once or queue, and Start decides between the GUI
 * thread and a new thread. A finished thread posts Finished back, which applies the result and
 * lets Pump work through the queue until another reading starts.
 */
#include "console/mainform/datafiles/ListReplyWorker.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

int LoopLevel() {
    return QThread::currentThread()->loopLevel();
}

} // namespace

TListReplyWorker::TInStep::TInStep(TListReplyWorker &worker)
    : m_Worker(worker), m_OuterLevel(worker.m_StepLoopLevel) {
    // m_OuterLevel was saved before this overwrite, so nested steps restore the enclosing step's
    // level as they unwind.
    ++m_Worker.m_InStep;
    m_Worker.m_StepLoopLevel = LoopLevel();
}

TListReplyWorker::TInStep::~TInStep() {
    --m_Worker.m_InStep;
    m_Worker.m_StepLoopLevel = m_OuterLevel;
}

bool TListReplyWorker::CalledFromStep() const {
    // With a step running at loop level 1, a dialog it opens runs at level 2, so calls made there
    // fail this test and queue.
    return m_InStep > 0 && LoopLevel() == m_StepLoopLevel;
}

void TListReplyWorker::Run(int bytes, TBuild build, TStep apply) {
    TItem item{std::move(build), std::move(apply), bytes >= m_WorkerBytes};
    if (m_Running || (!CalledFromStep() && !m_Queue.empty())) {
        m_Queue.push_back(std::move(item));
        return;
    }
    Start(std::move(item));
}

void TListReplyWorker::Defer(TStep step, bool listReply) {
    if (Busy() && !(CalledFromStep() && !m_Running)) {
        m_Queue.push_back({nullptr, std::move(step), false, listReply});
        return;
    }
    step();
}

bool TListReplyWorker::ListWaiting() const {
    return m_Running || std::any_of(m_Queue.begin(), m_Queue.end(),
                                    [](const TItem &item) { return item.Build || item.ListReply; });
}

void TListReplyWorker::Start(TItem item) {
    if (!item.Build) {
        item.Apply();
        return;
    }
    if (!item.InWorker) {
        item.Build(std::stop_token());
        item.Apply();
        return;
    }
    m_Running = true;
    m_Apply = std::move(item.Apply);
    // Finished compares this number with the current one; Stop raises it, so a result already
    // posted is ignored.
    const unsigned generation = ++m_Generation;
    m_Thread = std::jthread([this, generation, build = std::move(item.Build)](std::stop_token stop) {
        try {
            build(stop);
        } catch (const std::exception &) {
            // Out of memory, say: the apply finds the result incomplete and keeps the list as it was.
        }
        // The context outlives the worker (Stop joins it first); a call still queued when it goes is
        // dropped.
        QMetaObject::invokeMethod(
            &m_Context, [this, generation] { Finished(generation); }, Qt::QueuedConnection);
    });
}

void TListReplyWorker::Finished(unsigned generation) {
    if (generation != m_Generation || !m_Running)
        return;
    // It posted this as its last step.
    m_Thread.join();
    m_Running = false;
    // Moved out first, because the apply may itself start a reading that fills m_Apply again.
    const TStep apply = std::move(m_Apply);
    m_Apply = nullptr;
    {
        const TInStep inStep(*this);
        apply();
    }
    Pump();
}

void TListReplyWorker::Pump() {
    while (!m_Running && !m_Queue.empty()) {
        TItem item = std::move(m_Queue.front());
        m_Queue.pop_front();
        const TInStep inStep(*this);
        Start(std::move(item));
    }
}

void TListReplyWorker::Stop() {
    ++m_Generation;
    m_Queue.clear();
    m_Apply = nullptr;
    m_Running = false;
    if (m_Thread.joinable()) {
        // The join blocks the caller until the build returns, so a long build has to poll its stop
        // token.
        m_Thread.request_stop();
        m_Thread.join();
    }
}
