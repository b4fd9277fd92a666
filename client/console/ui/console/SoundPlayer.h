#pragma once

#include <QObject>
#include <QString>

class QProcess;
class QTimer;

// Plays a wave file without waiting for it; a missing file or player is silent (no default sound).
void PlaySoundFile(const QString& path);

// Plays wave files one at a time: while a sound plays, further ones are not started, so a burst of
// messages rings once instead of starting a player each. A player that does not end within kMaxPlayMs is
// stopped, so a stuck one cannot silence the desk for good.
class TSoundPlayer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPlayMs = 10000;

    // program: the player, given "-q" and the file.
    explicit TSoundPlayer(QObject* parent = nullptr, const QString& program = "aplay");
    ~TSoundPlayer() override;

    void Play(const QString& path);
    bool IsPlaying() const;

private:
    void Stop();

    QString program;
    QProcess* player = nullptr;
    QTimer* limit;
};
