#pragma once

#include "support/WaitUntil.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// The stand-in messaging server "qk-chatbed" run for one test on a free loopback port, driven through its
// control lines.
class TChatbed {
public:
    TChatbed() = default;
    ~TChatbed() { Stop(); }

    // Starts the server with the agents of the JSON text (UTF-8).
    bool Start(const QByteArray& agentsJson);
    void Stop();
    int Port() const { return port; }
    QString Error() const { return error; }

    // Sends one control line and waits for its answer; true for "ok".
    bool Command(const QByteArray& line);
    // Waits until the server has printed an event line equal to line (events already seen count).
    bool WaitForEvent(const QByteArray& line);
    bool HasEvent(const QByteArray& line);
    QList<QByteArray> Events();

private:
    void ReadLines();

    QProcess process;
    QTemporaryDir dir;
    QList<QByteArray> events;
    QList<QByteArray> answers;
    int port = 0;
    QString error;
};
