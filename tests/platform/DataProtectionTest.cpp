/*
 * Checks the encryption of small secrets with a key kept in a file of the user's own. The fixture
 * directs the key folder to a temporary directory through an environment variable, and the first
 * protect call creates the key there. The tests cover round trips, file permissions, reuse of an
 * existing key and the refusal of altered data or a different key.
 */
#include "platform/DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class DataProtectionTest : public ::testing::Test {
protected:
    // The keys subfolder does not exist yet, so each test starts without a key and the code must
    // create the folder too.
    void SetUp() override { UseKeyFolder(m_Dir.path() + QStringLiteral("/keys")); }
    // Otherwise later tests in the same process would be sent to a deleted temporary folder.
    void TearDown() override { qunsetenv("PULTRA_KEY_DIR"); }
    static void UseKeyFolder(const QString &folder) { qputenv("PULTRA_KEY_DIR", folder.toUtf8()); }
    static QByteArray KeyBytes() {
        QFile file(DataProtectionKeyFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_Dir;
};

TEST_F(DataProtectionTest, RoundTripsAndNeverRepeats) {
    const QByteArray plain("Secret password \xC3\xA9");
    const QByteArray first = ProtectData(plain);
    const QByteArray second = ProtectData(plain);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second); // a fresh nonce every time
    EXPECT_FALSE(first.contains(plain));
    // Sealing adds 28 bytes: the 18 bytes of this text become 12 + 18 + 16 = 46.
    EXPECT_EQ(first.size(), 12 + plain.size() + 16);
    QByteArray back;
    ASSERT_TRUE(UnprotectData(first, back));
    EXPECT_EQ(back, plain);
    ASSERT_TRUE(UnprotectData(second, back));
    EXPECT_EQ(back, plain);
    // Empty input still yields sealed data, so an empty result from ProtectData can signal
    // failure.
    ASSERT_TRUE(UnprotectData(ProtectData(QByteArray()), back));
    EXPECT_TRUE(back.isEmpty());
}

TEST_F(DataProtectionTest, KeyFileIsTheUsersAlone) {
    // The key file appears only once something has been protected, so this call must precede the
    // stat calls.
    ASSERT_FALSE(ProtectData("x").isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(DataProtectionKeyFile()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(DataProtectionKeyFile()).absolutePath()).constData(), &info),
              0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // No stray files beside it.
    EXPECT_EQ(QDir(QFileInfo(DataProtectionKeyFile()).absolutePath()).entryList(QDir::Files).size(), 1);
}

TEST_F(DataProtectionTest, ExistingKeyIsUsedAndNeverOverwritten) {
    const QByteArray sealed = ProtectData("kept");
    const QByteArray key = KeyBytes();
    // KeyBytes returns an empty array on a read error, and two empty arrays would compare equal
    // below.
    ASSERT_EQ(key.size(), 32);
    ProtectData("again");
    EXPECT_EQ(KeyBytes(), key);
    QByteArray back;
    ASSERT_TRUE(UnprotectData(sealed, back));
    EXPECT_EQ(back, QByteArray("kept"));
}

TEST_F(DataProtectionTest, KeyFileOfWrongSizeIsLeftAlone) {
    QDir().mkpath(QFileInfo(DataProtectionKeyFile()).absolutePath());
    QFile file(DataProtectionKeyFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("short");
    file.close();
    // A damaged key makes protection fail instead of being replaced, because a new key could not
    // open data sealed earlier.
    EXPECT_TRUE(ProtectData("x").isEmpty());
    EXPECT_EQ(KeyBytes(), QByteArray("short"));
}

TEST_F(DataProtectionTest, ForeignKeyOrChangedDataDoesNotDecrypt) {
    const QByteArray sealed = ProtectData("password");
    QByteArray back;
    // Flips one bit at the start, just after the first 12 bytes and at the very end, so each
    // section of the sealed data is covered.
    for (int i : {0, 12, static_cast<int>(sealed.size()) - 1}) {
        QByteArray changed = sealed;
        changed[i] = static_cast<char>(changed[i] ^ 1);
        EXPECT_FALSE(UnprotectData(changed, back)) << i;
        EXPECT_TRUE(back.isEmpty());
    }
    // One byte less than 12 + 16 = 28, the size of sealed empty data, so it is too short to be
    // valid.
    EXPECT_FALSE(UnprotectData(sealed.left(27), back));
    EXPECT_FALSE(UnprotectData(QByteArray(), back));

    // The key follows the folder set at the time of the call; a key remembered from the first
    // folder would wrongly open the data.
    UseKeyFolder(m_Dir.path() + QStringLiteral("/other-user"));
    EXPECT_FALSE(UnprotectData(sealed, back));
    EXPECT_TRUE(back.isEmpty());
}

} // namespace
