#pragma once

#include <QByteArray>
#include <QList>

// One piece of a notice or chat text as the rich-text views show it: plain text or a link.
struct TNoticePiece {
    QByteArray Text;  // GBK
    int TextStyle = 0;
    // Link pieces only: jump + ":" + alt, the text a click is routed by.
    QByteArray Tag;
    // A piece that starts a paragraph carries its paragraph style; a link continues the current one.
    bool NewParagraph = false;
    int ParagraphStyle = 0;
};

// Text and paragraph styles of the rich-text views.
constexpr int kNoticeNormalStyle = 0;  // "stNormal"
constexpr int kNoticeChatStyle = 1;    // "stChat"
constexpr int kNoticeJumpStyle = 4;    // "Jump 1"
constexpr int kNoticeJump2Style = 5;   // "Jump 2"
constexpr int kNoticeCenteredParagraph = 1;
constexpr int kNoticeBorderParagraph = 2;

// Reads the link mark-up the way the notice window and the chat histories show it: the text before each
// link starts a bordered paragraph (style 1) that the link continues (style 4); the text after the last link
// is a paragraph of its own (style 0). Markers are matched exactly; broken mark-up ends the scan and the
// rest shows as plain text, so no text is ever lost.
QList<TNoticePiece> ReadNoticeMarkup(const QByteArray& text);
