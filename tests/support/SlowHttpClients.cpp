#include "support/SlowHttpClients.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kTickMs = 20;

struct TSlowConnection {
    int Fd = -1;
    bool Trickling = false;
    bool Connected = false;
    int LinesSent = 0;
    std::chrono::steady_clock::time_point NextLine;
};

int StartConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TSlowHttpClients::TSlowHttpClients(int port, int trickling, int idle, int lineIntervalMs, int boundMs)
    : thread([=, this] { Run(port, trickling, idle, lineIntervalMs, boundMs); }) {}

TSlowHttpClients::~TSlowHttpClients() {
    Stop();
}

void TSlowHttpClients::Stop() {
    stopAsked = true;
    if (thread.joinable()) thread.join();
}

void TSlowHttpClients::Run(int port, int trickling, int idle, int lineIntervalMs, int boundMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(boundMs);
    std::vector<TSlowConnection> connections(trickling + idle);
    for (int i = 0; i < trickling; ++i) connections[i].Trickling = true;

    while (!stopAsked && Clock::now() < end) {
        const Clock::time_point now = Clock::now();
        int connected = 0;
        for (TSlowConnection& c : connections) {
            if (c.Fd < 0) {
                c.Fd = StartConnect(port);
                c.Connected = false;
                c.LinesSent = 0;
                c.NextLine = now;
                continue;
            }
            pollfd state{c.Fd, static_cast<short>(POLLIN | (c.Connected ? 0 : POLLOUT)), 0};
            ::poll(&state, 1, 0);
            if (!c.Connected && (state.revents & POLLOUT) && !(state.revents & (POLLERR | POLLHUP))) {
                int failure = 0;
                socklen_t length = sizeof failure;
                ::getsockopt(c.Fd, SOL_SOCKET, SO_ERROR, &failure, &length);
                c.Connected = failure == 0;
            }
            // Whatever the listener sends means it is done with the connection: a refusal or a close.
            char sink[512];
            const bool ended = (state.revents & (POLLERR | POLLHUP)) ||
                               ((state.revents & POLLIN) && ::recv(c.Fd, sink, sizeof sink, 0) >= 0);
            if (ended) {
                if (c.Connected) ++closed;
                ::close(c.Fd);
                c.Fd = -1;
                continue;
            }
            if (!c.Connected) continue;
            ++connected;
            if (c.Trickling && now >= c.NextLine) {
                const std::string line = c.LinesSent == 0
                                             ? "GET /userinfo?tel=1 HTTP/1.1\r\n"
                                             : "X-Slow-" + std::to_string(c.LinesSent) + ": 1\r\n";
                ::send(c.Fd, line.data(), line.size(), MSG_NOSIGNAL);
                ++c.LinesSent;
                c.NextLine = now + std::chrono::milliseconds(lineIntervalMs);
            }
        }
        open = connected;
        ::poll(nullptr, 0, kTickMs);
    }
    running = false;
    for (TSlowConnection& c : connections)
        if (c.Fd >= 0) ::close(c.Fd);
    open = 0;
}
