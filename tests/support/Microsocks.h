#pragma once

#include "support/ProxyPeer.h"

// microsocks as a SOCKS5 proxy with user and password.
class TMicrosocks : public TProxyPeer {
public:
    using TProxyPeer::TProxyPeer;

protected:
    bool StartOn(int port) override;
};
