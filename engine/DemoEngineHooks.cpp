/*
 * Keeps one plain pointer to the engine constructed last and sets up its tray icon at the first
 * lookup.
 */
#include "engine/DemoEngineHooks.h"

namespace {
TDemoEngineHooks *g_DemoEngine = nullptr;
}

TDemoEngineHooks::TDemoEngineHooks() {
    g_DemoEngine = this;
}

TDemoEngineHooks::~TDemoEngineHooks() {
    // An older engine that ends leaves a newer one registered.
    if (g_DemoEngine == this)
        g_DemoEngine = nullptr;
}

TDemoEngineHooks *TDemoEngineHooks::GetDemoEngine(QObject *) {
    if (g_DemoEngine != nullptr && !g_DemoEngine->m_TrayIconSetUp) {
        // Set before the call, so that a nested lookup cannot start a second setup.
        g_DemoEngine->m_TrayIconSetUp = true;
        g_DemoEngine->SetupTrayIcon();
    }
    return g_DemoEngine;
}
