/*
 * Pins the byte-level rules of the data-file protocol and of the queue that holds its requests.
 * The protocol tests call stateless functions that build request frames, judge reply bytes, screen
 * names before they enter a path, and prepare text for traces. The ring tests push requests at the
 * back and take them from the front, up to a fixed limit. Expected frames are spelled out byte by
 * byte, so a change in the format fails here first.
 */
#include "engine/TFTPProtocol.h"
#include "engine/TFTPRequestRing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the string's full size, so NUL bytes inside it survive as long as the string was built
// with an explicit length.
std::vector<uint8_t> Bytes(const std::string &s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(TFTPProtocol, RequestIsFileNulOctetNul) {
    // 19 name bytes, a NUL, the five of "octet" and a NUL make 26; without that count the literal
    // would be cut at its first NUL.
    EXPECT_EQ(TFTP::BuildRequest("nasystemw/user_list"),
              Bytes(std::string("nasystemw/user_list\0octet\0", 26)));
    // An empty name still gives a frame, unlike an overlong one, which gives no bytes.
    EXPECT_EQ(TFTP::BuildRequest(""), Bytes(std::string("\0octet\0", 7)));
}

TEST(TFTPProtocol, FileNameLimitIs500Bytes) {
    const std::string atLimit(500, 'a');
    const std::vector<uint8_t> frame = TFTP::BuildRequest(atLimit);
    // 500 name bytes plus 7 for the two NULs and "octet". With 5 more bytes, 512 in all, it must
    // still fit the request buffer.
    ASSERT_EQ(frame.size(), 507u);
    EXPECT_LE(frame.size() + 5, TFTP::RequestBufferSize);
    EXPECT_TRUE(TFTP::BuildRequest(std::string(501, 'a')).empty());
}

// A reply counts as not found when its first eight bytes match exactly and either the reply ends
// there or a NUL follows.
TEST(TFTPProtocol, NotFoundReplies) {
    struct Case {
        std::string Payload;
        bool NotFound;
    };
    const Case cases[] = {
        {"NotFound", true},
        {std::string("NotFound\0", 9), true},
        {std::string("NotFound\0junk", 13), true},
        {"NotFoundX", false},
        {"NotFoun", false},
        {"notfound", false},
        {"", false},
        {std::string("\0NotFound", 9), false},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> data = Bytes(c.Payload);
        EXPECT_EQ(TFTP::IsNotFoundReply(data.data(), data.size()), c.NotFound) << c.Payload;
    }
    // Only the reply's own length is read, whatever follows it in memory.
    const char buffer[] = "NotFoundMore";
    EXPECT_TRUE(TFTP::IsNotFoundReply(reinterpret_cast<const uint8_t *>(buffer), 8));
    EXPECT_FALSE(TFTP::IsNotFoundReply(reinterpret_cast<const uint8_t *>(buffer), 7));
    EXPECT_FALSE(TFTP::IsNotFoundReply(nullptr, 0));
}

TEST(TFTPProtocol, ReplyTextStopsAtNulOrLength) {
    const char buffer[] = "abc\0def";
    EXPECT_EQ(TFTP::ReplyText(reinterpret_cast<const uint8_t *>(buffer), 7), "abc");
    EXPECT_EQ(TFTP::ReplyText(reinterpret_cast<const uint8_t *>(buffer), 2), "ab");
    // A null pointer gives empty text even when the length claims five bytes.
    EXPECT_EQ(TFTP::ReplyText(nullptr, 5), "");
}

// Separators, a double dot anywhere, NUL, CR and LF are refused; single dots, spaces and the empty
// argument pass.
TEST(TFTPProtocol, ArgumentsThatLeaveTheirFileAreRefused) {
    struct Case {
        std::string Argument;
        bool Safe;
    };
    // The literal with the NUL is split in two because "\01" would be read as one octal escape;
    // its four bytes are 2, 0, NUL, 1.
    const Case cases[] = {
        {"201", true},
        {"Anna Berg", true},
        {"1.2.3", true},
        {"", true},
        {"a/b", false},
        {"a\\b", false},
        {"..", false},
        {"x..y", false},
        {std::string("20\0"
                     "1",
                     4),
         false},
        {"20\r", false},
        {"20\n1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFTP::IsSafeArgument(c.Argument), c.Safe) << c.Argument;
    // Configuration names may hold separators, but control characters such as NUL and line feed
    // are still refused.
    EXPECT_TRUE(TFTP::IsSafeConfigName("a/b\\c"));
    EXPECT_FALSE(TFTP::IsSafeConfigName(std::string("a\0b", 3)));
    EXPECT_FALSE(TFTP::IsSafeConfigName("a\nb"));
}

// Different letters can encode to the same character, so a name can't be told from its encoded
// form. Encoding stops at the first NUL.
TEST(TFTPProtocol, ConfigNameEncoding) {
    EXPECT_EQ(TFTP::EncodeConfigName("abc"), "ppp");
    EXPECT_EQ(TFTP::EncodeConfigName("z"), "'");
    EXPECT_EQ(TFTP::EncodeConfigName(""), "");
    EXPECT_EQ(TFTP::EncodeConfigName(std::string("abc\0zz", 6)), "ppp");
}

TEST(TFTPProtocol, ConfigFileNameIsMaskedInTraces) {
    // The mask has a fixed eight characters here for a three-character name, so it doesn't show
    // the length.
    EXPECT_EQ(TFTP::TraceFileName("TFTP_CONFIG", "config/ppp"), "config/********");
    EXPECT_EQ(TFTP::TraceFileName("TFTP_USERINFO", "nasystemw/user_info/201"), "nasystemw/user_info/201");
}

TEST(TFTPProtocol, HexBytesStayWithinLength) {
    const uint8_t data[] = {0x41, 0x0a, 0xff, 0x00, 0x01, 0x02, 0x03, 0x04};
    // The third argument caps the bytes shown: eight given, seven printed. Values below 16 have no
    // leading zero.
    EXPECT_EQ(TFTP::HexBytes(data, 8, 7), "41 a ff 0 1 2 3");
    EXPECT_EQ(TFTP::HexBytes(data, 2, 7), "41 a");
    EXPECT_EQ(TFTP::HexBytes(data, 0, 7), "");
}

TEST(TFTPProtocol, DispatchOrderAndClassification) {
    const std::vector<TFTP::TRequestKind> &kinds = TFTP::RequestKinds();
    const char *order[] = {
        "TFTP_SYSCONFIG",    "TFTP_CONFIG",           "TFTP_BROWSE",       "TFTP_MEMBEROF",
        "TFTP_WHOIS",        "TFTP_USERLIST",         "TFTP_USERLIST2",    "TFTP_USERLIST8",
        "TFTP_HUNTLIST",     "TFTP_DIRLIST",          "TFTP_USERINFO",     "TFTP_USERINFO2",
        "TFTP_USERINFO3",    "TFTP_HUNTINFO",         "TFTP_CALLINFO",     "TFTP_HUNTCALLLIST",
        "TFTP_ACCOUNTCODE",  "TFTP_SIMPLECONFLIST",   "TFTP_ENHCONFLIST",  "TFTP_CONFMEMBERLIST",
        "TFTP_ENH_CONF_URL", "TFTP_PULTRA_ADDRESSES", "TFTP_LOGIN_HISTORY"};
    ASSERT_EQ(kinds.size(), std::size(order));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_STREQ(kinds[i].Name, order[i]);
        // The table index must equal the enum value, so a new command has to take the same place
        // in both.
        EXPECT_EQ(static_cast<std::size_t>(kinds[i].Command), i);
        EXPECT_EQ(TFTP::Classify(order[i]), kinds[i].Command);
    }
    // Names match exactly: another case or a trailing space makes the request user-defined.
    EXPECT_EQ(TFTP::Classify("tftp_userlist"), TFTP::TCommand::UserDefined);
    EXPECT_EQ(TFTP::Classify("TFTP_USERLIST "), TFTP::TCommand::UserDefined);
    EXPECT_EQ(TFTP::Classify("UserInfo3|UserEntry:GetStatus"), TFTP::TCommand::UserDefined);
}

TEST(TFTPRequestRing, HoldsAtMost299) {
    TTFTPRequestRing ring;
    EXPECT_TRUE(ring.Empty());
    for (int i = 0; i < 299; ++i)
        ASSERT_TRUE(ring.Push("TAG", std::to_string(i), nullptr)) << i;
    EXPECT_TRUE(ring.Full());
    EXPECT_EQ(ring.Count(), 299);
    // A refused push must leave the queued entries alone; the front is still the oldest.
    EXPECT_FALSE(ring.Push("TAG", "overflow", nullptr));
    EXPECT_EQ(ring.Front().FileName, "0");
    ring.PopFront();
    EXPECT_EQ(ring.Count(), 298);
    EXPECT_TRUE(ring.Push("TAG", "wraps", nullptr));
    EXPECT_EQ(ring.Count(), 299);
    // After "0" has gone, 1 to 298 must leave in order, and only then the entry pushed into the
    // freed place.
    for (int i = 1; i < 299; ++i) {
        ASSERT_EQ(ring.Front().FileName, std::to_string(i));
        ring.PopFront();
    }
    EXPECT_EQ(ring.Front().FileName, "wraps");
    ring.PopFront();
    EXPECT_TRUE(ring.Empty());
    // Front may be called on an empty ring and then gives an entry marked DONE.
    EXPECT_EQ(ring.Front().Command, TFTP::DONE);
}

TEST(TFTPRequestRing, ResetFreesEverySlot) {
    TTFTPRequestRing ring;
    int called = 0;
    ring.Push("A", "a", [&](TKorvo *, const std::string &, const uint8_t *, int) { ++called; });
    ring.Push("B", "b", nullptr);
    // Reset drops the waiting requests without running their callbacks, and leaves no name or
    // callback behind in the front slot.
    ring.Reset();
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_EQ(ring.Front().Command, TFTP::DONE);
    EXPECT_TRUE(ring.Front().FileName.empty());
    EXPECT_FALSE(ring.Front().Callback);
    EXPECT_EQ(called, 0);
}

} // namespace
