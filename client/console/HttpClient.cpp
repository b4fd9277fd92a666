/*
 * Sends HTTP and HTTPS requests over one libcurl handle that lives as long as the client, so
 * cookies and open connections carry over between requests. The constructor sets the options
 * common to the requests; Get, PostForm and PostMultipart choose method and body and end in
 * Perform, which blocks until the transfer is over and returns the response or throws THttpError.
 * Meanwhile libcurl calls OnHeader, OnBody and OnProgress, which fill the TTransfer of that
 * request and watch its read time-out. Because the handle and its options are shared, a client can
 * run only one request at a time.
 */
#include "HttpClient.h"

#include "MultipartForm.h"

#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
constexpr char kAccept[] = "Accept: image/gif, image/jpeg, image/pjpeg, application/x-shockwave-flash, */*";
constexpr char kAcceptLanguage[] = "Accept-Language: zh-cn";
// Libcurl announces this encoding and also unpacks it, so OnBody receives the plain bytes.
constexpr char kAcceptEncoding[] = "deflate";
constexpr long kMaxRedirects = 10;

using TClock = std::chrono::steady_clock;

// The state of one request. It lives on the stack of Perform, and the callbacks reach it through
// their user pointer. Sent and Received hold the totals OnProgress last saw, against which it
// tells movement from silence.
struct TTransfer {
    THttpResponse Response;
    CURL* Curl = nullptr;
    std::chrono::seconds ReadTimeout{61};
    TClock::time_point LastActivity = TClock::now();
    curl_off_t Sent = 0;
    curl_off_t Received = 0;
    bool TimedOut = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<TTransfer*>(user);
    transfer->Response.Body.append(data, static_cast<qsizetype>(size * count));
    transfer->LastActivity = TClock::now();
    // Any other count would make libcurl end the transfer with a write error.
    return size * count;
}

// The read time-out: the request ends when, once connected, nothing moves for that long. Connecting itself
// keeps the system's time-out.
int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto* transfer = static_cast<TTransfer*>(user);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(transfer->Curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    const TClock::time_point now = TClock::now();
    // While no connect time is reported, each call restarts the clock; afterwards a change in
    // either total does, as do OnBody and OnHeader. With a limit of 61 seconds and the last
    // movement at second 100, a call at second 160 lets the request go on and one at second 161
    // ends it.
    if (connectTime == 0 || received != transfer->Received || sent != transfer->Sent) {
        transfer->Received = received;
        transfer->Sent = sent;
        transfer->LastActivity = now;
        return 0;
    }
    transfer->TimedOut = now - transfer->LastActivity >= transfer->ReadTimeout;
    // A non-zero result makes libcurl abort. TimedOut stays behind so that Perform can tell this
    // cause from other failures.
    return transfer->TimedOut ? 1 : 0;
}

// Each response of a redirect chain (and a proxy's CONNECT answer) starts with its status line; only the
// last one's headers are kept.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<TTransfer*>(user);
    transfer->LastActivity = TClock::now();
    auto& response = transfer->Response;
    // Libcurl hands over one complete header line per call, line end included. The blank line that
    // closes the headers has no colon and is passed over.
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        response.StatusLine = line;
        response.Headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        response.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

// Adds the agency's private CA file to the trust store that already holds the system's CAs.
CURLcode OnSslContext(CURL*, void* sslContext, void* user) {
    // Libcurl calls this while it sets up the TLS context, before the handshake. A CA file that
    // cannot be loaded fails the request, which does not go on with the system's CAs alone.
    const auto* caFile = static_cast<const QByteArray*>(user);
    if (SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(sslContext), caFile->constData(), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// The global set-up has to be finished before the first handle is made. With call_once, clients
// constructed at the same time in several threads wait for the one that runs it.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Looks at the characters only: digits and dots pass, even in a form that is no full address,
// while a single letter or an empty host fails. It decides whether the host is a name that needs
// pinning.
bool IsDottedAddress(const QByteArray& host) {
    for (char c : host)
        if (c != '.' && (c < '0' || c > '9')) return false;
    return !host.isEmpty();
}

struct TMimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

}  // namespace

// The first match wins when a header is repeated. A missing header and one with an empty value
// both give an empty result.
QByteArray THttpResponse::Header(const QByteArray& name) const {
    for (const auto& [key, value] : Headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

THttpClient::THttpClient(const THttpClientOptions& options) : options(options) {
    InitCurlOnce();
    curl = curl_easy_init();
    // Thrown before the lists below exist, because the destructor does not run for a constructor
    // that throws.
    if (!curl) throw THttpError("Out of memory");

    requestHeaders = curl_slist_append(requestHeaders, kAccept);
    requestHeaders = curl_slist_append(requestHeaders, kAcceptLanguage);
    // No "Expect: 100-continue" round trip before larger bodies.
    requestHeaders = curl_slist_append(requestHeaders, "Expect:");
    if (!this->options.Address.isEmpty() && !IsDottedAddress(this->options.HostName)) {
        // Host "h", port 443 and address "A" give "h:443:A". Libcurl then connects to A without a
        // name look-up, while the Host header and the certificate check still use the name. Other
        // hosts or ports reached by a redirect are looked up as usual.
        const QByteArray pin = this->options.HostName + ":" + QByteArray::number(this->options.Port) + ":" +
                               this->options.Address;
        pinnedAddresses = curl_slist_append(pinnedAddresses, pin.constData());
    }

    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, requestHeaders);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding);
    // Turns on the cookie engine: cookies from responses are kept in the handle and sent with
    // later requests, and SetCookie adds to the same store.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // After a redirect to another host the name and password are not sent along.
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!this->options.CaFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
        // Libcurl stores the pointer and not the text, so the string must stay in place for as
        // long as requests run.
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &this->options.CaFile);
    }
    if (pinnedAddresses) curl_easy_setopt(curl, CURLOPT_RESOLVE, pinnedAddresses);
    // Progress calls are off by default; without this line OnProgress would not run and the read
    // time-out would not work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    ApplyProxy(this->options.Proxy);
}

// The handle goes first, since it refers to both lists without owning them.
THttpClient::~THttpClient() {
    curl_easy_cleanup(curl);
    curl_slist_free_all(requestHeaders);
    curl_slist_free_all(pinnedAddresses);
}

void THttpClient::ApplyProxy(const THttpProxy& proxy) {
    // An empty proxy also keeps libcurl from taking one from the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Any other type leaves the direct connection set above.
    if (proxy.Type != HttpProxyHttp && proxy.Type != HttpProxySocks5) return;
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.Server.constData());
    if (proxy.Type == HttpProxyHttp) {
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.Port));
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    } else {
        // The local name look-up (not SOCKS5 with remote names) keeps the pinned address in use.
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS5));
        // The mask keeps the low 16 bits: 66616 becomes 1080.
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.Port & 0xFFFF));
    }
    if (!proxy.UserName.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy.UserName.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy.Password.constData());
    }
}

bool THttpClient::SetCookie(const QByteArray& name, const QByteArray& value) {
    // A tab separates the fields of the cookie line and a line break ends it, so either one inside
    // a name or value would change its meaning; a zero byte would cut the text short. Such input
    // is refused, not altered.
    for (const QByteArray& part : {name, value})
        if (part.contains('\t') || part.contains('\r') || part.contains('\n') || part.contains('\0'))
            return false;
    if (name.isEmpty()) return false;
    // Netscape cookie-file line: host only, any path below "/", not only over TLS, session cookie.
    const QByteArray line = options.HostName + "\tFALSE\t/\tFALSE\t0\t" + name + "\t" + value;
    return curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.constData()) == CURLE_OK;
}

THttpResponse THttpClient::Get(const QByteArray& url) {
    // Puts the handle back to GET; after a POST it would otherwise keep that method.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    return Perform(url);
}

THttpResponse THttpClient::PostForm(const QByteArray& url, const QList<QByteArray>& fields,
                                    const THttpCredentials* basicAuth) {
    // The fields are joined as they stand, "a=1" and "b=2" to "a=1&b=2", so names and values must
    // already be encoded.
    const QByteArray body = fields.join('&');
    // The size has to be set before the body: libcurl copies that many bytes, and would otherwise
    // stop at the first zero byte.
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
        // Runs on return and also when Perform throws, so the next request on the handle starts
        // without these credentials.
        ~TForget() {
            curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr);
            curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
        }
    } forget{curl};
    return Perform(url);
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
        // The whole file is held in memory, and curl_mime_data copies it again, so the buffer may
        // end with this turn of the loop.
        const QByteArray data = file.readAll();
        curl_mime_data(mimePart, data.constData(), static_cast<size_t>(data.size()));
        // Only the last part of the path is sent: "/tmp/a.txt" goes out as "a.txt".
        curl_mime_filename(mimePart, QFile::encodeName(QFileInfo(part.FilePath).fileName()).constData());
        if (!part.ContentType.isEmpty()) curl_mime_type(mimePart, part.ContentType.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
    struct TDetach {
        CURL* curl;
        // Declared after the form and therefore destroyed before it, so the handle lets go of the
        // form before it is freed, also when Perform throws.
        ~TDetach() { curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr); }
    } detach{curl};
    return Perform(url);
}

THttpResponse THttpClient::Perform(const QByteArray& url) {
    // The caller has to supply the resolved address; an empty one fails here, with libcurl's own
    // look-up message and no network traffic.
    if (options.Address.isEmpty()) throw THttpError(curl_easy_strerror(CURLE_COULDNT_RESOLVE_HOST));
    if ((options.Proxy.Type == HttpProxyHttp || options.Proxy.Type == HttpProxySocks5) &&
        options.Proxy.Server.isEmpty())
        throw THttpError("No proxy server set");

    TTransfer transfer;
    transfer.Curl = curl;
    transfer.ReadTimeout =
        std::chrono::seconds(options.ReadTimeoutSeconds > 0 ? options.ReadTimeoutSeconds : 61);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // After a failed transfer the next request opens a new connection instead of reusing one that
    // may be broken. The flag is cleared before the run and set again only on a transfer error,
    // not by an HTTP error status.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
    freshConnection = false;

    const CURLcode result = curl_easy_perform(curl);
    // The buffer is local, so the handle must not keep its address beyond this call.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (result != CURLE_OK) {
        freshConnection = true;
        // Tested first, because libcurl itself would only report that a callback aborted the
        // transfer.
        if (transfer.TimedOut) throw THttpError("Read timed out");
        throw THttpError(errorText[0] ? errorText : curl_easy_strerror(result));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    transfer.Response.Status = static_cast<int>(status);
    // An error status counts as failure: the status line, such as "HTTP/1.1 404 Not Found",
    // becomes the message, and headers and body are dropped.
    if (status >= 400) throw THttpError(transfer.Response.StatusLine.toStdString());
    return transfer.Response;
}
