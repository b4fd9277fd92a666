#include "SoundPlayer.h"

#include <QFileInfo>
#include <QProcess>

void PlaySoundFile(const QString& path) {
    if (!QFileInfo(path).isFile()) return;
    // The ALSA player runs on its own; when it is not installed the notice simply stays silent.
    QProcess::startDetached("aplay", {"-q", path});
}
