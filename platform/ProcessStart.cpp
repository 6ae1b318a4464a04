/*
 * Starts a program with posix_spawn and feeds it its input through a pipe. The pipe and the
 * argument texts are prepared first, then the child is spawned, and only then does the parent
 * write the bytes and close its end, which gives the child its end of file.
 */
#include "platform/ProcessStart.h"

#include "platform/SigPipeGuard.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

void WriteAll(int fd, const std::string &bytes) {
    // An updater that ends early must not take the console down with SIGPIPE.
    TSigPipeGuard guard;
    // A pipe may take only part of the bytes, so the rest is offered again. With a full pipe this
    // blocks until the child reads or ends.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

bool StartDetachedWithInput(const QString &program, const QStringList &arguments, const std::string &input,
                            pid_t *pid) {
    int fds[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise never see its
    // input end.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<std::size_t>(arguments.size()) + 1);
    texts.push_back(path);
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    // Pointers into texts, taken once that list is complete; texts must stay unchanged until the
    // spawn is done.
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // dup2 leaves the new descriptor 0 open across exec; both pipe ends themselves close there.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    sigset_t none;
    // Blocked and ignored signals survive an exec, so the child gets an empty mask and the default
    // SIGPIPE.
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int rc = posix_spawn(&child, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[0]);
    // posix_spawn returns its error code instead of setting errno.
    if (rc != 0) {
        ::close(fds[1]);
        return false;
    }
    WriteAll(fds[1], input);
    ::close(fds[1]);
    if (pid)
        *pid = child;
    return true;
}
