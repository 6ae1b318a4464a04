/*
 * Reads one line as a password and converts typed bytes to UTF-8. On a terminal, the current
 * settings are saved, the echo goes off, the line is read and the settings come back. The normal
 * path and the signal handler share the saved settings and one flag, so whichever runs restores
 * them. Conversion is a separate step that depends on the locale already being set.
 */
#include "adminpassword/PasswordPrompt.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct termios g_Saved {};
volatile sig_atomic_t g_EchoOff = 0;

void RestoreEcho() {
    if (g_EchoOff) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_Saved);
        g_EchoOff = 0;
    }
}

// Ctrl-C (or a hang-up) while the echo is off must not leave the terminal without it.
void OnSignal(int signal) {
    RestoreEcho();
    // With the default action back, the raised signal ends the process as if it had not been
    // caught.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool EchoOff() {
    if (tcgetattr(STDIN_FILENO, &g_Saved) != 0)
        return false;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal, OnSignal);
    struct termios quiet = g_Saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    // Set before the terminal changes, so that a signal arriving between the two steps still
    // restores it.
    g_EchoOff = 1;
    return tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
}

} // namespace

std::optional<std::string> ReadPassword(const char *prompt) {
    const bool terminal = isatty(STDIN_FILENO) == 1;
    if (terminal) {
        // The echo goes off before the prompt shows, so that nothing typed after it is echoed.
        if (!EchoOff()) {
            RestoreEcho();
            return std::nullopt;
        }
        std::fputs(prompt, stderr);
        std::fflush(stderr);
    }
    char *line = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = getline(&line, &capacity, stdin);
    if (terminal)
        RestoreEcho();
    std::optional<std::string> password;
    if (length >= 0) {
        std::size_t end = static_cast<std::size_t>(length);
        if (end > 0 && line[end - 1] == '\n')
            --end;
        if (end > 0 && line[end - 1] == '\r')
            --end;
        // For "abc\r\n", length 5 shrinks to 3. An empty line gives an empty password, not none.
        password.emplace(line, end);
    }
    if (line) {
        OPENSSL_cleanse(line, capacity);
        std::free(line);
    }
    return password;
}

void WipePassword(std::string &password) {
    // The characters go first, because clear() only resets the length.
    if (!password.empty())
        OPENSSL_cleanse(password.data(), password.size());
    password.clear();
}

std::optional<std::string> TypedTextAsUtf8(const std::string &typed, std::string &charset) {
    charset = nl_langinfo(CODESET);
    const iconv_t converter = iconv_open("UTF-8", charset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // No "//IGNORE" or "//TRANSLIT": a byte that is not text in the character set fails the whole.
    std::string out(typed.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(typed.data());
    std::size_t inLeft = typed.size();
    char *to = out.data();
    std::size_t outLeft = out.size();
    // The second call, without input, writes out any closing state a stateful character set needs.
    const bool converted = iconv(converter, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) &&
                           iconv(converter, nullptr, nullptr, &to, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!converted || inLeft != 0) {
        WipePassword(out);
        return std::nullopt;
    }
    // One Latin-1 byte 0xE9 gets an 8-byte buffer, leaves 6 unused and is cut to 2.
    out.resize(out.size() - outLeft);
    return out;
}
