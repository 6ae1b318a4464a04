#pragma once
// The upgrade check: one HTTPS request for the phone system's list of application files, the console
// package's version picked out of it and WM_UPDATE_AVAILABLE posted to the main window. Any failure
// ends the thread without a message; a reply over MaxReplyBytes or one not through by the deadline
// is traced too. It reads only its own copies of the login and the operator's user name.
#include "console/settings/LoginInfo.h"
#include "platform/Messages.h"
#include "platform/Thread.h"

#include <QString>

#include <cstdint>
#include <mutex>

class TUserListEntry;

class CheckUpdateThread final : public TThread {
public:
    // The reply is a list of a few file names: more than this is no list of ours.
    static constexpr std::uint64_t MaxReplyBytes = 64 * 1024;
    // The whole request, connection and handshake included.
    static constexpr int DefaultDeadlineMs = 60000;
    // For tests: the deadline of the checks started afterwards (0 restores the default).
    static void SetDeadlineMs(int ms);

    // Starts at once. Without an own user entry the login's user name is used.
    CheckUpdateThread(HWND window, const LoginInfo_t &login, const TUserListEntry *ownUser);
    // A running request is aborted, then the thread joined.
    ~CheckUpdateThread() override;
    void Stop();

    // The version the check found; empty when none (or not one the console accepts).
    QString OfferedVersion() const;
    // The copies the check works with; fixed from construction.
    const LoginInfo_t &Login() const { return m_Login; }
    const QString &UserName() const { return m_UserName; }

protected:
    void Execute() override;

private:
    const HWND m_Window;
    const LoginInfo_t m_Login;
    const QString m_UserName;
    const int m_DeadlineMs;
    mutable std::mutex m_Lock;
    QString m_OfferedVersion;
};
