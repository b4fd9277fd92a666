#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>

// A loopback server on a thread of its own that answers every request with the reply set last, so a fuzz
// input can reach the client's parsers the way a server's reply does. One request a connection; the
// connection closes after the reply. HTTP: the reply is the body of a 200 response. Raw: the reply is sent
// as it is once the request's first bytes came.
class TReplyServer {
public:
    enum TMode { Http, Raw };
    explicit TReplyServer(TMode mode = Http);
    ~TReplyServer();
    TReplyServer(const TReplyServer&) = delete;
    TReplyServer& operator=(const TReplyServer&) = delete;
    int Port() const { return port; }
    // headers: further header lines, each ending in CR LF.
    void SetReply(const QByteArray& body, const QByteArray& headers = {});
    // Requests answered so far.
    int Requests() const { return requests.load(); }

private:
    void Serve();
    void Answer(int connection);
    TMode mode;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};
    std::mutex mutex;
    QByteArray replyBody;
    QByteArray replyHeaders;
    std::thread thread;
};
