#pragma once
// One SOAP 1.1 request over HTTP POST: the body element is sent in an envelope, UTF-8, with its
// SOAPAction; the reply's body element comes back, or ESoapError for a transport error, an HTTP
// error, a SOAP fault (its fault string), a time-out or a reply that cannot be read.
#include <pugixml.hpp>

#include <stdexcept>
#include <string>

class ESoapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TSoapOptions {
    int ConnectTimeoutMs = 3000;
    int TimeoutMs = 5000;
    // Otherwise only https addresses are used.
    bool AllowPlainHttp = false;
    // A CA file trusted besides the system store; empty for none.
    std::string CaFile;
};

// The largest reply read; a longer one is refused.
constexpr std::size_t SoapReplyLimit = std::size_t{1024} * 1024;

// The reply's document goes into `reply`; the result is the first element of its body.
pugi::xml_node SoapCall(const std::string &address, const std::string &action, const pugi::xml_node &body,
                        const TSoapOptions &options, pugi::xml_document &reply);

// The envelope for a body element, and the reply's body element (ESoapError for a fault, a DOCTYPE or
// anything that is not a SOAP 1.1 envelope). Pure; SoapCall uses them.
std::string SoapEnvelope(const pugi::xml_node &body);
pugi::xml_node ReadSoapReply(pugi::xml_document &document, const std::string &bytes);

// Namespace-aware reading on pugixml: the local name, the namespace URI bound to the element's
// prefix, and the first child element with both.
std::string XmlLocalName(const pugi::xml_node &node);
std::string XmlNamespaceUri(const pugi::xml_node &node);
pugi::xml_node XmlChildElement(const pugi::xml_node &parent, const std::string &ns,
                               const std::string &localName);
