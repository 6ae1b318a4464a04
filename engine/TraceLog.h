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

std::string FormatTraceTextV(std::size_t capacity, const char *format, va_list args);
// Formats into `capacity` bytes and writes the line; never throws, so a trace never disturbs its caller.
void WriteTraceLineV(std::size_t capacity, const char *format, va_list args);

// The buffer size of a trace line unless a writer says otherwise.
constexpr std::size_t kTraceLineCapacity = 512;

// The printf-style Trace and TraceForce of the engine's classes. Trace writes only while the switch
// it watches is on (always without a switch); TraceForce always writes.
class TTraced {
public:
    explicit TTraced(const std::atomic<bool> *traceSwitch = nullptr,
                     std::size_t capacity = kTraceLineCapacity)
        : m_Switch(traceSwitch), m_Capacity(capacity) {}

    void Trace(const char *format, ...) const __attribute__((format(printf, 2, 3)));
    void TraceForce(const char *format, ...) const __attribute__((format(printf, 2, 3)));
    bool TraceOn() const { return !m_Switch || m_Switch->load(); }

private:
    const std::atomic<bool> *m_Switch;
    std::size_t m_Capacity;
};

// For tests and diagnostics: the folder and file name the log uses (empty until the first open).
QString TraceLogFilePath();
// The file name a log first opened at `when` gets.
QString TraceLogFileNameFor(const QDateTime &when);
int TraceLogReferenceCount();
