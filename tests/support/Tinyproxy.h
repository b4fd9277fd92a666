#pragma once

#include "PeerProcess.h"

#include <QByteArray>
#include <QTemporaryDir>

// tinyproxy as an HTTP proxy with basic authentication on a free loopback port. Its connections onward
// leave from outgoingAddress, so a server can tell them from direct ones.
class TTinyproxy {
public:
    TTinyproxy(const QByteArray& user, const QByteArray& password, const QByteArray& outgoingAddress);

    bool Start();
    void Stop() { process.Stop(); }
    int Port() const { return port; }
    QString Error() const { return process.Error(); }

private:
    QByteArray user;
    QByteArray password;
    QByteArray outgoingAddress;
    QTemporaryDir dir;
    TPeerProcess process;
    int port = 0;
};
