#pragma once

#include <QByteArray>
#include <QString>

// The core keeps text as GBK bytes; these helpers convert at the edges (widgets, URLs, UTF-8 peers).
// What does not convert is replaced by '?' rather than dropped: one for each character GBK lacks or each
// broken UTF-8 sequence, one for each byte that is no GBK character.
QByteArray GbkToUtf8(const QByteArray& gbk);
QByteArray Utf8ToGbk(const QByteArray& utf8);
QString GbkToQString(const QByteArray& gbk);
QByteArray QStringToGbk(const QString& text);

// True when the byte can start a GBK double-byte character.
inline bool IsGbkLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

// ASCII letters upper-cased; the trail bytes of double-byte characters are left alone.
QByteArray GbkToUpper(const QByteArray& text);

// The largest cut length <= maxBytes, counted from 'from', that does not split a double-byte character.
// Returns at least 1 when any text is left, so callers always make progress.
qsizetype GbkSafeCutLength(const QByteArray& text, qsizetype from, qsizetype maxBytes);
