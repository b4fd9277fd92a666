#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>

class ICheckCodePrompt;
class IConsoleSink;
struct TAVRESULT;
class TCmdHistory;
class TConsoleRenderer;
class THttpClient;
class TLinkHints;
class TLog;
class TSDList;

// What the parts of a session share: the identity at the agency server, the HTTP client, the console and
// the booking work. The session is made of it and of the parts that work on it (requests, command relay,
// check-code exchange), which see this state only, never the session around them.
class TSessionState {
public:
    TSessionState(const TSessionState&) = delete;
    TSessionState& operator=(const TSessionState&) = delete;

    // Scheme + host name + ":" + port + "/": the start of every server address of the session.
    QByteArray BaseUrl() const;

    // Console operations, done by the session's renderer.
    QByteArray ShowReply(const QByteArray& text, bool wrap, int style, bool promptAfter, bool caretToEnd);
    QByteArray ShowSystemMessage(const QByteArray& text);
    QByteArray AddTermText(const QByteArray& text, int style);
    void CaretToEnd();
    bool CaretAtEnd() const;
    void ClearScreen();

    QByteArray Scheme;  // "http://" or "https://"
    QByteArray ClientVersion;
    QByteArray HostAddress;  // dotted IPv4 address, resolved once; empty when the host did not resolve
    int32_t Port = 0;
    QByteArray UserName;
    QByteArray Password;
    QByteArray SessionId;
    QByteArray TimeStamp;  // local time of the last login, "MMddhhmmsszzz"
    std::unique_ptr<THttpClient> Http;
    IConsoleSink* Console;
    uint8_t AvMode = 0;
    uint8_t PidLock = 0;
    TLog* Log;
    int32_t PidLockId = -1;
    std::unique_ptr<TCmdHistory> CommandHistory;
    QByteArray LastPagingCommand;
    uint16_t LastPagingKind = 0;
    int32_t PageNo = 0;
    QByteArray PnrCode;
    QByteArray MemberId;
    QByteArray DeliveryAddress;
    QByteArray BzNote;
    QByteArray CompanyId;
    QByteArray LastCustomerList;
    std::unique_ptr<TAVRESULT> AvResult;  // none before the first availability reply
    std::unique_ptr<TSDList> WorkingPnr;
    std::unique_ptr<TSDList> SavedPnr;  // none until the first retrieval
    std::unique_ptr<TLinkHints> LinkHints;

    QByteArray HostName;  // the host as given: addresses carry it, TLS checks it
    std::unique_ptr<TConsoleRenderer> Renderer;
    ICheckCodePrompt* CheckCodePrompt;  // not owned; the default prompt when the session was created
    // Tells the main window that the console lock changed or a command went out while locked (which
    // restarts its count-down). May be empty.
    std::function<void()> UpdateLockStatus;

protected:
    // Resolves the host once and sets up the HTTP client from the proxy and TLS settings; https on the
    // ports 443 and 8443. console and log belong to the caller and may be null.
    TSessionState(const QByteArray& host, int port, IConsoleSink* console, TLog* log,
                  const QByteArray& clientVersion);
    ~TSessionState();
};
