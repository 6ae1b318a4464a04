#include "platform/MessagingLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> FeedAll(TMessagingLineReader &reader, const std::string &bytes, std::size_t piece) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::string part = bytes.substr(at, piece);
        reader.Feed(reinterpret_cast<const std::uint8_t *>(part.data()), part.size(), lines);
    }
    return lines;
}

} // namespace

TEST(MessagingLineReader, SplitsLinesWhateverThePieces) {
    const std::string bytes = "{\"a\":1}\n{\"b\":2}\r\n\npartial";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, bytes.size()}) {
        TMessagingLineReader reader;
        EXPECT_EQ(FeedAll(reader, bytes, piece), (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", ""}))
            << "piece " << piece;
    }
}

TEST(MessagingLineReader, DropsOnlyTheOverlongLine) {
    TMessagingLineReader reader;
    const std::string limit(MessagingMaxLine, 'x');
    const std::string bytes = limit + "\n" + limit + "yy\n" + "next\n";
    const auto lines = FeedAll(reader, bytes, 4096);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], limit);
    EXPECT_EQ(lines[1], "next");
    EXPECT_EQ(reader.Dropped(), 1);
}

TEST(MessagingLine, ParsesOnlyObjectsInUtf8) {
    const struct {
        std::string Line;
        bool Readable;
    } cases[] = {
        {"{\"ev\":\"message\",\"text\":\"gr\xc3\xbc\xc3\x9f\"}", true},
        {"[1,2]", false},
        {"{\"ev\":", false},
        {"{\"text\":\"\xff\xfe\"}", false},
        {"plain words", false},
    };
    for (const auto &c : cases) {
        QJsonObject object;
        EXPECT_EQ(ParseMessagingLine(c.Line, object), c.Readable) << c.Line;
    }
    QJsonObject object;
    ASSERT_TRUE(ParseMessagingLine(cases[0].Line, object));
    EXPECT_EQ(object.value(QStringLiteral("text")).toString(), QString::fromUtf8("gr\xc3\xbc\xc3\x9f"));
    const std::string encoded = EncodeMessagingLine(object);
    EXPECT_EQ(encoded.back(), '\n');
    EXPECT_EQ(encoded.find('\n'), encoded.size() - 1);
}

TEST(MessagingLine, LoginProofIsBase64OfHmacSha256) {
    // HMAC-SHA-256 test case 2 of RFC 4231.
    EXPECT_EQ(MessagingLoginProof("Jefe", "what do ya want for nothing?"),
              "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
}

TEST(MessagingLine, HostNamesOnly) {
    for (const char *good : {"127.0.0.1", "localhost", "im.example.com", "::1", "portal_2"})
        EXPECT_TRUE(IsMessagingHostName(good)) << good;
    for (const char *bad : {"", "..", "a/b", "a\\b", "host\nname", "x..y", "a b"})
        EXPECT_FALSE(IsMessagingHostName(bad)) << bad;
}
