#pragma once

#include <QByteArray>

// What a window shows of a text that came from outside (GBK): at most maxBytes bytes and, when maxLines is
// not 0, at most maxLines lines, never splitting a double-byte character, with "…" where it was cut. The
// whole text stays with the caller, for the logs.
QByteArray ShownText(const QByteArray& text, qsizetype maxBytes, int maxLines = 0);

// The bounds of what the messaging windows show.
constexpr qsizetype kBoxTextBytes = 1024;  // a message box, a row of the friend requests
constexpr int kBoxTextLines = 12;
constexpr qsizetype kBalloonTextBytes = 256;  // the tray balloon
constexpr int kBalloonTextLines = 4;
constexpr qsizetype kShownMessageBytes = 4 * 1024;  // a message in a chat history, a notice
