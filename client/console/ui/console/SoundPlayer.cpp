#include "console/ui/console/SoundPlayer.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

void PlaySoundFile(const QString& path) {
    if (!QFileInfo(path).isFile()) return;
    // The ALSA player runs on its own; when it is not installed the notice simply stays silent.
    QProcess::startDetached("aplay", {"-q", path});
}

TSoundPlayer::TSoundPlayer(QObject* parent, const QString& program)
    : QObject(parent), program(program), limit(new QTimer(this)) {
    limit->setSingleShot(true);
    limit->setInterval(kMaxPlayMs);
    connect(limit, &QTimer::timeout, this, &TSoundPlayer::Stop);
}

TSoundPlayer::~TSoundPlayer() {
    Stop();
}

bool TSoundPlayer::IsPlaying() const {
    return player != nullptr;
}

void TSoundPlayer::Play(const QString& path) {
    if (player || !QFileInfo(path).isFile()) return;
    player = new QProcess(this);
    QProcess* started = player;
    const auto ended = [this, started] {
        if (player != started) return;
        player = nullptr;
        limit->stop();
        started->deleteLater();
    };
    connect(started, &QProcess::finished, this, ended);
    connect(started, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        // A player that is not installed is silence; a running one ends through finished.
        if (error == QProcess::FailedToStart) ended();
    });
    limit->start();
    player->start(program, {"-q", path});
}

void TSoundPlayer::Stop() {
    if (!player) return;
    QProcess* stopping = player;
    player = nullptr;
    limit->stop();
    stopping->disconnect(this);
    stopping->kill();
    stopping->waitForFinished(1000);
    stopping->deleteLater();
}
