/*
 * Tests the SOAP 1.1 layer: SoapEnvelope wraps a body element into request text, and ReadSoapReply
 * parses a reply into a caller's document and returns the first element of its body, or throws
 * ESoapError. The first test feeds an envelope straight back into the reader; the second runs a
 * table of good and bad replies.
 */
#include "platform/SoapCall.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The prefix here is "s", whereas SoapEnvelope writes "soap". The reader has to accept both, since
// the namespace identifies an envelope and not the prefix.
const std::string Open = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
const std::string Close = "</s:Body></s:Envelope>";

TEST(SoapCall, EnvelopeHoldsTheBodyElement) {
    pugi::xml_document body;
    pugi::xml_node op = body.append_child("Op");
    op.append_attribute("xmlns") = "urn:x:";
    op.append_child("A").text() = "1 & 2";
    const std::string envelope = SoapEnvelope(body.document_element());
    EXPECT_EQ(envelope, "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                        "<Op xmlns=\"urn:x:\"><A>1 &amp; 2</A></Op></soap:Body></soap:Envelope>");
    pugi::xml_document read;
    const pugi::xml_node element = ReadSoapReply(read, envelope);
    EXPECT_EQ(XmlNamespaceUri(element), "urn:x:");
    // A carries no xmlns itself; it inherits "urn:x:" from Op, and the lookup has to take that
    // into account.
    EXPECT_EQ(XmlChildElement(element, "urn:x:", "A").text().as_string(), std::string("1 & 2"));
    EXPECT_FALSE(XmlChildElement(element, "urn:other:", "A"));
}

TEST(SoapCall, Replies) {
    struct Case {
        const char *name;
        std::string bytes;
        const char *error; // null: read, and the element is r:Reply in urn:r:
    };
    // The "not XML" row has a null error too, yet it must fail: for that row just the throw is
    // checked, not the parser's text.
    const std::vector<Case> cases = {
        {"prefixed reply", Open + "<r:Reply xmlns:r=\"urn:r:\"/>" + Close, nullptr},
        {"fault",
         Open + "<s:Fault><faultcode>s:Server</faultcode><faultstring>Broken</faultstring></s:Fault>" + Close,
         "Broken"},
        {"fault without text", Open + "<s:Fault/>" + Close, "SOAP fault"},
        {"DOCTYPE", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + Open + "<r:Reply xmlns:r=\"urn:r:\"/>" + Close,
         "SOAP reply with a DOCTYPE refused"},
        {"not XML", "<<<", nullptr},
        {"another envelope namespace",
         "<s:Envelope xmlns:s=\"urn:soap12\"><s:Body><a/></s:Body></s:Envelope>",
         "The reply is no SOAP 1.1 envelope"},
        {"empty body", Open + Close, "The SOAP reply's body is empty"},
    };
    for (const Case &c : cases) {
        // The returned element is a handle into this document, so the document must outlive its
        // use.
        pugi::xml_document document;
        const bool readable = std::string(c.name) == "prefixed reply";
        try {
            const pugi::xml_node element = ReadSoapReply(document, c.bytes);
            // Reached when nothing was thrown, so a bad reply that is accepted fails here.
            EXPECT_TRUE(readable) << c.name;
            EXPECT_EQ(XmlLocalName(element), "Reply");
            EXPECT_EQ(XmlNamespaceUri(element), "urn:r:");
        } catch (const ESoapError &e) {
            EXPECT_FALSE(readable) << c.name;
            if (c.error != nullptr) {
                EXPECT_STREQ(e.what(), c.error) << c.name;
            }
        }
    }
}

} // namespace
