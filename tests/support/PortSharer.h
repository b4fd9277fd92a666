#pragma once

// A socket bound the way a program that shares its port binds it (address and port reuse on): a listening
// TCP socket or a UDP socket on a numeric IPv4 or IPv6 address. Closed when it goes.
class TPortSharer {
public:
    enum TKind { Tcp, Udp };

    TPortSharer(TKind kind, const char* address, int port);
    ~TPortSharer();
    TPortSharer(const TPortSharer&) = delete;
    TPortSharer& operator=(const TPortSharer&) = delete;

    bool Bound() const { return bound; }
    // The port bound (the one given, or the one the system chose for 0).
    int Port() const { return port; }

private:
    int fd = -1;
    bool bound = false;
    int port = 0;
};
