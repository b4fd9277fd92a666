#include "console/base/Gbk.h"

#include <iconv.h>

#include <cerrno>

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One converter per direction and thread, opened at its first use and reset before every conversion.
class TConverters {
public:
    ~TConverters() {
        for (iconv_t cd : {toUtf8, toGbk})
            if (cd != kNoConverter) iconv_close(cd);
    }
    iconv_t ToUtf8() { return Open(toUtf8, "UTF-8", "GBK"); }
    iconv_t ToGbk() { return Open(toGbk, "GBK", "UTF-8"); }

private:
    static iconv_t Open(iconv_t& cd, const char* to, const char* from) {
        if (cd == kNoConverter) cd = iconv_open(to, from);
        if (cd != kNoConverter) iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return cd;
    }
    iconv_t toUtf8 = kNoConverter;
    iconv_t toGbk = kNoConverter;
};

thread_local TConverters converters;

// The bytes that make up one UTF-8 character starting at text (at least 1): the lead byte and the
// continuation bytes it announces, as far as they are there. A character GBK lacks, or a broken sequence,
// is then replaced as a whole.
size_t Utf8SequenceLength(const char* text, size_t left) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                          : lead >= 0xE0                ? 3
                          : lead >= 0xC2 && lead < 0xE0 ? 2
                                                        : 1;
    size_t taken = 1;
    while (taken < length && taken < left && (static_cast<unsigned char>(text[taken]) & 0xC0) == 0x80)
        ++taken;
    return taken;
}

QByteArray Convert(const QByteArray& input, iconv_t cd, bool fromUtf8) {
    if (input.isEmpty()) return {};
    if (cd == kNoConverter) return input;
    QByteArray out;
    out.reserve(input.size() * 2);
    char buffer[4096];
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // A character the target lacks, or an invalid or truncated sequence: mark it and go on after it.
            const size_t skipped = fromUtf8 ? Utf8SequenceLength(in, inLeft) : 1;
            out.append('?');
            in += skipped;
            inLeft -= skipped;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
    return out;
}

}  // namespace

QByteArray GbkToUtf8(const QByteArray& gbk) {
    return Convert(gbk, converters.ToUtf8(), false);
}

QByteArray Utf8ToGbk(const QByteArray& utf8) {
    return Convert(utf8, converters.ToGbk(), true);
}

QString GbkToQString(const QByteArray& gbk) {
    return QString::fromUtf8(GbkToUtf8(gbk));
}

QByteArray QStringToGbk(const QString& text) {
    return Utf8ToGbk(text.toUtf8());
}

qsizetype GbkSafeCutLength(const QByteArray& text, qsizetype from, qsizetype maxBytes) {
    const qsizetype left = text.size() - from;
    if (left <= 0) return 0;
    if (left <= maxBytes) return left;
    qsizetype pos = from;
    const qsizetype limit = from + maxBytes;
    while (pos < limit) {
        const auto b = static_cast<unsigned char>(text[pos]);
        const qsizetype step = (IsGbkLeadByte(b) && pos + 1 < text.size()) ? 2 : 1;
        if (pos + step > limit) break;
        pos += step;
    }
    return pos > from ? pos - from : qMin<qsizetype>(2, left);
}

QByteArray GbkToUpper(const QByteArray& text) {
    QByteArray out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (IsGbkLeadByte(b) && i + 1 < out.size()) {
            ++i;
        } else if (b >= 'a' && b <= 'z') {
            out[i] = static_cast<char>(b - 'a' + 'A');
        }
    }
    return out;
}
