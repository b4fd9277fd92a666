/*
 * Turns a numeric address and a port into a bound socket in the constructor and closes that socket
 * in the destructor. One zeroed storage is read as IPv4 or IPv6, whichever form the text parses
 * as.
 */
#include "support/PortSharer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TPortSharer::TPortSharer(TKind kind, const char* address, int wantedPort) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    // inet_pton returns 1 just for valid numeric text, so a host name ends at the bare return
    // below: fd stays -1 and Bound() false.
    if (::inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(wantedPort));
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(wantedPort));
        length = sizeof *v6;
    } else {
        return;
    }
    fd = ::socket(storage.ss_family, (kind == Tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    // TCP counts as bound once it listens too; UDP needs bind alone.
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0 &&
            (kind == Udp || ::listen(fd, 16) == 0);
    if (!bound) return;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    port = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
}

TPortSharer::~TPortSharer() {
    if (fd >= 0) ::close(fd);
}
