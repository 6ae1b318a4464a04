#pragma once
// A small sound player: a file, open, play, close and a notice when playing has ended. The
// multimedia backend is made at the first play only, so a program or test that never plays never
// loads it. A missing device or file is silent.
#include <QObject>
#include <QString>
#include <functional>

class QAudioOutput;
class QMediaPlayer;

class TMediaPlayer : public QObject {
public:
    explicit TMediaPlayer(QObject *owner = nullptr, const QString &name = QString());
    ~TMediaPlayer() override;
    TMediaPlayer(const TMediaPlayer &) = delete;
    TMediaPlayer &operator=(const TMediaPlayer &) = delete;

    QString FileName() const { return m_FileName; }
    void SetFileName(const QString &fileName) { m_FileName = fileName; }
    // False, quietly, when the file does not exist.
    bool Open();
    bool IsOpen() const { return m_Open; }
    void Play();
    void Stop();
    void Close();
    bool BackendMade() const { return m_Player != nullptr; }
    // Raised once each time playing ends (at the end of the sound or when it cannot be played).
    std::function<void(QObject *Sender)> OnNotify;

private:
    void MakeBackend();
    QString m_FileName;
    bool m_Open = false;
    QMediaPlayer *m_Player = nullptr;
    QAudioOutput *m_Output = nullptr;
};
