// The call-centre program's caller numbers: UDP datagrams, requests to the local HTTP listener, and the
// notice built from a number and the customer found for it, which must stay one link whatever they hold.
// Input: a selector byte, then the datagram, the request, or the number and customer fields (one a line).
#include "console/callerid/CallerHttpListener.h"
#include "console/callerid/CallerNotice.h"
#include "console/screen/ConsoleRenderer.h"
#include "console/screen/LinkHints.h"
#include "console/session/SessionRequests.h"
#include "fuzz/support/FuzzSupport.h"
#include "support/RecordingConsoleSink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>

#include <cerrno>
#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TCallerHttpListener* listener = nullptr;
QList<QByteArray> numbers;

// Sends the request, ends the sending side and collects the answer while the handlers run here.
QByteArray Exchange(const QByteArray& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(listener->Port()));
    // Loopback ports may run short for a moment under thousands of connections a second, and the fuzzer's
    // own timer interrupts a connect: that is the machine, not the listener.
    for (int attempt = 0; ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
         ++attempt) {
        if (errno == EISCONN) break;
        const bool transient = errno == EINTR || errno == EALREADY || errno == EINPROGRESS ||
                               errno == EADDRNOTAVAIL || errno == EAGAIN;
        if (!transient || attempt == 100) {
            std::perror("connect");
            FuzzFail(__FILE__, __LINE__, "connect", "the listener takes connections");
        }
        pollfd writable{fd, POLLOUT, 0};
        ::poll(&writable, 1, 10);
    }
    ::send(fd, request.constData(), request.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 2) <= 0) continue;
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        answer.append(chunk, got);
    }
    // A reset instead of TIME_WAIT, so thousands of requests a second never run out of loopback ports.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    return answer;
}

void CheckNotice(const QByteArray& fields) {
    const QList<QByteArray> lines = fields.split('\n');
    auto field = [&](int i) { return i < lines.size() ? lines[i] : QByteArray(); };
    TPersonInfo person{field(1), field(2), field(3), field(4), field(5), field(6), field(7)};
    const QByteArray number = field(0);
    const QByteArray address =
        CallerPageAddress("http://127.0.0.1:8080/", "qkair/index.php?ctl=user", number);
    const QByteArray notice =
        CallerNoticeText(number, lines.size() > 1 ? &person : nullptr, address, QDateTime::currentDateTime());
    TLinkHints hints;
    TRecordingConsoleSink console;
    TConsoleRenderer renderer(&console, nullptr, &hints);
    renderer.ShowReply(notice, false, 1, false, false);
    QSet<uint64_t> tags;
    for (const TConsoleItem& item : console.Items())
        if (item.LinkTag != 0) tags.insert(item.LinkTag);
    FUZZ_CHECK(tags.size() <= 1, "outside values cannot forge a second link");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    listener = new TCallerHttpListener;
    const auto take = [](const QByteArray& number, const TCallerHttpListener::TDone& done) {
        numbers.append(number);
        done(true);
    };
    listener->UserInfo = take;
    listener->CallerId = take;
    QString error;
    if (!listener->Start("127.0.0.1", 0, error)) FuzzFail(__FILE__, __LINE__, "Start", "no listener");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray input = FuzzBytes(data + 1, size - 1);
    const TMemoryWatch watch;
    switch (data[0] % 4) {
        case 0:
        case 1: {
            const QByteArray number = CallerNumberFromDatagram(input, data[0] % 4 == 0 ? 1 : 2);
            FUZZ_CHECK(number.size() <= 20, "the number field is twenty bytes");
            FUZZ_CHECK(!number.contains('|') && !number.contains('\0'), "the number ends at its terminator");
            break;
        }
        case 2:
            CheckNotice(input);
            break;
        default: {
            numbers.clear();
            const QByteArray answer = Exchange(QByteArray(input.constData(), input.size()));
            for (const QByteArray& number : numbers)
                FUZZ_CHECK(number.size() <= kMaxCallerNumberLength, "a longer number is refused");
            FUZZ_CHECK(answer.isEmpty() || answer.startsWith("HTTP/1."), "the listener answers in HTTP");
            break;
        }
    }
    watch.Check(size, 64, "caller ID");
    return 0;
}
