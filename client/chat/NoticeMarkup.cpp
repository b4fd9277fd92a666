/*
 * Splits text into pieces by looking for four markers in a fixed cycle, each search starting
 * behind the marker found before. What lies between two markers is plain text, jump, alt or link
 * text, depending on the state.
 */
#include "chat/NoticeMarkup.h"

#include <QByteArrayView>

namespace {

constexpr QByteArrayView kLinkStart = "<a><href><jump>";
constexpr QByteArrayView kJumpEnd = "</jump><alt>";
constexpr QByteArrayView kAltEnd = "</alt></href><tag>";
constexpr QByteArrayView kLinkEnd = "</tag></a>";

}  // namespace

QList<TNoticePiece> ReadNoticeMarkup(const QByteArray& text) {
    QList<TNoticePiece> pieces;
    QByteArray jump;
    QByteArray alt;
    qsizetype pos = 0;
    int state = 0;
    const QByteArrayView markers[] = {kLinkStart, kJumpEnd, kAltEnd, kLinkEnd};
    for (;;) {
        const QByteArrayView marker = markers[state];
        const qsizetype at = text.indexOf(marker, pos);
        if (at < 0) break;
        const QByteArray piece = text.mid(pos, at - pos);
        switch (state) {
            case 0:
                pieces.append({piece, kNoticeChatStyle, {}, true, kNoticeBorderParagraph});
                break;
            case 1:
                jump = piece;
                break;
            case 2:
                alt = piece;
                break;
            default:
                // Jump MAIN and alt p.htm give the Tag MAIN:p.htm.
                pieces.append({piece, kNoticeJumpStyle, jump + ":" + alt, false, 0});
                break;
        }
        pos = at + marker.size();
        state = (state + 1) % 4;
    }
    // Added on every call, so a text without links gives one piece and an empty text one empty
    // piece.
    pieces.append({text.mid(pos), kNoticeNormalStyle, {}, true, kNoticeCenteredParagraph});
    return pieces;
}
