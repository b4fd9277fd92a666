#pragma once

#include <QByteArray>
#include <QString>

// The chat log file name of a conversation: "chat_" + own user + "_" + peer + ".txt". Both names come
// from outside (the server, the sender), so each is made safe for a file name first: no "/" or "\",
// no control characters, no "..", never empty, at most kMaxChatLogNamePart characters.
QString ChatLogFileName(const QByteArray& ownIdGbk, const QByteArray& peerIdGbk);
QString SafeChatLogNamePart(const QByteArray& nameGbk);
constexpr int kMaxChatLogNamePart = 64;
