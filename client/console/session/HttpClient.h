#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <stdexcept>

class TMultipartForm;
struct curl_slist;

// A request that did not bring a usable reply: no connection, time-out, a TLS peer that failed
// verification, or an HTTP error status. what() is the failure text the caller shows and logs behind its
// own prefix; it never carries a password, cookie or authorization value.
class THttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reply larger than the client takes; the request ends when the limit is passed.
class THttpReplyTooLarge : public THttpError {
public:
    using THttpError::THttpError;
};

enum THttpProxyType { HttpProxyNone = 0, HttpProxyHttp = 1, HttpProxySocks5 = 2 };

struct THttpProxy {
    int Type = HttpProxyNone;  // any value other than 1 and 2: direct
    QByteArray Server;
    int Port = 0;
    QByteArray UserName;
    QByteArray Password;
};

struct THttpClientOptions {
    QByteArray HostName;  // the server as the addresses carry it (TLS checks the certificate against it)
    int Port = 0;
    QByteArray Address;  // HostName resolved once; every request goes there. Empty: requests fail.
    THttpProxy Proxy;
    int ReadTimeoutSeconds = 61;
    int TotalTimeoutSeconds = 0;  // the whole request, however busy the server; 0: three read time-outs
    qint64 MaxReplyBytes = 8 * 1024 * 1024;  // the body after decompression
    QByteArray CaFile;  // PEM file of CAs trusted besides the system's, for a private agency CA
};

struct THttpResponse {
    int Status = 0;
    QByteArray StatusLine;
    QList<QPair<QByteArray, QByteArray>> Headers;  // of the final response, in arrival order
    QByteArray Body;                               // content-decoded

    // Value of the first header of that name (ignoring case); empty when absent.
    QByteArray Header(const QByteArray& name) const;
};

// Whether a request's connection stays open for a next request, or is closed by libcurl itself as soon as
// the reply is complete.
enum class THttpConnection { Keep, CloseWhenDone };

struct THttpCredentials {
    QByteArray UserName;
    QByteArray Password;
};

// The session's HTTP client: one libcurl handle, blocking, one request at a time. Cookies set by the
// server are kept and sent back for the life of the client. Redirects are followed on the same server only
// (same host and port, at most 10, never from https to http). Every request ends: after the read time-out
// without data (also on a connection kept from an earlier request), after the total time-out, or when the
// reply grows beyond its limit.
class THttpClient {
public:
    explicit THttpClient(const THttpClientOptions& options);
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    THttpResponse Get(const QByteArray& url, THttpConnection connection = THttpConnection::Keep);
    // fields are "name=value" texts whose values the caller has already encoded; they go out joined by "&".
    THttpResponse PostForm(const QByteArray& url, const QList<QByteArray>& fields,
                           const THttpCredentials* basicAuth = nullptr,
                           THttpConnection connection = THttpConnection::Keep);
    THttpResponse PostMultipart(const QByteArray& url, const TMultipartForm& form);
    // Closes a connection kept from an earlier request now (the server sees it end at once), so the next
    // request starts on a new one. Nothing to do after a request that closed its own.
    void Disconnect() noexcept;
    // Takes a cookie for the client's own server (host only, path "/"), as if that server had set it; a
    // name or value with a tab or line break is refused (false).
    bool SetCookie(const QByteArray& name, const QByteArray& value);
    const THttpClientOptions& Options() const { return options; }

private:
    THttpResponse Perform(const QByteArray& url, THttpConnection connection);
    void ApplyProxy(const THttpProxy& proxy);

    THttpClientOptions options;
    void* curl;
    curl_slist* requestHeaders = nullptr;
    curl_slist* pinnedAddresses = nullptr;
    // No connection is kept (none yet, the last one was closed, or its request closed it): the next
    // request starts on a new one.
    bool freshConnection = false;
};
