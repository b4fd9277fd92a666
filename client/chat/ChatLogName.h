#pragma once

#include <QByteArray>
#include <QString>

// The chat log file name of a conversation: "chat_" + own user + "_" + peer + ".txt". Both names come
// from outside (the server, the sender), so each is made safe for a file name first: "/", "\", "#",
// control characters and ".." are replaced, and a part longer than kMaxChatLogNamePart bytes (UTF-8, as
// the file system stores it) is cut, so the whole name stays within a file name's 255 bytes. A name that
// had to be changed or cut ends in "#" and a digest of its raw bytes: two senders never share a log, and
// a name that needs no change keeps its plain file.
QString ChatLogFileName(const QByteArray& ownIdGbk, const QByteArray& peerIdGbk);
QString SafeChatLogNamePart(const QByteArray& nameGbk);
constexpr int kMaxChatLogNamePart = 120;
