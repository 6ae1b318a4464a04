/*
 * Exercises TRegistry against real hive files, one ini file per root, inside a temporary folder.
 * The fixture redirects the class there through an environment variable, so a test starts with no
 * keys and leaves the user's own settings alone. Values are reached through the key that is
 * currently open, so the tests open or create a key first. Several tests use a second TRegistry
 * object on the same hive to show that what one object writes or deletes is seen by another.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString ProgramKey = QStringLiteral("Software\\Ovarn\\Korvo\\Pultra");

class RegistryTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so m_Dir is a new, empty folder each
    // time. The variable has to be set before the test body asks for a hive.
    void SetUp() override { qputenv("PULTRA_REGISTRY_DIR", m_Dir.path().toUtf8()); }
    // m_Dir is deleted with the fixture right after this; a variable left set would point later
    // tests in the process at a folder that is gone.
    void TearDown() override { qunsetenv("PULTRA_REGISTRY_DIR"); }
    QTemporaryDir m_Dir;
};

TEST_F(RegistryTest, HivesAreFilesInTheOverriddenFolder) {
    EXPECT_EQ(TRegistry::HiveFile(TRegistryRoot::CurrentUser),
              m_Dir.path() + QStringLiteral("/CurrentUser.ini"));
    EXPECT_EQ(TRegistry::HiveFile(TRegistryRoot::LocalMachine),
              m_Dir.path() + QStringLiteral("/LocalMachine.ini"));
}

TEST_F(RegistryTest, MissingKeyOpensOnlyWhenCreated) {
    TRegistry registry;
    EXPECT_FALSE(registry.KeyExists(ProgramKey));
    // The read-only open that follows also shows that this refused open did not create the key on
    // its way.
    EXPECT_FALSE(registry.OpenKey(ProgramKey, false));
    EXPECT_FALSE(registry.OpenKeyReadOnly(ProgramKey));
    ASSERT_TRUE(registry.OpenKey(ProgramKey, true));
    // A key without values exists too: its absence marks the program's first run.
    EXPECT_TRUE(registry.KeyExists(ProgramKey));
    // Creating a nested key makes its parents exist as well, and the lookup ignores case. The next
    // check uses a mere text prefix of "Software\Ovarn", which must not match because paths are
    // compared by whole components.
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("software\\ovarn")));
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("Software\\Ovar")));
    EXPECT_TRUE(QFileInfo::exists(TRegistry::HiveFile(TRegistryRoot::CurrentUser)));
    EXPECT_TRUE(TRegistry().OpenKey(ProgramKey, false));
}

TEST_F(RegistryTest, ValuesReadBackWithoutRegardToCase) {
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(ProgramKey, true));
    EXPECT_TRUE(
        writer.WriteString(QStringLiteral("Profile"), QStringLiteral("/home/op/Profiles/Day Shift.pfs")));
    // A value stored empty and a missing one both read back as an empty string; ValueExists is
    // what tells them apart, as Skin and Language show below.
    EXPECT_TRUE(writer.WriteString(QStringLiteral("Skin"), QString()));

    TRegistry reader;
    ASSERT_TRUE(reader.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\ovarn\\KORVO\\pultra")));
    EXPECT_EQ(reader.ReadString(QStringLiteral("profile")),
              QStringLiteral("/home/op/Profiles/Day Shift.pfs"));
    EXPECT_TRUE(reader.ValueExists(QStringLiteral("Skin")));
    EXPECT_EQ(reader.ReadString(QStringLiteral("Skin")), QString());
    EXPECT_FALSE(reader.ValueExists(QStringLiteral("Language")));
    EXPECT_EQ(reader.ReadString(QStringLiteral("Language")), QString());

    EXPECT_TRUE(writer.DeleteValue(QStringLiteral("Profile")));
    // The reader opened its key before the deletion, so it must not answer from a copy taken at
    // that time.
    EXPECT_FALSE(reader.ValueExists(QStringLiteral("Profile")));
    EXPECT_FALSE(writer.DeleteValue(QStringLiteral("Profile")));
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites) {
    // The key has to be created first, because a read-only open does not create one.
    ASSERT_TRUE(TRegistry().OpenKey(ProgramKey, true));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(ProgramKey));
    EXPECT_FALSE(registry.WriteString(QStringLiteral("Skin"), QStringLiteral("x")));
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("Skin")));
    registry.CloseKey();
    // With the key closed the write is refused for another reason: there is no open key to write
    // to.
    EXPECT_FALSE(registry.WriteString(QStringLiteral("Skin"), QStringLiteral("x")));
}

TEST_F(RegistryTest, HivesAreApart) {
    TRegistry user(TRegistryRoot::CurrentUser);
    ASSERT_TRUE(user.OpenKey(ProgramKey, true));
    ASSERT_TRUE(user.WriteString(QStringLiteral("Admin"), QStringLiteral("user")));
    TRegistry machine(TRegistryRoot::LocalMachine);
    EXPECT_FALSE(machine.OpenKey(ProgramKey, false));
    ASSERT_TRUE(machine.OpenKey(ProgramKey, true));
    EXPECT_EQ(machine.ReadString(QStringLiteral("Admin")), QString());
}

TEST_F(RegistryTest, DeleteKeyTakesTheKeysBelow) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(ProgramKey, true));
    ASSERT_TRUE(registry.WriteString(QStringLiteral("Skin"), QStringLiteral("a")));
    // A sibling under the same parent, to show that deleting one branch stops at that branch.
    ASSERT_TRUE(TRegistry().OpenKey(QStringLiteral("Software\\Other"), true));
    EXPECT_TRUE(registry.DeleteKey(QStringLiteral("Software\\Ovarn")));
    EXPECT_FALSE(registry.KeyExists(ProgramKey));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("Software\\Other")));
    // The deleted branch held the key this object had open, so the object must be left with no
    // current key.
    EXPECT_EQ(registry.CurrentPath(), QString());
    EXPECT_FALSE(registry.DeleteKey(QStringLiteral("Software\\Ovarn")));
}

// Names and texts that would change the ini file's structure are refused, never altered.
TEST_F(RegistryTest, MalformedNamesAreRefused) {
    // In turn: an empty path, an empty component in the middle, one at the end, the brackets that
    // delimit an ini section, a line break and a forward slash.
    for (const QString &key : {QString(), QStringLiteral("Software\\\\Ovarn"), QStringLiteral("Software\\"),
                               QStringLiteral("Soft]ware"), QStringLiteral("Soft[ware"),
                               QStringLiteral("a\nb"), QStringLiteral("a/b")})
        EXPECT_FALSE(TRegistry().OpenKey(key, true)) << key.toStdString();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(ProgramKey, true));
    for (const QString &name : {QString(), QStringLiteral("a=b"), QStringLiteral("a\nb"),
                                QStringLiteral(" a"), QStringLiteral("[a]"), QStringLiteral(";a")})
        EXPECT_FALSE(registry.WriteString(name, QStringLiteral("v"))) << name.toStdString();
    // Written as it stands, this text would put "Injected=1" on a line of its own, to be read back
    // as a separate value.
    EXPECT_FALSE(registry.WriteString(QStringLiteral("Skin"), QStringLiteral("line\r\nInjected=1")));
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("Injected")));
}

TEST_F(RegistryTest, UnreadableHiveFailsQuietly) {
    // A folder where the hive's file should be cannot be read or written.
    ASSERT_TRUE(QDir().mkpath(TRegistry::HiveFile(TRegistryRoot::CurrentUser)));
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(ProgramKey, true));
    EXPECT_FALSE(registry.KeyExists(ProgramKey));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Skin")), QString());
}

} // namespace
