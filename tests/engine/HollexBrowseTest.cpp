/*
 * Checks a component that finds systems on the network by sending one UDP request and collecting
 * the answers for a set time. Parsing and listing are tested first with answers handed in
 * directly; then whole searches run against a fake responder on the local machine, and at the end
 * the UDP collector and the searching window are tested on their own. Address, port and wait are
 * set before a search starts. An asynchronous search reports its end through the event loop, so
 * those tests must pump events to see it.
 */
#include "engine/HollexBrowse.h"
#include "engine/FormHollexBrowse.h"
#include "platform/UdpDiscovery.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeDiscoveryResponder.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string &s) {
    return Bytes(s.begin(), s.end());
}

// The length is given because the text holds NUL bytes: 16 characters, a NUL, "octet" and a NUL
// make 23. Without it the string would end after the first 16.
const std::string WhoIsRequest("nasystemw/who_is\0octet\0", 23);

// Name, Version and Type count only when Listed is true; for a refused answer they are not
// compared.
struct ParseCase {
    const char *What;
    std::string Text;
    bool Listed;
    std::string Name;
    std::string Version;
    std::string Type;
};

// Found by GoogleTest through argument-dependent lookup; it shows a failing case by its name
// instead of the contents of the structure.
void PrintTo(const ParseCase &c, std::ostream *os) {
    *os << c.What;
}

class ParseAnswerTest : public ::testing::TestWithParam<ParseCase> {};

// An answer is listed only if its first line holds the class "CPU" and a name that is not empty;
// version and type may be missing and are then empty.
TEST_P(ParseAnswerTest, ReadsTheFirstLineOfAnAnswer) {
    const ParseCase &c = GetParam();
    const Bytes data = B(c.Text);
    THollexBrowseAnswer answer;
    EXPECT_EQ(THollexBrowse::ParseAnswer(data.data(), data.size(), answer), c.Listed);
    if (c.Listed) {
        EXPECT_EQ(answer.Name, c.Name);
        EXPECT_EQ(answer.Version, c.Version);
        EXPECT_EQ(answer.Type, c.Type);
    }
}

// A carriage return or NUL ends what is read: a name after "\r" leaves the answer unlisted, while
// a type after it is merely empty. An attribute must match as a whole word, so "hostname" does not
// pass for "name". A value of 80 characters is cut to 63. The length 29 in EndsAtNul takes in the
// NUL and the version behind it, which must be ignored. The case names become test names, so they
// must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Answers, ParseAnswerTest,
    ::testing::Values(
        ParseCase{"Full", R"(<unit class="CPU" name="Main" ver="11.0.2" type="HX500"/>)", true, "Main",
                  "11.0.2", "HX500"},
        ParseCase{"OnlyName", R"(class="CPU" name="Lone")", true, "Lone", "", ""},
        ParseCase{"NoCpuClass", R"(<unit class="DSP" name="Main" ver="1" type="X"/>)", false, "", "", ""},
        ParseCase{"NoName", R"(<unit class="CPU" ver="1" type="X"/>)", false, "", "", ""},
        ParseCase{"EmptyName", R"(<unit class="CPU" name="" ver="1"/>)", false, "", "", ""},
        ParseCase{"NameAfterCarriageReturn", "<unit class=\"CPU\" ver=\"2\"\r name=\"Late\"/>", false, "", "",
                  ""},
        ParseCase{"TypeAfterCarriageReturn", "<unit class=\"CPU\" name=\"A\" ver=\"2\"\r type=\"T\"/>", true,
                  "A", "2", ""},
        ParseCase{"CpuAfterCarriageReturn", "<unit name=\"A\"\r class=\"CPU\"/>", false, "", "", ""},
        ParseCase{"LongerAttributeNamesAreOthers",
                  R"(<unit class="CPU" hostname="h" name="Real" subtype="s" type="T" nver="x" ver="3"/>)",
                  true, "Real", "3", "T"},
        ParseCase{"ValueWithoutClosingQuote", R"(class="CPU" name="Open)", true, "Open", "", ""},
        ParseCase{"LongValueCut", "class=\"CPU\" name=\"" + std::string(80, 'n') + "\"", true,
                  std::string(63, 'n'), "", ""},
        ParseCase{"EndsAtNul", std::string("class=\"CPU\" name=\"A\"\0 ver=\"9\"", 29), true, "A", "", ""}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.What); });

TEST(HollexBrowseTest, AddressesAreDottedMostSignificantByteFirst) {
    EXPECT_EQ(THollexBrowse::DottedAddress(0x7f000002u), "127.0.0.2");
    // The bytes c0, a8, 01 and 0a are 192, 168, 1 and 10, read from the top of the number down.
    EXPECT_EQ(THollexBrowse::DottedAddress(0xc0a8010au), "192.168.1.10");
    EXPECT_EQ(THollexBrowse::DottedAddress(0), "0.0.0.0");
    EXPECT_EQ(THollexBrowse::DottedAddress(0xffffffffu), "255.255.255.255");
}

TEST(HollexBrowseTest, DefaultsAsTheComponentComes) {
    THollexBrowse browse;
    EXPECT_FALSE(browse.DemoMode());
    EXPECT_FALSE(browse.AllowUI());
    EXPECT_FALSE(browse.AsynBrowse());
    EXPECT_EQ(browse.Wait(), 10);
    EXPECT_EQ(browse.Found(), 0);
    EXPECT_EQ(browse.Caption(), "Ovarn");
    EXPECT_EQ(browse.BroadcastAddress(), "255.255.255.255");
    EXPECT_EQ(browse.DiscoveryPort(), 69);
    EXPECT_EQ(browse.MaxFound(), 64);
    browse.SetDemoMode(true);
    EXPECT_TRUE(browse.fGetDemoMode());
}

TEST(HollexBrowseTest, ListsAnswersInOrderWithoutMerging) {
    THollexBrowse browse;
    const Bytes a = B(R"(class="CPU" name="Alpha" ver="1.0" type="HX100")");
    const Bytes none = B(R"(class="CPU" ver="9")");
    browse.TFTPBrowse(0x0a000001u, a.data(), static_cast<int>(a.size()));
    // Has no name, so it takes up no place in the list: the third call fills index 1.
    browse.TFTPBrowse(0x0a000002u, none.data(), static_cast<int>(none.size()));
    // The same answer from the same address is listed again, so Found counts answers and not
    // distinct systems.
    browse.TFTPBrowse(0x0a000001u, a.data(), static_cast<int>(a.size()));
    ASSERT_EQ(browse.Found(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(browse.GetName(i), "Alpha");
        EXPECT_EQ(browse.Addresses(i), "10.0.0.1");
        EXPECT_EQ(browse.Versions(i), "1.0");
        EXPECT_EQ(browse.Types(i), "HX100");
    }
    // 2 is the first index past the end. An index out of range gives an empty string, so callers
    // may ask without checking Found.
    for (const int outside : {2, -1, 1000}) {
        EXPECT_EQ(browse.GetName(outside), "");
        EXPECT_EQ(browse.GetAddress(outside), "");
        EXPECT_EQ(browse.GetVersion(outside), "");
        EXPECT_EQ(browse.GetType(outside), "");
    }
}

TEST(HollexBrowseTest, ListsAtMostMaxFound) {
    THollexBrowse browse;
    browse.SetMaxFound(2);
    const Bytes a = B(R"(class="CPU" name="A")");
    for (int i = 0; i < 5; ++i)
        browse.TFTPBrowse(1, a.data(), static_cast<int>(a.size()));
    EXPECT_EQ(browse.Found(), 2);
}

class HollexBrowseNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Responder = std::make_unique<FakeDiscoveryResponder>();
        m_Responder->SetAnswers({
            FakeDiscoveryResponder::Answer(R"(<unit class="CPU" name="Main" ver="11.0.2" type="HX500"/>)"),
            FakeDiscoveryResponder::Answer(R"(<unit class="CPU" ver="11.0.2" type="HX500"/>)"),
            FakeDiscoveryResponder::Answer("<unit class=\"CPU\" ver=\"3\"\r name=\"Hidden\"/>"),
            FakeDiscoveryResponder::Answer(R"(<unit class="DSP" name="Card"/>)"),
            FakeDiscoveryResponder::Answer(R"(<unit class="CPU" name="Branch" ver="10.4" type="HX50"/>)",
                                           "127.0.0.2"),
        });
        m_Browse = std::make_unique<THollexBrowse>();
        m_Browse->SetBroadcastAddress("127.0.0.1");
        // Taken from the running responder, which is why that is created first.
        m_Browse->SetDiscoveryPort(m_Responder->Port());
        m_Browse->SetWait(1);
    }

    // Expects exactly one request in total, so it fits only after a single Browse in the test.
    void ExpectTheTwoSystems() {
        ASSERT_EQ(m_Browse->Found(), 2);
        EXPECT_EQ(m_Browse->GetName(0), "Main");
        EXPECT_EQ(m_Browse->GetAddress(0), "127.0.0.1");
        EXPECT_EQ(m_Browse->GetVersion(0), "11.0.2");
        EXPECT_EQ(m_Browse->GetType(0), "HX500");
        EXPECT_EQ(m_Browse->GetName(1), "Branch");
        EXPECT_EQ(m_Browse->GetAddress(1), "127.0.0.2");
        EXPECT_EQ(m_Browse->GetVersion(1), "10.4");
        EXPECT_EQ(m_Browse->GetType(1), "HX50");
        EXPECT_EQ(m_Browse->GetName(2), "");
        const auto requests = m_Responder->Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], B(WhoIsRequest));
    }

    std::unique_ptr<FakeDiscoveryResponder> m_Responder;
    std::unique_ptr<THollexBrowse> m_Browse;
};

TEST_F(HollexBrowseNetTest, SynchronousDiscoveryCollectsForWaitSeconds) {
    QElapsedTimer clock;
    clock.start();
    // False does not mean failure here: a synchronous search returns false when done, and true is
    // returned only for an asynchronous one that has started.
    EXPECT_FALSE(m_Browse->Browse());
    EXPECT_GE(clock.elapsed(), 990);
    // All five were sent, so the three that are not listed were turned down and not merely still
    // to come.
    EXPECT_EQ(m_Responder->AnswersSent(), 5u);
    ExpectTheTwoSystems();
}

TEST_F(HollexBrowseNetTest, AsynchronousDiscoveryEndsWithOnBrowse) {
    int ended = 0;
    int foundAtEnd = -1;
    m_Browse->OnBrowse = [&](QObject *sender) {
        EXPECT_EQ(sender, m_Browse.get());
        ++ended;
        // Read inside the callback, to show that the list is already filled when OnBrowse is
        // raised.
        foundAtEnd = m_Browse->Found();
    };
    m_Browse->SetAsynBrowse(true);
    EXPECT_TRUE(m_Browse->Browse());
    ASSERT_TRUE(m_Responder->WaitForRequests(1, 2000));
    // Nothing is listed before the wait is over.
    EXPECT_EQ(m_Browse->Found(), 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return ended > 0; }, 3000));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(foundAtEnd, 2);
    ExpectTheTwoSystems();
    // Gives a second OnBrowse the chance to arrive before the count is checked again.
    PumpEventsFor(50);
    EXPECT_EQ(ended, 1);
}

TEST_F(HollexBrowseNetTest, FreedWhileCollectingRaisesNothing) {
    int ended = 0;
    m_Browse->OnBrowse = [&](QObject *) { ++ended; };
    m_Browse->SetAsynBrowse(true);
    // Far longer than the test runs, so the component is certain to be freed in the middle of the
    // collection.
    m_Browse->SetWait(30);
    EXPECT_TRUE(m_Browse->Browse());
    ASSERT_TRUE(m_Responder->WaitForRequests(1, 2000));
    QElapsedTimer clock;
    clock.start();
    // Freeing has to end the collection early; waiting for it to run out would take the full 30
    // seconds.
    m_Browse.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    // Delivers whatever may still be queued, so a late OnBrowse would show up in the count.
    PumpEventsFor(20);
    EXPECT_EQ(ended, 0);
}

TEST_F(HollexBrowseNetTest, SearchingWindowShowsForTheWait) {
    m_Browse->SetAllowUI(true);
    m_Browse->SetCaption("Searching...");
    QString title;
    QSize size;
    bool waitCursor = false;
    // Runs inside the window's modal loop.
    QTimer::singleShot(100, [&] {
        // If no such window is open, title and size keep their initial values and the checks below
        // fail.
        if (auto *form = qobject_cast<TFormHollexBrowse *>(QApplication::activeModalWidget())) {
            title = form->windowTitle();
            size = form->size();
            waitCursor =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        }
    });
    QElapsedTimer clock;
    clock.start();
    // Blocks in the window's modal loop for the one second of the wait, so the 100 ms timer fires
    // while the window is open.
    EXPECT_FALSE(m_Browse->Browse());
    EXPECT_GE(clock.elapsed(), 990);
    EXPECT_EQ(title, QStringLiteral("Searching..."));
    EXPECT_EQ(size, QSize(297, 99));
    EXPECT_TRUE(waitCursor);
    // The override cursor belongs to the whole application, so one left behind would outlast the
    // search.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ExpectTheTwoSystems();
}

TEST_F(HollexBrowseNetTest, NoWaitShowsNoWindow) {
    m_Browse->SetAllowUI(true);
    m_Browse->SetWait(0);
    bool sawWindow = false;
    // Fires as soon as an event loop runs: inside Browse if a modal window were opened there,
    // otherwise in PumpEventsFor below.
    QTimer::singleShot(0, [&] { sawWindow = QApplication::activeModalWidget() != nullptr; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(m_Browse->Browse());
    EXPECT_LT(clock.elapsed(), 500);
    PumpEventsFor(10);
    EXPECT_FALSE(sawWindow);
    // With a wait of 0 the request still goes out; only the collecting is left out.
    EXPECT_TRUE(m_Responder->WaitForRequests(1, 2000));
}

TEST_F(HollexBrowseNetTest, ListsAtMostMaxFoundAnswers) {
    std::vector<FakeDiscoveryAnswer> many;
    many.reserve(6);
    for (int i = 0; i < 6; ++i)
        many.push_back(FakeDiscoveryResponder::Answer("class=\"CPU\" name=\"S" + std::to_string(i) + "\""));
    m_Responder->SetAnswers(many);
    m_Browse->SetMaxFound(4);
    EXPECT_FALSE(m_Browse->Browse());
    // The first four of the six are kept, S0 to S3; later ones do not push earlier ones out.
    ASSERT_EQ(m_Browse->Found(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_Browse->GetName(i), std::string("S").append(std::to_string(i)));
}

TEST_F(HollexBrowseNetTest, ANewDiscoveryStartsAfresh) {
    EXPECT_FALSE(m_Browse->Browse());
    ASSERT_EQ(m_Browse->Found(), 2);
    // The responder now stays silent, so an entry found afterwards could only be left over from
    // the first search.
    m_Responder->SetAnswers({});
    m_Browse->SetWait(0);
    EXPECT_FALSE(m_Browse->Browse());
    EXPECT_EQ(m_Browse->Found(), 0);
    EXPECT_EQ(m_Browse->GetName(0), "");
}

TEST_F(HollexBrowseNetTest, RefusesWhatCannotBeSent) {
    struct Case {
        std::string Address;
        int Port;
    };
    // Covers text that is no address, port 0, a port above 65535, an IPv6 address and an empty
    // address.
    for (const Case &c : {Case{"not-an-address", 69}, Case{"127.0.0.1", 0}, Case{"127.0.0.1", 70000},
                          Case{"::1", 69}, Case{"", 69}}) {
        SCOPED_TRACE(c.Address + ":" + std::to_string(c.Port));
        m_Browse->SetBroadcastAddress(c.Address);
        m_Browse->SetDiscoveryPort(c.Port);
        // An asynchronous search that starts returns true, so false below can only mean a refusal.
        m_Browse->SetAsynBrowse(true);
        EXPECT_FALSE(m_Browse->Browse());
        EXPECT_EQ(m_Browse->Found(), 0);
    }
    EXPECT_TRUE(m_Responder->Requests().empty());
}

TEST(UdpDiscoveryTest, StopEndsTheCollectionAtOnce) {
    FakeDiscoveryResponder responder;
    responder.SetAnswers({FakeDiscoveryResponder::Answer("one"), FakeDiscoveryResponder::Answer("two")});
    TUdpDiscovery discovery;
    // Counts the answers the collecting thread has judged, so the test stops it after both.
    auto judged = std::make_shared<std::atomic<int>>(0);
    // Collects for up to 30000 ms and at most 10 answers. Neither limit is reached here, so only
    // Stop can end it.
    ASSERT_TRUE(discovery.Start("127.0.0.1", responder.Port(), B("ask"), 30000, 10,
                                [judged](const uint8_t *data, std::size_t length) {
                                    // Keeps "one" and drops "two", which has three bytes and
                                    // begins with 't'. The function runs on the collecting thread,
                                    // hence the atomic counter; sharing its ownership keeps it
                                    // alive as long as the function.
                                    const bool keep = length != 3 || data[0] != 't';
                                    ++*judged;
                                    return keep;
                                }));
    EXPECT_TRUE(discovery.Active());
    ASSERT_TRUE(responder.WaitForRequests(1, 10000));
    ASSERT_TRUE(PumpEventsUntil([&] { return judged->load() == 2; }, 10000));
    QElapsedTimer clock;
    clock.start();
    discovery.Stop();
    // Far below the collection's 30 s: Stop does not wait for its time to run out.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_FALSE(discovery.Active());
    const std::vector<TUdpAnswer> answers = discovery.TakeAnswers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Data, B("one"));
    // The address is a number with the most significant byte first, 7f being 127, in the form
    // DottedAddress takes.
    EXPECT_EQ(answers[0].SourceAddress, 0x7f000001u);
    EXPECT_EQ(responder.Requests().at(0), B("ask"));
}

} // namespace

namespace {

// With no wait the window stays open until its caller closes it: showing it starts no timer and
// sets no wait cursor.
TEST(FormHollexBrowseTest, WithoutWaitItNeitherTimesNorCloses) {
    TFormHollexBrowse form;
    EXPECT_EQ(form.size(), QSize(297, 99));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.WaitTimer->interval(), 0);
    EXPECT_FALSE(form.WaitTimer->isActive());
    form.SetWait(0);
    form.show();
    PumpEventsFor(30);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.WaitTimer->isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    form.close();
}

TEST(FormHollexBrowseTest, WithAWaitItClosesWhenTheTimerFires) {
    TFormHollexBrowse form;
    form.SetWait(2);
    form.show();
    EXPECT_TRUE(form.WaitTimer->isActive());
    // Two seconds become 2000 ms. This must be checked before start(10) below, which replaces the
    // interval.
    EXPECT_EQ(form.WaitTimer->interval(), 2000);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Shortened, so that the test need not wait the two seconds.
    form.WaitTimer->start(10);
    ASSERT_TRUE(PumpEventsUntil([&] { return !form.isVisible(); }, 10000));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
