// The fake phone system as a program of its own, listening on 127.0.0.1.
//
//   FakePhoneSystem [--phone-system [--users N] [--entries N] [--portal-host NAME]] [--host 127.0.0.1]
//                   [--port N]
//
// By default it serves demo mode on a machine without a phone system: it accepts the link of any user
// and keeps it open, answering pings; call control and data files are answered by the console's own
// demo engine. With --phone-system it answers like a small phone system: the link of one user, whose
// name and password it takes from FAKE_PHONE_USER and FAKE_PHONE_PASSWORD in its environment (never
// from its arguments, which every user of the machine can read), the call-control session and the
// data files of the fixtures. Beside it runs a portal messaging server on 127.0.0.1 that takes the
// same user and password, named as the portal's primary server in "nasystemw/pultra_addresses".
//
// --users and --entries make it a big phone system: N more users in the user list after the
// fixtures' own, and a directory list of N entries. --portal-host names the portal in the addresses
// file by that host name instead of 127.0.0.1, for the console to look up.
//
// With port 0 (the default) a free port is chosen. The port is printed as "PORT=<n>" once the
// program listens; in phone-system mode a line follows for each link opened and closed and each file
// asked for. It runs until it is interrupted or terminated. No credential is written out.
//
// In phone-system mode a line "broadcast <hex bytes>" on its standard input (bytes as hex pairs, blanks
// between them allowed) is sent as a busy-lamp broadcast on the open link; "BROADCAST <n>" follows
// with the number of status bytes sent. A line "im <sender> <text>" (the sender a user name of the
// fixtures, such as Extn202, or a messaging address) sends the text as an instant message from that
// sender to the operator logged in to the portal; "IM <sender's address>" follows. A line
// "close <hex bytes>" (a status code and a reason, or nothing) ends the link with a standard close
// frame of that payload, as a gateway in front of a phone system would; "CLOSE <n>" follows. A line
// "silent" makes it go silent with TCP open, as a hung phone system behind a proxy: it reads what
// comes and answers nothing, also on new connections; "SILENT" follows. A line "answer" ends that for
// the connections that come next; "ANSWERING" follows.
#include "tests/support/FakePhoneSystem.h"
#include "tests/support/SmallPhoneSystem.h"
#include "tests/support/SmallPortal.h"

#include <signal.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char kLoopback[] = "127.0.0.1";
// What the fake records for tests is let go of this often, so that a long demo does not grow.
constexpr int kHousekeepingSeconds = 60;

int Usage(const char *program) {
    std::fprintf(
        stderr,
        "usage: %s [--phone-system [--users N] [--entries N] [--portal-host NAME]] [--host %s] [--port N]\n",
        program, kLoopback);
    return 2;
}

// A list size: 0 to a million.
bool ParseCount(const char *text, int &count) {
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 1000000)
        return false;
    count = static_cast<int>(value);
    return true;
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

// Lines come from the server's thread and from the main thread.
void PrintLine(const std::string &line) {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A variable of the environment that is set and not empty.
const char *Credential(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The hex pairs of a line that starts with the command (none only when `empty` allows it); false for
// anything else.
bool ParseHexCommand(const std::string &line, const std::string &command, bool empty,
                     std::vector<std::uint8_t> &bytes) {
    if (line.compare(0, command.size(), command) != 0)
        return false;
    std::string digits;
    for (std::size_t i = command.size(); i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        digits += c;
    }
    if ((digits.empty() && !empty) || digits.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return true;
}

// The sender and the text of an "im" line; false for anything else.
bool ParseInstantMessage(std::string line, std::string &sender, std::string &text) {
    static const std::string command = "im ";
    if (line.compare(0, command.size(), command) != 0)
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::size_t from = line.find_first_not_of(' ', command.size());
    const std::size_t end = line.find(' ', from);
    if (from == std::string::npos || end == std::string::npos)
        return false;
    sender = line.substr(from, end - from);
    const std::size_t start = line.find_first_not_of(' ', end);
    text = start == std::string::npos ? std::string() : line.substr(start);
    return !text.empty();
}

// What the standard input's commands go to; null once it is gone.
std::mutex g_CommandLock;
SmallPhoneSystem *g_BroadcastTarget = nullptr;
SmallPortal *g_Portal = nullptr;

void SendInstantMessage(const std::string &sender, const std::string &text) {
    const std::string address = SmallPortal::SenderAddress(sender);
    if (address.empty()) {
        std::fprintf(stderr, "im: unknown sender: %s\n", sender.c_str());
        return;
    }
    std::lock_guard<std::mutex> guard(g_CommandLock);
    if (g_Portal && g_Portal->SendMessage(address, text))
        PrintLine("IM " + address);
    else
        std::fprintf(stderr, "im: no messaging client is connected\n");
}

// Reads the standard input until it ends; left running when the program ends first.
void ReadCommands() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<std::uint8_t> bytes;
        std::string sender, text;
        if (ParseInstantMessage(line, sender, text)) {
            SendInstantMessage(sender, text);
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "silent" || line == "answer") {
            std::lock_guard<std::mutex> guard(g_CommandLock);
            if (g_BroadcastTarget) {
                g_BroadcastTarget->Phone().SetSilent(line == "silent");
                PrintLine(line == "silent" ? "SILENT" : "ANSWERING");
            }
            continue;
        }
        if (ParseHexCommand(line, "close", true, bytes)) {
            std::lock_guard<std::mutex> guard(g_CommandLock);
            if (bytes.size() <= 125 && g_BroadcastTarget && g_BroadcastTarget->Phone().SendClose(bytes))
                PrintLine("CLOSE " + std::to_string(bytes.size()));
            else
                std::fprintf(stderr, "close: no console is logged in, or more than 125 bytes\n");
            continue;
        }
        if (!ParseHexCommand(line, "broadcast", false, bytes)) {
            std::fprintf(stderr, "unknown command: %s\n", line.c_str());
            continue;
        }
        std::lock_guard<std::mutex> guard(g_CommandLock);
        if (g_BroadcastTarget && g_BroadcastTarget->Files().SendBroadcast(bytes))
            PrintLine("BROADCAST " + std::to_string(bytes.size()));
        else
            std::fprintf(stderr, "broadcast: no console is logged in\n");
    }
}

} // namespace

int main(int argc, char **argv) {
    FakePhoneSystemOptions options;
    options.BindAddress = kLoopback;
    options.Port = 0;
    // Over plain TCP the console asks without credentials first; the link is accepted then, for any
    // demo user, as a phone system without authentication would.
    options.Script = FakeUpgradeScript::Accept;
    bool phoneSystemMode = false;
    int bigUsers = 0;
    int bigEntries = 0;
    QString portalHost = QString::fromLatin1(kLoopback);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--phone-system") {
            phoneSystemMode = true;
        } else if ((arg == "--users" || arg == "--entries") && i + 1 < argc) {
            if (!ParseCount(argv[++i], arg == "--users" ? bigUsers : bigEntries))
                return Usage(argv[0]);
        } else if (arg == "--portal-host" && i + 1 < argc) {
            portalHost = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--port" && i + 1 < argc) {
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
    const char *user = Credential("FAKE_PHONE_USER");
    const char *password = Credential("FAKE_PHONE_PASSWORD");
    if (phoneSystemMode && (user == nullptr || password == nullptr)) {
        std::fprintf(stderr,
                     "%s: --phone-system needs FAKE_PHONE_USER and FAKE_PHONE_PASSWORD in the environment\n",
                     argv[0]);
        return 2;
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
        std::unique_ptr<FakePhoneSystem> demo;
        std::unique_ptr<SmallPhoneSystem> phoneSystem;
        std::unique_ptr<SmallPortal> portal;
        std::uint16_t port;
        std::function<void()> housekeeping;
        if (phoneSystemMode) {
            phoneSystem = std::make_unique<SmallPhoneSystem>(user, password, options.Port, PrintLine);
            if (bigUsers > 0 || bigEntries > 0)
                phoneSystem->ServeBigLists(bigUsers, bigEntries);
            portal = std::make_unique<SmallPortal>(user, password);
            portal->Serve(phoneSystem->Files(), portalHost);
            port = phoneSystem->Port();
            housekeeping = [&] {
                phoneSystem->ClearRecords();
                portal->Server().ClearRecords();
            };
            {
                std::lock_guard<std::mutex> guard(g_CommandLock);
                g_BroadcastTarget = phoneSystem.get();
                g_Portal = portal.get();
            }
            std::thread(ReadCommands).detach();
        } else {
            demo = std::make_unique<FakePhoneSystem>(options);
            port = demo->Port();
            housekeeping = [&] { demo->ClearRecords(); };
        }
        PrintLine("PORT=" + std::to_string(port));
        for (;;) {
            timespec wait{kHousekeepingSeconds, 0};
            const int signal = sigtimedwait(&stop, nullptr, &wait);
            if (signal > 0)
                break;
            if (signal < 0 && errno != EAGAIN && errno != EINTR)
                break;
            housekeeping();
        }
        std::lock_guard<std::mutex> guard(g_CommandLock);
        g_BroadcastTarget = nullptr;
        g_Portal = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
