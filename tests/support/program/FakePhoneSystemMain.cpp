// The fake phone system as a program of its own, so that demo mode runs on a machine without a phone
// system: it listens on 127.0.0.1, accepts the link of any user and keeps it open, answering pings.
// Call control and data files are answered by the console's own demo engine.
//
//   FakePhoneSystem [--host 127.0.0.1] [--port N]
//
// With port 0 (the default) a free port is chosen. The port is printed as "PORT=<n>" once the
// program listens; it runs until it is interrupted or terminated.
#include "tests/support/FakePhoneSystem.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>

namespace {

constexpr const char kLoopback[] = "127.0.0.1";
// What the fake records for tests is let go of this often, so that a long demo does not grow.
constexpr int kHousekeepingSeconds = 60;

int Usage(const char *program) {
    std::fprintf(stderr, "usage: %s [--host %s] [--port N]\n", program, kLoopback);
    return 2;
}

bool ParsePort(const char *text, std::uint16_t &port) {
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    FakePhoneSystemOptions options;
    options.BindAddress = kLoopback;
    options.Port = 0;
    // Over plain TCP the console asks without credentials first; the link is accepted then, for any
    // demo user, as a phone system without authentication would.
    options.Script = FakeUpgradeScript::Accept;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            if (!ParsePort(argv[++i], options.Port))
                return Usage(argv[0]);
        } else if (arg == "--host" && i + 1 < argc) {
            if (std::strcmp(argv[++i], kLoopback) != 0) {
                std::fprintf(stderr, "%s: only %s is served\n", argv[0], kLoopback);
                return 2;
            }
        } else {
            return Usage(argv[0]);
        }
    }

    // Blocked before the server's threads start, so that they inherit the mask and only the wait
    // below takes these signals.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    try {
        FakePhoneSystem phone(options);
        std::printf("PORT=%u\n", static_cast<unsigned>(phone.Port()));
        std::fflush(stdout);
        for (;;) {
            timespec wait{kHousekeepingSeconds, 0};
            const int signal = sigtimedwait(&stop, nullptr, &wait);
            if (signal > 0)
                break;
            if (signal < 0 && errno != EAGAIN && errno != EINTR)
                break;
            phone.ClearRecords();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
