#pragma once
// The console's client of the conferencing web service that the phone system points to: it reads the
// service's active conferences into the conference list and asks for a free audio channel of one.
#include "console/collab/DravoWebService.h"

#include <cstdint>
#include <memory>
#include <string>

class TDravoInterface {
public:
    // An address that is not empty gets one "/" at its end; the service is at that address followed
    // by "DravoConferenceWebService/DravoWebService.asmx". The settings are read from
    // "Data/Services.ini".
    explicit TDravoInterface(const std::string &baseAddress);
    TDravoInterface(const std::string &baseAddress, const TConferencingServiceSettings &settings);
    TDravoInterface(const TDravoInterface &) = delete;
    TDravoInterface &operator=(const TDravoInterface &) = delete;

    const std::string &BaseAddress() const { return m_BaseAddress; }
    // Null without a base address or when the address was refused.
    DravoWebServiceSoap *Proxy() const { return m_Proxy.get(); }

    // Adds the service's conferences to the global conference list in reply order. True when added or
    // when the service has none (ResultNotFound); false without a proxy, a response or for any other
    // result. Faults of the service throw ESoapError and leave the list as it was.
    bool GetActiveConferences();
    // The first free audio channel of the conference; false (and 0) without one.
    bool GetFreeAudioGuidForConf(int32_t conferenceId, int64_t &audioChannelId);

private:
    std::string m_BaseAddress;
    std::shared_ptr<DravoWebServiceSoap> m_Proxy;
};
