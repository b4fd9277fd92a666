/*
 * Runs a small HTTP server on plain sockets inside the Qt event loop, driven by socket notifiers
 * and one timer per client. Accept stores a connection, ReadFrom fills its reader, and
 * TakeRequests passes a whole request to the Request handler, whose answer goes out at once or
 * later through Reply. Send and WriteTo deliver it, after which the connection either goes back to
 * reading or lingers and closes. Close destroys the connection, and many steps can end in it, so a
 * caller must not touch its reference after handing it on.
 */
#include "console/callerid/LocalHttpServer.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kAcceptsPerTurn = 64;
constexpr int kAcceptPauseMs = 200;
constexpr int kReadChunk = 4096;
// A reader holding this much has a whole request or has refused it; the rest waits in the socket.
constexpr qsizetype kMaxHeld = THttpRequestReader::kMaxHead + THttpRequestReader::kMaxBody + kReadChunk;
// What a closing client may still send before it is cut off.
constexpr qint64 kMaxLingerBytes = 65536;

QByteArray Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Status";
    }
}

QByteArray ReplyBytes(const TLocalHttpServer::TReply& reply, bool close, bool headOnly) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.Status) + " " + Reason(reply.Status) + "\r\n";
    if (!reply.ContentType.isEmpty()) out += "Content-Type: " + reply.ContentType + "\r\n";
    // Content-Length is the full body size even when headOnly leaves the body out; an empty Body
    // still sends 0, which tells a client on a kept connection where the reply ends.
    out += "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\n";
    out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (!headOnly) out += reply.Body;
    return out;
}

QString ErrnoText(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

// One client and its place in the cycle: Reading until a request is whole, Waiting while its
// answer is pending, Writing, then Reading again or Lingering. It owns the descriptor, and
// destroying it is what closes the socket.
struct TLocalHttpServer::TConnection {
    enum class TPhase { Reading, Waiting, Writing, Lingering };

    quint64 Id = 0;
    int Fd = -1;
    TPhase Phase = TPhase::Reading;
    THttpRequestReader Reader;
    QSocketNotifier* Readable = nullptr;
    QSocketNotifier* Writable = nullptr;
    QTimer* Timer = nullptr;
    QDeadlineTimer RequestDeadline;  // the whole request, body included
    int Requests = 0;
    bool PeerClosed = false;
    bool KeepAlive = false;
    bool HeadOnly = false;  // a HEAD request: the reply's head alone
    quint64 WaitingId = 0;
    // Sent if no Reply comes within WaitMs, or when the server is destroyed first.
    TReply StandIn;
    QByteArray Out;
    qsizetype Sent = 0;
    bool CloseAfterWrite = false;
    qint64 Lingered = 0;

    ~TConnection() {
        // A notifier stops watching before its descriptor is closed; it may be the sender under way, so it
        // goes later.
        if (Readable) Readable->setEnabled(false);
        if (Writable) Writable->setEnabled(false);
        if (Timer) Timer->stop();
        for (QObject* object : std::initializer_list<QObject*>{Readable, Writable, Timer})
            if (object) object->deleteLater();
        if (Fd >= 0) ::close(Fd);
    }
    // Starting the single timer again replaces its earlier limit, so each phase arms its own and
    // none is left over from the phase before.
    void Arm(int ms) const { Timer->start(qMax(0, ms)); }
};

TLocalHttpServer::TLocalHttpServer(const TLimits& limits, QObject* parent)
    : QObject(parent), limits(limits) {}

TLocalHttpServer::~TLocalHttpServer() {
    for (auto& [id, connection] : connections) {
        if (connection->Phase != TConnection::TPhase::Waiting) continue;
        // The stand-in reply goes as far as the socket takes it now; nothing waits for the client.
        const QByteArray out = ReplyBytes(connection->StandIn, true, connection->HeadOnly);
        ::send(connection->Fd, out.constData(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    connections.clear();
    if (acceptNotifier) acceptNotifier->setEnabled(false);
    if (listenFd >= 0) ::close(listenFd);
}

bool TLocalHttpServer::Listen(const QByteArray& address, int wantedPort, QString& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(wantedPort);
    // An empty address becomes null, which with AI_PASSIVE means the wildcard address; only the
    // first result found is tried.
    if (const int failed = ::getaddrinfo(address.isEmpty() ? nullptr : address.constData(),
                                         service.constData(), &hints, &found);
        failed != 0 || !found) {
        error = QStringLiteral("%1: %2").arg(QString::fromLatin1(address),
                                             QString::fromLocal8Bit(gai_strerror(failed)));
        return false;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Address reuse lets a new sign-in bind while old connections linger in TIME_WAIT; on Linux it never
    // lets two sockets listen on one port. Port reuse, which would, is left off.
    const int on = 1;
    const bool bound = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                       ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0;
    ::freeaddrinfo(found);
    if (!bound) {
        // Taken before close, which may change errno.
        error = ErrnoText("bind");
        if (fd >= 0) ::close(fd);
        return false;
    }
    // Asks the socket for its port, since wantedPort 0 lets the system choose one.
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    port = local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    listenFd = fd;
    acceptNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(acceptNotifier, &QSocketNotifier::activated, this, &TLocalHttpServer::Accept);
    acceptPause = new QTimer(this);
    acceptPause->setSingleShot(true);
    connect(acceptPause, &QTimer::timeout, this, [this] { acceptNotifier->setEnabled(true); });
    return true;
}

void TLocalHttpServer::Accept() {
    // Takes a batch so that a rush of clients cannot hold up the event loop; the listener stays
    // readable and brings the rest next turn.
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors: wait a moment instead of spinning on a listener that stays readable.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                acceptNotifier->setEnabled(false);
                acceptPause->start(kAcceptPauseMs);
            }
            return;
        }
        if (int(connections.size()) >= limits.MaxConnections) MakeRoom();
        // No room could be made, as every connection is waiting for a reply or being sent one; the
        // new client is closed without an answer.
        if (int(connections.size()) >= limits.MaxConnections) {
            ::close(fd);
            continue;
        }
        auto owned = std::make_unique<TConnection>();
        TConnection& connection = *owned;
        connection.Id = nextConnectionId++;
        connection.Fd = fd;
        const quint64 id = connection.Id;
        connection.Readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connection.Writable = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        // An idle socket is nearly always writable, so this notifier stays off until a send finds
        // the socket full.
        connection.Writable->setEnabled(false);
        connection.Timer = new QTimer(this);
        connection.Timer->setSingleShot(true);
        // The slots keep the id, not a pointer: an event that comes after Close finds nothing in
        // the map. Ids are counted up and not reused, whereas the system may give the same
        // descriptor to the next client.
        const auto with = [this, id](void (TLocalHttpServer::*step)(TConnection&)) {
            return [this, id, step] {
                const auto it = connections.find(id);
                if (it != connections.end()) (this->*step)(*it->second);
            };
        };
        connect(connection.Readable, &QSocketNotifier::activated, this, with(&TLocalHttpServer::ReadFrom));
        connect(connection.Writable, &QSocketNotifier::activated, this, with(&TLocalHttpServer::WriteTo));
        connect(connection.Timer, &QTimer::timeout, this, with(&TLocalHttpServer::Expired));
        // Stored before the first step runs, as steps look connections up by id; moving the
        // pointer leaves the object, and so the reference, where it is.
        connections.emplace(id, std::move(owned));
        AwaitRequest(connection);
    }
}

// The oldest connection that is reading a request or closing gives way; one waiting for its reply or
// taking it does not.
void TLocalHttpServer::MakeRoom() {
    for (const auto& [id, connection] : connections)
        if (connection->Phase == TConnection::TPhase::Reading ||
            connection->Phase == TConnection::TPhase::Lingering) {
            // Close erases the entry the loop stands on, so the loop must end here.
            Close(id);
            return;
        }
}

void TLocalHttpServer::AwaitRequest(TConnection& connection) {
    connection.Phase = TConnection::TPhase::Reading;
    // Both limits start here, once per request: bytes that trickle in do not extend them. On a
    // kept connection the idle time before the next request counts as well.
    connection.RequestDeadline.setRemainingTime(limits.RequestMs);
    connection.Arm(limits.HeadMs);
    connection.Readable->setEnabled(true);
    // The reader may already hold the next request, sent along with the last one; no further read
    // event would announce it.
    TakeRequests(connection);
}

void TLocalHttpServer::ReadFrom(TConnection& connection) {
    char chunk[kReadChunk];
    const bool lingering = connection.Phase == TConnection::TPhase::Lingering;
    // Held is checked before a read of up to 4096 bytes, so the reader can hold at most 16383 +
    // 4096 = 20479 bytes.
    while (lingering || connection.Reader.Held() < kMaxHeld) {
        const ssize_t got = ::recv(connection.Fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            if (!lingering) {
                connection.Reader.Append(QByteArray(chunk, got));
            } else if ((connection.Lingered += got) > kMaxLingerBytes) {
                Close(connection.Id);
                return;
            }
            continue;
        }
        if (got == 0) {
            // Not closed yet: a client may send a whole request and then shut its sending side,
            // and it still gets its answer.
            connection.PeerClosed = true;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        Close(connection.Id);
        return;
    }
    if (lingering) {
        if (connection.PeerClosed) Close(connection.Id);
        return;
    }
    TakeRequests(connection);
}

void TLocalHttpServer::TakeRequests(TConnection& connection) {
    if (connection.Phase != TConnection::TPhase::Reading) return;
    THttpRequest request;
    switch (connection.Reader.Next(request)) {
        case THttpRequestReader::TState::NeedMore:
            // A request cut off by the client's close is dropped, never answered in part.
            if (connection.PeerClosed) Close(connection.Id);
            // A reader full of its request takes nothing more until that request is done.
            else
                connection.Readable->setEnabled(connection.Reader.Held() < kMaxHeld);
            return;
        case THttpRequestReader::TState::Bad:
            connection.Readable->setEnabled(false);
            // A refused request has no known method, and the flag may be left from an earlier HEAD
            // on this connection.
            connection.HeadOnly = false;
            Send(connection, {connection.Reader.Status(), "text/plain", {}}, true);
            return;
        case THttpRequestReader::TState::Complete:
            break;
    }
    // Reading pauses until the reply is out, so one request at a time is under way per connection;
    // AwaitRequest or Linger turns it on again.
    connection.Readable->setEnabled(false);
    ++connection.Requests;
    connection.HeadOnly = request.Method == "HEAD";
    // Requests already counts this one: with a limit of 3, the first two may keep the connection
    // and the third reply closes it.
    connection.KeepAlive =
        request.KeepAlive && !connection.PeerClosed && connection.Requests < limits.MaxRequestsPerConnection;
    const quint64 requestId = nextRequestId++;
    const quint64 connectionId = connection.Id;
    // The phase is still Reading while the handler runs, so a Reply with this id made from inside
    // it matches nothing; the id counts once the handler has returned a non-final answer.
    const TAnswer answer = Request ? Request(requestId, request) : TAnswer{{404, "text/plain", {}}, true};
    // The handler may not close connections, but look the connection up again all the same.
    const auto it = connections.find(connectionId);
    if (it == connections.end()) return;
    TConnection& same = *it->second;
    if (answer.Final) {
        Send(same, answer.Reply, !same.KeepAlive);
        return;
    }
    same.Phase = TConnection::TPhase::Waiting;
    same.WaitingId = requestId;
    same.StandIn = answer.Reply;
    same.Arm(limits.WaitMs);
}

// An id that no connection waits for is ignored: the client may be gone, or WaitMs has passed and
// StandIn has been sent.
void TLocalHttpServer::Reply(quint64 id, const TReply& reply) {
    for (auto& [connectionId, connection] : connections)
        if (connection->Phase == TConnection::TPhase::Waiting && connection->WaitingId == id) {
            Send(*connection, reply, !connection->KeepAlive);
            return;
        }
}

void TLocalHttpServer::Send(TConnection& connection, const TReply& reply, bool close) {
    connection.Phase = TConnection::TPhase::Writing;
    connection.WaitingId = 0;
    connection.Out = ReplyBytes(reply, close, connection.HeadOnly);
    connection.Sent = 0;
    connection.CloseAfterWrite = close;
    // One limit for the whole reply; partial progress does not extend it.
    connection.Arm(limits.WriteMs);
    WriteTo(connection);
}

void TLocalHttpServer::WriteTo(TConnection& connection) {
    if (connection.Phase != TConnection::TPhase::Writing) return;
    while (connection.Sent < connection.Out.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error, which ends in
        // Close, instead of a signal that would by default end the process.
        const ssize_t put = ::send(connection.Fd, connection.Out.constData() + connection.Sent,
                                   connection.Out.size() - connection.Sent, MSG_NOSIGNAL);
        if (put > 0) {
            connection.Sent += put;
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            connection.Writable->setEnabled(true);
            return;
        }
        Close(connection.Id);
        return;
    }
    // Left on, it would fire on every turn of the event loop while the socket has room.
    connection.Writable->setEnabled(false);
    connection.Out.clear();
    if (connection.CloseAfterWrite)
        Linger(connection);
    else
        AwaitRequest(connection);
}

// The reply is out; the client gets a moment to read it and close before the connection goes, so that
// bytes it sent after a refused request do not reset the connection before it has read the reply.
void TLocalHttpServer::Linger(TConnection& connection) {
    ::shutdown(connection.Fd, SHUT_WR);
    if (connection.PeerClosed) {
        Close(connection.Id);
        return;
    }
    connection.Phase = TConnection::TPhase::Lingering;
    connection.Arm(limits.LingerMs);
    connection.Readable->setEnabled(true);
}

void TLocalHttpServer::Expired(TConnection& connection) {
    switch (connection.Phase) {
        case TConnection::TPhase::Reading:
            // The head came in time; the body has until the request's own deadline.
            if (connection.Reader.InBody() && !connection.RequestDeadline.hasExpired()) {
                // With HeadMs 5000 and RequestMs 15000, say, the timer fires at 5 seconds and is
                // set for the remaining 10.
                connection.Arm(int(connection.RequestDeadline.remainingTime()));
                return;
            }
            Close(connection.Id);
            return;
        case TConnection::TPhase::Waiting:
            Send(connection, connection.StandIn, !connection.KeepAlive);
            return;
        case TConnection::TPhase::Writing:
        case TConnection::TPhase::Lingering:
            Close(connection.Id);
            return;
    }
}

void TLocalHttpServer::Close(quint64 connectionId) {
    connections.erase(connectionId);
}
