/*
 * Checks and splits a SIP host text, and finds the local IPv4 address that faces a given host. The
 * second task uses the first: the split name is parsed or looked up, the system's routing is asked
 * for the source address, and the network interfaces serve as fallback.
 */
#include "phone/SipAddress.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

bool SplitSipHostPort(const QByteArray& text, QByteArray& host, int& port) {
    const int colon = text.indexOf(':');
    host = colon < 0 ? text : text.left(colon);
    port = 0;
    if (host.isEmpty()) return false;
    for (char c : host)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
              c == '-'))
            return false;
    if (colon < 0) return true;
    bool ok = false;
    // Everything after the first colon must be a number from 1 to 65535: "pbx:5080" gives 5080,
    // while "pbx:" and "pbx:1:2" fail.
    port = text.mid(colon + 1).toInt(&ok);
    return ok && port > 0 && port <= 65535;
}

QByteArray LocalAddressToward(const QByteArray& host) {
    QByteArray name;
    int port = 0;
    QHostAddress target;
    // A numeric address skips the look-up; fromName blocks the caller until the resolver answers.
    if (SplitSipHostPort(host, name, port) && !target.setAddress(QString::fromLatin1(name))) {
        const QHostInfo info = QHostInfo::fromName(QString::fromLatin1(name));
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                target = a;
                break;
            }
    }
    if (target.protocol() == QAbstractSocket::IPv4Protocol) {
        if (target.isLoopback()) return "127.0.0.1";
        // The address the system would send from toward the registrar.
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd >= 0) {
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(quint16(port ? port : 5060));
            sa.sin_addr.s_addr = htonl(target.toIPv4Address());
            sockaddr_in local{};
            socklen_t length = sizeof local;
            QByteArray found;
            // Connecting a datagram socket sends nothing; it only makes the system pick a route
            // and a local address, which getsockname then reads.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
                found = QHostAddress(ntohl(local.sin_addr.s_addr)).toString().toLatin1();
            ::close(fd);
            if (!found.isEmpty()) return found;
        }
    }
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString().toLatin1();
    return "127.0.0.1";
}
