// The product-addresses text as the record and its local copy take it, and the login-history reply.
#include "console/settings/ServerAddresses.h"

#include "tests/support/EnvGuard.h"
#include "tests/support/EventPump.h"
#include "tests/support/TestText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passes the byte count along with the data, so a zero byte inside the reply reaches the wrapping
// code and the test can see what is done with it.
QString Wrapped(const std::string &reply) {
    return WrapServerAddresses(reinterpret_cast<const std::uint8_t *>(reply.data()),
                               static_cast<int>(reply.size()));
}

// Reads with a resolver that records the names asked for and answers at once.
struct Parsed {
    // The whole reading happens in the constructor. Since the resolver answers inside its own
    // call, the record is complete, addresses included, when the constructor returns; the reader
    // and its callbacks into this object end with it.
    explicit Parsed(const std::string &reply, ServerAddresses_t start = {}) : record(std::move(start)) {
        TServerAddressReader reader(record);
        // Just one name has an address. Any other gets an empty answer, which stands for a look-up
        // that failed.
        reader.SetResolver([this](const QString &name, QObject *, const THostAnswer &answer) {
            lookups.push_back(name.toStdString());
            answer(name == Q("portal.hollex.test") ? Q("192.0.2.7") : QString());
        });
        // The second argument receives the trace lines, so the tests can tell a reading that ran
        // to its end from one that was cut off.
        reader.Read(Wrapped(reply), [this](const char *line) { traces.push_back(line); });
    }
    ServerAddresses_t record;
    std::vector<std::string> lookups;
    std::vector<std::string> traces;
};

// Writes the high byte of each UTF-16 unit first: "2" becomes 0x00 0x32. The login-history reply
// is read in this order, while the local copy of the addresses is stored the other way round.
std::vector<std::uint8_t> Utf16BE(const QString &text) {
    std::vector<std::uint8_t> bytes;
    for (const QChar c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c.unicode() >> 8));
        bytes.push_back(static_cast<std::uint8_t>(c.unicode() & 0xFF));
    }
    return bytes;
}

} // namespace

TEST(ServerAddresses, TheReplyIsWrappedUpToItsZeroByteWithoutLineBreaksOrBlanks) {
    // The count is needed because a plain C string would end at the zero byte. That byte is the
    // 49th, so 51 takes in two characters behind it, and neither may show up in the wrapped text.
    const std::string reply("<hollex>\r\n <ipaddr> 10.0.0.1 </ipaddr>\n</hollex>\0<junk/>", 51);
    EXPECT_EQ(Wrapped(reply), Q("<Addresses><hollex><ipaddr>10.0.0.1</ipaddr></hollex></Addresses>"));
}

TEST(ServerAddresses, GroupsFillTheirFieldsAndLeaveTheOthersAsTheyWere) {
    // Each case starts from a copy of this record. The seeded values show which fields a reply
    // overwrites, which it clears and which it leaves alone.
    ServerAddresses_t before;
    before.FallbackKnown = true;
    before.PortalPrimaryName = Q("kept");
    before.CloudDomain = Q("kept.test");
    // A reply and the checks on the record, look-ups and traces that reading it gives.
    const struct {
        const char *Reply;
        std::function<void(const Parsed &)> Check;
    } cases[] = {
        {"<hollex><ipaddr>10.0.0.1</ipaddr></hollex>",
         [](const Parsed &p) {
             EXPECT_EQ(p.record.PrimaryAddress, Q("10.0.0.1"));
             EXPECT_TRUE(p.record.Loaded);
             EXPECT_FALSE(p.record.FallbackKnown) << "cleared by every list";
             EXPECT_EQ(p.record.PortalPrimaryName, Q("kept"));
             EXPECT_TRUE(p.lookups.empty());
             EXPECT_TRUE(p.traces.empty());
         }},
        {"<fallback_hollex><ipaddr> 10.0.0.2 </ipaddr></fallback_hollex>",
         [](const Parsed &p) {
             EXPECT_TRUE(p.record.FallbackKnown);
             EXPECT_EQ(p.record.FallbackAddress, Q("10.0.0.2")) << "blanks go with the others";
         }},
        {"<tirra><dn>0.0.0.0</dn><port>80</port><secure_port>443</secure_port><xmpp_port>5222</xmpp_port>"
         "<xmpp_secure_port>5223</xmpp_secure_port></tirra>",
         [](const Parsed &p) {
             EXPECT_EQ(p.record.PortalPrimaryName, Q("0.0.0.0"));
             EXPECT_EQ(p.record.PortalPrimarySecureMessagingPort, Q("5223"));
             EXPECT_FALSE(p.record.PortalPrimaryConfigured);
             EXPECT_TRUE(p.lookups.empty()) << "no look-up for an unconfigured portal";
         }},
        {"<fallback_tirra><dn>nowhere.invalid</dn><port>1</port><secure_port>2</secure_port><xmpp_port>3</"
         "xmpp_port>"
         "<xmpp_secure_port>4</xmpp_secure_port></fallback_tirra>",
         [](const Parsed &p) {
             // Configured depends on the name and not on the look-up: a name that can't be
             // resolved leaves the portal configured with an empty address.
             EXPECT_TRUE(p.record.PortalSecondaryConfigured);
             EXPECT_TRUE(p.record.PortalSecondaryResolved.isEmpty());
             EXPECT_EQ(p.lookups, std::vector<std::string>{"nowhere.invalid"});
             EXPECT_EQ(p.record.PortalSecondaryPort, Q("1"));
         }},
        {"<tirra><dn>portal.hollex.test</dn><port>80</port><secure_port>443</secure_port><xmpp_port>5222</"
         "xmpp_port>"
         "<xmpp_secure_port>5223</xmpp_secure_port></tirra><other><dn>x</dn></other>",
         [](const Parsed &p) {
             EXPECT_TRUE(p.record.PortalPrimaryConfigured);
             EXPECT_EQ(p.record.PortalPrimaryResolved, Q("192.0.2.7"));
             EXPECT_TRUE(p.traces.empty()) << "other groups are ignored";
         }},
        // A second group of the same portal: each name gets the address resolved for it.
        {"<tirra><dn>portal.hollex.test</dn><port>80</port><secure_port>443</secure_port><xmpp_port>5222</"
         "xmpp_port><xmpp_secure_port>5223</xmpp_secure_port></tirra>"
         "<tirra><dn>0.0.0.0</dn><port>81</port><secure_port>444</secure_port><xmpp_port>5224</xmpp_port>"
         "<xmpp_secure_port>5225</xmpp_secure_port></tirra>"
         "<fallback_tirra><dn>portal.hollex.test</dn><port>1</port><secure_port>2</secure_port><xmpp_port>3</"
         "xmpp_port><xmpp_secure_port>4</xmpp_secure_port></fallback_tirra>"
         "<fallback_tirra><dn>nowhere.invalid</dn><port>5</port><secure_port>6</secure_port><xmpp_port>7</"
         "xmpp_port><xmpp_secure_port>8</xmpp_secure_port></fallback_tirra>",
         [](const Parsed &p) {
             EXPECT_EQ(p.record.PortalPrimaryName, Q("0.0.0.0"));
             EXPECT_FALSE(p.record.PortalPrimaryConfigured);
             EXPECT_TRUE(p.record.PortalPrimaryResolved.isEmpty())
                 << p.record.PortalPrimaryResolved.toStdString();
             EXPECT_EQ(p.record.PortalPrimaryPort, Q("81"));
             EXPECT_EQ(p.record.PortalSecondaryName, Q("nowhere.invalid"));
             EXPECT_TRUE(p.record.PortalSecondaryConfigured);
             EXPECT_TRUE(p.record.PortalSecondaryResolved.isEmpty())
                 << p.record.PortalSecondaryResolved.toStdString();
             EXPECT_EQ(p.lookups, std::vector<std::string>{"nowhere.invalid"}) << "only the names kept";
         }},
        {"<ovarn_kasso><enable_ovarn_cloud_account>true</enable_ovarn_cloud_account>"
         "<accounts_url>https://accounts.test/a?b=1&amp;c=2</accounts_url><domain></domain></ovarn_kasso>",
         [](const Parsed &p) {
             EXPECT_TRUE(p.record.CloudAccountEnabled);
             // The address is the decoded XML text: the &amp; of the reply arrives as a plain
             // ampersand.
             EXPECT_EQ(p.record.CloudAccountsAddress, Q("https://accounts.test/a?b=1&c=2"));
             EXPECT_EQ(p.record.CloudDomain, Q("kept.test")) << "an empty domain is no value";
         }},
        // A group without a value ends the reading there; what was read stays.
        {"<hollex><ipaddr>10.0.0.9</ipaddr></hollex><tirra><dn>portal.hollex.test</dn><port>80</port></tirra>"
         "<fallback_hollex><ipaddr>10.0.0.8</ipaddr></fallback_hollex>",
         [](const Parsed &p) {
             // The portal group stops after its port, so the secure port is the missing value.
             // Name and port are already stored by then, but the fallback group behind it is not
             // reached. FallbackKnown was seeded as true and is false here, so it is cleared even
             // when the reading ends early.
             EXPECT_EQ(p.record.PrimaryAddress, Q("10.0.0.9"));
             EXPECT_EQ(p.record.PortalPrimaryName, Q("portal.hollex.test"));
             EXPECT_EQ(p.record.PortalPrimaryPort, Q("80"));
             EXPECT_FALSE(p.record.FallbackKnown);
             EXPECT_EQ(p.traces,
                       std::vector<std::string>{
                           "Exception while extracting IP addresses from servers configuration xml"});
         }},
        {"<hollex><ipaddr>10.0.0.1</ipaddr>",
         [](const Parsed &p) {
             // The outer group is never closed, so the wrapped text is not well-formed XML. Loaded
             // stays false and one trace line is given.
             EXPECT_FALSE(p.record.Loaded);
             EXPECT_EQ(p.traces.size(), 1u);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Reply);
        // The temporary lives until the call ends, so the check may use it by reference but must
        // not keep it.
        c.Check(Parsed(c.Reply, before));
    }
}

// A group that lacks a value after its name ends the reading; the address beside the name is that
// name's, never the one an earlier group of the same portal resolved.
TEST(ServerAddresses, AnAddressStaysWithItsNameWhenAGroupEndsTheReading) {
    const std::string ports = "<port>80</port><secure_port>443</secure_port><xmpp_port>5222</xmpp_port>"
                              "<xmpp_secure_port>5223</xmpp_secure_port>";
    // A complete group body. Put first in a row, it gives the portal a name and an address that
    // the shorter group after it must not leave behind.
    const std::string whole = "<dn>portal.hollex.test</dn>" + ports;
    // Secondary chooses which of the two portals the expected name, address and flag are compared
    // with.
    const struct {
        std::string Reply;
        bool Secondary;
        const char *Name;
        const char *Resolved;
        bool IsConfigured;
    } rows[] = {
        {"<tirra>" + whole + "</tirra><tirra><dn>nowhere.invalid</dn></tirra>", false, "nowhere.invalid", "",
         true},
        {"<tirra>" + whole + "</tirra><tirra><dn>0.0.0.0</dn><port>81</port></tirra>", false, "0.0.0.0", "",
         false},
        {"<fallback_tirra>" + whole +
             "</fallback_tirra><fallback_tirra><dn>nowhere.invalid</dn><port>1</port>"
             "<secure_port>2</secure_port><xmpp_port>3</xmpp_port></fallback_tirra>",
         true, "nowhere.invalid", "", true},
        {"<tirra><dn>nowhere.invalid</dn>" + ports + "</tirra><tirra><dn>portal.hollex.test</dn></tirra>",
         false, "portal.hollex.test", "192.0.2.7", true},
        {"<fallback_tirra><dn>portal.hollex.test</dn></fallback_tirra>", true, "portal.hollex.test",
         "192.0.2.7", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Reply);
        // Starts from a default record, so whatever the portal fields hold comes from this reply.
        const Parsed p(row.Reply);
        const ServerAddresses_t &r = p.record;
        EXPECT_EQ(row.Secondary ? r.PortalSecondaryName : r.PortalPrimaryName, Q(row.Name));
        EXPECT_EQ(row.Secondary ? r.PortalSecondaryResolved : r.PortalPrimaryResolved, Q(row.Resolved));
        EXPECT_EQ(row.Secondary ? r.PortalSecondaryConfigured : r.PortalPrimaryConfigured, row.IsConfigured);
        EXPECT_EQ(p.traces.size(), 1u);
    }
}

TEST(ServerAddresses, TheTextIsDataItsOwnEntitiesAreNotExpanded) {
    // A document type of the text's own, declaring an entity: no value takes the entity's text.
    const Parsed p("<!DOCTYPE Addresses [<!ENTITY x \"10.6.6.6\">]><hollex><ipaddr>&x;</ipaddr></hollex>");
    // Both checks pass whether the text is refused as a whole or the reference is left unexpanded;
    // what they rule out is the declared text reaching the address.
    EXPECT_NE(p.record.PrimaryAddress, Q("10.6.6.6"));
    EXPECT_FALSE(p.record.PrimaryAddress.contains(Q("10.6.6.6")));
}

namespace {

// A resolver that answers only when the test says: the look-ups asked for wait in `asked`.
struct SlowResolver {
    // A look-up in waiting: the name, and the callback that delivers its address when the test
    // calls it.
    struct Asked {
        QString Name;
        THostAnswer Answer;
    };
    std::vector<Asked> asked;
    // The returned function keeps a pointer to this object, so the SlowResolver must still exist
    // whenever the reader asks for a name.
    THostResolver Resolver() {
        return [this](const QString &name, QObject *, THostAnswer answer) {
            asked.push_back({name, std::move(answer)});
        };
    }
};

// Gives the name all four ports, so that the reading doesn't stop at a missing value and further
// groups can follow.
std::string PortalGroup(const char *group, const char *name) {
    return std::string("<") + group + "><dn>" + name +
           "</dn><port>80</port><secure_port>443</secure_port><xmpp_port>5222</xmpp_port>"
           "<xmpp_secure_port>5223</xmpp_secure_port></" +
           group + ">";
}

// A timer of the GUI thread fires: the event loop runs.
bool TimerFires() {
    bool fired = false;
    QTimer::singleShot(1, [&] { fired = true; });
    return PumpEventsUntil([&] { return fired; }, 5000);
}

} // namespace

// The reading returns at once; the window runs while the name is looked up, and what waits for the
// address runs once the late answer is in.
TEST(ServerAddresses, AHostNameIsLookedUpOffTheWayAndItsLateAnswerReachesTheRecord) {
    ServerAddresses_t record;
    TServerAddressReader reader(record);
    SlowResolver slow;
    reader.SetResolver(slow.Resolver());
    reader.Read(
        Wrapped(PortalGroup("tirra", "portal.slow.test") + PortalGroup("fallback_tirra", "10.1.1.1")));
    ASSERT_EQ(slow.asked.size(), 1u) << "a dotted address is not looked up";
    EXPECT_EQ(slow.asked[0].Name, Q("portal.slow.test"));
    EXPECT_TRUE(record.PortalPrimaryConfigured) << "configured before its address is known";
    EXPECT_TRUE(record.PortalPrimaryResolved.isEmpty());
    EXPECT_EQ(record.PortalSecondaryResolved, Q("10.1.1.1"));
    EXPECT_TRUE(reader.Resolving());
    int started = 0;
    // With an answer outstanding the callback is stored instead of called. Running the event loop
    // below doesn't release it; the answer does.
    reader.WhenResolved([&] { ++started; });
    EXPECT_TRUE(TimerFires());
    EXPECT_EQ(started, 0) << "the sign-in waits for the address";

    // Delivers the answer by hand. The record is filled, Resolving turns false and the stored
    // callback runs, all before this call returns.
    slow.asked[0].Answer(Q("192.0.2.7"));
    EXPECT_EQ(record.PortalPrimaryResolved, Q("192.0.2.7"));
    EXPECT_FALSE(reader.Resolving());
    EXPECT_EQ(started, 1);
    reader.WhenResolved([&] { ++started; });
    EXPECT_EQ(started, 2) << "nothing pending: at once";
}

TEST(ServerAddresses, ANewerFileDropsTheLateAnswerToAnOlderOne) {
    ServerAddresses_t record;
    TServerAddressReader reader(record);
    SlowResolver slow;
    reader.SetResolver(slow.Resolver());
    int started = 0;
    reader.Read(Wrapped(PortalGroup("tirra", "old.slow.test")));
    // Registered while the first file's name is pending. It has to survive the second Read and
    // wait for that file's address instead.
    reader.WhenResolved([&] { ++started; });
    reader.Read(Wrapped(PortalGroup("tirra", "new.slow.test")));
    // The second Read does not take back the first look-up, so both callbacks exist and can be
    // answered in any order: index 0 belongs to the old file, index 1 to the new one.
    ASSERT_EQ(slow.asked.size(), 2u);
    EXPECT_EQ(slow.asked[1].Name, Q("new.slow.test"));

    // An outdated answer must neither fill the record nor end the waiting; otherwise the sign-in
    // would start with the new name and no address for it.
    slow.asked[0].Answer(Q("192.0.2.1"));
    EXPECT_TRUE(record.PortalPrimaryResolved.isEmpty()) << "the older file's answer";
    EXPECT_TRUE(reader.Resolving());
    EXPECT_EQ(started, 0);
    slow.asked[1].Answer(Q("192.0.2.2"));
    EXPECT_EQ(record.PortalPrimaryName, Q("new.slow.test"));
    EXPECT_EQ(record.PortalPrimaryResolved, Q("192.0.2.2"));
    EXPECT_EQ(started, 1) << "the waiting start runs once, with the newer file's address";

    // A newer file without a name to look up: the older answer still goes nowhere.
    reader.Read(Wrapped(PortalGroup("tirra", "late.slow.test")));
    reader.Read(Wrapped(PortalGroup("tirra", "10.2.2.2")));
    // Index 2 is the look-up for late.slow.test. The file after it held a dotted address and asked
    // for nothing, so outdating an answer can't depend on a newer look-up being made.
    slow.asked[2].Answer(Q("192.0.2.3"));
    EXPECT_EQ(record.PortalPrimaryResolved, Q("10.2.2.2"));
}

// The look-up itself: a name through the resolver, answered later in the GUI thread; a dotted address
// answers itself, also later.
TEST(ServerAddresses, TheLookUpAnswersInTheGuiThreadAfterItReturns) {
    // Declared outside the loop so that it outlives both look-ups. The callback writes to
    // variables of the loop body, which is why each pass waits for its answer before going on.
    QObject context;
    for (const char *name : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(name);
        bool answered = false;
        QString address;
        ResolveHostAddress(Q(name), &context, [&](const QString &a) {
            answered = true;
            address = a;
        });
        // Holds for the dotted address too, so callers can rely on the callback not running inside
        // the call.
        EXPECT_FALSE(answered);
        ASSERT_TRUE(PumpEventsUntil([&] { return answered; }, 15000));
        EXPECT_EQ(address, Q("127.0.0.1"));
    }
}

TEST(ServerAddresses, TheLocalCopyIsUtf16LittleEndianWithoutMarkAndWrittenOnce) {
    QTemporaryDir dir;
    EnvGuard documents("PULTRA_DOCUMENTS_DIR");
    // A fresh directory makes sure that no copy exists yet, which the missing-file check and the
    // first write both need.
    documents.Set(dir.path().toUtf8());
    EXPECT_TRUE(ReadServersConfig().isEmpty()) << "a missing file reads as empty text";
    const QString text = Wrapped("<hollex><ipaddr>10.0.0.1</ipaddr></hollex>");
    WriteServersConfig(text);
    EXPECT_TRUE(ServersConfigPath().endsWith(Q("/Ovarn/Korvo/Pultra/Data/ServersConfig.xml")));
    QFile file(ServersConfigPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Exactly two bytes for each character leaves no room for a byte order mark. The first four
    // bytes show the order: "<" and "A" of the Addresses element, low byte first.
    ASSERT_EQ(bytes.size(), text.size() * 2);
    EXPECT_EQ(bytes.left(4), QByteArray("<\0A\0", 4));
    EXPECT_EQ(ReadServersConfig(), text);
    ServerAddresses_t record;
    // The stored copy is already wrapped, so it goes to the parser as it was read.
    ParseServersConfig(ReadServersConfig(), record);
    EXPECT_EQ(record.PrimaryAddress, Q("10.0.0.1"));

    WriteServersConfig(Wrapped("<hollex><ipaddr>10.0.0.2</ipaddr></hollex>"));
    EXPECT_EQ(ReadServersConfig(), text) << "an existing file is never rewritten";
}

TEST(ServerAddresses, TheLoginHistoryHoldsTwoNumbersOrChangesNothing) {
    // Count has a meaning just in rows where Read is true. The refused rows lack the comma or have
    // text in place of one of the numbers; a line break after the second number is accepted.
    const struct {
        const char *Reply;
        bool Read;
        int Count;
    } cases[] = {
        {"2,1765785600", true, 2},  {"0,1765785600\r\n", true, 0}, {"3", false, 0},
        {"x,1765785600", false, 0}, {"2,soon", false, 0},          {"", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Reply);
        TLoginHistory history;
        // A marker value: a refused reply must leave it in place, so nothing may be stored before
        // both numbers are known to be good.
        history.LastLoginText = Q("before");
        const std::vector<std::uint8_t> bytes = Utf16BE(Q(c.Reply));
        ASSERT_EQ(ReadLoginHistory(bytes.data(), static_cast<int>(bytes.size()), history), c.Read);
        if (!c.Read) {
            EXPECT_EQ(history.LastLoginText, Q("before"));
            continue;
        }
        EXPECT_EQ(history.FailedCount, c.Count);
        EXPECT_EQ(history.FailedCountText, QString::number(c.Count));
        // The expected text is built from the same UTC second converted to local time, so the
        // check holds in any time zone.
        EXPECT_EQ(history.LastLoginText,
                  DateTimeText(QDateTime::fromSecsSinceEpoch(1765785600, Qt::UTC).toLocalTime()));
    }
}
