/*
 * Wraps an XML element in a SOAP 1.1 envelope, posts it and hands back the first element of the
 * reply's body, turning a refused action, a failed transfer, a fault or an unreadable reply into
 * ESoapError. SoapCall drives the path: it checks the action, builds the envelope, sends it, looks
 * for a fault in a status 500 body and then parses the reply. Element tests compare namespace URI
 * and local name, so the peer may choose its own prefixes. The functions share no state; parsed
 * nodes live in the caller's document.
 */
#include "platform/SoapCall.h"

#include "platform/HttpsClient.h"

#include <cstring>
#include <sstream>

namespace {

const char *const EnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";

// "soap:Body" gives "soap", "Body" gives an empty view. The view points into the node's document
// and must not outlive it.
std::string_view Prefix(const pugi::xml_node &node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// Refuses what the reply must not hold: a DOCTYPE (entities) anywhere in the document.
bool HasDoctype(const pugi::xml_node &node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_doctype)
            return true;
    return false;
}

} // namespace

std::string XmlLocalName(const pugi::xml_node &node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// Walks from the element up through its ancestors and takes the nearest declaration, so an inner
// xmlns overrides an outer one. For "soap:Body" the attribute sought is "xmlns:soap", for "Body"
// plain "xmlns". An undeclared prefix gives an empty string, the same as no namespace.
std::string XmlNamespaceUri(const pugi::xml_node &node) {
    const std::string_view prefix = Prefix(node);
    const std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(attribute.c_str()))
            return a.value();
    return std::string();
}

// Looks at direct children only, and returns a null node when none matches, so callers test the
// result before relying on it.
pugi::xml_node XmlChildElement(const pugi::xml_node &parent, const std::string &ns,
                               const std::string &localName) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && XmlLocalName(child) == localName &&
            XmlNamespaceUri(child) == ns)
            return child;
    return pugi::xml_node();
}

// The body is deep-copied, but only with the attributes on it and below it. A prefix that is
// declared on an ancestor of the body in the caller's document is therefore undeclared in the
// envelope; declare it on the body itself.
std::string SoapEnvelope(const pugi::xml_node &body) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node envelope = document.append_child("soap:Envelope");
    envelope.append_attribute("xmlns:soap") = EnvelopeNs;
    envelope.append_child("soap:Body").append_copy(body);
    std::ostringstream out;
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

namespace {

// The envelope's body element; ESoapError when the bytes are no SOAP 1.1 envelope with one.
pugi::xml_node BodyElement(pugi::xml_document &document, const std::string &bytes) {
    // pugixml drops a DOCTYPE silently by default; parse_doctype keeps it as a node, without which
    // HasDoctype would find nothing to refuse.
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype);
    if (!parsed)
        throw ESoapError(std::string("Unreadable SOAP reply: ") + parsed.description());
    if (HasDoctype(document))
        throw ESoapError("SOAP reply with a DOCTYPE refused");
    const pugi::xml_node envelope = document.document_element();
    if (XmlLocalName(envelope) != "Envelope" || XmlNamespaceUri(envelope) != EnvelopeNs)
        throw ESoapError("The reply is no SOAP 1.1 envelope");
    const pugi::xml_node body = XmlChildElement(envelope, EnvelopeNs, "Body");
    if (!body)
        throw ESoapError("The SOAP reply has no body");
    // Text directly inside the body is stepped over, and elements after the first are ignored.
    const pugi::xml_node element =
        body.find_child([](const pugi::xml_node &n) { return n.type() == pugi::node_element; });
    if (!element)
        throw ESoapError("The SOAP reply's body is empty");
    return element;
}

// Returns quietly for a null node as well, because its name is empty. SoapCall relies on this when
// a status 500 body was no envelope.
void ThrowIfFault(const pugi::xml_node &element) {
    if (XmlLocalName(element) != "Fault" || XmlNamespaceUri(element) != EnvelopeNs)
        return;
    // faultstring is unqualified in SOAP 1.1; a prefixed one is read as well.
    const pugi::xml_node string = element.find_child([](const pugi::xml_node &n) {
        return n.type() == pugi::node_element && XmlLocalName(n) == "faultstring";
    });
    const std::string text = string.text().as_string();
    throw ESoapError(text.empty() ? std::string("SOAP fault") : text);
}

} // namespace

// The returned node is a handle into the document, so the document must outlive it.
pugi::xml_node ReadSoapReply(pugi::xml_document &document, const std::string &bytes) {
    const pugi::xml_node element = BodyElement(document, bytes);
    ThrowIfFault(element);
    return element;
}

namespace {

std::string TransportError(const THttpsReply &reply) {
    switch (reply.Result) {
    case THttpsResult::TimedOut:
        return "SOAP request timed out";
    case THttpsResult::TooLarge:
        return "SOAP reply too large";
    case THttpsResult::HttpStatus:
        return "SOAP request failed with HTTP status " + std::to_string(reply.Status);
    default:
        return "SOAP request failed: " +
               (reply.ErrorText.empty() ? std::string("transport error") : reply.ErrorText);
    }
}

// The action is placed between quotes in a header line: a line break would end the header and a
// quote would end the value. The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8
// text, are not taken for negative numbers and refused as control characters.
bool FitsHeader(const std::string &value) {
    for (const unsigned char c : value)
        if (c < 0x20 || c == 0x7f || c == '"')
            return false;
    return true;
}

} // namespace

pugi::xml_node SoapCall(const std::string &address, const std::string &action, const pugi::xml_node &body,
                        const TSoapOptions &options, pugi::xml_document &reply) {
    if (!FitsHeader(action))
        throw ESoapError("SOAP action refused");
    THttpsRequest request;
    request.Url = address;
    request.Method = "POST";
    request.Headers = {"Content-Type: text/xml; charset=utf-8", "SOAPAction: \"" + action + "\""};
    request.Body = SoapEnvelope(body);
    request.CaFile = options.CaFile;
    request.ConnectTimeoutMs = options.ConnectTimeoutMs;
    request.TimeoutMs = options.TimeoutMs;
    request.MaxReplyBytes = SoapReplyLimit;
    request.AllowPlainHttp = options.AllowPlainHttp;
    const THttpsReply answer = THttpsClient::Perform(request);
    // A fault comes with status 500; its fault string says more than the status.
    if (answer.Result == THttpsResult::HttpStatus && answer.Status == 500 && !answer.Body.empty()) {
        // A separate document, so that the caller's reply is not filled from an error answer.
        pugi::xml_document fault;
        pugi::xml_node element;
        try {
            element = BodyElement(fault, answer.Body);
        } catch (const ESoapError &) {
            // Not an envelope: the status is the error.
        }
        // Throws only for a real fault. A status 500 with another envelope, or with an HTML page,
        // falls through to the status error below.
        ThrowIfFault(element);
    }
    if (!answer.Ok())
        throw ESoapError(TransportError(answer));
    return ReadSoapReply(reply, answer.Body);
}
