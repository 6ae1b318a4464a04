#pragma once
// What every area controller of the main window sees of the window: the window as the owner of
// dialogs and boxes, the engine, the trace, and whether the program is ending. Each area's own host
// interface adds the few steps of other areas it calls; its controls it gets as a struct of its own.
#include "engine/TraceLog.h"

#include <string>

class QWidget;
class TTelephonyEngine;

class TAreaHost : public TTraced {
public:
    virtual ~TAreaHost() = default;

    // The main window, as the owner of the dialogs and message boxes an area shows.
    virtual QWidget *Window() = 0;
    // Null once the window has freed it.
    virtual TTelephonyEngine *Engine() const = 0;
    // The start-up or an orderly end has asked the program to end: areas stop reacting.
    virtual bool Terminating() const = 0;

protected:
    // Trace is the window's trace ("-trace" on the command line); outside text goes in as an argument.
    void WriteTrace(const std::string &text) const override = 0;
};
