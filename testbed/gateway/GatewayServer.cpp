/*
 * Accepts gateway requests over TCP one at a time, checks them, and answers each in a shape chosen
 * by a script file. Listen must succeed before Run, which then loops forever and hands each
 * connection to Serve. Serve reads one length-prefixed frame, has CheckBody compare its fields and
 * digest, consults the script, logs the request and sends a single reply. The reply may be
 * deliberately cut short, delayed or malformed, so that a client's handling of bad answers can be
 * exercised.
 */
#include "gateway/GatewayServer.h"

#include "agency/Bytes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

// Applies to each single receive, not to a whole request.
constexpr int kReadTimeoutSeconds = 5;
constexpr int kStallSeconds = 20;

// The lists give order as well as names, because CheckBody compares position by position and
// builds the digest text in the same order. The empty name in the pay list stands for an entirely
// empty piece between two separators. An unknown type yields an empty list.
const std::vector<std::string>& FieldNames(char type) {
    static const std::vector<std::string> policy = {"VERSION",   "REQTYPE",  "PNRNO",    "AIRLINES",
                                                    "FACEVALUE", "AGENTPCT", "USERNAME", "B2BPSWD",
                                                    "RSV1",      "RSV2",     "ChkValue"};
    static const std::vector<std::string> pay = {"VERSION", "REQTYPE", "PNRNO",    "AIRLINES", "USERNAME",
                                                 "B2BPSWD", "PAYTYPE", "CPNROper", "CPNRPSWD", "PARTNERCODE",
                                                 "",        "RSV1",    "RSV2",     "ChkValue"};
    static const std::vector<std::string> draw = {"VERSION", "REQTYPE", "PNRNO", "AIRLINES", "USERNAME",
                                                  "B2BPSWD", "RSV1",    "RSV2",  "ChkValue"};
    static const std::vector<std::string> query = {
        "VERSION",  "REQTYPE",     "PNRNO",       "GUID",    "AIRLINES", "FACEVALUE",
        "AGENTPCT", "USERNAME",    "B2BPSWD",     "PAYTYPE", "CPNROper", "CPNRPSWD",
        "RETURL",   "PARTNERCODE", "AIRLINEINFO", "RSV1",    "RSV2",     "ChkValue"};
    static const std::vector<std::string> none;
    switch (type) {
        case 'I':
            return policy;
        case 'P':
            return pay;
        case 'D':
            return draw;
        case 'Q':
            return query;
        default:
            return none;
    }
}

std::string Md5HexUpper(const std::string& bytes) {
    std::string hex = Md5HexLower(bytes);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

// Lower-case hex digits are refused, so a correct digest in the wrong case does not pass.
bool IsUpperHexDigest(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
    return true;
}

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a
        // closed connection into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// One byte, false at the end of the stream or after the read time-out.
bool ReadByte(int fd, char& c) {
    return ::recv(fd, &c, 1, 0) == 1;
}

// Waits until the client closes the connection (or a while has passed).
void WaitForClose(int fd) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStallSeconds);
    char c;
    // Each receive gives up after the read time-out, which lets the loop look at the clock again.
    // Bytes that still arrive are discarded.
    while (std::chrono::steady_clock::now() < end) {
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return;
    }
}

std::string LengthField(size_t length, bool blanks) {
    char text[16];
    // A length of 85 becomes "0085", or "  85" with blanks. Four is a minimum width, so a length
    // above 9999 takes more digits.
    std::snprintf(text, sizeof text, blanks ? "%4zu" : "%04zu", length);
    return text;
}

// The reply in the shape asked for.
void SendReply(int fd, const std::string& body, const std::string& shape) {
    // Nothing is sent; the client sees the connection end when Run closes it.
    if (shape == "close") return;
    if (shape == "silent") return WaitForClose(fd);
    if (shape == "empty") {
        SendAll(fd, "0000");
        return;
    }
    if (shape == "zeros") {
        // The length is right but the body is all NUL bytes.
        SendAll(fd, LengthField(body.size(), false) + std::string(body.size(), '\0'));
        return;
    }
    if (shape == "garbage") {
        // Letters stand where the client expects the length digits.
        SendAll(fd, "AB12" + body);
        return;
    }
    if (shape == "truncated") {
        // Announces the full length, sends half the body and then lets the connection close.
        // "stall" sends the same bytes but keeps the connection open, so the client has to rely on
        // its own time-out.
        SendAll(fd, LengthField(body.size(), false) + body.substr(0, body.size() / 2));
        return;
    }
    if (shape == "stall") {
        SendAll(fd, LengthField(body.size(), false) + body.substr(0, body.size() / 2));
        return WaitForClose(fd);
    }
    const std::string frame = LengthField(body.size(), shape == "blanks") + body;
    if (shape == "slow") {
        // Pieces of 7 bytes with pauses: the first holds the 4 length characters and 3 bytes of
        // the body, and later cuts may fall inside a two-byte character.
        for (size_t i = 0; i < frame.size(); i += 7) {
            if (!SendAll(fd, frame.substr(i, 7))) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        return;
    }
    // A shape not named above, such as "normal", ends here too.
    SendAll(fd, frame);
}

}  // namespace

// Fills call even when the check fails, so that the request can still be logged. The tests run in
// order and the first failure sets Problem and returns; an empty Problem means the request passed.
TGatewayCheck CheckBody(const std::string& body, const std::string& checkKey, TGatewayCall& call) {
    TGatewayCheck check;
    const std::vector<std::string> pieces = Split(body, '&');
    for (const std::string& piece : pieces) {
        const size_t eq = piece.find('=');
        // Splits at the first "=" only: "RETURL=a?b=c" keeps "a?b=c" as its value. A piece without
        // "=" becomes a name with an empty value.
        call.Fields.emplace_back(piece.substr(0, eq), eq == std::string::npos ? "" : piece.substr(eq + 1));
    }
    const std::string type = call.Value("REQTYPE");
    // Anything but a single character gives type 0, which has no field list and is reported as
    // unknown.
    call.Type = type.size() == 1 ? type[0] : 0;
    const std::vector<std::string>& names = FieldNames(call.Type);
    if (names.empty()) {
        check.Problem = "unknown request type";
        return check;
    }
    // Must come before the comparison below, which indexes Fields and pieces by the positions in
    // names.
    if (call.Fields.size() != names.size()) {
        check.Problem = "field count " + std::to_string(call.Fields.size()) + ", expected " +
                        std::to_string(names.size());
        return check;
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (call.Fields[i].first != names[i] || (names[i].empty() && pieces[i] != "")) {
            check.Problem = "field " + std::to_string(i) + " is \"" + pieces[i] + "\", expected " + names[i];
            return check;
        }
    if (call.Value("VERSION") != "10" || call.Value("RSV1") != "" || call.Value("RSV2") != "") {
        check.Problem = "VERSION, RSV1 or RSV2 wrong";
        return check;
    }
    // The field may be empty, and types that do not have it pass because Value returns an empty
    // text.
    if (!call.Value("PARTNERCODE").empty() && call.Value("PARTNERCODE") != "01") {
        check.Problem = "PARTNERCODE is not 01";
        return check;
    }
    if ((call.Type == 'P' || call.Type == 'Q') && !IsUpperHexDigest(call.Value("CPNRPSWD"))) {
        check.Problem = "CPNRPSWD is not an upper-case MD5 digest";
        return check;
    }
    // Set before the digest is compared, so the log can tell a well-formed request with a wrong
    // check value from a malformed one.
    check.FrameOk = true;
    // The digest covers the key, "10", the type letter and the field values in order, without
    // names or separators. Fields 0 and 1 are VERSION and REQTYPE, already included, so the loop
    // starts at 2. For type D the text is the key, "10D", then PNRNO, AIRLINES, USERNAME and
    // B2BPSWD.
    std::string text = checkKey + "10" + call.Type;
    for (size_t i = 2; i < names.size(); ++i)
        if (names[i] != "RSV1" && names[i] != "RSV2" && names[i] != "ChkValue" && !names[i].empty())
            text += call.Fields[i].second;
    check.CheckOk = Md5HexUpper(text) == call.Value("ChkValue");
    if (!check.CheckOk) check.Problem = "check value does not match";
    return check;
}

// Returns the port in use, or 0 when any required step fails.
int TGatewayServer::Listen() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return 0;
    // Lets the server bind its port again soon after a restart, while old connections are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options.Port));
    // Only a numeric IPv4 address is accepted; host names are not resolved.
    if (::inet_pton(AF_INET, options.Bind.c_str(), &address.sin_addr) != 1) return 0;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 0;
    if (::listen(listener, 16) != 0) return 0;
    // Asks the system for the bound address, since with port 0 it has chosen the port itself.
    socklen_t size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

void TGatewayServer::Run() {
    for (;;) {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0) continue;
        timeval timeout{kReadTimeoutSeconds, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // The next client waits in the listen queue until this one is finished, including the long
        // waits of "silent" and "stall".
        Serve(connection);
        ::close(connection);
    }
}

void TGatewayServer::Serve(int connection) {
    // "0", the body's length in decimal, the body (which starts with a letter).
    std::string frame, digits, body;
    TGatewayCall call;
    TGatewayCheck check;
    char c = 0;
    bool whole = ReadByte(connection, c);
    if (whole) frame += c;
    if (whole && c == '0') {
        // The length has no terminator, so digits are read until something else arrives, and that
        // character is already the first of the body. In "085VERSION=..." the digits are "85" and
        // the body starts at "V". The limit of six digits also keeps stoul within range.
        while ((whole = ReadByte(connection, c)) && std::isdigit(static_cast<unsigned char>(c)) &&
               digits.size() < 6) {
            frame += c;
            digits += c;
        }
        if (whole) frame += c, body += c;
        const size_t length = digits.empty() ? 0 : std::stoul(digits);
        while (whole && body.size() < length && (whole = ReadByte(connection, c))) frame += c, body += c;
        // A missing length or a second leading zero, as in "0085", makes the frame bad, as does a
        // stream that ends before the announced length.
        whole = whole && !digits.empty() && digits[0] != '0' && body.size() == length;
    }
    if (!whole) {
        check.Problem = "bad or incomplete frame";
    } else {
        check = CheckBody(body, options.CheckKey, call);
    }

    std::string outcome = "success", status, custom, shape = "normal";
    bool found = false;
    // Read anew for each request, so the script can be changed while the server runs.
    const std::string script = options.ScriptFile.empty() ? "" : ReadFile(options.ScriptFile, found);
    if (found && call.Type) {
        // With exceptions off, malformed JSON gives a discarded value that is not an object, and
        // the defaults stay in force.
        const nlohmann::json all = nlohmann::json::parse(script, nullptr, false);
        const std::string key(1, call.Type);
        if (all.is_object() && all.contains(key) && all[key].is_object()) {
            const nlohmann::json& entry = all[key];
            outcome = entry.value("outcome", outcome);
            status = entry.value("status", status);
            custom = entry.value("body", custom);
            shape = entry.value("shape", shape);
        }
    }
    // Logged before the reply is sent, so the entry is there even while a stalled reply keeps the
    // client waiting.
    Record(frame, body, call, check, shape);
    std::string reply;
    // A failed check outranks the scripted body and outcome, but the scripted shape still applies
    // to the rejection.
    if (!check.Problem.empty())
        reply = RejectDocument("请求校验失败: " + check.Problem);
    else if (!custom.empty())
        reply = custom;
    else
        reply = ReplyDocument(call, outcome, status);
    // Converted before framing, because the length field must count the GBK bytes that are sent: a
    // Chinese character takes two there and three in UTF-8.
    SendReply(connection, Utf8ToGbk(reply), shape);
}

void TGatewayServer::Record(const std::string& frame, const std::string& body, const TGatewayCall& call,
                            const TGatewayCheck& check, const std::string& shape) {
    if (options.LogFile.empty()) return;
    // Fields are stored as name and value pairs in an array, not as an object, which keeps their
    // order and any repeated names. Request bytes go through BytesToJsonText because JSON strings
    // must be valid UTF-8.
    nlohmann::json fields = nlohmann::json::array();
    for (const auto& [name, value] : call.Fields)
        fields.push_back({BytesToJsonText(name), BytesToJsonText(value)});
    const nlohmann::json entry = {{"seq", ++seq},
                                  {"type", call.Type ? std::string(1, call.Type) : ""},
                                  {"frame", BytesToJsonText(frame)},
                                  {"body", BytesToJsonText(body)},
                                  {"fields", fields},
                                  {"frameOk", check.FrameOk},
                                  {"checkOk", check.CheckOk},
                                  {"problem", check.Problem},
                                  {"shape", shape}};
    // Opened in append mode for each request and closed on return, so a finished entry is in the
    // file at once. dump() without indentation keeps it on one line.
    std::ofstream out(options.LogFile, std::ios::app | std::ios::binary);
    out << entry.dump() << "\n";
}
