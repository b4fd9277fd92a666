/*
 * Helpers for byte strings: time stamps, splitting and wrapping, number checks, URL coding and
 * host lookup, plus a delay that keeps events running. WrapText cuts with RegexSplit and passes
 * each piece to ChunkString, IsInteger rests on ParseInteger, and both decoders share
 * DecodeEscapes. Functions that fill an output argument write it only on success.
 */
#include "console/base/TextUtil.h"

#include "console/base/Gbk.h"
#include "console/base/Regex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

QByteArray GetDateStr() {
    return QDate::currentDate().toString("yyyy-MM-dd").toLatin1();
}

QByteArray GetTimeStr() {
    return QDateTime::currentDateTime().toString("MM-dd HH:mm:ss").toLatin1();
}

// Events are handled at least once, even for 0 ms. Handlers run inside this call, so the caller's
// objects may have changed when it returns, and a slow handler can stretch the delay.
void Delay(int ms) {
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (timer.elapsed() < ms);
}

QList<QByteArray> SplitString(const QByteArray& text, const QByteArray& separator) {
    QList<QByteArray> items;
    // An empty separator would be found at the same place forever.
    if (separator.isEmpty()) {
        items.append(text);
        return items;
    }
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(separator, from); at >= 0; at = text.indexOf(separator, from)) {
        items.append(text.mid(from, at - from));
        from = at + separator.size();
    }
    // The rest is always added, so n separators give n + 1 items: "a,,b" gives "a", "" and "b",
    // and an empty text gives one empty item.
    items.append(text.mid(from));
    return items;
}

QByteArray ChunkString(const QByteArray& text, const QByteArray& separator, int width) {
    // Also keeps the division in the reserve below from dividing by zero.
    if (width < 1) width = 1;
    if (text.size() <= width) return text;
    QByteArray out;
    out.reserve(text.size() + text.size() / width * separator.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (pos > 0) out.append(separator);
        // The cut may differ from width. The loop relies on a length of at least 1 here, otherwise
        // pos would stand still.
        const qsizetype length = GbkSafeCutLength(text, pos, width);
        out.append(text.constData() + pos, length);
        pos += length;
    }
    return out;
}

// The separator follows each piece, the last one included: "ab\ncd" broken at "\n" with separator
// "|" and width 10 gives "ab|cd|". Empty text gives an empty result, without a separator.
QByteArray WrapText(const QByteArray& text, const QByteArray& breakPattern, const QByteArray& separator,
                    int width) {
    QList<QByteArray> pieces;
    if (!RegexSplit(breakPattern, text, pieces)) return {};
    QByteArray out;
    out.reserve(text.size() + text.size() / qMax(width, 1) * separator.size() + separator.size());
    for (const auto& piece : pieces) {
        out.append(ChunkString(piece, separator, width));
        out.append(separator);
    }
    return out;
}

namespace {

qsizetype SkipBlanks(const QByteArray& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i;
}

}  // namespace

bool IsFloat(const QByteArray& text) {
    qsizetype i = SkipBlanks(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    qsizetype digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "+" do not.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        qsizetype expDigits = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    // Leading blanks are skipped, but anything left over at the end, even a blank, fails.
    return i == text.size();
}

// Accepts leading blanks, a sign and three hexadecimal prefixes: "$1F", "0x1F" and "x1F" all give
// 31.
bool ParseInteger(const QByteArray& text, int& value) {
    qsizetype i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16, ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16, i += 2;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16, ++i;
    }
    // Catches a text that ends after its sign or prefix, such as "-" or "0x".
    if (i >= text.size()) return false;
    long long accumulated = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = base == 16 ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) return false;
        accumulated = accumulated * base + digit;
        // Stops long before the 64-bit sum could overflow, however many digits follow.
        if (accumulated > 0x100000000LL) return false;
    }
    if (base == 16) {
        // Hexadecimal texts cover the full 32-bit pattern, as the platform's conversion does.
        if (accumulated > 0xFFFFFFFFLL) return false;
        auto bits = static_cast<uint32_t>(accumulated);
        // "$FFFFFFFF" gives -1.
        value = negative ? -static_cast<int>(bits) : static_cast<int>(bits);
        return true;
    }
    // Negated before the range check, so -2147483648 is accepted while 2147483648 is not.
    if (negative) accumulated = -accumulated;
    if (accumulated < INT32_MIN || accumulated > INT32_MAX) return false;
    value = static_cast<int>(accumulated);
    return true;
}

// Follows ParseInteger in format and range: "$1F" passes, "3000000000" does not.
bool IsInteger(const QByteArray& text) {
    int ignored;
    return ParseInteger(text, ignored);
}

// Has no length limit, so a text may pass here and still be too large for ParseInteger.
bool IsDigits(const QByteArray& text) {
    if (text.isEmpty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsPrintableChar(unsigned char c) {
    return c >= 32 && c <= 127;
}

QByteArray URLEncode(const QByteArray& text) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, so that bytes from 128 up give a valid index into hex: 0xC4 becomes "%C4".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out.append(ch);
        } else if (c == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 15]);
        }
    }
    return out;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

namespace {

// "%XX" escapes, and "+" as a blank when plusIsBlank; a broken escape stays as written.
QByteArray DecodeEscapes(const QByteArray& text, bool plusIsBlank) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text, so "%4" at the end stays as it is. "%41" gives 4 *
        // 16 + 1 = 65, an "A".
        const int high = c == '%' && i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
        if (low >= 0) {
            out.append(static_cast<char>(high * 16 + low));
            // Decoded bytes are not looked at again: "%2541" becomes "%41", not "A".
            i += 2;
        } else {
            out.append(plusIsBlank && c == '+' ? ' ' : c);
        }
    }
    return out;
}

}  // namespace

QByteArray URLDecode(const QByteArray& text) {
    return DecodeEscapes(text, true);
}

QByteArray PercentDecode(const QByteArray& text) {
    return DecodeEscapes(text, false);
}

// Blocks the calling thread until the lookup is done. Only IPv4 is asked for, and the first
// address found is used.
bool ResolveHost(const QByteArray& host, QByteArray& address) {
    if (host.isEmpty() || host.size() > 255) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &result) != 0 || !result) return false;
    char text[INET_ADDRSTRLEN] = {};
    // The cast holds because the hints admit AF_INET results only.
    const auto* in = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    const bool ok = inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr;
    // The list owns the address, so it is freed only after inet_ntop has written the text into the
    // local buffer.
    freeaddrinfo(result);
    if (!ok) return false;
    address = text;
    return true;
}
