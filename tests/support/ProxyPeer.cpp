#include "support/ProxyPeer.h"

TProxyPeer::TProxyPeer(const QByteArray& user, const QByteArray& password, const QByteArray& outgoingAddress)
    : user(user), password(password), outgoingAddress(outgoingAddress) {}

bool TProxyPeer::Start() {
    // The free port may be taken between the probe and the start; a second try covers that.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port = FreeLoopbackPort();
        if (StartOn(port)) return true;
    }
    return false;
}
