#include "chat/ChatLogName.h"

#include "console/base/Gbk.h"

#include <QCryptographicHash>

namespace {

constexpr int kDigestHexDigits = 16;

bool NeedsReplacing(QChar c) {
    return c == '/' || c == '\\' || c == '#' || c.unicode() < 0x20 || c.unicode() == 0x7f ||
           c.category() == QChar::Other_Control;
}

// The longest start of name whose UTF-8 form fits in maxBytes, never splitting a character.
QString CutToUtf8Bytes(const QString& name, int maxBytes) {
    int bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        const qsizetype next = name[end].isHighSurrogate() && end + 1 < name.size() ? end + 2 : end + 1;
        const int length = int(name.mid(end, next - end).toUtf8().size());
        if (bytes + length > maxBytes) break;
        bytes += length;
        end = next;
    }
    return name.left(end);
}

}  // namespace

QString SafeChatLogNamePart(const QByteArray& nameGbk) {
    // Decoded first: a GBK trail byte may equal "\" without being one.
    const QString decoded = GbkToQString(nameGbk);
    QString name = decoded;
    for (QChar& c : name)
        if (NeedsReplacing(c)) c = '_';
    while (name.contains("..")) name.replace("..", "_.");
    if (name.isEmpty() || name == ".") name = "_";
    // Bytes that do not decode would come back as the same "?" for different names.
    const bool plain =
        name == decoded && QStringToGbk(decoded) == nameGbk && name.toUtf8().size() <= kMaxChatLogNamePart;
    if (plain) return name;
    const QByteArray digest =
        QCryptographicHash::hash(nameGbk, QCryptographicHash::Sha256).toHex().left(kDigestHexDigits);
    return CutToUtf8Bytes(name, kMaxChatLogNamePart - 1 - kDigestHexDigits) + "#" +
           QString::fromLatin1(digest);
}

QString ChatLogFileName(const QByteArray& ownIdGbk, const QByteArray& peerIdGbk) {
    return "chat_" + SafeChatLogNamePart(ownIdGbk) + "_" + SafeChatLogNamePart(peerIdGbk) + ".txt";
}
