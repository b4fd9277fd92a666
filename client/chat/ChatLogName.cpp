#include "ChatLogName.h"

#include "Gbk.h"

QString SafeChatLogNamePart(const QByteArray& nameGbk) {
    // Decoded first: a GBK trail byte may equal "\" without being one.
    QString name = GbkToQString(nameGbk);
    for (QChar& c : name)
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7f ||
            c.category() == QChar::Other_Control)
            c = '_';
    while (name.contains("..")) name.replace("..", "_.");
    name = name.left(kMaxChatLogNamePart);
    if (name.isEmpty() || name == ".") name = "_";
    return name;
}

QString ChatLogFileName(const QByteArray& ownIdGbk, const QByteArray& peerIdGbk) {
    return "chat_" + SafeChatLogNamePart(ownIdGbk) + "_" + SafeChatLogNamePart(peerIdGbk) + ".txt";
}
