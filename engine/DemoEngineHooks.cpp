#include "engine/DemoEngineHooks.h"

namespace {
TDemoEngineHooks *g_DemoEngine = nullptr;
}

TDemoEngineHooks::TDemoEngineHooks() {
    g_DemoEngine = this;
}

TDemoEngineHooks::~TDemoEngineHooks() {
    if (g_DemoEngine == this)
        g_DemoEngine = nullptr;
}

TDemoEngineHooks *TDemoEngineHooks::GetDemoEngine(QObject *) {
    return g_DemoEngine;
}
