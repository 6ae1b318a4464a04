#pragma once
// One running copy per user and data folder: the first copy listens on a local socket named after
// both; a later copy asks it to come forward and ends. The socket is open to the same user only
// and takes one request.
#include <QObject>
#include <QString>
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
    QString ServerName() const { return m_ServerName; }
    // Raised in the first copy when a later one asks it to come forward.
    std::function<void()> OnComeForward;
    static constexpr const char *Request = "come forward\n";

private:
    QString m_ServerName;
    QLocalServer *m_Server = nullptr;
};
