#include "Microsocks.h"

TMicrosocks::TMicrosocks(const QByteArray& user, const QByteArray& password,
                         const QByteArray& outgoingAddress)
    : user(user), password(password), outgoingAddress(outgoingAddress) {}

bool TMicrosocks::Start() {
    // The free port may be taken between the probe and the start; a second try covers that.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port = FreeLoopbackPort();
        const QStringList arguments = {"-i", "127.0.0.1",
                                       "-p", QString::number(port),
                                       "-u", QString::fromLatin1(user),
                                       "-P", QString::fromLatin1(password),
                                       "-b", QString::fromLatin1(outgoingAddress)};
        if (process.StartAndWaitForPort("/usr/bin/microsocks", arguments, "127.0.0.1", port)) return true;
    }
    return false;
}
