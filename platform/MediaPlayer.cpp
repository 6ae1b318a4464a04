/*
 * Plays one local sound file through Qt Multimedia. Open only checks that the path is a regular
 * file and sets the flag Play needs; Play makes the player and its audio output on first use, then
 * hands over the file name.
 */
#include "platform/MediaPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

TMediaPlayer::TMediaPlayer(QObject *owner, const QString &name) : QObject(owner) {
    setObjectName(name);
}

TMediaPlayer::~TMediaPlayer() = default;

bool TMediaPlayer::Open() {
    m_Open = !m_FileName.isEmpty() && QFileInfo(m_FileName).isFile();
    return m_Open;
}

// Both objects are children of this one, so Qt deletes them with it. The early return keeps the
// signals from being connected twice.
void TMediaPlayer::MakeBackend() {
    if (m_Player)
        return;
    m_Player = new QMediaPlayer(this);
    m_Output = new QAudioOutput(this);
    m_Player->setAudioOutput(m_Output);
    connect(m_Player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if ((status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) && OnNotify)
            OnNotify(this);
    });
    connect(m_Player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &) {
        if (error != QMediaPlayer::NoError && OnNotify)
            OnNotify(this);
    });
}

void TMediaPlayer::Play() {
    if (!m_Open)
        return;
    MakeBackend();
    m_Player->setSource(QUrl::fromLocalFile(m_FileName));
    m_Player->play();
}

void TMediaPlayer::Stop() {
    if (m_Player)
        m_Player->stop();
}

void TMediaPlayer::Close() {
    Stop();
    if (m_Player)
        m_Player->setSource(QUrl());
    m_Open = false;
}
