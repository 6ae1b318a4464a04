#pragma once
// The client side of the conferencing web service's interface DravoWebServiceSoap: its records and
// enumerations, and a proxy that carries the two operations the console calls as SOAP 1.1
// document/literal requests. Every element, type and enumeration is in the one namespace of the
// service; a request's SOAPAction is that namespace followed by the operation's name.
#include <pugixml.hpp>

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class ResultCodes {
    ResultOk,
    ResultBadFormat,
    ResultResourceFail,
    ResultBlocked,
    ResultNotFound,
    ResultUnSpecFail,
    ResultSetFailed,
    ResultGetFailed,
};
enum class ConferenceUserTypes { UserHost, UserDelegate };
enum class StatusType { StatusWeb, StatusMode, StatusWhisper };
enum class DelegateAudioStatus { ReceiveOnlyMode, SendReceiveMode, ReceiveTone };

struct ConferenceEntrys {
    int64_t ConferenceId = 0;
    QDateTime Start;
    int32_t Duration = 0;
    int32_t DelegateCount = 0;
    QString ConferenceName;
    QString ConferenceDescription;
    QString HostName;
    int64_t ConfGuid = 0;
    int64_t nFreeChans = 0;
    int64_t nPendingChans = 0;
};

struct GetActiveConfsResponse {
    std::vector<ConferenceEntrys> Entrys;
    ResultCodes Result = ResultCodes::ResultOk;
};

struct GetAudioChannelsResponse {
    std::vector<int64_t> AudioGuidList;
    ResultCodes Result = ResultCodes::ResultOk;
};

// The settings of section "Conferencing" of "Data/Services.ini".
struct TConferencingServiceSettings {
    static constexpr const char *DefaultNamespace = "urn:dravo:conference:";
    std::string Namespace = DefaultNamespace;
    int ConnectTimeoutMs = 3000;
    int TimeoutMs = 5000;
    bool AllowPlainHttp = false;

    // The data folder's "Data/Services.ini"; a missing file or key keeps its default.
    static TConferencingServiceSettings Load();
};

// Reply readers: the `<op>Response` element of the reply's body in, the record out; nullopt when it
// holds no result (no response object). A reply that cannot be read throws ESoapError.
std::optional<GetActiveConfsResponse> ReadGetActiveConfsResponse(const pugi::xml_node &response,
                                                                 const std::string &ns);
std::optional<GetAudioChannelsResponse> ReadGetAudioChannelsResponse(const pugi::xml_node &response,
                                                                     const std::string &ns);

class DravoWebServiceSoap {
public:
    // caFile: trusted besides the system store; empty for none.
    DravoWebServiceSoap(const std::string &address, const TConferencingServiceSettings &settings,
                        const std::string &caFile);

    const std::string &Address() const { return m_Address; }

    // Transport errors, HTTP errors, SOAP faults, time-outs and unreadable replies throw ESoapError.
    std::optional<GetActiveConfsResponse> GetActiveConferences();
    std::optional<GetAudioChannelsResponse> GetFreeAudioGuidForConf(int32_t ConferenceId);

private:
    // The reply's body element; its document goes into `reply`.
    pugi::xml_node Call(const char *operation, const pugi::xml_document &body, pugi::xml_document &reply);

    std::string m_Address;
    TConferencingServiceSettings m_Settings;
    std::string m_CaFile;
};

// The proxy for an address: null, with one trace naming the refusal, unless the address is "https://"
// (or "http://" while plain HTTP is allowed) with a host, no user name or password, no blank,
// control character or quote, and at most 2,048 characters. "ca.crt" in the host's certificate folder
// (CertificateFolder) is trusted besides the system store when present.
std::shared_ptr<DravoWebServiceSoap> GetDravoWebServiceSoap(const std::string &address,
                                                            const TConferencingServiceSettings &settings);
