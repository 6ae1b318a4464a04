#pragma once
// The phone system's big lists read off the GUI thread. A list reply is read and its entries built
// in a worker, from copies the GUI thread handed it, and handed back finished; the GUI thread then
// swaps them in in one step. While a list is being read, the data-file events behind it wait, in
// the order they came, and are handled as they would have been, only later: the operator sees the
// same steps in the same order. A small reply is read at once in the GUI thread, as a thread would
// cost more than the reading.
//
// One list is read at a time; the worker is joined when its result is handed over, and Stop (or the
// destructor) asks a running reading to stop and joins it.
#include <QObject>

#include <deque>
#include <functional>
#include <stop_token>
#include <thread>

class TListReplyWorker {
public:
    // Runs in the worker (or at once in the GUI thread for a small reply); works on copies only.
    using TBuild = std::function<void(std::stop_token stop)>;
    // Runs in the GUI thread.
    using TStep = std::function<void()>;

    // Replies from this many bytes on are read in the worker.
    static constexpr int DefaultWorkerBytes = 64 * 1024;

    TListReplyWorker() = default;
    ~TListReplyWorker() { Stop(); }
    TListReplyWorker(const TListReplyWorker &) = delete;
    TListReplyWorker &operator=(const TListReplyWorker &) = delete;

    void SetWorkerBytes(int bytes) { m_WorkerBytes = bytes; }
    // `build`, then `apply` in the GUI thread, in turn with the steps that came before.
    void Run(int bytes, TBuild build, TStep apply);
    // The step at once unless a list is being read or steps wait; then behind them. A waiting step
    // that is being run takes what it causes itself at once, but not what an event loop it runs
    // (a modal dialog's) delivers meanwhile: that keeps its turn behind the older steps.
    void Defer(TStep step, bool listReply = false);
    // A list is being read or steps wait for one.
    bool Busy() const { return m_Running || !m_Queue.empty(); }
    // A reading runs in the worker now.
    bool Reading() const { return m_Running; }
    // A list reply is being read or waits in turn (a list swapped in now need not refresh what the
    // next one refreshes).
    bool ListWaiting() const;
    // What waits is dropped, the running reading asked to stop, its result dropped, its worker joined.
    void Stop();

private:
    struct TItem {
        TBuild Build;
        TStep Apply;
        bool InWorker = false;
        // A list reply's handler, which reads its list in turn.
        bool ListReply = false;
    };
    // Marks a waiting step as being run, at the event-loop level it runs on.
    class TInStep {
    public:
        explicit TInStep(TListReplyWorker &worker);
        ~TInStep();
        TInStep(const TInStep &) = delete;
        TInStep &operator=(const TInStep &) = delete;

    private:
        TListReplyWorker &m_Worker;
        int m_OuterLevel;
    };
    // A waiting step runs and this call comes from it, not from a loop nested inside it.
    bool CalledFromStep() const;
    void Start(TItem item);
    void Finished(unsigned generation);
    void Pump();

    QObject m_Context;
    std::deque<TItem> m_Queue;
    std::jthread m_Thread;
    TStep m_Apply;
    bool m_Running = false;
    // A waiting step is being run: a list it reads goes ahead of the steps still waiting.
    int m_InStep = 0;
    // The event-loop level of the innermost step being run.
    int m_StepLoopLevel = -1;
    unsigned m_Generation = 0;
    int m_WorkerBytes = DefaultWorkerBytes;
};
