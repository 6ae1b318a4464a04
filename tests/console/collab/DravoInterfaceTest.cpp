/*
 * Exercises the SOAP client of the conferencing service over HTTPS against a local fake. Two
 * operations are covered: one appends the active conferences to the global conference list, the
 * other returns a free audio channel through an output argument. The fixture installs the fake's
 * CA certificate where the client looks for it and sets generous time-outs. A test prepares the
 * fake's answer or trouble, calls the client, then checks the return value, the list and the
 * recorded requests. Refused addresses and negative results give false; transport trouble and
 * unreadable replies raise ESoapError.
 */
#include "console/collab/DravoInterface.h"
#include "console/Browseutilunit.h"
#include "console/collab/ConferenceList.h"
#include "platform/SoapCall.h"
#include "tests/console/ConsoleTestEnvironment.h"
#include "tests/support/FakeConferencingService.h"
#include "tests/support/HelperTraceRecorder.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <vector>

namespace {

using Trouble = FakeConferencingService::Trouble;
// Ends in its own separator, so that Ns followed by a method name gives both the SOAP action and
// the qualified name of the request element.
const char *const Ns = FakeConferencingService::DefaultNamespace;

// A fake service trusted through "Certs/127.0.0.1/ca.crt" of the program folder, the global
// conference list, low time-outs, and the traces of the shared helpers.
class DravoInterfaceTest : public ConsoleTest {
protected:
    // The client adds conferences to the list behind this global pointer, not to one passed in.
    // The destructor clears it before the list member is destroyed.
    DravoInterfaceTest() {
        gp_ConferenceList = &list;
        // Generous for a loaded machine; the time-out test sets its own.
        settings.ConnectTimeoutMs = 15000;
        settings.TimeoutMs = 30000;
    }
    ~DravoInterfaceTest() override { gp_ConferenceList = nullptr; }
    // The CA file has to be there before the first connection, or the handshake with the fake
    // fails. The folder is named after the host in the service's address.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(ProgramDir() + QStringLiteral("/Certs/127.0.0.1")));
        ASSERT_TRUE(TestCertificates::WriteFile(ProgramDir() + QStringLiteral("/Certs/127.0.0.1/ca.crt"),
                                                certs.CaPem()));
    }

    std::vector<std::string> Traces() const { return m_Traces.Lines(); }
    // Gives the ids in list order, so a comparison covers order and duplicates as well as content.
    std::vector<QString> Ids() const {
        std::vector<QString> ids;
        ids.reserve(static_cast<std::size_t>(list.Count()));
        for (int i = 0; i < list.Count(); ++i)
            ids.push_back(list.GetEntry(i)->Id());
        return ids;
    }
    // The body element of a recorded request.
    static std::string RequestElement(const FakeConferencingService::Call &call,
                                      pugi::xml_document &document) {
        // The node only points into the document, so the caller owns the document and can go on
        // reading the request from it after this call. Namespace and local name are joined, which
        // makes the result independent of the prefix used in the request.
        const pugi::xml_node element = ReadSoapReply(document, call.Body);
        return XmlNamespaceUri(element) + XmlLocalName(element);
    }

    // The certificates come before the service because the service is constructed from them and
    // members are built in this order.
    TestCertificates certs;
    FakeConferencingService service{certs};
    TConferenceList list;
    TConferencingServiceSettings settings;

private:
    THelperTraceRecorder m_Traces;
};

FakeConference Conference(int64_t id, const std::string &name) {
    // Fills the fields with values that differ from one another, so that two swapped fields would
    // show. Conference(1, "Alpha") has the description "Alpha description", the host "Alpha host"
    // and the ConfGuid 1000.
    FakeConference c;
    c.ConferenceId = id;
    c.ConferenceName = name;
    c.ConferenceDescription = name + " description";
    c.HostName = name + " host";
    c.ConfGuid = id * 1000;
    c.Duration = 60;
    c.DelegateCount = 4;
    c.nFreeChans = 2;
    c.nPendingChans = 1;
    return c;
}

TEST_F(DravoInterfaceTest, BaseAddressesWithAndWithoutSlashReachTheSameService) {
    std::string base = service.BaseAddress();
    // The fake's address ends in a slash; taking it off gives the form without one, and the loop
    // tries both.
    base.pop_back();
    for (const std::string &address : {base, base + "/"}) {
        // Drops the requests of the round before, so that exactly one is counted below.
        service.Web().ClearRecords();
        TDravoInterface dravo(address, settings);
        // The client adds the slash when it is absent and does not double it when it is there. The
        // proxy's address is therefore the same in both rounds.
        EXPECT_EQ(dravo.BaseAddress(), base + "/");
        ASSERT_NE(dravo.Proxy(), nullptr);
        EXPECT_EQ(dravo.Proxy()->Address(), base + FakeConferencingService::ServicePath);
        EXPECT_TRUE(dravo.GetActiveConferences()) << address;
        const auto calls = service.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Method, "POST");
        EXPECT_EQ(calls[0].Target, FakeConferencingService::ServicePath);
        EXPECT_EQ(calls[0].Action, std::string(Ns) + "GetActiveConferences");
        EXPECT_EQ(calls[0].ContentType, "text/xml; charset=utf-8");
        pugi::xml_document request;
        EXPECT_EQ(RequestElement(calls[0], request), std::string(Ns) + "GetActiveConferences");
        // The three steps go from the envelope to the body, to the method element and to its first
        // child, which must not exist because the operation has no arguments.
        EXPECT_FALSE(request.document_element().first_child().first_child().first_child()) << "an empty body";
    }
    EXPECT_EQ(TDravoInterface(std::string(), settings).Proxy(), nullptr);
}

TEST_F(DravoInterfaceTest, ActiveConferences) {
    // Values at the edge of 32 bits: 2^31 + 5 is 0x80000005 and turns negative as an int32_t,
    // while 2^32 + 3 leaves 3 in its low 32 bits. The checks after the loop expect just these
    // results.
    FakeConference big = Conference((int64_t{1} << 31) + 5, "Big");
    big.nFreeChans = (int64_t{1} << 32) + 3;
    big.nPendingChans = -1;
    big.ConfGuid = -77;
    const std::vector<FakeConference> three = {Conference(1, "Alpha"), big, Conference(3, "Gamma")};
    struct Case {
        const char *result;
        std::vector<FakeConference> conferences;
        bool ok;
        std::vector<QString> ids; // after the entry already there
    };
    // ResultNotFound counts as success but adds nothing, even though the fake was given three
    // conferences; ResultBadFormat is a failure. ResultOk appends behind the entry that is already
    // there. The last case has to stay last, as the checks below read the list it leaves.
    const std::vector<Case> cases = {
        {"ResultNotFound", three, true, {"kept"}},
        {"ResultBadFormat", three, false, {"kept"}},
        {"ResultOk", {}, true, {"kept"}},
        {"ResultOk", three, true, {"kept", "Alpha", "Big", "Gamma"}},
    };
    TDravoInterface dravo(service.BaseAddress(), settings);
    for (const Case &c : cases) {
        list.Clear();
        list.AddSimpleConference(QStringLiteral("kept"));
        service.SetConferences(c.result, c.conferences);
        EXPECT_EQ(dravo.GetActiveConferences(), c.ok) << c.result;
        EXPECT_EQ(Ids(), c.ids) << c.result;
    }
    // Index 2 is "Big", after "kept" and "Alpha".
    const auto *entry = dynamic_cast<const TPowerConfListEntry *>(list.GetEntry(2));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ConferenceId(), static_cast<int32_t>(0x80000005u)) << "the low 32 bits";
    EXPECT_EQ(entry->FreeChannels(), 3);
    EXPECT_EQ(entry->PendingChannels(), -1);
    EXPECT_EQ(entry->ConfGuid(), -77);
    EXPECT_EQ(entry->Host(), QStringLiteral("Big host"));
    EXPECT_EQ(entry->Description(), QStringLiteral("Big description"));
    EXPECT_EQ(entry->Duration(), 60);
    EXPECT_EQ(entry->DelegateCount(), 4);

    // A reply without a result is reported as false, not as an exception, and the four entries
    // stay.
    service.SetNoResult(true);
    EXPECT_FALSE(dravo.GetActiveConferences()) << "no response object";
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(DravoInterfaceTest, FreeAudioChannels) {
    struct Case {
        const char *result;
        std::vector<int64_t> ids;
        bool ok;
        int64_t channel;
    };
    // ResultOk with an empty list is still a failure, as there is no channel to hand out. With
    // several ids the first one is taken, and -9000000000 needs the full 64 bits. With another
    // result code the id 5 is ignored.
    const std::vector<Case> cases = {
        {"ResultOk", {}, false, 0},
        {"ResultOk", {-9000000000LL, 12}, true, -9000000000LL},
        {"ResultNotFound", {5}, false, 0},
    };
    TDravoInterface dravo(service.BaseAddress(), settings);
    for (const Case &c : cases) {
        service.Web().ClearRecords();
        service.SetAudioChannels(c.result, c.ids);
        // 99 shows that the call writes the argument even when it fails: the failing cases expect
        // 0.
        int64_t channel = 99;
        EXPECT_EQ(dravo.GetFreeAudioGuidForConf(-42, channel), c.ok);
        EXPECT_EQ(channel, c.channel);
        const auto calls = service.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Action, std::string(Ns) + "GetFreeAudioGuidForConf");
        pugi::xml_document request;
        EXPECT_EQ(RequestElement(calls[0], request), std::string(Ns) + "GetFreeAudioGuidForConf");
        // Goes from the envelope through the body to the method element, whose ConferenceId child
        // must carry the negative id unchanged as text.
        const pugi::xml_node body = request.document_element().first_child().first_child();
        EXPECT_EQ(XmlChildElement(body, Ns, "ConferenceId").text().as_string(), std::string("-42"));
    }
}

TEST_F(DravoInterfaceTest, TroubleRaisesESoapErrorAndChangesNothing) {
    // The fake has good answers for both operations, so a failure comes from the trouble or the
    // raw result and not from an empty reply.
    service.SetConferences("ResultOk", {Conference(1, "Alpha")});
    service.SetAudioChannels("ResultOk", {7});
    struct Case {
        const char *name;
        Trouble trouble;
        std::string raw; // a result the client must not read
        const char *message;
    };
    // The raw results hold a flaw for both operations, because each case calls the two of them.
    // 9223372036854775808 is one above the largest 64-bit number and -9223372036854775809 one
    // below the smallest. Duration 2147483648 is one above the 32-bit maximum and raises an error,
    // unlike a ConferenceId, which is cut to its low 32 bits. A null message leaves the text
    // unchecked.
    const std::vector<Case> cases = {
        {"fault", Trouble::Fault, {}, FakeConferencingService::FaultText},
        {"redirect", Trouble::Redirect, {}, "SOAP request failed with HTTP status 302"},
        {"2 MiB", Trouble::BigBody, {}, "SOAP reply too large"},
        {"a number with a letter", Trouble::None,
         "<Entrys><ConferenceEntrys><ConferenceId>12x</ConferenceId></ConferenceEntrys></Entrys>"
         "<AudioGuidList><long>7 7</long></AudioGuidList><Result>ResultOk</Result>",
         nullptr},
        {"beyond 64 bits", Trouble::None,
         "<Entrys><ConferenceEntrys><ConfGuid>9223372036854775808</ConfGuid></ConferenceEntrys></Entrys>"
         "<AudioGuidList><long>-9223372036854775809</long></AudioGuidList><Result>ResultOk</Result>",
         nullptr},
        {"a 32-bit field beyond 32 bits", Trouble::None,
         "<Entrys><ConferenceEntrys><Duration>2147483648</Duration></ConferenceEntrys></Entrys>"
         "<AudioGuidList><long>+-1</long></AudioGuidList><Result>ResultOk</Result>",
         nullptr},
        {"a result code of no name", Trouble::None, "<Result>ResultMaybe</Result>", nullptr},
    };
    TDravoInterface dravo(service.BaseAddress(), settings);
    for (const Case &c : cases) {
        list.Clear();
        list.AddSimpleConference(QStringLiteral("kept"));
        service.SetTrouble(c.trouble);
        service.SetRawResult(c.raw);
        // Written as try and catch because the message is compared too, which EXPECT_THROW does
        // not do.
        try {
            dravo.GetActiveConferences();
            ADD_FAILURE() << c.name << ": no ESoapError";
        } catch (const ESoapError &e) {
            if (c.message != nullptr) {
                EXPECT_STREQ(e.what(), c.message) << c.name;
            }
        }
        // A reply that fails to parse must not leave part of its conferences in the list.
        EXPECT_EQ(Ids(), std::vector<QString>{"kept"}) << c.name;
        int64_t channel = 99;
        EXPECT_THROW(dravo.GetFreeAudioGuidForConf(1, channel), ESoapError) << c.name;
        // The argument is set to 0 even when the call throws, so the caller does not keep an old
        // channel.
        EXPECT_EQ(channel, 0) << c.name;
    }
    // The client stays usable.
    service.SetTrouble(Trouble::None);
    // With the trouble and the raw result taken away, the conferences set at the start are served
    // again, and the same client object reads them.
    service.SetRawResult({});
    EXPECT_TRUE(dravo.GetActiveConferences());
}

// A silent service: the request ends at its time-out. The fake serves one connection at a time, so each
// operation gets a service of its own.
TEST_F(DravoInterfaceTest, SlowServiceTimesOut) {
    list.AddSimpleConference(QStringLiteral("kept"));
    // Set before the client is built from these settings. The connect time-out stays generous, so
    // the error comes from waiting for the reply.
    settings.TimeoutMs = 1000;
    for (int operation = 0; operation < 2; ++operation) {
        FakeConferencingService slow(certs);
        slow.SetConferences("ResultOk", {Conference(1, "Alpha")});
        slow.SetAudioChannels("ResultOk", {7});
        slow.SetTrouble(Trouble::Slow);
        TDravoInterface dravo(slow.BaseAddress(), settings);
        int64_t channel = 99;
        try {
            if (operation == 0)
                dravo.GetActiveConferences();
            else
                dravo.GetFreeAudioGuidForConf(1, channel);
            ADD_FAILURE() << operation << ": no ESoapError";
        } catch (const ESoapError &e) {
            EXPECT_STREQ(e.what(), "SOAP request timed out");
        }
        // Listing conferences does not touch the variable, so it keeps 99; the channel request has
        // set it to 0 before it timed out.
        EXPECT_EQ(channel, operation == 0 ? 99 : 0);
        EXPECT_EQ(Ids(), std::vector<QString>{"kept"});
    }
}

TEST_F(DravoInterfaceTest, RefusedAddressesSendNothing) {
    const std::string base = service.BaseAddress();
    // Host and port with the trailing slash, ready to be put behind another scheme or a user name.
    const std::string hostPort = base.substr(std::string("https://").size());
    // The entries differ in what is wrong: the scheme, plain HTTP without permission, a user part
    // (even an empty one), a line break, a space, a quotation mark, no host, and a length of 2,049
    // characters.
    const std::vector<std::string> refused = {
        "ftp://" + hostPort,
        "http://" + hostPort,
        "https://u:p@" + hostPort,
        "https://@" + hostPort,
        base + "\r\nX-Injected: 1",
        "https://127.0.0.1:" + hostPort.substr(hostPort.find(':') + 1) + "a b/",
        "https://" + hostPort + "\"/",
        "https:///path/",
        base + std::string(2049 - base.size(), 'a'),
    };
    for (const std::string &address : refused) {
        const std::size_t tracesBefore = Traces().size();
        TDravoInterface dravo(address, settings);
        EXPECT_EQ(dravo.Proxy(), nullptr) << address;
        // A refused address leaves the client without a proxy; its calls then return false instead
        // of throwing, and the channel is still set to 0.
        EXPECT_FALSE(dravo.GetActiveConferences()) << address;
        int64_t channel = 99;
        EXPECT_FALSE(dravo.GetFreeAudioGuidForConf(1, channel)) << address;
        EXPECT_EQ(channel, 0);
        const auto traces = Traces();
        // Construction and both calls together leave one trace, so a refused address does not fill
        // the log with each call.
        ASSERT_EQ(traces.size(), tracesBefore + 1) << address;
        EXPECT_NE(traces.back().find("refused"), std::string::npos) << traces.back();
        EXPECT_EQ(traces.back().find("u:p"), std::string::npos) << "no password traced";
    }
    // Exactly 2,048 characters pass; plain HTTP passes once allowed.
    EXPECT_NE(TDravoInterface(base + std::string(2048 - base.size() - 47, 'a') + "/", settings).Proxy(),
              nullptr);
    // The permission covers plain HTTP alone; ftp is still refused with it.
    settings.AllowPlainHttp = true;
    EXPECT_NE(TDravoInterface("http://" + hostPort, settings).Proxy(), nullptr);
    EXPECT_EQ(TDravoInterface("ftp://" + hostPort, settings).Proxy(), nullptr);

    // What reached the service: nothing but the one request made now.
    service.Web().ClearRecords();
    settings.AllowPlainHttp = false;
    EXPECT_TRUE(TDravoInterface(base, settings).GetActiveConferences());
    EXPECT_EQ(service.Calls().size(), 1u);
}

TEST_F(DravoInterfaceTest, ServerCertificateFromAnotherCaIsRefused) {
    TestCertificates other("Another CA");
    FakeConferencingService stranger(other);
    TDravoInterface dravo(stranger.BaseAddress(), settings);
    EXPECT_THROW(dravo.GetActiveConferences(), ESoapError);
    // Waits up to five seconds, because the server side may notice the failed handshake after the
    // client has already thrown. No call is recorded, so the request was not sent before the
    // certificate was checked.
    EXPECT_TRUE(stranger.Web().WaitForHandshakeFailures(1, 5000));
    EXPECT_TRUE(stranger.Calls().empty());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(DravoInterfaceTest, SettingsFromServicesIni) {
    // Loaded before the test writes the ini file, so these are the built-in values.
    const TConferencingServiceSettings defaults = TConferencingServiceSettings::Load();
    EXPECT_EQ(defaults.Namespace, "urn:dravo:conference:");
    EXPECT_EQ(defaults.ConnectTimeoutMs, 3000);
    EXPECT_EQ(defaults.TimeoutMs, 5000);
    EXPECT_FALSE(defaults.AllowPlainHttp);

    WriteBytes(
        GetUserDataPath(QStringLiteral("/Data/Services.ini")),
        "[Conferencing]\nNamespace=urn:test:conf/\nConnect Timeout=7000\nTimeout=9000\nAllow Plain HTTP=1\n");
    const TConferencingServiceSettings read = TConferencingServiceSettings::Load();
    EXPECT_EQ(read.Namespace, "urn:test:conf/");
    EXPECT_EQ(read.ConnectTimeoutMs, 7000);
    EXPECT_EQ(read.TimeoutMs, 9000);
    EXPECT_TRUE(read.AllowPlainHttp);

    // The namespace reaches the wire: a service of that namespace answers.
    FakeConferencingService other(certs, "urn:test:conf/");
    other.SetConferences("ResultOk", {Conference(8, "Delta")});
    // Built without a settings argument, so the client loads them from the ini file itself.
    TDravoInterface dravo(other.BaseAddress());
    EXPECT_TRUE(dravo.GetActiveConferences());
    ASSERT_EQ(other.Calls().size(), 1u);
    EXPECT_EQ(other.Calls()[0].Action, "urn:test:conf/GetActiveConferences");
    EXPECT_EQ(Ids(), std::vector<QString>{"Delta"});

    // A request is always bounded.
    WriteBytes(GetUserDataPath(QStringLiteral("/Data/Services.ini")),
               "[Conferencing]\nConnect Timeout=0\nTimeout=-1\n");
    // Zero and negative time-outs fall back to the defaults instead of meaning no limit.
    EXPECT_EQ(TConferencingServiceSettings::Load().ConnectTimeoutMs, 3000);
    EXPECT_EQ(TConferencingServiceSettings::Load().TimeoutMs, 5000);
}

} // namespace
