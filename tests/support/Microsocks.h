#pragma once

#include "PeerProcess.h"

#include <QByteArray>

// microsocks as a SOCKS5 proxy with user and password on a free loopback port. Its connections onward
// leave from outgoingAddress, so a server can tell them from direct ones.
class TMicrosocks {
public:
    TMicrosocks(const QByteArray& user, const QByteArray& password, const QByteArray& outgoingAddress);

    bool Start();
    void Stop() { process.Stop(); }
    int Port() const { return port; }
    QString Error() const { return process.Error(); }

private:
    QByteArray user;
    QByteArray password;
    QByteArray outgoingAddress;
    TPeerProcess process;
    int port = 0;
};
