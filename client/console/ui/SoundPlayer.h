#pragma once

#include <QString>

// Plays a wave file without waiting for it; a missing file or player is silent (no default sound).
void PlaySoundFile(const QString& path);
