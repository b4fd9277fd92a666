/*
 * Turns a byte stream into HTTP requests line by line, without needing a whole request at once.
 * Append collects bytes and Next consumes them: the request line and the headers fill current, the
 * body is counted off and discarded, and the finished request is handed out before Reset prepares
 * for the one behind it. Between calls the phase, the counters and the unread buffer carry the
 * state. A refusal sets status, which ends the reader for good.
 */
#include "console/callerid/HttpRequestReader.h"

#include "console/base/TextUtil.h"

namespace {

bool IsTokenChar(char c) {
    static const QByteArray kSpecials = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kSpecials.contains(c);
}

bool IsToken(const QByteArray& text) {
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (!IsTokenChar(c)) return false;
    return true;
}

bool HasControl(const QByteArray& text, bool tabAllowed) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(tabAllowed && c == '\t')) || u == 0x7f) return true;
    }
    return false;
}

QByteArray TrimBlanks(const QByteArray& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
    return text.mid(from, to - from);
}

}  // namespace

QByteArray THttpRequest::Parameter(const QByteArray& name) const {
    for (const auto& [key, value] : Query)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

void THttpRequestReader::Append(const QByteArray& bytes) {
    if (status == 0) buffer += bytes;
}

THttpRequestReader::TState THttpRequestReader::Next(THttpRequest& request) {
    if (status != 0) return TState::Bad;
    while (phase != TPhase::Body) {
        const qsizetype end = buffer.indexOf('\n', scanned);
        if (end < 0) {
            // The next search starts behind these bytes, so a line that arrives in many pieces is
            // not scanned again from its start.
            scanned = buffer.size();
            // An unfinished line counts too, or the buffer could grow without end while no line
            // end arrives.
            if (headBytes + buffer.size() > kMaxHead) return Fail(phase == TPhase::RequestLine ? 414 : 431);
            return TState::NeedMore;
        }
        headBytes += int(end + 1);
        if (headBytes > kMaxHead) return Fail(phase == TPhase::RequestLine ? 414 : 431);
        QByteArray line = buffer.left(end);
        buffer.remove(0, end + 1);
        scanned = 0;
        if (line.endsWith('\r')) line.chop(1);

        if (phase == TPhase::RequestLine) {
            // Empty lines before a request are allowed (some clients end a body with one more line end).
            if (line.isEmpty()) continue;
            if (!ReadRequestLine(line)) return TState::Bad;
            phase = TPhase::Headers;
        } else if (!line.isEmpty()) {
            if (!ReadHeader(line)) return TState::Bad;
        } else {
            // HTTP/1.1 stays open unless close is asked for; HTTP/1.0 only if keep-alive is asked
            // for, and close wins when both are.
            current.KeepAlive = http10 ? keepAliveAsked && !closeAsked : !closeAsked;
            phase = TPhase::Body;
        }
    }
    // Dropping the body as it arrives keeps the buffer small: with 10 bytes due and 4 here,
    // bodyLeft becomes 6 and the phase stays Body, so the next call resumes at this point.
    const qint64 taken = qMin<qint64>(bodyLeft, buffer.size());
    buffer.remove(0, taken);
    bodyLeft -= taken;
    if (bodyLeft > 0) return TState::NeedMore;
    request = current;
    Reset();
    return TState::Complete;
}

THttpRequestReader::TState THttpRequestReader::Fail(int httpStatus) {
    Refuse(httpStatus);
    return TState::Bad;
}

bool THttpRequestReader::Refuse(int httpStatus) {
    status = httpStatus;
    buffer.clear();
    return false;
}

bool THttpRequestReader::ReadRequestLine(const QByteArray& line) {
    const QList<QByteArray> parts = line.split(' ');
    // The split is at single spaces: a doubled space gives a fourth part and is refused, as is a
    // target that is a full address instead of a path.
    if (parts.size() != 3 || !IsToken(parts[0]) || !parts[1].startsWith('/') || HasControl(parts[1], false))
        return Refuse(400);
    const QByteArray& version = parts[2];
    if (version == "HTTP/1.1") {
        http10 = false;
    } else if (version == "HTTP/1.0") {
        http10 = true;
    } else {
        // HTTP/2.0 has the right shape and gets 505; HTTP/11 is too short and gets 400.
        const bool wellFormed = version.size() == 8 && version.startsWith("HTTP/") && version[6] == '.' &&
                                IsDigits(version.mid(5, 1)) && IsDigits(version.mid(7, 1));
        return Refuse(wellFormed ? 505 : 400);
    }
    current.Method = parts[0];
    QByteArray target = parts[1];
    const qsizetype fragment = target.indexOf('#');
    if (fragment >= 0) target.truncate(fragment);
    const qsizetype query = target.indexOf('?');
    // Path and query are parted before decoding, so an encoded question mark stays in the path;
    // /call?mobile=12&x gives the path /call and the pairs mobile=12 and x with an empty value.
    current.Path = PercentDecode(query < 0 ? target : target.left(query));
    if (query >= 0)
        for (const QByteArray& pair : target.mid(query + 1).split('&')) {
            if (pair.isEmpty()) continue;
            const qsizetype equals = pair.indexOf('=');
            if (equals < 0)
                current.Query.append({URLDecode(pair), {}});
            else
                current.Query.append({URLDecode(pair.left(equals)), URLDecode(pair.mid(equals + 1))});
        }
    return true;
}

bool THttpRequestReader::ReadHeader(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    // A line that starts with a blank would continue the previous header, which HTTP/1.1 no longer allows.
    if (colon <= 0 || !IsToken(line.left(colon))) return Refuse(400);
    const QByteArray name = line.left(colon).toLower();
    const QByteArray value = TrimBlanks(line.mid(colon + 1));
    if (HasControl(value, true)) return Refuse(400);
    if (name == "content-length") {
        if (!IsDigits(value)) return Refuse(400);
        // A longer run of digits becomes 999999999, so the conversion cannot overflow and the size
        // check below answers 413.
        const QByteArray digits = value.size() > 9 ? QByteArray("999999999") : value;
        const qint64 length = digits.toLongLong();
        // bodyLeft still holds the earlier header's length, as no body byte is taken before the
        // head ends: 5 and 5 again is accepted, 5 and then 6 is refused.
        if (lengthSeen && length != bodyLeft) return Refuse(400);
        if (length > kMaxBody) return Refuse(413);
        lengthSeen = true;
        bodyLeft = length;
    } else if (name == "transfer-encoding") {
        return Refuse(501);
    } else if (name == "connection") {
        for (const QByteArray& option : value.split(',')) {
            const QByteArray word = TrimBlanks(option).toLower();
            if (word == "close") closeAsked = true;
            if (word == "keep-alive") keepAliveAsked = true;
        }
    }
    return true;
}

void THttpRequestReader::Reset() {
    phase = TPhase::RequestLine;
    headBytes = 0;
    bodyLeft = 0;
    http10 = false;
    closeAsked = false;
    keepAliveAsked = false;
    lengthSeen = false;
    current = THttpRequest();
}
