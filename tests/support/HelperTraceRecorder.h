#pragma once
// Keeps the lines the shared helpers trace instead of writing them: while it lives it is their
// tracer. Any thread may trace into it.
#include "engine/TraceLog.h"

#include <mutex>
#include <string>
#include <vector>

class THelperTraceRecorder : public TTraced {
public:
    THelperTraceRecorder();
    ~THelperTraceRecorder() override;
    THelperTraceRecorder(const THelperTraceRecorder &) = delete;
    THelperTraceRecorder &operator=(const THelperTraceRecorder &) = delete;

    std::vector<std::string> Lines() const;
    // Every line followed by "\n".
    std::string Text() const;

protected:
    void WriteTrace(const std::string &text) const override;

private:
    mutable std::mutex m_Lock;
    mutable std::vector<std::string> m_Lines;
};
