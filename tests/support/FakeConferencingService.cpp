/*
 * Answers SOAP requests over HTTPS from a script that the test can change at any time. The setters
 * write the shared Script under its lock, and Answer(), installed as the web service's handler,
 * reads it under the same lock for each request. Answer() picks the operation from the SOAPAction
 * header, builds the inner XML from the scripted data and wraps it in a response envelope, unless
 * a scripted trouble changes the reply. Calls() and WaitForCalls() rely on the web service's own
 * record of requests, not on the script.
 */
#include "tests/support/FakeConferencingService.h"

#include "tests/support/TestCertificates.h"

namespace {

FakeWebServiceOptions ServerOptions(const TestCertificates &certificates) {
    FakeWebServiceOptions options;
    options.CertificatePem = certificates.Server().CertificatePem;
    options.KeyPem = certificates.Server().KeyPem;
    return options;
}

// The value goes in as it is, without escaping, which lets Answer() pass ready-made XML as the
// content of a result element.
std::string Element(const std::string &name, const std::string &value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string Envelope(const std::string &body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

std::string ConferenceXml(const FakeConference &c) {
    return "<ConferenceEntrys>" + Element("ConferenceId", std::to_string(c.ConferenceId)) +
           Element("Start", c.Start) + Element("Duration", std::to_string(c.Duration)) +
           Element("DelegateCount", std::to_string(c.DelegateCount)) +
           Element("ConferenceName", c.ConferenceName) +
           Element("ConferenceDescription", c.ConferenceDescription) + Element("HostName", c.HostName) +
           Element("ConfGuid", std::to_string(c.ConfGuid)) +
           Element("nFreeChans", std::to_string(c.nFreeChans)) +
           Element("nPendingChans", std::to_string(c.nPendingChans)) + "</ConferenceEntrys>";
}

// Strips one pair of enclosing quotes, as SOAP 1.1 clients put around the SOAPAction value. The
// size check keeps a lone quote, which is both first and last character, from counting as a pair;
// unquoted text comes back unchanged.
std::string Unquoted(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

} // namespace

// What the next answers are made of. Hold Lock for any access to the other fields; the values last
// until a setter replaces them, so a trouble applies to every request until it is set back to
// None.
struct FakeConferencingService::Script {
    mutable std::mutex Lock;
    std::string ConferencesResult = "ResultOk";
    std::vector<FakeConference> Conferences;
    std::string AudioResult = "ResultOk";
    std::vector<int64_t> AudioIds;
    std::string RawResult;
    bool NoResult = false;
    Trouble Problem = Trouble::None;
};

FakeConferencingService::FakeConferencingService(const TestCertificates &certificates, const std::string &ns)
    : m_Ns(ns), m_Script(std::make_shared<Script>()), m_Web(ServerOptions(certificates)) {
    // The handler keeps a pointer to this object, so the object must stay at its address. m_Web is
    // declared last and therefore destroyed first, while the namespace and script that Answer()
    // reads still exist.
    m_Web.SetHandler([this](const FakeWebRequest &request) { return Answer(request); });
}

std::string FakeConferencingService::BaseAddress() const {
    return m_Web.Url("/");
}

void FakeConferencingService::SetConferences(const std::string &result,
                                             std::vector<FakeConference> conferences) {
    const std::lock_guard<std::mutex> lock(m_Script->Lock);
    m_Script->ConferencesResult = result;
    m_Script->Conferences = std::move(conferences);
}

void FakeConferencingService::SetAudioChannels(const std::string &result, std::vector<int64_t> audioIds) {
    const std::lock_guard<std::mutex> lock(m_Script->Lock);
    m_Script->AudioResult = result;
    m_Script->AudioIds = std::move(audioIds);
}

void FakeConferencingService::SetRawResult(const std::string &innerXml) {
    const std::lock_guard<std::mutex> lock(m_Script->Lock);
    m_Script->RawResult = innerXml;
}

void FakeConferencingService::SetNoResult(bool noResult) {
    const std::lock_guard<std::mutex> lock(m_Script->Lock);
    m_Script->NoResult = noResult;
}

void FakeConferencingService::SetTrouble(Trouble trouble) {
    const std::lock_guard<std::mutex> lock(m_Script->Lock);
    m_Script->Problem = trouble;
}

FakeWebAnswer FakeConferencingService::Answer(const FakeWebRequest &request) {
    // Held until the answer is complete, so that a reply never mixes the result code of one
    // SetConferences() call with the conferences of another.
    const std::lock_guard<std::mutex> lock(m_Script->Lock);
    const Script &s = *m_Script;
    FakeWebAnswer answer;
    answer.Headers = {"Content-Type: text/xml; charset=utf-8"};
    // Redirect and BigBody come before the action is looked at, so they apply to unknown
    // operations too. The redirect leads back to this service, so a client that follows it gets
    // another 302 while the trouble is set.
    if (s.Problem == Trouble::Redirect) {
        answer.Status = 302;
        answer.Headers.push_back("Location: " + m_Web.Url(ServicePath));
        return answer;
    }
    if (s.Problem == Trouble::BigBody) {
        // The filler alone is 2 * 1024 * 1024 = 2097152 bytes; the envelope comes on top, so the
        // body is slightly over 2 MiB.
        answer.Body = Envelope("<x>" + std::string(std::size_t{2} * 1024 * 1024, 'x') + "</x>");
        return answer;
    }
    const std::string action = Unquoted(request.Header("SOAPAction"));
    std::string operation;
    std::string inner;
    if (action == m_Ns + "GetActiveConferences") {
        operation = "GetActiveConferences";
        inner = "<Entrys>";
        for (const FakeConference &c : s.Conferences)
            inner += ConferenceXml(c);
        inner += "</Entrys>" + Element("Result", s.ConferencesResult);
    } else if (action == m_Ns + "GetFreeAudioGuidForConf") {
        operation = "GetFreeAudioGuidForConf";
        inner = "<AudioGuidList>";
        for (const int64_t id : s.AudioIds)
            inner += Element("long", std::to_string(id));
        inner += "</AudioGuidList>" + Element("Result", s.AudioResult);
    }
    // An empty operation means that no known action matched. Both cases give status 500 and differ
    // only in the fault string; a fault also takes precedence over a raw or left-out result.
    if (operation.empty() || s.Problem == Trouble::Fault) {
        answer.Status = 500;
        answer.Body =
            Envelope(std::string("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>") +
                     (operation.empty() ? "Unknown SOAPAction" : FaultText) + "</faultstring></soap:Fault>");
        return answer;
    }
    // Replaces the inner XML of either operation, result code included. If NoResult is set as
    // well, it wins and the raw text is not sent.
    if (!s.RawResult.empty())
        inner = s.RawResult;
    const std::string result = s.NoResult ? std::string() : Element(operation + "Result", inner);
    answer.Body = Envelope("<" + operation + "Response xmlns=\"" + m_Ns + "\">" + result + "</" + operation +
                           "Response>");
    // The body is the normal, complete answer; only its delivery is stretched, with 20 seconds
    // between the two pieces.
    if (s.Problem == Trouble::Slow) {
        answer.Pieces = 2;
        answer.PieceDelayMs = 20000;
    }
    return answer;
}

std::vector<FakeConferencingService::Call> FakeConferencingService::Calls() const {
    std::vector<Call> calls;
    // Quotes are removed just as in Answer(), so a test can compare the action with namespace plus
    // operation name.
    for (const FakeWebRequest &r : m_Web.Requests())
        calls.push_back(
            {r.Method, r.Target, Unquoted(r.Header("SOAPAction")), r.Header("Content-Type"), r.Body});
    return calls;
}

bool FakeConferencingService::WaitForCalls(std::size_t count, int timeoutMs) const {
    return m_Web.WaitForRequests(count, timeoutMs);
}
