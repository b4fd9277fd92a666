#pragma once

#include "console/base/ConsoleStyle.h"
#include "console/screen/ConsoleText.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextCharFormat>

#include <array>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QTextLayout;
class QWidget;

// The console's text as shown: each line cut into pieces (a whole line unless it is long), each piece laid
// out at the viewport's width when first asked for and kept for a while, and what stands where in them.
// Shown pieces are counted over the whole text (a line's pieces, then the next line's); the console's
// scroll bar counts them, so only the pieces in view are ever laid out.
// It reads the console's text, style formats, viewport size and caret, and owns none of them.
class TConsoleLayout {
public:
    static constexpr int kStyleCount = ConsoleStyle::kCount;
    // The room between the viewport's edges and the text.
    static constexpr int kMargin = 4;
    // A hovered link's colour.
    static const QColor kHoverColor;

    // One piece of a line as shown: its layout at the viewport's width, where it starts and where each
    // shown character's bytes start.
    struct TShownLine {
        std::unique_ptr<QTextLayout> Layout;
        int From = 0;
        std::vector<int> ByteOf;  // per character of the layout's text, and one for its end, from From
        qreal Height = 0;
    };

    // The composition being typed is laid out at caret.
    TConsoleLayout(const TConsoleText& text, const std::array<QTextCharFormat, kStyleCount>& formats,
                   const QWidget& viewport, const int& caret);
    ~TConsoleLayout();

    QTextCharFormat StyleFormat(int style) const;

    int PieceCount(int line) const;
    int PieceStart(int line, int piece) const;
    int PieceOf(int line, int position) const;
    int ShownIndex(int line, int piece) const;
    int ShownIndexOf(int position) const;
    int ShownCount() const;
    // The line and piece of a shown piece.
    std::pair<int, int> PieceAt(int index) const;
    // Laid out when first asked for; a reference stays good until the next call.
    const TShownLine& Shown(int index) const;
    int IndexOfByte(const TShownLine& shown, int offset) const;

    // After the text, styles or width changed: every piece is laid out anew.
    void ForgetLayouts() const;
    // Lays out anew the pieces that hold from..to.
    void ForgetPieces(int from, int to) const;
    // The link text painted in the hover colour (none while from == to); its pieces are not laid out anew.
    void SetHoveredLink(int from, int to);
    // The composition shown at the caret; its piece is not laid out anew.
    void SetPreedit(const QString& text) { preedit = text; }
    const QString& Preedit() const { return preedit; }

    // The first piece shown for the scroll bar's value.
    int FirstShown(int scrollValue) const;
    // A piece's top in viewport coordinates with first at the top; pieces far from the view are not laid
    // out.
    qreal ShownTop(int index, int first) const;
    // The position nearest to a point (between characters), or the character under it (-1 beside or
    // below the text), with first at the top.
    int PositionAt(const QPoint& viewportPos, int first) const;
    int CharacterAt(const QPoint& viewportPos, int first) const;
    // Where a caret at position is drawn, in viewport coordinates, with first at the top.
    QRect CaretRect(int position, int first) const;

private:
    // A line of more than one piece, and the index of its first among all shown pieces.
    struct TLongLine {
        int Line = 0;
        int First = 0;
        int Pieces = 0;
    };

    const std::vector<TLongLine>& LongLines() const;

    const TConsoleText& text;
    const std::array<QTextCharFormat, kStyleCount>& formats;
    const QWidget& viewport;
    const int& caret;
    QString preedit;
    int hoverFrom = 0;
    int hoverTo = 0;

    mutable std::unordered_map<int, TShownLine> shownLines;
    mutable std::vector<TLongLine> longLines;
    mutable bool longLinesValid = false;
};
