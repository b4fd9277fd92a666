/*
 * Translates between byte positions in the console's text and places in the viewport. A position
 * leads to its line, then to a piece of that line, then to that piece's index among all pieces;
 * Shown decodes and lays out the piece at such an index and keeps it. The functions that deal in
 * coordinates start at the first visible piece and add up piece heights until they reach the
 * wanted piece or point. The laid-out pieces and the list of long lines are both caches, so they
 * give old answers until ForgetLayouts or ForgetPieces is called after a change.
 */
#include "console/ui/console/ConsoleLayout.h"

#include "console/base/Gbk.h"

#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// Laid-out pieces kept at most; the shown ones are a few dozen.
constexpr std::size_t kShownLinesKept = 256;
// A line is shown in pieces of this many bytes at most, each laid out on its own, so a line of megabytes
// costs no more to show or edit than the pieces in view; the scroll bar counts pieces. A piece ends
// behind a blank within the last bytes before its limit where there is one.
constexpr int kPieceBytes = 512;
// Far below kPieceBytes, so a cut moved back never passes the cut before it and the pieces keep
// their order.
constexpr int kPieceCutReach = 64;

}  // namespace

const QColor TConsoleLayout::kHoverColor(255, 0, 0);

// All four are held by reference and read at the time of use, so they must outlive this object.
TConsoleLayout::TConsoleLayout(const TConsoleText& text,
                               const std::array<QTextCharFormat, kStyleCount>& formats,
                               const QWidget& viewport, const int& caret)
    : text(text), formats(formats), viewport(viewport), caret(caret) {}

// Defined here because deleting the cached layouts needs the full QTextLayout type, which the
// header only declares.
TConsoleLayout::~TConsoleLayout() = default;

// A style outside the table takes the nearest entry, so -1 gives style 0.
QTextCharFormat TConsoleLayout::StyleFormat(int style) const {
    return formats[qBound(0, style, kStyleCount - 1)];
}

void TConsoleLayout::ForgetLayouts() const {
    shownLines.clear();
    longLinesValid = false;
}

// Both ends are included. The long-line list and the other pieces' starting bytes stay as they
// are, so this suits changes of look, not of text.
void TConsoleLayout::ForgetPieces(int from, int to) const {
    const int last = ShownIndexOf(to);
    for (int index = ShownIndexOf(from); index <= last; ++index) shownLines.erase(index);
}

// The range is only read when Shown lays out a piece, so the pieces of both the old and the new
// link need ForgetPieces before the change can appear.
void TConsoleLayout::SetHoveredLink(int from, int to) {
    hoverFrom = from;
    hoverTo = to;
}

// Rounds up: 512 bytes make one piece and 513 make two. An empty line still has one, so each line
// has a place on the scroll bar.
int TConsoleLayout::PieceCount(int line) const {
    const int length = text.LineEnd(line) - text.LineStart(line);
    return std::max(1, (length + kPieceBytes - 1) / kPieceBytes);
}

int TConsoleLayout::PieceStart(int line, int piece) const {
    if (piece <= 0) return text.LineStart(line);
    if (piece >= PieceCount(line)) return text.LineEnd(line);
    const int at = text.LineStart(line) + piece * kPieceBytes;
    // Behind a blank close by, where the row would wrap anyway; else behind the nearest byte that cannot
    // start a double-byte character, since it ends one; else wherever the character there starts.
    const QByteArray& bytes = text.Bytes();
    // The first hit going backwards is the one nearest the limit; it is used only if no blank
    // turns up in the rest of the reach.
    int behindSingle = -1;
    for (int i = at; i > at - kPieceCutReach; --i) {
        const auto b = static_cast<unsigned char>(bytes[i - 1]);
        // A blank is never the second byte of a GBK character, so cutting behind it splits none.
        if (b == ' ') return i;
        if (behindSingle < 0 && !IsGbkLeadByte(b)) behindSingle = i;
    }
    return behindSingle >= 0 ? behindSingle : text.CharacterStart(at);
}

int TConsoleLayout::PieceOf(int line, int position) const {
    const int count = PieceCount(line);
    // The division can only guess too low, as cuts move back and never forward. With a line from 0
    // to 1000 whose blank at byte 499 puts the second piece at 500, position 505 divides to piece
    // 0 and the next line corrects it to 1. The clamp keeps the line's end in its last piece.
    int piece = std::clamp((position - text.LineStart(line)) / kPieceBytes, 0, count - 1);
    if (piece + 1 < count && position >= PieceStart(line, piece + 1)) ++piece;
    return piece;
}

const std::vector<TConsoleLayout::TLongLine>& TConsoleLayout::LongLines() const {
    if (!longLinesValid) {
        longLines.clear();
        int extra = 0;
        for (int line = 0; line < text.LineCount(); ++line) {
            const int pieces = PieceCount(line);
            if (pieces == 1) continue;
            longLines.push_back({line, line + extra, pieces});
            extra += pieces - 1;
        }
        longLinesValid = true;
    }
    return longLines;
}

int TConsoleLayout::ShownIndex(int line, int piece) const {
    const auto& longs = LongLines();
    auto it = std::lower_bound(longs.begin(), longs.end(), line,
                               [](const TLongLine& l, int value) { return l.Line < value; });
    if (it != longs.end() && it->Line == line) return it->First + piece;
    if (it == longs.begin()) return line + piece;
    --it;
    return it->First + it->Pieces + (line - it->Line - 1) + piece;
}

int TConsoleLayout::ShownIndexOf(int position) const {
    position = std::clamp(position, 0, text.Size());
    const int line = text.LineOf(position);
    return ShownIndex(line, PieceOf(line, position));
}

int TConsoleLayout::ShownCount() const {
    const int last = text.LineCount() - 1;
    return ShownIndex(last, PieceCount(last) - 1) + 1;
}

std::pair<int, int> TConsoleLayout::PieceAt(int index) const {
    const auto& longs = LongLines();
    auto it = std::upper_bound(longs.begin(), longs.end(), index,
                               [](int value, const TLongLine& l) { return value < l.First; });
    if (it == longs.begin()) return {index, 0};
    --it;
    if (index < it->First + it->Pieces) return {it->Line, index - it->First};
    return {it->Line + 1 + (index - it->First - it->Pieces), 0};
}

const TConsoleLayout::TShownLine& TConsoleLayout::Shown(int index) const {
    const auto found = shownLines.find(index);
    if (found != shownLines.end()) return found->second;
    // Emptying the whole cache destroys every piece handed out earlier, so no reference from Shown
    // may be held across another call.
    if (shownLines.size() >= kShownLinesKept) shownLines.clear();

    TShownLine shown;
    const auto [line, piece] = PieceAt(index);
    const int start = PieceStart(line, piece);
    const int end = PieceStart(line, piece + 1);
    shown.From = start;
    const QByteArray bytes = text.Slice(start, end);
    // Records where each character starts, since the layout counts characters and the store counts
    // bytes. A two-byte character followed by a one-byte one gives 0, 2 and the end entry 3.
    for (int at = start; at < end; at += text.CharacterLength(at)) shown.ByteOf.push_back(at - start);
    shown.ByteOf.push_back(end - start);
    const auto characters = static_cast<qsizetype>(shown.ByteOf.size()) - 1;
    QString shownText = GbkToQString(bytes);
    if (shownText.size() != characters) {
        // Bytes that are no GBK character: each character on its own, so the text keeps one character
        // for each of the store's.
        shownText.clear();
        for (qsizetype i = 0; i < characters; ++i) {
            const QString one =
                GbkToQString(bytes.mid(shown.ByteOf[i], shown.ByteOf[i + 1] - shown.ByteOf[i]));
            shownText += one.size() == 1 ? one.at(0) : QChar(u'?');
        }
    }

    QList<QTextLayout::FormatRange> ranges;
    // Runs may begin before this piece or end after it, so each is trimmed to the piece and
    // converted from bytes to characters.
    for (int at = start, run = text.RunAt(start); at < end && run >= 0; ++run) {
        const int to = std::min(end, text.RunEnd(run));
        const TConsoleText::TRun& r = text.Run(run);
        QTextLayout::FormatRange range;
        range.start = IndexOfByte(shown, at - start);
        range.length = IndexOfByte(shown, to - start) - range.start;
        range.format = StyleFormat(r.Style);
        // Both ranges exclude their end, so a run that merely touches the hovered link keeps its
        // colour.
        if (hoverFrom < hoverTo && r.Link && at < hoverTo && hoverFrom < to)
            range.format.setForeground(kHoverColor);
        ranges.append(range);
        at = to;
    }
    // An empty line is as high as the font of the break that started it.
    const int lineStyle = start == end && line > 0 ? text.Run(text.RunAt(start - 1)).Style : 0;

    shown.Layout = std::make_unique<QTextLayout>(shownText, StyleFormat(lineStyle).font());
    QTextOption option;
    // Long lines wrap at a blank where there is one, as a terminal's would.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    shown.Layout->setTextOption(option);
    shown.Layout->setFormats(ranges);
    if (!preedit.isEmpty() && ShownIndexOf(caret) == index)
        shown.Layout->setPreeditArea(IndexOfByte(shown, caret - start), preedit);
    // At least 1, so a viewport narrower than its margins still gives a usable row width.
    const qreal width = std::max(1, viewport.width() - 2 * kMargin);
    shown.Layout->beginLayout();
    qreal height = 0;
    for (;;) {
        QTextLine row = shown.Layout->createLine();
        if (!row.isValid()) break;
        row.setLineWidth(width);
        row.setPosition(QPointF(0, height));
        height += row.height();
    }
    shown.Layout->endLayout();
    // A height of at least 1 makes each step over a piece move y, which the distance limit in
    // ShownTop counts on.
    shown.Height = std::max<qreal>(height, 1);
    return shownLines.emplace(index, std::move(shown)).first->second;
}

// An offset inside a character gives the next one, and one past the end gives the end entry: with
// 0, 2, 3, offset 1 gives 1 and offset 9 gives 2.
int TConsoleLayout::IndexOfByte(const TShownLine& shown, int offset) const {
    const auto it = std::lower_bound(shown.ByteOf.begin(), shown.ByteOf.end(), offset);
    return static_cast<int>(std::min(it, shown.ByteOf.end() - 1) - shown.ByteOf.begin());
}

int TConsoleLayout::FirstShown(int scrollValue) const {
    return std::clamp(scrollValue, 0, ShownCount() - 1);
}

// Stops once y is four viewport heights away. The result is then not the exact top, but it is
// still outside the view on the correct side.
qreal TConsoleLayout::ShownTop(int index, int first) const {
    const qreal far = 4.0 * std::max(1, viewport.height());
    qreal y = kMargin;
    if (index >= first) {
        for (int i = first; i < index && y < far; ++i) y += Shown(i).Height;
    } else {
        for (int i = first - 1; i >= index && y > -far; --i) y -= Shown(i).Height;
    }
    return y;
}

QRect TConsoleLayout::CaretRect(int position, int first) const {
    position = text.CharacterStart(position);
    const int index = ShownIndexOf(position);
    // The pieces above are laid out first: that may make room in the layout cache, never after the
    // caret's piece was taken from it.
    const qreal top = ShownTop(index, first);
    const TShownLine& shown = Shown(index);
    const int at = IndexOfByte(shown, position - shown.From);
    QTextLine row = shown.Layout->lineForTextPosition(at);
    if (!row.isValid()) row = shown.Layout->lineAt(shown.Layout->lineCount() - 1);
    const qreal x = kMargin + row.cursorToX(at);
    return QRect(static_cast<int>(x), static_cast<int>(top + row.y()), 1, static_cast<int>(row.height()));
}

int TConsoleLayout::PositionAt(const QPoint& viewportPos, int first) const {
    const int count = ShownCount();
    int index = first;
    qreal y = kMargin;
    // Stops at the last piece, so a point below the text lands in its last row.
    while (index + 1 < count && viewportPos.y() >= y + Shown(index).Height) {
        y += Shown(index).Height;
        ++index;
    }
    const TShownLine& shown = Shown(index);
    const qreal inLine = viewportPos.y() - y;
    QTextLine row = shown.Layout->lineAt(0);
    for (int i = 0; i < shown.Layout->lineCount(); ++i) {
        row = shown.Layout->lineAt(i);
        if (inLine < row.y() + row.height()) break;
    }
    const int at = row.xToCursor(viewportPos.x() - kMargin, QTextLine::CursorBetweenCharacters);
    // Turns the character index back into bytes: a piece from 500 with starts 0, 2, 3 and index 2
    // gives 503.
    return shown.From + shown.ByteOf[static_cast<std::size_t>(
                            std::clamp(at, 0, static_cast<int>(shown.ByteOf.size()) - 1))];
}

// Unlike PositionAt it never settles for the nearest text; a point in the top margin also gives
// -1, as the loop is not entered.
int TConsoleLayout::CharacterAt(const QPoint& viewportPos, int first) const {
    const int count = ShownCount();
    qreal y = kMargin;
    for (int index = first; index < count && y <= viewportPos.y(); ++index) {
        const TShownLine& shown = Shown(index);
        if (viewportPos.y() >= y + shown.Height) {
            y += shown.Height;
            continue;
        }
        const QPointF inLine(viewportPos.x() - kMargin, viewportPos.y() - y);
        for (int i = 0; i < shown.Layout->lineCount(); ++i) {
            const QTextLine row = shown.Layout->lineAt(i);
            const QRectF rect = row.naturalTextRect();
            if (inLine.y() < rect.top() || inLine.y() >= rect.bottom()) continue;
            if (inLine.x() < rect.left() || inLine.x() > rect.right()) return -1;
            // The character under the point, not the nearest gap between two: a link reacts over all of
            // its text.
            const int at = row.xToCursor(inLine.x(), QTextLine::CursorOnCharacter);
            // The last entry of ByteOf marks the end and stands for no character.
            if (at < 0 || at + 1 >= static_cast<int>(shown.ByteOf.size())) return -1;
            return shown.From + shown.ByteOf[static_cast<std::size_t>(at)];
        }
        return -1;
    }
    return -1;
}
