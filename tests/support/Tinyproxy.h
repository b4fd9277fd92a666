#pragma once

#include "support/ProxyPeer.h"

#include <QTemporaryDir>

// tinyproxy as an HTTP proxy with basic authentication.
class TTinyproxy : public TProxyPeer {
public:
    using TProxyPeer::TProxyPeer;
    // The program stops before the folder of its configuration goes.
    ~TTinyproxy() override { Stop(); }

protected:
    bool StartOn(int port) override;

private:
    QTemporaryDir dir;
};
