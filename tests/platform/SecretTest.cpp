// The holder of a password kept for the session: out of core files, wiped when it changes or is
// cleared.
#include "platform/Secret.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The flags of the mapping that holds `address`, as the kernel lists them ("dd": not dumped).
QString MappingFlags(const void *address) {
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    // A file of /proc has no size: read to its end.
    for (const QByteArray &raw : maps.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype dash = line.indexOf('-');
        const qsizetype blank = line.indexOf(' ');
        if (dash > 0 && blank > dash && !line.startsWith("VmFlags")) {
            bool ok = false;
            const auto from = line.left(dash).toULongLong(&ok, 16);
            const auto to = line.mid(dash + 1, blank - dash - 1).toULongLong(&ok, 16);
            if (ok && from != 0)
                inside = at >= from && at < to;
        } else if (inside && line.startsWith("VmFlags:")) {
            return QString::fromLatin1(line.mid(8));
        }
    }
    return {};
}

bool AllZero(const char *from, std::size_t size) {
    return std::all_of(from, from + size, [](char c) { return c == 0; });
}

} // namespace

TEST(Secret, ItsPagesAreLeftOutOfCoreFiles) {
    const TSecret secret(std::string_view("s3cret-of-the-operator"));
    ASSERT_NE(secret.Storage(), nullptr);
    EXPECT_EQ(secret.View(), "s3cret-of-the-operator");
    EXPECT_TRUE(MappingFlags(secret.Storage()).split(QLatin1Char(' ')).contains(QStringLiteral("dd")))
        << MappingFlags(secret.Storage()).toStdString();
    // A longer value moves to pages that are left out too.
    TSecret longer = secret;
    longer.Assign(std::string(10000, 'x'));
    EXPECT_TRUE(MappingFlags(longer.Storage()).split(QLatin1Char(' ')).contains(QStringLiteral("dd")));
}

TEST(Secret, AChangeOrAClearLeavesNothingOfTheOldValue) {
    TSecret secret(std::string_view("first-password"));
    const char *pages = secret.Storage();
    secret.Assign("short");
    EXPECT_EQ(secret.Storage(), pages);
    EXPECT_EQ(secret.View(), "short");
    EXPECT_TRUE(AllZero(pages + 5, 9)) << "the rest of the longer value is wiped";
    secret.Clear();
    EXPECT_TRUE(secret.Empty());
    EXPECT_TRUE(AllZero(pages, 14));

    TSecret moved(std::string_view("moved-password"));
    TSecret target = std::move(moved);
    EXPECT_EQ(target.View(), "moved-password");
    EXPECT_TRUE(moved.Empty());
    EXPECT_EQ(moved.Storage(), nullptr);

    // An empty value, as an empty password's bytes come, with no storage on either side.
    TSecret empty;
    empty.Assign(std::string_view());
    EXPECT_TRUE(empty.Empty());
    target.Assign(std::string_view());
    EXPECT_TRUE(target.Empty());
}

TEST(Secret, APassingCopyIsWipedInPlace) {
    std::string text(40, 'p');
    const char *buffer = text.data();
    const std::size_t capacity = text.capacity();
    WipeSecret(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.data(), buffer);
    EXPECT_TRUE(AllZero(buffer, capacity));

    QString shared = QStringLiteral("shared-password");
    const QString other = shared;
    WipeSecret(shared);
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_EQ(other, QStringLiteral("shared-password"))
        << "a copy shared with another is not its own to wipe";
}
