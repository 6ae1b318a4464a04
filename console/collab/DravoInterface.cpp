/*
 * Connects the conferencing web service to the console's conference list. The constructor
 * completes the base address and obtains a proxy, which stays null if there is no address or it is
 * refused. Both requests check for that proxy first, then turn the service's reply into a plain
 * true or false.
 */
#include "console/collab/DravoInterface.h"

#include "console/collab/ConferenceList.h"

namespace {

const char *const ServicePath = "DravoConferenceWebService/DravoWebService.asmx";

} // namespace

TDravoInterface::TDravoInterface(const std::string &baseAddress)
    : TDravoInterface(baseAddress, TConferencingServiceSettings::Load()) {}

TDravoInterface::TDravoInterface(const std::string &baseAddress, const TConferencingServiceSettings &settings)
    : m_BaseAddress(baseAddress) {
    if (m_BaseAddress.empty())
        return;
    if (m_BaseAddress.back() != '/')
        m_BaseAddress += '/';
    m_Proxy = GetDravoWebServiceSoap(m_BaseAddress + ServicePath, settings);
}

bool TDravoInterface::GetActiveConferences() {
    if (!m_Proxy || gp_ConferenceList == nullptr)
        return false;
    const std::optional<GetActiveConfsResponse> response = m_Proxy->GetActiveConferences();
    if (!response)
        return false;
    if (response->Result != ResultCodes::ResultOk)
        return response->Result == ResultCodes::ResultNotFound;
    // The list is not cleared here before the entries are added.
    for (const ConferenceEntrys &e : response->Entrys)
        gp_ConferenceList->AddPowerConference(
            static_cast<int32_t>(e.ConferenceId), e.ConferenceName, e.ConfGuid, e.HostName,
            e.ConferenceDescription, static_cast<int32_t>(e.nFreeChans),
            static_cast<int32_t>(e.nPendingChans), e.Duration, e.DelegateCount);
    return true;
}

bool TDravoInterface::GetFreeAudioGuidForConf(int32_t conferenceId, int64_t &audioChannelId) {
    // Zeroed before the first exit, so no failure leaves the caller's old value behind.
    audioChannelId = 0;
    if (!m_Proxy)
        return false;
    const std::optional<GetAudioChannelsResponse> response = m_Proxy->GetFreeAudioGuidForConf(conferenceId);
    if (!response || response->Result != ResultCodes::ResultOk || response->AudioGuidList.empty())
        return false;
    audioChannelId = response->AudioGuidList.front();
    return true;
}
