/*
 * Puts an HTTP or HTTPS server in front of the agency. Handle turns each request into a record,
 * logs it, and answers from the first source that applies: the authentication demand, a scripted
 * reply, a built-in handler, or 404. The reply then decides whether its body goes out at once,
 * byte by byte, without end, or not until the stop. Bind must succeed before Run, which blocks its
 * thread until Stop is called from another. The stopping flag is shared by the waits and streams,
 * so a stop also ends replies under way.
 */
#include "agency/AgencyServer.h"

#include "agency/RelayDefaults.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Base64 of a basic-authentication header into user and password.
bool DecodeBasicAuth(const std::string& header, std::string& user, std::string& password) {
    const std::string prefix = "Basic ";
    // The scheme name is compared exactly, so "basic " is refused.
    if (header.compare(0, prefix.size(), prefix) != 0) return false;
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string decoded;
    int value = 0, bits = 0;
    for (char c : header.substr(prefix.size())) {
        const size_t index = alphabet.find(c);
        // The padding "=" is not in the alphabet, so it ends the decoding, as any other foreign
        // character does.
        if (index == std::string::npos) break;
        // Each character adds six bits, and a byte is taken off the top once eight are there.
        // "YTpi" gives 24, 19, 41, 34: the first two hold 'a' with four bits left over, the third
        // completes ':' and the fourth 'b'. The mask drops bits already given out.
        value = (value << 6) | static_cast<int>(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            decoded += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    // The first colon divides the two, so a password may hold colons: "a:b:c" gives user "a" and
    // password "b:c".
    const size_t colon = decoded.find(':');
    if (colon == std::string::npos) return false;
    user = decoded.substr(0, colon);
    password = decoded.substr(colon + 1);
    return true;
}

}  // namespace

TAgencyServer::TAgencyServer(const TServerOptions& options)
    : options(options),
      agency(options.DataFolder),
      scripted(agency),
      builtins(agency),
      reservation(agency),
      vouchers(agency),
      deliveries(agency),
      log(options.LogFile) {
    // The built-in handlers added their own routes when constructed; these calls add the others
    // before a request can be served.
    AddRelayDefaults(builtins, agency);
    reservation.AddRoutes(builtins);
    vouchers.AddRoutes(builtins);
    deliveries.AddRoutes(builtins);
    if (!options.LogFile.empty() && !log.IsOpen())
        throw std::runtime_error("cannot write " + options.LogFile);
    if (!options.TlsCert.empty()) {
        server = std::make_unique<httplib::SSLServer>(options.TlsCert.c_str(), options.TlsKey.c_str());
        if (!server->is_valid()) throw std::runtime_error("cannot use the TLS certificate or key");
    } else {
        server = std::make_unique<httplib::Server>();
    }
    // GET, DELETE and OPTIONS come without a body reader; the other three methods hand one over,
    // and Record must then read the body itself.
    const auto plain = [this](const httplib::Request& req, httplib::Response& res) {
        Handle(req, res, nullptr);
    };
    const auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) { Handle(req, res, &reader); };
    // Browsers keep idle connections open; a short keep-alive lets a stop end within a second.
    server->set_keep_alive_timeout(1);
    // A kept-alive client's next request is answered at once, not after a delayed acknowledgement.
    server->set_tcp_nodelay(true);
    // These patterns take every path, so the choice of a reply is left to Handle.
    server->Get(".*", plain);
    server->Delete(".*", plain);
    server->Options(".*", plain);
    server->Post(".*", withBody);
    server->Put(".*", withBody);
    server->Patch(".*", withBody);
}

TAgencyServer::~TAgencyServer() = default;

int TAgencyServer::Bind() {
    // Here the system picks the port, and the result is that port or -1.
    if (options.Port == 0) return server->bind_to_any_port(options.Bind);
    return server->bind_to_port(options.Bind, options.Port) ? options.Port : -1;
}

void TAgencyServer::Run() {
    server->listen_after_bind();
}

void TAgencyServer::Stop() {
    // The flag is set first, so handlers held in Wait or in a streamed body finish and do not hold
    // up the end of Run.
    stopping = true;
    server->stop();
}

// A negative time waits until the stop. Sleeping in slices of 20 ms lets a long wait notice the
// stop soon.
void TAgencyServer::Wait(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping && (ms < 0 || std::chrono::steady_clock::now() < end))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TRecordedRequest TAgencyServer::Record(const httplib::Request& req,
                                       const httplib::ContentReader* reader) const {
    TRecordedRequest request;
    request.Method = req.method;
    request.Target = req.target;
    const size_t question = req.target.find('?');
    // Without a question mark the position is npos, and substr takes the whole target.
    request.Path = req.target.substr(0, question);
    if (question != std::string::npos) request.Query = ParseQuery(req.target.substr(question + 1));
    // httplib files the connection's addresses among the headers; they were not sent.
    for (const auto& [name, value] : req.headers)
        if (name != "LOCAL_ADDR" && name != "LOCAL_PORT" && name != "REMOTE_ADDR" && name != "REMOTE_PORT")
            request.Headers.emplace_back(name, value);
    request.RemoteAddr = req.remote_addr;
    request.RemotePort = req.remote_port;
    request.Tls = !options.TlsCert.empty();

    if (reader && req.is_multipart_form_data()) {
        std::vector<TRecordedPart>& parts = request.Parts;
        (*reader)(
            [&parts](const httplib::MultipartFormData& file) {
                // Called at the start of each part; the data callback below then adds to the last
                // part, maybe in several pieces. A multipart request leaves Body empty.
                parts.push_back({file.name, file.filename, file.content_type, {}});
                return true;
            },
            [&parts](const char* data, size_t length) {
                parts.back().Data.append(data, length);
                return true;
            });
    } else if (reader) {
        (*reader)([&request](const char* data, size_t length) {
            request.Body.append(data, length);
            return true;
        });
    }
    // Only the start is compared, so a charset may follow the type.
    if (request.Header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
        request.Form = ParseQuery(request.Body);

    std::string password;
    // AuthUser is filled even when the password is wrong; only AuthOk tells whether the pair was
    // right.
    if (DecodeBasicAuth(request.Header("Authorization"), request.AuthUser, password))
        request.AuthOk = agency.RelayAuthOk(request.AuthUser, password);
    return request;
}

void TAgencyServer::Handle(const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader* reader) {
    TRecordedRequest request = Record(req, reader);
    // Logged before the reply is chosen, so requests that are delayed or never answered are in the
    // log too.
    log.Write(request);

    TReply reply;
    // Comes before the scripted replies, so a guarded route does not reach them without the right
    // credentials.
    if (agency.NeedsRelayAuth(request) && !request.AuthOk) {
        reply = TReply::Text("authentication required", 401);
        reply.Headers.emplace_back("WWW-Authenticate", "Basic realm=\"qkair\"");
    } else if (auto found = scripted.Find(request)) {
        reply = *found;
    } else if (auto built = builtins.Handle(request)) {
        reply = *built;
    } else {
        reply = TReply::Text("no reply for " + request.Target, 404);
    }

    if (reply.NeverAnswer) {
        // Holds this handler's thread until Stop; only then does the 503 go out.
        Wait(-1);
        res.status = 503;
        return;
    }
    if (reply.DelayMs > 0) Wait(reply.DelayMs);
    Write(reply, res);
}

void TAgencyServer::Write(const TReply& reply, httplib::Response& res) const {
    res.status = reply.Status;
    for (const auto& [name, value] : reply.Headers) res.set_header(name, value);
    if (!reply.ContentEncoding.empty()) res.set_header("Content-Encoding", reply.ContentEncoding);
    if (reply.Endless) {
        // httplib calls the provider after Write has returned, so it may not refer to reply.
        // Returning false breaks the stream off, which is how a stop ends it.
        res.set_chunked_content_provider(reply.ContentType, [this](size_t, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, 'x');
            return !stopping && sink.write(block.data(), block.size());
        });
    } else if (reply.TrickleMs > 0) {
        // Shared with the provider, which outlives both this call and the reply.
        auto body = std::make_shared<std::string>(Compress(reply.Body, reply.ContentEncoding));
        const int pause = reply.TrickleMs;
        res.set_chunked_content_provider(reply.ContentType,
                                         [this, body, pause](size_t offset, httplib::DataSink& sink) {
                                             // The offset counts the body bytes already sent. One
                                             // byte goes out per call, each after a pause, so five
                                             // bytes at 100 ms take about half a second; done()
                                             // then closes the chunked body properly.
                                             if (offset >= body->size()) {
                                                 sink.done();
                                                 return true;
                                             }
                                             Wait(pause);
                                             return !stopping && sink.write(body->data() + offset, 1);
                                         });
    } else {
        res.set_content(Compress(reply.Body, reply.ContentEncoding), reply.ContentType);
    }
}
