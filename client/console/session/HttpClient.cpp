#include "console/session/HttpClient.h"

#include "console/base/MultipartForm.h"

#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
constexpr char kAccept[] = "Accept: image/gif, image/jpeg, image/pjpeg, application/x-shockwave-flash, */*";
constexpr char kAcceptLanguage[] = "Accept-Language: zh-cn";
constexpr char kAcceptEncoding[] = "deflate";
constexpr long kMaxRedirects = 10;

using TClock = std::chrono::steady_clock;

struct TTransfer {
    THttpResponse Response;
    CURL* Curl = nullptr;
    std::chrono::seconds ReadTimeout{61};
    TClock::time_point Deadline;
    qint64 MaxBody = 0;
    TClock::time_point LastActivity = TClock::now();
    curl_off_t Sent = 0;
    curl_off_t Received = 0;
    bool Connected = false;
    bool TimedOut = false;
    bool DeadlinePassed = false;
    bool TooLarge = false;
    // Where redirects may lead: the scheme, host and port of the request.
    QByteArray Scheme;
    QByteArray Host;
    QByteArray Port;
    QByteArray RefusedRedirect;  // scheme, host and port of a redirect that was refused
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<TTransfer*>(user);
    const auto bytes = static_cast<qint64>(size * count);
    if (transfer->Response.Body.size() + bytes > transfer->MaxBody) {
        transfer->TooLarge = true;
        return 0;
    }
    transfer->Response.Body.append(data, static_cast<qsizetype>(bytes));
    transfer->LastActivity = TClock::now();
    return size * count;
}

// The connection is there, new or kept from an earlier request: from now on silence counts.
int OnConnected(void* user, char*, char*, int, int) {
    auto* transfer = static_cast<TTransfer*>(user);
    transfer->Connected = true;
    transfer->LastActivity = TClock::now();
    return CURL_PREREQFUNC_OK;
}

// The read time-out: the request ends when, once connected, nothing moves for that long. Connecting itself
// keeps the system's time-out. The total time-out ends it in any case.
int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto* transfer = static_cast<TTransfer*>(user);
    const TClock::time_point now = TClock::now();
    if (now >= transfer->Deadline) {
        transfer->DeadlinePassed = true;
        return 1;
    }
    if (!transfer->Connected || received != transfer->Received || sent != transfer->Sent) {
        transfer->Received = received;
        transfer->Sent = sent;
        transfer->LastActivity = now;
        return 0;
    }
    transfer->TimedOut = now - transfer->LastActivity >= transfer->ReadTimeout;
    return transfer->TimedOut ? 1 : 0;
}

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host (lower case) and port (the scheme's default when absent) of an address; false when it is no
// address.
bool AddressParts(CURLU* url, QByteArray& scheme, QByteArray& host, QByteArray& port) {
    char* part = nullptr;
    auto take = [&](CURLUPart which, unsigned flags, QByteArray& value) {
        if (curl_url_get(url, which, &part, flags) != CURLUE_OK) return false;
        value = QByteArray(part).toLower();
        curl_free(part);
        return true;
    };
    return take(CURLUPART_SCHEME, 0, scheme) && take(CURLUPART_HOST, 0, host) &&
           take(CURLUPART_PORT, CURLU_DEFAULT_PORT, port);
}

// A redirect must stay on the server of the request, and never leave TLS: the server never needs more, and
// the login form would otherwise go to another host or in the clear. The address it names is read against
// the address it answers.
bool RedirectAllowed(TTransfer& transfer, const QByteArray& location) {
    char* current = nullptr;
    curl_easy_getinfo(transfer.Curl, CURLINFO_EFFECTIVE_URL, &current);
    CURLU* url = curl_url();
    QByteArray scheme, host, port;
    const bool parsed = url && current && curl_url_set(url, CURLUPART_URL, current, 0) == CURLUE_OK &&
                        curl_url_set(url, CURLUPART_URL, location.constData(), 0) == CURLUE_OK &&
                        AddressParts(url, scheme, host, port);
    curl_url_cleanup(url);
    if (!parsed) return true;  // not followed anyway: libcurl refuses it with its own message
    if (host == transfer.Host && port == transfer.Port && !(transfer.Scheme == "https" && scheme != "https"))
        return true;
    transfer.RefusedRedirect = scheme + "://" + host + ":" + port;
    return false;
}

// Each response of a redirect chain (and a proxy's CONNECT answer) starts with its status line; only the
// last one's headers are kept.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<TTransfer*>(user);
    transfer->LastActivity = TClock::now();
    auto& response = transfer->Response;
    // Read in place; only what is kept is copied.
    const QByteArrayView line = QByteArrayView(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        response.StatusLine = line.toByteArray();
        // The second field between single blanks, as split(' ') gives it.
        const qsizetype first = line.indexOf(' ');
        QByteArrayView code = first < 0 ? QByteArrayView() : line.sliced(first + 1);
        if (const qsizetype second = code.indexOf(' '); second >= 0) code = code.first(second);
        response.Status = code.toInt();
        response.Headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        const QByteArrayView name = line.first(colon).trimmed();
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        if (IsRedirectStatus(response.Status) && name.compare("Location", Qt::CaseInsensitive) == 0 &&
            !RedirectAllowed(*transfer, value))
            return 0;
        response.Headers.append({name.toByteArray(), value});
    }
    return size * count;
}

// Adds the agency's private CA file to the trust store that already holds the system's CAs.
CURLcode OnSslContext(CURL*, void* sslContext, void* user) {
    const auto* caFile = static_cast<const QByteArray*>(user);
    if (SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(sslContext), caFile->constData(), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsDottedAddress(const QByteArray& host) {
    for (char c : host)
        if (c != '.' && (c < '0' || c > '9')) return false;
    return !host.isEmpty();
}

struct TMimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

}  // namespace

QByteArray THttpResponse::Header(const QByteArray& name) const {
    for (const auto& [key, value] : Headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

THttpClient::THttpClient(const THttpClientOptions& options) : options(options) {
    InitCurlOnce();
    curl = curl_easy_init();
    if (!curl) throw THttpError("Out of memory");

    requestHeaders = curl_slist_append(requestHeaders, kAccept);
    requestHeaders = curl_slist_append(requestHeaders, kAcceptLanguage);
    // No "Expect: 100-continue" round trip before larger bodies.
    requestHeaders = curl_slist_append(requestHeaders, "Expect:");
    if (!this->options.Address.isEmpty() && !IsDottedAddress(this->options.HostName)) {
        const QByteArray pin = this->options.HostName + ":" + QByteArray::number(this->options.Port) + ":" +
                               this->options.Address;
        pinnedAddresses = curl_slist_append(pinnedAddresses, pin.constData());
    }

    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // One kept connection: a new one takes the place of the one kept before, so connections never pile up.
    curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, requestHeaders);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!this->options.CaFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &this->options.CaFile);
    }
    if (pinnedAddresses) curl_easy_setopt(curl, CURLOPT_RESOLVE, pinnedAddresses);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    ApplyProxy(this->options.Proxy);
}

void THttpClient::Disconnect() noexcept {
    if (freshConnection) return;  // no request since the last one
    freshConnection = true;
    // libcurl closes a kept connection only when it next looks at it, or with the handle: the socket is
    // shut down here, and the next request, on a fresh connection, makes libcurl drop the dead one.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
}

THttpClient::~THttpClient() {
    curl_easy_cleanup(curl);
    curl_slist_free_all(requestHeaders);
    curl_slist_free_all(pinnedAddresses);
}

void THttpClient::ApplyProxy(const THttpProxy& proxy) {
    // An empty proxy also keeps libcurl from taking one from the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    if (proxy.Type != HttpProxyHttp && proxy.Type != HttpProxySocks5) return;
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.Server.constData());
    if (proxy.Type == HttpProxyHttp) {
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.Port));
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    } else {
        // The local name look-up (not SOCKS5 with remote names) keeps the pinned address in use.
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS5));
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.Port & 0xFFFF));
    }
    if (!proxy.UserName.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy.UserName.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy.Password.constData());
    }
}

bool THttpClient::SetCookie(const QByteArray& name, const QByteArray& value) {
    for (const QByteArray& part : {name, value})
        if (part.contains('\t') || part.contains('\r') || part.contains('\n') || part.contains('\0'))
            return false;
    if (name.isEmpty()) return false;
    // Netscape cookie-file line: host only, any path below "/", not only over TLS, session cookie.
    const QByteArray line = options.HostName + "\tFALSE\t/\tFALSE\t0\t" + name + "\t" + value;
    return curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.constData()) == CURLE_OK;
}

THttpResponse THttpClient::Get(const QByteArray& url, THttpConnection connection) {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    return Perform(url, connection);
}

THttpResponse THttpClient::PostForm(const QByteArray& url, const QList<QByteArray>& fields,
                                    const THttpCredentials* basicAuth, THttpConnection connection) {
    const QByteArray body = fields.join('&');
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.constData());
    if (basicAuth) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, basicAuth->UserName.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, basicAuth->Password.constData());
    }
    // The credentials belong to this request only.
    struct TForget {
        CURL* curl;
        ~TForget() {
            curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr);
            curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
        }
    } forget{curl};
    return Perform(url, connection);
}

THttpResponse THttpClient::PostMultipart(const QByteArray& url, const TMultipartForm& form) {
    std::unique_ptr<curl_mime, TMimeDeleter> mime(curl_mime_init(curl));
    for (const TMultipartForm::TPart& part : form.Parts()) {
        curl_mimepart* mimePart = curl_mime_addpart(mime.get());
        curl_mime_name(mimePart, part.Name.constData());
        if (part.FilePath.isEmpty()) {
            curl_mime_data(mimePart, part.Value.constData(), static_cast<size_t>(part.Value.size()));
            continue;
        }
        QFile file(part.FilePath);
        if (!file.open(QIODevice::ReadOnly))
            throw THttpError(
                ("Cannot open file \"" + part.FilePath + "\": " + file.errorString()).toStdString());
        const QByteArray data = file.readAll();
        curl_mime_data(mimePart, data.constData(), static_cast<size_t>(data.size()));
        curl_mime_filename(mimePart, QFile::encodeName(QFileInfo(part.FilePath).fileName()).constData());
        if (!part.ContentType.isEmpty()) curl_mime_type(mimePart, part.ContentType.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
    struct TDetach {
        CURL* curl;
        ~TDetach() { curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr); }
    } detach{curl};
    return Perform(url, THttpConnection::Keep);
}

THttpResponse THttpClient::Perform(const QByteArray& url, THttpConnection connection) {
    if (options.Address.isEmpty()) throw THttpError(curl_easy_strerror(CURLE_COULDNT_RESOLVE_HOST));
    if ((options.Proxy.Type == HttpProxyHttp || options.Proxy.Type == HttpProxySocks5) &&
        options.Proxy.Server.isEmpty())
        throw THttpError("No proxy server set");

    const TClock::time_point started = TClock::now();
    TTransfer transfer;
    transfer.Curl = curl;
    const int readTimeout = options.ReadTimeoutSeconds > 0 ? options.ReadTimeoutSeconds : 61;
    transfer.ReadTimeout = std::chrono::seconds(readTimeout);
    transfer.Deadline = started + std::chrono::seconds(options.TotalTimeoutSeconds > 0
                                                           ? options.TotalTimeoutSeconds
                                                           : 3 * static_cast<qint64>(readTimeout));
    transfer.MaxBody = options.MaxReplyBytes > 0 ? options.MaxReplyBytes : 8 * 1024 * 1024;
    if (CURLU* address = curl_url()) {
        if (curl_url_set(address, CURLUPART_URL, url.constData(), 0) == CURLUE_OK)
            AddressParts(address, transfer.Scheme, transfer.Host, transfer.Port);
        curl_url_cleanup(address);
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
    const bool closeWhenDone = connection == THttpConnection::CloseWhenDone;
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, closeWhenDone ? 1L : 0L);
    freshConnection = closeWhenDone;

    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (result != CURLE_OK) {
        Disconnect();
        if (transfer.TimedOut) throw THttpError("Read timed out");
        if (transfer.DeadlinePassed)
            throw THttpError(
                "Request timed out: no complete reply within " +
                std::to_string(
                    std::chrono::duration_cast<std::chrono::seconds>(transfer.Deadline - started).count()) +
                " s");
        if (transfer.TooLarge)
            throw THttpReplyTooLarge("Reply too large: more than " + std::to_string(transfer.MaxBody) +
                                     " bytes");
        if (!transfer.RefusedRedirect.isEmpty())
            throw THttpError("Redirect to another server refused: " + transfer.RefusedRedirect.toStdString());
        throw THttpError(errorText[0] ? errorText : curl_easy_strerror(result));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    transfer.Response.Status = static_cast<int>(status);
    if (status >= 400) throw THttpError(transfer.Response.StatusLine.toStdString());
    return transfer.Response;
}
