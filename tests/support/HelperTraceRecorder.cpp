/*
 * Registers itself as the helpers' tracer on construction and collects their lines under a lock.
 */
#include "tests/support/HelperTraceRecorder.h"

#include "console/Utilities.h"

THelperTraceRecorder::THelperTraceRecorder() {
    SetHelperTracer(this);
}

THelperTraceRecorder::~THelperTraceRecorder() {
    // Sets no tracer rather than an earlier one, so recorders must not be nested.
    SetHelperTracer(nullptr);
}

std::vector<std::string> THelperTraceRecorder::Lines() const {
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_Lines;
}

std::string THelperTraceRecorder::Text() const {
    std::string all;
    // Works on the copy from Lines, which does the locking.
    for (const std::string &line : Lines())
        all += line + "\n";
    return all;
}

void THelperTraceRecorder::WriteTrace(const std::string &text) const {
    const std::lock_guard<std::mutex> lock(m_Lock);
    m_Lines.push_back(text);
}
