/*
 * Starts microsocks on loopback at the given port with the configured user, password and outgoing
 * address, and succeeds once that port accepts connections.
 */
#include "support/Microsocks.h"

#include <QStringList>

bool TMicrosocks::StartOn(int port) {
    const QStringList arguments = {"-i", "127.0.0.1",
                                   "-p", QString::number(port),
                                   "-u", QString::fromLatin1(user),
                                   "-P", QString::fromLatin1(password),
                                   "-b", QString::fromLatin1(outgoingAddress)};
    return process.StartAndWaitForPort("/usr/bin/microsocks", arguments, "127.0.0.1", port);
}
