/*
 * Sets up the state that the parts of a session share and passes console operations on to its
 * renderer. The constructor resolves the host, builds the HTTP client from the global settings and
 * creates the renderer with the objects it works on. The settings are read at that moment, so the
 * client and renderer of an existing session are not rebuilt here when they change.
 */
#include "console/session/SessionState.h"

#include "console/base/CmdHistory.h"
#include "console/base/TextUtil.h"
#include "console/pnr/AvResult.h"
#include "console/pnr/SDList.h"
#include "console/screen/ConsoleRenderer.h"
#include "console/screen/LinkHints.h"
#include "console/session/CheckCodePrompt.h"
#include "console/session/HttpClient.h"
#include "console/settings/GlobalSetting.h"

namespace {

bool IsTlsPort(int port) {
    return port == 443 || port == 8443;
}

// Takes both the host name and its resolved address; the address is empty when the lookup failed.
THttpClientOptions ClientOptions(const QByteArray& host, int port, const QByteArray& address) {
    THttpClientOptions options;
    options.HostName = host;
    options.Port = port;
    options.Address = address;
    options.Proxy.Type = Setting.PROXY_TYPE;
    options.Proxy.Server = Setting.PROXY_SERVER;
    options.Proxy.Port = Setting.PROXY_PORT;
    options.Proxy.UserName = Setting.PROXY_USERNAME;
    options.Proxy.Password = Setting.PROXY_PASSWORD.Value;
    options.ReadTimeoutSeconds = Setting.HTTP_READ_TIMEOUT;
    options.TotalTimeoutSeconds = Setting.HTTP_TOTAL_TIMEOUT;
    options.MaxReplyBytes = Setting.HTTP_MAX_REPLY_SIZE;
    options.CaFile = Setting.TLS_CA_FILE;
    return options;
}

}  // namespace

TSessionState::TSessionState(const QByteArray& host, int port, IConsoleSink* console, TLog* log,
                             const QByteArray& clientVersion)
    : ClientVersion(clientVersion),
      Port(port),
      Console(console),
      Log(log),
      HostName(host),
      CheckCodePrompt(DefaultCheckCodePrompt()) {
    // Must come before the client is created, since its options take HostAddress. A failed lookup
    // does not stop the construction.
    ResolveHost(host, HostAddress);
    Http = std::make_unique<THttpClient>(ClientOptions(host, port, HostAddress));
    Scheme = IsTlsPort(port) ? "https://" : "http://";
    WorkingPnr = std::make_unique<TSDList>();
    LinkHints = std::make_unique<TLinkHints>();
    CommandHistory = std::make_unique<TCmdHistory>(Setting.MAX_CMDHISTORY);
    // The renderer gets a plain pointer to LinkHints, which therefore has to exist first. The
    // member order in the class also destroys the renderer before the hints.
    Renderer = std::make_unique<TConsoleRenderer>(console, log, LinkHints.get());
    Renderer->SetLineWidth(Setting.ETERM_LINE_WIDTH);
}

// Defined here because the header only declares the types held by the unique_ptr members, and
// deleting them needs the full types.
TSessionState::~TSessionState() = default;

// The port is written out even when it is the scheme's default, and the closing slash means that
// an appended path needs no leading one.
QByteArray TSessionState::BaseUrl() const {
    return Scheme + HostName + ":" + QByteArray::number(Port) + "/";
}

QByteArray TSessionState::ShowReply(const QByteArray& text, bool wrap, int style, bool promptAfter,
                                    bool caretToEnd) {
    return Renderer->ShowReply(text, wrap, style, promptAfter, caretToEnd);
}
QByteArray TSessionState::ShowSystemMessage(const QByteArray& text) {
    return Renderer->ShowSystemMessage(text);
}
QByteArray TSessionState::AddTermText(const QByteArray& text, int style) {
    return Renderer->AddTermText(text, style);
}
void TSessionState::CaretToEnd() {
    Renderer->CaretToEnd();
}
bool TSessionState::CaretAtEnd() const {
    return Renderer->CaretAtEnd();
}
void TSessionState::ClearScreen() {
    Renderer->ClearScreen();
}
