#pragma once

#include "support/PeerProcess.h"

#include <QByteArray>
#include <QString>

// A proxy program with user and password on a free loopback port. Its connections onward leave from
// outgoingAddress, so a server can tell them from direct ones.
class TProxyPeer {
public:
    TProxyPeer(const QByteArray& user, const QByteArray& password, const QByteArray& outgoingAddress);
    virtual ~TProxyPeer() = default;

    bool Start();
    void Stop() { process.Stop(); }
    int Port() const { return port; }
    QString Error() const { return process.Error(); }

protected:
    // Starts the program listening on 127.0.0.1:port; false when it did not come up there.
    virtual bool StartOn(int port) = 0;

    QByteArray user;
    QByteArray password;
    QByteArray outgoingAddress;
    TPeerProcess process;

private:
    int port = 0;
};
