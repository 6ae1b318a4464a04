#pragma once
// OpenSSL writes to the socket with write(), which raises SIGPIPE on a closed connection. The guard
// holds the signal back in this thread during the call and takes away a SIGPIPE it caused.
#include <pthread.h>
#include <signal.h>
#include <time.h>

class TSigPipeGuard {
public:
    TSigPipeGuard() {
        sigemptyset(&m_Set);
        sigaddset(&m_Set, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_WasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_Set, &m_Old);
    }
    ~TSigPipeGuard() {
        if (!m_WasPending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec zero{0, 0};
                sigtimedwait(&m_Set, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_Old, nullptr);
    }
    TSigPipeGuard(const TSigPipeGuard &) = delete;
    TSigPipeGuard &operator=(const TSigPipeGuard &) = delete;

private:
    sigset_t m_Set;
    sigset_t m_Old;
    bool m_WasPending = false;
};
