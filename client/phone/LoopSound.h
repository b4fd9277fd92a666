#pragma once

#include <QObject>
#include <QString>

class QProcess;

// A wave file played again and again without waiting for it, until stopped. A missing file or player is
// silent; there is no default sound.
class TLoopSound : public QObject {
    Q_OBJECT
public:
    explicit TLoopSound(QObject* parent = nullptr);
    ~TLoopSound() override;

    void Play(const QString& waveFile);
    void Stop();
    bool IsPlaying() const { return player != nullptr; }

private:
    void Start();

    QString file;
    QProcess* player = nullptr;
};
