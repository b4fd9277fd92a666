/*
 * Plays the server side for fuzzed clients on a loopback port, on a thread of its own. The
 * constructor opens the port and starts Serve, which takes connections one at a time and hands
 * each to Answer. SetReply stores what the following answers send, and a mutex guards it between
 * the caller and the thread. In Raw mode the body goes out bare; otherwise it is wrapped in an
 * HTTP response.
 */
#include "fuzz/support/ReplyServer.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

// The port is left at zero, so the system picks a free one and getsockname reads it back. The
// thread starts last, when listener and port are final.
TReplyServer::TReplyServer(TMode mode) : mode(mode) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("reply server: no loopback port");
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Serve(); });
}

TReplyServer::~TReplyServer() {
    // Set before the join, or Serve would never leave its loop. The listener is closed only after
    // the join, so the thread cannot poll a descriptor that is already gone.
    stopping = true;
    ::shutdown(listener, SHUT_RDWR);
    thread.join();
    ::close(listener);
}

void TReplyServer::SetReply(const QByteArray& body, const QByteArray& headers) {
    std::lock_guard<std::mutex> lock(mutex);
    replyBody = body;
    replyHeaders = headers;
}

void TReplyServer::Serve() {
    while (!stopping) {
        pollfd waiting{listener, POLLIN, 0};
        // The 200 ms limit makes the loop look at stopping again even when no client connects.
        if (::poll(&waiting, 1, 200) <= 0) continue;
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        Answer(connection);
        // The end of the reply, for a client that reads until the connection ends.
        ::shutdown(connection, SHUT_WR);
        // Closed by a reset once the client is done: no TIME_WAIT is left behind, so thousands of
        // connections a second never run out of loopback ports.
        pollfd closed{connection, POLLIN, 0};
        char rest[256];
        // Drains until the client closes or stays silent for a second, so a stuck client cannot
        // hold up the next one for good.
        while (::poll(&closed, 1, 1000) > 0 && ::recv(connection, rest, sizeof rest, 0) > 0) {
        }
        const linger reset{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(connection);
    }
}

// Reads the request head and as much body as it announces, then answers.
void TReplyServer::Answer(int connection) {
    QByteArray request;
    char chunk[4096];
    qsizetype headEnd = -1;
    // Negative until the end of the head is found, which keeps the loop reading.
    qsizetype wanted = -1;
    while (wanted < 0 || request.size() < wanted) {
        pollfd readable{connection, POLLIN, 0};
        // After two silent seconds the connection gets no reply and is not counted in requests.
        if (::poll(&readable, 1, 2000) <= 0) return;
        const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
        if (got <= 0) return;
        request.append(chunk, got);
        // One read of any size is enough here; the request is not looked at.
        if (mode == Raw) break;
        if (headEnd < 0 && (headEnd = request.indexOf("\r\n\r\n")) >= 0) {
            qsizetype bodyLength = 0;
            for (const QByteArray& line : request.left(headEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    bodyLength = line.mid(15).trimmed().toLongLong();
            // A head of 80 bytes announcing 20 bytes of body gives 80 + 4 + 20 = 104; without a
            // Content-Length the body counts as empty.
            wanted = headEnd + 4 + bodyLength;
        }
    }
    QByteArray reply;
    {
        // Held only while the reply is put together, so SetReply does not wait for a slow client.
        std::lock_guard<std::mutex> lock(mutex);
        if (mode == Raw)
            reply = replyBody;
        else
            reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n" + replyHeaders +
                    "Content-Length: " + QByteArray::number(replyBody.size()) + "\r\n\r\n" + replyBody;
    }
    for (qsizetype sent = 0; sent < reply.size();) {
        // May take only part of the reply, hence the loop; MSG_NOSIGNAL turns a vanished client
        // into an error instead of a SIGPIPE that would kill the run.
        const ssize_t n = ::send(connection, reply.constData() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += n;
    }
    ++requests;
}
