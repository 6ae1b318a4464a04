#pragma once
// The process's one trace log, shared by reference count. The file is created at the first line
// written; lines are written whole and flushed at once.
#include <QDateTime>
#include <QString>
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <string>

void OpenTraceLog();
void CloseTraceLog();
void WriteTraceLine(const std::string &text);

// printf-style formatting into a buffer of `capacity` bytes, cut to fit (the writers' fixed buffers).
std::string FormatTraceText(std::size_t capacity, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// The buffer size of a trace line unless a writer says otherwise.
constexpr std::size_t kTraceLineCapacity = 512;

// The one printf-style tracer of the engine and the console. Trace writes only while the switch it
// watches is on (always without a switch); TraceForce always writes. A line is formatted into
// `capacity` bytes and goes to the trace log, or wherever a holder that overrides WriteTrace sends
// it; a trace never throws, so it never disturbs its caller.
class TTraced {
public:
    explicit TTraced(const std::atomic<bool> *traceSwitch = nullptr,
                     std::size_t capacity = kTraceLineCapacity)
        : m_Switch(traceSwitch), m_Capacity(capacity) {}
    virtual ~TTraced() = default;

    void Trace(const char *format, ...) const __attribute__((format(printf, 2, 3)));
    void TraceForce(const char *format, ...) const __attribute__((format(printf, 2, 3)));
    virtual bool TraceOn() const { return !m_Switch || m_Switch->load(); }

protected:
    // The formatted line, written as it stands.
    virtual void WriteTrace(const std::string &text) const;

private:
    void TraceV(const char *format, va_list args) const __attribute__((format(printf, 2, 0)));

    const std::atomic<bool> *m_Switch;
    std::size_t m_Capacity;
};

// A tracer that writes nothing, for a holder that has nowhere to trace to.
const TTraced &SilentTracer();

// The trace logs a folder keeps: when a process starts its log, the oldest others go.
constexpr int kTraceLogsKept = 30;
// Removes the oldest "Pultra_*.log" files of the folder (by time of change) but `keep`, never the
// file named `current`; the number removed.
int PruneTraceLogs(const QString &folder, int keep, const QString &current);

// For tests and diagnostics: the folder and file name the log uses (empty until the first open).
QString TraceLogFilePath();
// The file name a log first opened at `when` gets.
QString TraceLogFileNameFor(const QDateTime &when);
int TraceLogReferenceCount();
