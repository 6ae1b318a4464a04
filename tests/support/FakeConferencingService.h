#pragma once
// The conferencing web service, faked on the shared fake web service: HTTPS on 127.0.0.1 with the
// test CA's server certificate. It answers the SOAP requests GetActiveConferences and
// GetFreeAudioGuidForConf (told apart by their SOAPAction) with the scripted result code, conferences
// and audio channel ids, or with the scripted trouble; every request is recorded.
#include "tests/support/FakeWebService.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TestCertificates;

struct FakeConference {
    int64_t ConferenceId = 0;
    std::string Start = "2026-12-15T08:00:00";
    int32_t Duration = 0;
    int32_t DelegateCount = 0;
    std::string ConferenceName;
    std::string ConferenceDescription;
    std::string HostName;
    int64_t ConfGuid = 0;
    int64_t nFreeChans = 0;
    int64_t nPendingChans = 0;
};

class FakeConferencingService {
public:
    static constexpr const char *ServicePath = "/DravoConferenceWebService/DravoWebService.asmx";
    static constexpr const char *DefaultNamespace = "urn:dravo:conference:";

    enum class Trouble {
        None,
        Fault,    // HTTP 500 with a SOAP fault whose fault string is FaultText
        Slow,     // the answer's second half a long while after the first
        Redirect, // 302 to the service's own address
        BigBody,  // a reply of 2 MiB
    };
    static constexpr const char *FaultText = "Server was unable to process request.";

    // With the server certificate of these certificates (for 127.0.0.1).
    explicit FakeConferencingService(const TestCertificates &certificates,
                                     const std::string &ns = DefaultNamespace);

    // "https://127.0.0.1:<port>/": the base address the phone system would report.
    std::string BaseAddress() const;
    FakeWebService &Web() { return m_Web; }

    // Result codes by name ("ResultOk", ...).
    void SetConferences(const std::string &result, std::vector<FakeConference> conferences);
    void SetAudioChannels(const std::string &result, std::vector<int64_t> audioIds);
    // The inner XML of the next `<op>Result` elements in place of the scripted ones (for texts the
    // client must refuse); empty goes back to the script.
    void SetRawResult(const std::string &innerXml);
    // Leaves out the `<op>Result` element: a reply without a response object.
    void SetNoResult(bool noResult);
    void SetTrouble(Trouble trouble);

    struct Call {
        std::string Method;
        std::string Target;
        std::string Action; // the SOAPAction header without its quotes
        std::string ContentType;
        std::string Body;
    };
    std::vector<Call> Calls() const;
    bool WaitForCalls(std::size_t count, int timeoutMs) const;

private:
    FakeWebAnswer Answer(const FakeWebRequest &request);

    struct Script;
    std::string m_Ns;
    std::shared_ptr<Script> m_Script;
    FakeWebService m_Web;
};
