#include "Gbk.h"

#include <iconv.h>

#include <cerrno>

namespace {

QByteArray Convert(const QByteArray& input, const char* from, const char* to) {
    if (input.isEmpty()) return {};
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return input;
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
            // Invalid or truncated sequence: mark it and go on with the next byte.
            out.append('?');
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
    iconv_close(cd);
    return out;
}

}  // namespace

QByteArray GbkToUtf8(const QByteArray& gbk) {
    return Convert(gbk, "GBK", "UTF-8");
}

QByteArray Utf8ToGbk(const QByteArray& utf8) {
    return Convert(utf8, "UTF-8", "GBK");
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
