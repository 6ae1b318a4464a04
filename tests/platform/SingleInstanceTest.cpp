/*
 * Checks that one copy of the program runs per data folder and user. The first TSingleInstance to
 * claim a folder listens on a local socket; a later one for the same folder fails its claim and
 * makes the first call OnComeForward. The remaining tests cover where that socket may live and
 * whose connections count.
 */
#include "platform/SingleInstance.h"

#include "tests/support/EnvGuard.h"
#include "tests/support/EventPump.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(SingleInstance, ASecondCopyEndsAndTheFirstComesForward) {
    QTemporaryDir folder;
    TSingleInstance first(folder.path());
    int forward = 0;
    first.OnComeForward = [&] { ++forward; };
    ASSERT_TRUE(first.Claim());
    TSingleInstance second(folder.path());
    EXPECT_FALSE(second.Claim());
    // The request reaches the first copy through the event loop, so the callback cannot run until
    // events are pumped.
    EXPECT_TRUE(PumpEventsUntil([&] { return forward == 1; }, 5000));
    // Copies with data folders of their own do not meet.
    QTemporaryDir other;
    TSingleInstance third(other.path());
    EXPECT_TRUE(third.Claim());
    EXPECT_NE(third.ServerName(), first.ServerName());
}

TEST(SingleInstance, SocketLivesInAFolderOfTheUserAlone) {
    EnvGuard runtime("XDG_RUNTIME_DIR");
    QTemporaryDir own, open;
    ASSERT_TRUE(own.isValid() && open.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(own.path()).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
    // A runtime folder is used just when its mode keeps others out: 0700 is taken, 0755 is passed
    // over, as is an unset variable. Whichever folder is chosen instead must meet the same checks
    // below.
    const struct {
        const char *Name;
        QString Runtime;
        bool Used;
    } cases[] = {{"own runtime folder", own.path(), true},
                 {"runtime folder others may enter", open.path(), false},
                 {"no runtime folder", QString(), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Runtime.isEmpty())
            runtime.Unset();
        else
            runtime.Set(QFile::encodeName(c.Runtime));
        TSingleInstance copy(QStringLiteral("/data"));
        const QFileInfo socket(copy.ServerName());
        ASSERT_TRUE(socket.isAbsolute()) << copy.ServerName().toStdString();
        EXPECT_EQ(socket.absolutePath() == c.Runtime, c.Used) << copy.ServerName().toStdString();
        struct stat st {};
        // Unlike stat, lstat does not follow a symbolic link, so a link in place of the folder
        // would fail the S_ISDIR check.
        ASSERT_EQ(::lstat(QFile::encodeName(socket.absolutePath()).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_TRUE(copy.Claim());
        EXPECT_TRUE(QFileInfo::exists(copy.ServerName()));
    }
}

TEST(SingleInstance, OnlyAPeerOfTheSameUserCounts) {
    int pair[2];
    // Both ends are created by this process, so the peer's user is our own.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(TSingleInstance::PeerIsUser(pair[0], ::getuid()));
    EXPECT_FALSE(TSingleInstance::PeerIsUser(pair[0], ::getuid() + 1));
    EXPECT_FALSE(TSingleInstance::PeerIsUser(-1, ::getuid()));
    ::close(pair[0]);
    ::close(pair[1]);
}
