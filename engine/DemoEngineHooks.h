#pragma once
// What the data-file client needs of the simulated phone system of demo mode. The demo engine
// implements it; until one exists, demo mode finds none and requests are answered as not found.
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class TKorvo;

class TDemoEngineHooks {
public:
    virtual ~TDemoEngineHooks();
    TDemoEngineHooks(const TDemoEngineHooks &) = delete;
    TDemoEngineHooks &operator=(const TDemoEngineHooks &) = delete;

    // The process-wide demo engine (the last one constructed), or null. GUI thread only. The first
    // call for an engine sets up its tray icon.
    static TDemoEngineHooks *GetDemoEngine(QObject *owner);

    // Registers a data-file client for simulated busy-lamp broadcasts.
    virtual void RegisterKorvo(TKorvo *client) = 0;
    // Answers one data-file request in place of the phone system.
    virtual void HandleTFTPRequest(const std::string &fileName, std::vector<uint8_t> &reply,
                                   uint32_t &sourceAddress, bool &notFound) = 0;

protected:
    TDemoEngineHooks();
    // Called by the first GetDemoEngine that finds this engine.
    virtual void SetupTrayIcon() {}

private:
    bool m_TrayIconSetUp = false;
};
