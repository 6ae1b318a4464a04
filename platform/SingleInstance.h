#pragma once
// One running copy per user and data folder: the first copy listens on a local socket named after
// both, in the user's own runtime folder (mode 0700); a later copy asks it to come forward and ends.
// Only a process of the same user counts on either side (its peer credentials say so); an answer
// from anyone else is ignored and this copy starts as the first.
#include <QObject>
#include <QString>

#include <sys/types.h>

#include <functional>

class QLocalServer;

class TSingleInstance : public QObject {
public:
    // The key names the user's copy, for instance its data folder.
    explicit TSingleInstance(const QString &key, QObject *parent = nullptr);
    ~TSingleInstance() override;
    TSingleInstance(const TSingleInstance &) = delete;
    TSingleInstance &operator=(const TSingleInstance &) = delete;

    // True when this is the first copy (it now listens); false after another copy was asked to
    // come forward.
    bool Claim();
    // The socket's path; empty when the user has no private folder for it (the copy then runs
    // alone).
    QString ServerName() const { return m_ServerName; }
    // Raised in the first copy when a later one asks it to come forward.
    std::function<void()> OnComeForward;
    static constexpr const char *Request = "come forward\n";

    // The folder of the socket: $XDG_RUNTIME_DIR when it is the user's own with mode 0700, else a
    // folder of that kind made in the temporary folder; empty when neither can be had.
    static QString PrivateRuntimeFolder();
    // True when the peer of the connected local socket fd runs as user uid.
    static bool PeerIsUser(int fd, uid_t uid);

private:
    QString m_ServerName;
    QLocalServer *m_Server = nullptr;
};
