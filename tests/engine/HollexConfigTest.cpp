/*
 * Tests how a client's configuration is read from length-prefixed records and fetched over the
 * data-file link. Small builders assemble records; the record tests hand them to static functions,
 * and the copy tests feed them to an instance without a client. The fetch tests run the whole
 * chain against a fake phone system: the shared file yields a scrambled text, its plain form
 * becomes the client's password, and that password, scrambled again, names the per-client file. An
 * instance binds itself to the client in gp_Korvo, so that pointer has to be set before the
 * instance is created.
 */
#include "engine/HollexConfig.h"
#include "engine/Korvo.h"
#include "engine/TFTPProtocol.h"
#include "engine/TraceLog.h"
#include "tests/support/EventPump.h"
#include "tests/support/FakeDataFiles.h"
#include "tests/support/FakePhoneSystem.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string Scrambled(std::string text) {
    THollexConfig::Scramble(text);
    return text;
}

std::string Unscrambled(std::string text) {
    THollexConfig::Unscramble(text);
    return text;
}

// A record: type, second header byte, big-endian length with the header, body.
Bytes Record(uint8_t type, const Bytes &body) {
    // The stored length counts the four header bytes too: a body of 300 bytes gives 304, written
    // as 0x01 0x30. An empty body gives 4, the smallest length the walker accepts.
    const std::size_t length = body.size() + 4;
    Bytes out;
    out.reserve(length);
    for (uint8_t byte :
         {type, uint8_t{0x5a}, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xff)})
        out.push_back(byte);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A shared-configuration record with its text at record offset 62.
Bytes SharedRecord(const std::string &text, std::size_t bodyLength = 100) {
    // The body starts four bytes into the record, so record offset 62 is body offset 58. With the
    // default 100 bytes the text may have at most 41 characters, because its NUL then lands on
    // body[99].
    Bytes body(bodyLength, 0x11);
    std::copy(text.begin(), text.end(), body.begin() + 58);
    body[58 + text.size()] = 0;
    return Record(0, body);
}

Bytes Texts(const std::vector<std::string> &texts) {
    Bytes body;
    for (const std::string &t : texts) {
        body.insert(body.end(), t.begin(), t.end());
        body.push_back(0);
    }
    return body;
}

// A user record is type 4, with the name first and the scrambled password second. The third text
// keeps the password from ending where the record ends.
Bytes UserRecord(const std::string &user, const std::string &password) {
    return Record(4, Texts({user, Scrambled(password), "spare"}));
}

Bytes Join(const std::vector<Bytes> &parts) {
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Error {
    std::string Cmd;
    std::string Reason;
};

struct ScrambleCase {
    std::string Plain;
    std::string Scrambled;
};

// The last character moves by 13, the one before it by 14 and so on: in "abc" the sums are 97 +
// 15, 98 + 14 and 99 + 13, each 112, the letter p.
TEST(HollexConfigScrambleTest, ShiftsEachCharacterByItsDistanceFromTheEnd) {
    for (const ScrambleCase &c : {ScrambleCase{"abc", "ppp"}, ScrambleCase{"z", "'"}, ScrambleCase{"", ""},
                                  ScrambleCase{"clientpw", Scrambled("clientpw")}}) {
        SCOPED_TRACE(c.Plain);
        EXPECT_EQ(Scrambled(c.Plain), c.Scrambled);
        EXPECT_EQ(Unscrambled(c.Scrambled), c.Plain);
        // The data-file client names the per-client file with the same routine.
        EXPECT_EQ(TFTP::EncodeConfigName(c.Plain), c.Scrambled);
    }
    // 122 + 13 = 135, less 96; 39 - 13 = 26, plus 96.
    EXPECT_EQ(Scrambled("z")[0], 39);
    EXPECT_EQ(Unscrambled("'")[0], 'z');
}

// The distance is counted to the NUL, not to the end of the string, and the bytes behind it stay
// as they are in both directions.
TEST(HollexConfigScrambleTest, StopsAtTheFirstNul) {
    std::string text("ab\0cd", 5);
    THollexConfig::Scramble(text);
    // "ab" alone is the text: a moves by 14, b by 13.
    EXPECT_EQ(text, std::string("o"
                                "o\0cd",
                                5));
    THollexConfig::Unscramble(text);
    EXPECT_EQ(text, std::string("ab\0cd", 5));
}

TEST(HollexConfigRecordsTest, WalksRecordsThatLieWithinTheData) {
    // The bodies hold 6, 2 and 0 bytes, so the lengths are 10, 6 and 4 and the offsets 0, 10 and
    // 16.
    const Bytes data = Join({Record(1, Bytes(6, 1)), Record(4, Texts({"a"})), Record(0, {})});
    const auto records = THollexConfig::Records(data.data(), data.size());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Type, 1);
    EXPECT_EQ(records[0].Offset, 0u);
    EXPECT_EQ(records[0].Length, 10u);
    EXPECT_EQ(records[1].Type, 4);
    EXPECT_EQ(records[1].Offset, 10u);
    EXPECT_EQ(records[2].Offset, 16u);
    EXPECT_EQ(records[2].Length, 4u);
}

// The walk keeps the records before the first bad one and gives up there. That is why the two
// cases with another good record behind the bad one still expect 1.
TEST(HollexConfigRecordsTest, StopsAtBadRecords) {
    const Bytes good = Record(4, Texts({"a", "b"}));
    struct Case {
        const char *What;
        Bytes Data;
        std::size_t Records;
    };
    // A length of 0 would leave the walk on the same spot for ever, and 3 would put the next
    // record inside this header. 40 is more than the 7 bytes left, and in the truncated case the
    // length bytes 1 and 0 mean 256 against 6 bytes of data.
    const std::vector<Case> cases{
        {"FewerThanFourBytesLeft", Join({good, {4, 0, 0}}), 1},
        {"LoopingRecord", Join({good, {4, 0, 0, 0}, good}), 1},
        {"LengthBelowFour", Join({good, {4, 0, 0, 3, 9}, good}), 1},
        {"RunsPastTheEnd", Join({good, {4, 0, 0, 40, 1, 2, 3}}), 1},
        {"TruncatedFirst", Bytes{4, 0, 1, 0, 'a', 0}, 0},
        {"Empty", Bytes{}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(THollexConfig::Records(c.Data.data(), c.Data.size()).size(), c.Records);
    }
    EXPECT_TRUE(THollexConfig::Records(nullptr, 100).empty());
}

TEST(HollexConfigRecordsTest, FindsTheSharedText) {
    std::string text;
    // The type 3 record is long enough but of the wrong type; the first type 0 record has 14 bytes
    // and does not reach offset 62. The search has to pass both.
    const Bytes shared = Join({Record(3, Bytes(70, 'x')), Record(0, Bytes(10, 'y')), SharedRecord("secret")});
    ASSERT_TRUE(THollexConfig::FindSharedText(shared.data(), shared.size(), text));
    EXPECT_EQ(text, "secret");

    // Bounded by the field size...
    Bytes longText = Record(0, Bytes(200, 'q'));
    ASSERT_TRUE(THollexConfig::FindSharedText(longText.data(), longText.size(), text));
    EXPECT_EQ(text, std::string(63, 'q'));
    // ... and by the record's end.
    Bytes shortText = Record(0, Bytes(61, 'r'));
    // 61 - 58 leaves three characters, and no NUL is needed behind them.
    ASSERT_TRUE(THollexConfig::FindSharedText(shortText.data(), shortText.size(), text));
    EXPECT_EQ(text, "rrr");

    // A record of type 0 that runs past the end does not count.
    Bytes truncated = SharedRecord("secret");
    // The header still says 104 bytes while 103 are there.
    truncated.resize(truncated.size() - 1);
    EXPECT_FALSE(THollexConfig::FindSharedText(truncated.data(), truncated.size(), text));
    // Failure empties the output, which held "rrr" from the call before.
    EXPECT_EQ(text, "");
    const Bytes none = Join({Record(4, Texts({"a", "b"}))});
    EXPECT_FALSE(THollexConfig::FindSharedText(none.data(), none.size(), text));
}

// Positions count from 1. A text of 31 characters is read, one of 32 is refused rather than cut,
// and a refused or missing position leaves the output empty.
TEST(HollexConfigRecordsTest, LoadsTextsByPosition) {
    const Bytes record = Record(4, Texts({"anna", "pw", std::string(31, 'l'), std::string(32, 'x')}));
    std::string text;
    struct Case {
        int Position;
        bool Read;
        std::string Text;
    };
    for (const Case &c : {Case{1, true, "anna"}, Case{2, true, "pw"}, Case{3, true, std::string(31, 'l')},
                          Case{4, false, ""}, Case{5, false, ""}, Case{0, false, ""}}) {
        SCOPED_TRACE(c.Position);
        EXPECT_EQ(THollexConfig::LoadStringAtPos(record.data(), record.size(), c.Position, text), c.Read);
        EXPECT_EQ(text, c.Text);
    }
    // A last text without its NUL ends at the record's end.
    const Bytes open = Record(4, Bytes{'a', 0, 'b', 'c'});
    EXPECT_TRUE(THollexConfig::LoadStringAtPos(open.data(), open.size(), 2, text));
    EXPECT_EQ(text, "bc");
    EXPECT_FALSE(THollexConfig::LoadStringAtPos(open.data(), open.size(), 3, text));
}

class HollexConfigCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A client left over from another test would be picked up by the new instance and would
        // answer in place of the defaults.
        ASSERT_EQ(gp_Korvo, nullptr);
        m_Config = std::make_unique<THollexConfig>();
        m_Config->OnGetConfig = [this](QObject *sender) {
            EXPECT_EQ(sender, m_Config.get());
            ++m_Loaded;
        };
        m_Config->OnError = [this](QObject *sender, const std::string &cmd, const std::string &reason) {
            EXPECT_EQ(sender, m_Config.get());
            m_Errors.push_back({cmd, reason});
        };
    }

    void Load(const Bytes &data) { m_Config->OnTFTPConfig(data.data(), static_cast<int>(data.size())); }

    std::unique_ptr<THollexConfig> m_Config;
    int m_Loaded = 0;
    std::vector<Error> m_Errors;
};

// Without a client, requests are refused by returning false and the getters give neutral values.
// The timeout of 5 is the instance's own; a client starts with 2.
TEST_F(HollexConfigCopyTest, DefaultsAndNoClient) {
    EXPECT_FALSE(m_Config->Debug());
    EXPECT_FALSE(m_Config->ConfigLoaded());
    EXPECT_EQ(m_Config->PBXAddress(), QString());
    EXPECT_EQ(m_Config->Password(), QString());
    EXPECT_EQ(m_Config->Timeout(), 5);
    EXPECT_EQ(m_Config->Korvo(), nullptr);
    EXPECT_FALSE(m_Config->GetSysConfig());
    EXPECT_FALSE(m_Config->GetConfig());
    EXPECT_EQ(m_Config->GetLineAppearance(1, 2), 0);
    m_Config->SetYourName("Pultra");
    EXPECT_EQ(m_Config->YourName(), "Pultra");
}

// GetPassword goes through the type 4 records of the held data, takes the first whose name matches
// exactly and unscrambles its second text. When it fails it returns false and empties the output.
TEST_F(HollexConfigCopyTest, GetPasswordReadsTheHeldCopy) {
    std::string password = "stale";
    EXPECT_FALSE(m_Config->GetPassword("anna", password));
    EXPECT_EQ(password, "");

    // The type 2 record also names anna but has to be passed over, and the second anna must not
    // replace the first. Carl's password has 32 characters, one too many for a text, so that
    // lookup fails, while dora's empty password counts as found.
    Load(Join({Record(2, Texts({"anna", "nope"})), UserRecord("bert", "bertpw"), UserRecord("anna", "annapw"),
               UserRecord("anna", "second"), Record(4, Texts({"carl", std::string(32, 'x')})),
               UserRecord("dora", "")}));
    EXPECT_TRUE(m_Config->ConfigLoaded());
    EXPECT_EQ(m_Loaded, 1);

    struct Case {
        std::string User;
        bool Found;
        std::string Password;
    };
    for (const Case &c : {Case{"anna", true, "annapw"}, Case{"bert", true, "bertpw"}, Case{"Anna", false, ""},
                          Case{"ann", false, ""}, Case{"carl", false, ""}, Case{"dora", true, ""},
                          Case{"nobody", false, ""}}) {
        SCOPED_TRACE(c.User);
        password = "stale";
        EXPECT_EQ(m_Config->GetPassword(c.User, password), c.Found);
        EXPECT_EQ(password, c.Password);
    }

    m_Config->ReleaseConfig();
    EXPECT_FALSE(m_Config->ConfigLoaded());
    EXPECT_FALSE(m_Config->GetPassword("anna", password));
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(HollexConfigCopyTest, GetPasswordSurvivesTruncatedAndLoopingRecords) {
    // Each record has 22 bytes: 4 of header, 5 for the name, 7 for the password and 6 for "spare".
    // Cutting 3 bytes leaves bert's name and password in place, yet the record now runs past the
    // end and is ignored as a whole.
    Bytes truncated = Join({UserRecord("anna", "annapw"), UserRecord("bert", "bertpw")});
    truncated.resize(truncated.size() - 3);
    Load(truncated);
    std::string password;
    EXPECT_TRUE(m_Config->GetPassword("anna", password));
    EXPECT_EQ(password, "annapw");
    EXPECT_FALSE(m_Config->GetPassword("bert", password));

    // The record of length 0 ends the walk, so bert behind it is out of reach.
    Load(Join({UserRecord("anna", "annapw"), Bytes{4, 0, 0, 0}, UserRecord("bert", "bertpw")}));
    EXPECT_TRUE(m_Config->GetPassword("anna", password));
    EXPECT_FALSE(m_Config->GetPassword("bert", password));
    EXPECT_EQ(m_Loaded, 2);
}

// One error slot of the client serves all requests, so an instance also hears of failures that are
// not its own. It goes by the command: its two own ones drop the held data and raise OnError, the
// others change nothing.
TEST_F(HollexConfigCopyTest, OnlyItsOwnNotFoundEndsTheFetch) {
    Load(UserRecord("anna", "annapw"));
    for (const char *other : {"TFTP_USERLIST", "TFTP_USERINFO3", "UserInfo3|UserEntry:GetStatus", ""}) {
        m_Config->OnTFTPConfigError(other, "NotFound");
        EXPECT_TRUE(m_Config->ConfigLoaded()) << other;
    }
    EXPECT_TRUE(m_Errors.empty());

    for (const char *own : {"TFTP_CONFIG", "TFTP_SYSCONFIG"}) {
        // The round before dropped the data, so it has to be loaded again.
        Load(UserRecord("anna", "annapw"));
        m_Config->OnTFTPConfigError(own, "NotFound");
        EXPECT_FALSE(m_Config->ConfigLoaded()) << own;
        std::string password;
        EXPECT_FALSE(m_Config->GetPassword("anna", password));
    }
    ASSERT_EQ(m_Errors.size(), 2u);
    EXPECT_EQ(m_Errors[0].Cmd, "TFTP_CONFIG");
    EXPECT_EQ(m_Errors[0].Reason, "NotFound");
    EXPECT_EQ(m_Errors[1].Cmd, "TFTP_SYSCONFIG");
}

TEST_F(HollexConfigCopyTest, SharedReplyWithoutTextEndsSilently) {
    // The type 0 record has length 0, so the walk stops there and no text is found. The password
    // stays empty and neither callback runs.
    const Bytes reply = Join({Record(4, Texts({"a"})), Bytes{0, 0, 0, 0}});
    m_Config->OnTFTPSysConfig(reply.data(), static_cast<int>(reply.size()));
    EXPECT_EQ(m_Config->Password(), QString());
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(m_Loaded, 0);
}

// Against the fake phone system, through the process's data-file client.
class HollexConfigFetchTest : public ::testing::Test {
protected:
    // The order matters: the data files sit on the phone, and gp_Korvo has to be in place before a
    // test creates its THollexConfig.
    void SetUp() override {
        m_Phone = std::make_unique<FakePhoneSystem>();
        m_Files = std::make_unique<FakeDataFiles>(*m_Phone);
        m_Korvo = std::make_unique<TKorvo>();
        gp_Korvo = m_Korvo.get();
        m_Korvo->PBXPort = std::to_string(m_Phone->Port());
        m_Korvo->PBXSecurePort = "1";
        m_Korvo->SetUserName(QStringLiteral("operator"));
        m_Korvo->SetPassword(QStringLiteral("secret"));
        m_Files->SetFile("config/shared",
                         Join({Record(7, Bytes(20, 7)), SharedRecord(Scrambled(ClientName)), Record(1, {})}));
        m_Files->SetFile("config/" + Scrambled(ClientName),
                         Join({UserRecord("anna", "annapw"), UserRecord("bert", "bertpw")}));
    }

    // Runs after the locals of the test body are gone, so each THollexConfig has given back its
    // slots while the client still lived. The client then goes before the files and the phone it
    // talks to.
    void TearDown() override {
        m_Korvo.reset();
        gp_Korvo = nullptr;
        m_Files.reset();
        m_Phone.reset();
    }

    void Connect() {
        // Setting the address starts the client, so port and login must be set by then.
        m_Korvo->SetPBXAddress(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(m_Phone->WaitForConnections(1, 5000));
    }

    void Watch(THollexConfig &config, int &loaded, std::vector<Error> &errors) {
        config.OnGetConfig = [&loaded](QObject *) { ++loaded; };
        config.OnError = [&errors](QObject *, const std::string &cmd, const std::string &reason) {
            errors.push_back({cmd, reason});
        };
    }

    const std::string ClientName = "clientpw";
    std::unique_ptr<FakePhoneSystem> m_Phone;
    std::unique_ptr<FakeDataFiles> m_Files;
    std::unique_ptr<TKorvo> m_Korvo;
};

TEST_F(HollexConfigFetchTest, FetchEndToEndAnsweredToTheLastInstance) {
    // The login dialog's instance comes after the main window's and takes the client's slots.
    auto first = std::make_unique<THollexConfig>();
    auto last = std::make_unique<THollexConfig>();
    int firstLoaded = 0;
    int lastLoaded = 0;
    std::vector<Error> firstErrors;
    std::vector<Error> lastErrors;
    Watch(*first, firstLoaded, firstErrors);
    Watch(*last, lastLoaded, lastErrors);
    ASSERT_EQ(first->Korvo(), m_Korvo.get());
    // With every trace on, so that the log can be searched for the secrets afterwards.
    first->SetDebug(true);
    Connect();

    // A stray "not found" of another request reaches the bound slot and is ignored.
    ASSERT_TRUE(m_Korvo->TFTPUserList());
    QElapsedTimer clock;
    clock.start();
    // The request is made through the first instance, but the reply goes to the owner of the
    // client's slots, here the last.
    ASSERT_TRUE(first->GetSysConfig());
    ASSERT_TRUE(
        PumpEventsUntil([&] { return last->Password() == QString::fromStdString(ClientName); }, 5000));
    // The decoded text is passed on because the client derives the per-client file name from its
    // own password.
    EXPECT_EQ(m_Korvo->Password(), QString::fromStdString(ClientName));
    // The per-client request is outstanding.
    EXPECT_FALSE(last->GetSysConfig());
    EXPECT_FALSE(last->GetConfig());

    ASSERT_TRUE(PumpEventsUntil([&] { return lastLoaded > 0; }, 6000));
    // The client holds the per-client request back for about three seconds before it sends it.
    EXPECT_GE(clock.elapsed(), 2990);
    EXPECT_EQ(lastLoaded, 1);
    EXPECT_TRUE(last->ConfigLoaded());
    EXPECT_EQ(firstLoaded, 0);
    EXPECT_FALSE(first->ConfigLoaded());
    EXPECT_TRUE(firstErrors.empty());
    EXPECT_TRUE(lastErrors.empty());
    const std::vector<std::string> expected{"nasystemw/user_list", "config/shared",
                                            "config/" + Scrambled(ClientName)};
    EXPECT_EQ(m_Files->Requests(), expected);

    std::string password;
    // Done before the log is read, so that the search below covers this lookup too.
    EXPECT_TRUE(last->GetPassword("bert", password));
    EXPECT_EQ(password, "bertpw");
    EXPECT_FALSE(first->GetPassword("bert", password));

    QFile log(TraceLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray trace = log.readAll();
    EXPECT_TRUE(trace.contains("config/shared"));
    // The scrambled forms are searched for as well, since Unscramble turns them back without any
    // key.
    for (const std::string &secret :
         {Scrambled(ClientName), ClientName, Scrambled("bertpw"), std::string("bertpw")})
        EXPECT_FALSE(trace.contains(secret.c_str())) << secret;

    // Each gives back only the slots that still point to it.
    first.reset();
    EXPECT_TRUE(static_cast<bool>(m_Korvo->OnHollexConfig));
    EXPECT_TRUE(static_cast<bool>(m_Korvo->OnTFTPError));
    last.reset();
    EXPECT_FALSE(static_cast<bool>(m_Korvo->OnHollexConfig));
    EXPECT_FALSE(static_cast<bool>(m_Korvo->OnHollexSysConfig));
    EXPECT_FALSE(static_cast<bool>(m_Korvo->OnTFTPError));
}

TEST_F(HollexConfigFetchTest, MissingSharedFileEndsWithOnError) {
    m_Files->RemoveFile("config/shared");
    THollexConfig config;
    int loaded = 0;
    std::vector<Error> errors;
    Watch(config, loaded, errors);
    Connect();
    ASSERT_TRUE(config.GetSysConfig());
    ASSERT_TRUE(PumpEventsUntil([&] { return !errors.empty(); }, 5000));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Cmd, "TFTP_SYSCONFIG");
    EXPECT_EQ(errors[0].Reason, "NotFound");
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(config.ConfigLoaded());
    // Not busy: a new fetch may start.
    EXPECT_TRUE(config.GetSysConfig());
}

TEST_F(HollexConfigFetchTest, PerClientRequestThatCannotBeQueuedEndsTheFetch) {
    THollexConfig config;
    int loaded = 0;
    std::vector<Error> errors;
    Watch(config, loaded, errors);
    // The client is not started: the shared reply arrives, the per-client request cannot go out.
    const Bytes shared = SharedRecord(Scrambled(ClientName));
    // Handing the reply over directly runs the chain inside this call, so the error is there
    // without pumping events.
    config.OnTFTPSysConfig(shared.data(), static_cast<int>(shared.size()));
    EXPECT_EQ(config.Password(), QString::fromStdString(ClientName));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Cmd, "TFTP_CONFIG");
    EXPECT_EQ(errors[0].Reason, "NOT QUEUED");
    Connect();
    // The failed fetch must not leave the instance marked as busy.
    EXPECT_TRUE(config.GetSysConfig());
}

// The shared text decodes to bytes of 128 and more: the per-client name is made of those very bytes.
TEST_F(HollexConfigFetchTest, PerClientNameKeepsEveryByteOfTheSharedText) {
    // The text has 31 characters, so Z moves by 13 + 30 = 43: 90 + 43 = 133, less 96, is 37, the
    // percent sign. The e behind it moves by 42 and becomes 143 - 96 = 47, a slash.
    const std::string zebra = Scrambled("Zebra-crossing-on-the-main-road");
    ASSERT_EQ(zebra.rfind("%/+:(S", 0), 0u);
    THollexConfig config;
    int loaded = 0;
    std::vector<Error> errors;
    Watch(config, loaded, errors);
    Connect();
    int fetches = 0;
    // The first of the 24 exclamation marks moves back by 13 + 23 = 36, and 33 - 36 = -3 is 253 in
    // a byte. In the last text 0xFF moves back by 13 and stays above 128.
    for (const std::string &shared : {zebra, std::string(24, '!'), std::string("\xE9t\xE9\x80\xFF")}) {
        SCOPED_TRACE(shared);
        const std::string decoded = Unscrambled(shared);
        ASSERT_TRUE(std::any_of(decoded.begin(), decoded.end(), [](char c) { return c & 0x80; }));
        const std::string name = "config/" + Scrambled(decoded);
        m_Files->SetFile("config/shared", SharedRecord(shared));
        m_Files->SetFile(name, UserRecord("anna", "annapw"));
        m_Files->ClearRequests();
        ASSERT_TRUE(config.GetSysConfig());
        ++fetches;
        ASSERT_TRUE(PumpEventsUntil([&] { return loaded == fetches || !errors.empty(); }, 8000));
        // The message is put together when the assertion fails, and then errors has a first
        // element.
        ASSERT_TRUE(errors.empty()) << errors[0].Cmd << ": " << errors[0].Reason;
        EXPECT_EQ(m_Files->Requests(), (std::vector<std::string>{"config/shared", name}));
        // Each byte is one Latin-1 character of the QString. Going through UTF-8 would turn 0xE9
        // into 0xC3 0xA9 and so name another file.
        EXPECT_EQ(config.Password().toLatin1().toStdString(), decoded);
        std::string password;
        EXPECT_TRUE(config.GetPassword("anna", password));
    }
}

TEST_F(HollexConfigFetchTest, PropertiesReachTheClient) {
    THollexConfig config;
    config.SetDebug(true);
    EXPECT_TRUE(m_Korvo->Debug());
    config.SetDebug(false);
    // The instance keeps the zero, but the client stays at its default of 2; the 7 further down
    // reaches the client.
    config.SetTimeout(0);
    EXPECT_EQ(config.Timeout(), 0);
    EXPECT_EQ(m_Korvo->Timeout(), 2);
    config.SetTimeout(7);
    EXPECT_EQ(m_Korvo->Timeout(), 7);
    config.SetPassword(QStringLiteral("pw"));
    EXPECT_EQ(m_Korvo->Password(), QStringLiteral("pw"));
    config.SetPBXAddress(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(m_Korvo->PBXAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(m_Phone->WaitForConnections(1, 5000));
}

} // namespace
