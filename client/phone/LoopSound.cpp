#include "phone/LoopSound.h"

#include <QFileInfo>
#include <QProcess>

TLoopSound::TLoopSound(QObject* parent) : QObject(parent) {}

TLoopSound::~TLoopSound() {
    Stop();
}

void TLoopSound::Play(const QString& waveFile) {
    Stop();
    if (!QFileInfo(waveFile).isFile()) return;
    file = waveFile;
    Start();
}

void TLoopSound::Start() {
    player = new QProcess(this);
    QProcess* started = player;
    connect(started, &QProcess::finished, this, [this, started](int exitCode, QProcess::ExitStatus status) {
        if (player != started) return;
        player->deleteLater();
        player = nullptr;
        // Only a clean end starts the next round; a player that fails would otherwise spin.
        if (status == QProcess::NormalExit && exitCode == 0) Start();
    });
    connect(started, &QProcess::errorOccurred, this, [this, started](QProcess::ProcessError error) {
        if (player != started || error != QProcess::FailedToStart) return;
        player->deleteLater();
        player = nullptr;
    });
    // The ALSA player; when it is not installed the ring stays silent.
    player->start("aplay", {"-q", file});
}

void TLoopSound::Stop() {
    if (!player) return;
    QProcess* stopping = player;
    player = nullptr;
    stopping->disconnect(this);
    stopping->kill();
    stopping->waitForFinished(1000);
    stopping->deleteLater();
}
