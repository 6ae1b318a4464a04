#include "console/mainform/datafiles/ListReplyWorker.h"

#include <QMetaObject>

#include <exception>
#include <utility>

void TListReplyWorker::Run(int bytes, TBuild build, TStep apply) {
    TItem item{std::move(build), std::move(apply), bytes >= m_WorkerBytes};
    if (m_Running || (m_InStep == 0 && !m_Queue.empty())) {
        m_Queue.push_back(std::move(item));
        return;
    }
    Start(std::move(item));
}

void TListReplyWorker::Defer(TStep step) {
    if (Busy() && !(m_InStep > 0 && !m_Running)) {
        m_Queue.push_back({nullptr, std::move(step), false});
        return;
    }
    step();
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
    const TStep apply = std::move(m_Apply);
    m_Apply = nullptr;
    ++m_InStep;
    apply();
    --m_InStep;
    Pump();
}

void TListReplyWorker::Pump() {
    while (!m_Running && !m_Queue.empty()) {
        TItem item = std::move(m_Queue.front());
        m_Queue.pop_front();
        ++m_InStep;
        Start(std::move(item));
        --m_InStep;
    }
}

void TListReplyWorker::Stop() {
    ++m_Generation;
    m_Queue.clear();
    m_Apply = nullptr;
    m_Running = false;
    if (m_Thread.joinable()) {
        m_Thread.request_stop();
        m_Thread.join();
    }
}
