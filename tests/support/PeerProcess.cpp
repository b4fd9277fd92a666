/*
 * Starts helper programs for tests and waits until they are ready, then stops them. The three
 * start methods share Launch and differ in the sign they wait for: an open port, a line of output
 * or a condition given by the caller. When that sign does not come in time or the program ends
 * early, they put its standard error into the error text and stop it. Two free functions pick and
 * probe TCP ports.
 */
#include "support/PeerProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Start-up waits are generous: they only guard against a peer that never comes up.
constexpr int kStartupMs = 15000;
}  // namespace

bool TPeerProcess::Launch(const QString& program, const QStringList& arguments) {
    if (!QFileInfo(program).isExecutable()) {
        error = program + " is not there";
        return false;
    }
    process.setProgram(program);
    process.setArguments(arguments);
    // Keeping the channels apart leaves standard output clean for matching lines and standard
    // error for the failure text.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(kStartupMs)) {
        error = program + ": " + process.errorString();
        return false;
    }
    return true;
}

bool TPeerProcess::StartAndWaitForPort(const QString& program, const QStringList& arguments,
                                       const QByteArray& address, int port) {
    if (!Launch(program, arguments)) return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kStartupMs) {
        // The probe is a real connection that is closed at once, so the peer sees one client come
        // and go before the test's own.
        if (PortAcceptsConnections(address, port)) return true;
        if (Ended()) break;
    }
    error = program + " did not listen on " + QString::fromLatin1(address) + ":" + QString::number(port) +
            ": " + QString::fromLocal8Bit(process.readAllStandardError());
    Stop();
    return false;
}

bool TPeerProcess::StartAndWaitForLine(const QString& program, const QStringList& arguments,
                                       const QByteArray& prefix, QByteArray& rest) {
    if (!Launch(program, arguments)) return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kStartupMs) {
        // Buffered lines are handled before the process state is looked at, so a line printed just
        // before the program ended is still found.
        if (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith(prefix)) {
                // With the prefix "listening on ", the line "listening on 40123" leaves "40123"
                // for the caller.
                rest = line.mid(prefix.size());
                return true;
            }
            continue;
        }
        if (process.state() == QProcess::NotRunning) break;
        process.waitForReadyRead(100);
    }
    error = program + " did not start: " + QString::fromLocal8Bit(process.readAllStandardError());
    Stop();
    return false;
}

bool TPeerProcess::StartAndWaitUntil(const QString& program, const QStringList& arguments,
                                     const std::function<bool()>& ready) {
    if (!Launch(program, arguments)) return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kStartupMs) {
        // The condition is asked again after each wait of up to 20 ms in Ended, so it should be
        // quick and bear repeated calls.
        if (ready()) return true;
        if (Ended()) break;
    }
    error = program + " did not start: " + QString::fromLocal8Bit(process.readAllStandardError());
    Stop();
    return false;
}

// The wait of up to 20 ms also paces the loops that call this. The state is checked as well
// because waitForFinished returns false for a process that has already ended.
bool TPeerProcess::Ended() {
    // Waiting on the process (rather than sleeping) is what notices that it ended: its state follows only
    // when its end is seen.
    return process.waitForFinished(20) || process.state() == QProcess::NotRunning;
}

void TPeerProcess::Stop() {
    // Makes a second call harmless, as when a test stops the peer and the owner's destructor does
    // so again.
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    // The program gets five seconds to end on request before it is killed.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Binds to port 0 so that the system chooses, reads the chosen number back and closes the socket.
// Nothing holds the port afterwards, so the caller should use it soon; 0 means that none could be
// had.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// True only if a TCP connection to the IPv4 address is made; the address must be numeric, as
// inet_pton does not resolve names.
bool PortAcceptsConnections(const QByteArray& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.constData(), &target.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0;
    ::close(fd);
    return ok;
}
