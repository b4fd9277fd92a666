/*
 * Turns the console's stored GBK bytes into styled, wrapped rows, paints those in view and maps
 * between byte positions and points. Each line of the store is cut into pieces, the pieces of all
 * lines are numbered in one sequence, and that number is both the scroll bar's value and the key
 * of the layout cache. Shown lays a piece out on first use; painting, scrolling, caret placement
 * and hit testing go through it. After a change of text, styles or width, ForgetLayouts has to run
 * before UpdateScrollRange, which measures pieces through the same cache.
 */
#include "console/ui/console/ConsoleEdit.h"

#include "console/base/Gbk.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <utility>

// The console's styles, its text laid out in pieces as shown and painted, and what stands under a point.

namespace {

const QColor kHoverColor(255, 0, 0);
// The room between the viewport's edges and the text.
constexpr int kMargin = 4;
// Laid-out pieces kept at most; the shown ones are a few dozen.
constexpr std::size_t kShownLinesKept = 256;
// A line is shown in pieces of this many bytes at most, each laid out on its own, so a line of megabytes
// costs no more to show or edit than the pieces in view; the scroll bar counts pieces. A piece ends
// behind a blank within the last bytes before its limit where there is one.
constexpr int kPieceBytes = 512;
// Cut points are tried from the limit down to 63 bytes before it. The reach must not exceed
// kPieceBytes, since PieceOf relies on a cut moving back by less than a whole piece.
constexpr int kPieceCutReach = 64;

// Platform colour values keep red in the low byte, then green, then blue.
QColor ToColor(uint32_t value) {
    // 0x00FF8000, for example, gives red 0, green 128 and blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

// ---- Styles

QTextCharFormat TConsoleEdit::StyleFormat(int style) const {
    // A style outside the table is shown as the nearest one inside it, so the index always stays
    // within formats.
    return formats[qBound(0, style, kStyleCount - 1)];
}

// Rebuilds formats first, because what follows reads them: the palette, the widget's font and the
// pieces that UpdateScrollRange lays out again.
void TConsoleEdit::ApplyStyles(const std::array<TConsoleTextStyle, kStyleCount>& newStyles,
                               uint32_t newBackground) {
    styles = newStyles;
    background = newBackground;
    for (int i = 0; i < kStyleCount; ++i) {
        const TConsoleTextStyle& style = styles[i];
        QFont font(GbkToQString(style.FontName));
        font.setStyleHint(QFont::TypeWriter);
        // QFont does not accept a size of zero or less, so 10 points stand in for it.
        font.setPointSize(style.FontSize > 0 ? style.FontSize : 10);
        font.setBold(style.Bold);
        font.setItalic(style.Italic);
        font.setUnderline(style.Underline);
        // The agent's commands read as the terminal shows them, whatever case was typed.
        font.setCapitalization(i == 0 ? QFont::AllUppercase : QFont::MixedCase);
        QTextCharFormat format;
        format.setFont(font);
        format.setForeground(ToColor(style.Color));
        formats[i] = format;
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToColor(background));
    colours.setColor(QPalette::Text, ToColor(styles[ConsoleStyle::Command].Color));
    setPalette(colours);
    setFont(formats[0].font());
    // Restyling is not the agent's edit: like appended text it ends what can be undone.
    text.ClearHistory();
    // Letting go of a hovered link also brings back the I-beam cursor and reports tag 0; without a
    // hovered link this does nothing.
    SetHover({});
    // Fonts decide wrapping and height, so the old layouts have to go before the range is
    // measured.
    ForgetLayouts();
    UpdateScrollRange();
    NotifyHistory();
    viewport()->update();
}

void TConsoleEdit::ApplyTermSettings() {
    ApplyStyles(Setting.TermStyles, Setting.BACKGROUND);
}

QFont TConsoleEdit::FontAt(int position) const {
    // A negative run means that no text stands at the position; style 0 is the fallback.
    const int run = text.RunAt(position);
    return StyleFormat(run < 0 ? 0 : text.Run(run).Style).font();
}

QColor TConsoleEdit::ColourAt(int position) const {
    const int run = text.RunAt(position);
    if (run < 0) return StyleFormat(0).foreground().color();
    // The hovered range is half open: the character at hover.To already has its own colour again.
    if (hover.Tag != 0 && position >= hover.From && position < hover.To) return kHoverColor;
    return StyleFormat(text.Run(run).Style).foreground().color();
}

// Both caches depend on line and piece numbers that shift when text comes or goes, so they are
// dropped together. Each is filled again on demand.
void TConsoleEdit::ForgetLayouts() const {
    shownLines.clear();
    longLinesValid = false;
}

// ---- Layout and painting

int TConsoleEdit::PieceCount(int line) const {
    const int length = text.LineEnd(line) - text.LineStart(line);
    // Rounds up: 512 bytes make one piece, 513 make two. An empty line still counts as one, so
    // that it takes up a row.
    return std::max(1, (length + kPieceBytes - 1) / kPieceBytes);
}

int TConsoleEdit::PieceStart(int line, int piece) const {
    if (piece <= 0) return text.LineStart(line);
    // The piece behind the last one starts at the line's end, so PieceStart(line, piece + 1) also
    // tells where a piece ends.
    if (piece >= PieceCount(line)) return text.LineEnd(line);
    const int at = text.LineStart(line) + piece * kPieceBytes;
    // Behind a blank close by, where the row would wrap anyway; else behind the nearest byte that cannot
    // start a double-byte character, since it ends one; else wherever the character there starts.
    const QByteArray& bytes = text.Bytes();
    int behindSingle = -1;
    for (int i = at; i > at - kPieceCutReach; --i) {
        const auto b = static_cast<unsigned char>(bytes[i - 1]);
        // The second byte of a GBK character is never below 0x40, so a blank's byte is a real
        // blank and the cut falls between characters.
        if (b == ' ') return i;
        if (behindSingle < 0 && !IsGbkLeadByte(b)) behindSingle = i;
    }
    return behindSingle >= 0 ? behindSingle : text.CharacterStart(at);
}

// Dividing by kPieceBytes gives the piece as if no cut had moved. Cuts move only towards the
// line's start, so the true piece is that one or the next: with a cut at offset 500, offset 505
// divides to piece 0 but stands in piece 1. The clamp puts the line's end into the last piece.
int TConsoleEdit::PieceOf(int line, int position) const {
    const int count = PieceCount(line);
    int piece = std::clamp((position - text.LineStart(line)) / kPieceBytes, 0, count - 1);
    if (piece + 1 < count && position >= PieceStart(line, piece + 1)) ++piece;
    return piece;
}

const std::vector<TConsoleEdit::TLongLine>& TConsoleEdit::LongLines() const {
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

int TConsoleEdit::ShownIndex(int line, int piece) const {
    const auto& longs = LongLines();
    auto it = std::lower_bound(longs.begin(), longs.end(), line,
                               [](const TLongLine& l, int value) { return l.Line < value; });
    if (it != longs.end() && it->Line == line) return it->First + piece;
    if (it == longs.begin()) return line + piece;
    --it;
    return it->First + it->Pieces + (line - it->Line - 1) + piece;
}

int TConsoleEdit::ShownIndexOf(int position) const {
    position = std::clamp(position, 0, text.Size());
    const int line = text.LineOf(position);
    return ShownIndex(line, PieceOf(line, position));
}

// Needs at least one line in the store, be it an empty one, since the last line is looked up.
int TConsoleEdit::ShownCount() const {
    const int last = text.LineCount() - 1;
    return ShownIndex(last, PieceCount(last) - 1) + 1;
}

std::pair<int, int> TConsoleEdit::PieceAt(int index) const {
    const auto& longs = LongLines();
    auto it = std::upper_bound(longs.begin(), longs.end(), index,
                               [](int value, const TLongLine& l) { return value < l.First; });
    if (it == longs.begin()) return {index, 0};
    --it;
    if (index < it->First + it->Pieces) return {it->Line, index - it->First};
    return {it->Line + 1 + (index - it->First - it->Pieces), 0};
}

// Keeps each piece under its shown index. A later call may empty the cache to make room, so the
// returned reference must not be used once Shown has been called for another piece.
const TConsoleEdit::TShownLine& TConsoleEdit::Shown(int index) const {
    const auto found = shownLines.find(index);
    if (found != shownLines.end()) return found->second;
    if (shownLines.size() >= kShownLinesKept) shownLines.clear();

    TShownLine shown;
    const auto [line, piece] = PieceAt(index);
    const int start = PieceStart(line, piece);
    const int end = PieceStart(line, piece + 1);
    shown.From = start;
    const QByteArray bytes = text.Slice(start, end);
    // ByteOf maps the layout's characters to byte offsets, with the piece's end as an extra last
    // entry. A letter, a double-byte character and another letter give {0, 1, 3, 4}.
    for (int at = start; at < end; at += text.CharacterLength(at)) shown.ByteOf.push_back(at - start);
    shown.ByteOf.push_back(end - start);
    const auto characters = static_cast<qsizetype>(shown.ByteOf.size()) - 1;
    QString shownText = GbkToQString(bytes);
    // A GBK character becomes one UTF-16 unit. With any other count, indexes into the shown text
    // and into ByteOf would drift apart.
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
    for (int at = start, run = text.RunAt(start); at < end && run >= 0; ++run) {
        const int to = std::min(end, text.RunEnd(run));
        const TConsoleText::TRun& r = text.Run(run);
        QTextLayout::FormatRange range;
        range.start = IndexOfByte(shown, at - start);
        range.length = IndexOfByte(shown, to - start) - range.start;
        range.format = StyleFormat(r.Style);
        // The hover colour is built into the cached layout, which is why SetHover has to drop the
        // pieces of a link when its hover begins or ends.
        if (hover.Tag != 0 && r.Link && at < hover.To && hover.From < to) range.format.setForeground(kHoverColor);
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
    // Composed text enters only the layout of the caret's piece; ByteOf and the store do not count
    // it.
    if (!preedit.isEmpty() && ShownIndexOf(caret) == index)
        shown.Layout->setPreeditArea(IndexOfByte(shown, caret - start), preedit);
    const qreal width = std::max(1, viewport()->width() - 2 * kMargin);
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
    // No piece is without height, so the loops that fill the view cannot run on through the whole
    // text.
    shown.Height = std::max<qreal>(height, 1);
    return shownLines.emplace(index, std::move(shown)).first->second;
}

// Finds the first character that starts at or behind the offset, or the end entry for anything
// beyond. With {0, 1, 3, 4}, offset 3 gives 2, and so does offset 2, the middle of a character.
int TConsoleEdit::IndexOfByte(const TShownLine& shown, int offset) const {
    const auto it = std::lower_bound(shown.ByteOf.begin(), shown.ByteOf.end(), offset);
    return static_cast<int>(std::min(it, shown.ByteOf.end() - 1) - shown.ByteOf.begin());
}

int TConsoleEdit::FirstShown() const {
    // The bar may still hold a value from before the text shrank.
    return std::clamp(verticalScrollBar()->value(), 0, ShownCount() - 1);
}

// Adds up heights from the first shown piece, downwards or upwards. It stops about four view
// heights away, so for a distant piece the result tells only that it is out of view and on which
// side, without laying out everything between.
qreal TConsoleEdit::ShownTop(int index) const {
    const int first = FirstShown();
    const qreal far = 4.0 * std::max(1, viewport()->height());
    qreal y = kMargin;
    if (index >= first) {
        for (int i = first; i < index && y < far; ++i) y += Shown(i).Height;
    } else {
        for (int i = first - 1; i >= index && y > -far; --i) y -= Shown(i).Height;
    }
    return y;
}

void TConsoleEdit::UpdateScrollRange() {
    // The last piece the view may start at: from there the rest of the text just fills the view.
    const qreal height = viewport()->height();
    // Pieces differ in height, so they are stacked from the last one upwards. In a view 100 high
    // with pieces of 20, 8 + 4 * 20 = 88 fits and a fifth piece does not, so the last start is the
    // fourth piece from the end.
    int first = ShownCount() - 1;
    qreal used = 2 * kMargin + Shown(first).Height;
    while (first > 0) {
        const qreal above = Shown(first - 1).Height;
        if (used + above > height) break;
        used += above;
        --first;
    }
    QScrollBar* bar = verticalScrollBar();
    const int rowHeight = std::max(1, QFontMetrics(StyleFormat(0).font()).height());
    bar->setPageStep(std::max(1, static_cast<int>(height) / rowHeight));
    bar->setRange(0, first);
}

void TConsoleEdit::EnsureCaretVisible() {
    // In an open update the layouts and the range may still describe the text before the change,
    // so they are renewed before anything is measured.
    if (updateDepth > 0 && changedInUpdate) {
        ForgetLayouts();
        UpdateScrollRange();
    }
    const int index = ShownIndexOf(caret);
    const int first = FirstShown();
    QScrollBar* bar = verticalScrollBar();
    if (index < first) {
        bar->setValue(index);
        return;
    }
    const TShownLine& shown = Shown(index);
    const QTextLine row = shown.Layout->lineForTextPosition(IndexOfByte(shown, caret - shown.From));
    // Only the caret's row has to be in view, as a wrapped piece can be higher than the whole
    // viewport.
    const qreal rowBottom = row.isValid() ? row.y() + row.height() : shown.Height;
    const qreal height = viewport()->height();
    qreal y = kMargin;
    int i = first;
    for (; i < index && y < height; ++i) y += Shown(i).Height;
    if (i == index && y + rowBottom <= height) return;
    // Scroll so that the caret's row is the last one shown.
    int top = index;
    qreal used = kMargin + rowBottom;
    while (top > 0 && used + Shown(top - 1).Height <= height - kMargin) {
        used += Shown(top - 1).Height;
        --top;
    }
    // setValue stops at the bar's maximum, so a range too short for the new top has to grow first.
    if (top > bar->maximum()) UpdateScrollRange();
    bar->setValue(top);
}

void TConsoleEdit::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), ToColor(background));
    const int from = std::min(caret, anchor);
    const int to = std::max(caret, anchor);
    const int caretIndex = ShownIndexOf(caret);
    const bool showCaret = hasFocus() && !readOnly && caretOn;
    const qreal height = viewport()->height();
    const int count = ShownCount();
    qreal y = kMargin;
    for (int index = FirstShown(); index < count && y < height; ++index) {
        const TShownLine& shown = Shown(index);
        const int start = shown.From;
        const int end = shown.From + shown.ByteOf.back();
        QList<QTextLayout::FormatRange> selections;
        if (from < to && from <= end && to > start) {
            QTextLayout::FormatRange selected;
            selected.start = IndexOfByte(shown, std::max(from, start) - start);
            selected.length = IndexOfByte(shown, std::min(to, end) - start) - selected.start;
            selected.format.setBackground(palette().brush(QPalette::Highlight));
            selected.format.setForeground(palette().brush(QPalette::HighlightedText));
            // Where nothing but the line break is selected, the clipped length is 0 and the piece
            // gets no mark.
            if (selected.length > 0) selections.append(selected);
        }
        const QPointF origin(kMargin, y);
        shown.Layout->draw(&painter, origin, selections);
        if (showCaret && index == caretIndex) {
            painter.setPen(ToColor(styles[ConsoleStyle::Command].Color));
            int at = IndexOfByte(shown, caret - start);
            // The composed text stands in the layout at the caret, so the cursor is moved behind
            // it.
            if (!preedit.isEmpty()) at += static_cast<int>(preedit.size());
            shown.Layout->drawCursor(&painter, origin, at, 1);
        }
        y += shown.Height;
    }
}

void TConsoleEdit::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Another width wraps the rows differently, so no cached height can be kept.
    ForgetLayouts();
    UpdateScrollRange();
}

void TConsoleEdit::scrollContentsBy(int, int) {
    // The bar counts pieces of differing height, so the view is painted anew rather than having
    // its pixels shifted.
    viewport()->update();
}

QRect TConsoleEdit::CaretRect(int position) const {
    position = text.CharacterStart(position);
    const int index = ShownIndexOf(position);
    // The pieces above are laid out first: that may make room in the layout cache, never after the
    // caret's piece was taken from it.
    const qreal top = ShownTop(index);
    const TShownLine& shown = Shown(index);
    const int at = IndexOfByte(shown, position - shown.From);
    QTextLine row = shown.Layout->lineForTextPosition(at);
    if (!row.isValid()) row = shown.Layout->lineAt(shown.Layout->lineCount() - 1);
    const qreal x = kMargin + row.cursorToX(at);
    return QRect(static_cast<int>(x), static_cast<int>(top + row.y()), 1, static_cast<int>(row.height()));
}

// Answers for any point: above the text with the first shown row, below it with the last row, and
// sideways with the nearest gap between characters.
int TConsoleEdit::PositionAt(const QPoint& viewportPos) const {
    const int count = ShownCount();
    int index = FirstShown();
    qreal y = kMargin;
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
    return shown.From + shown.ByteOf[static_cast<std::size_t>(
                            std::clamp(at, 0, static_cast<int>(shown.ByteOf.size()) - 1))];
}

// Unlike PositionAt, this gives -1 unless the point lies on a character: beside a row's text, in
// the top margin and below the last piece there is none.
int TConsoleEdit::CharacterAt(const QPoint& viewportPos) const {
    const int count = ShownCount();
    qreal y = kMargin;
    for (int index = FirstShown(); index < count && y <= viewportPos.y(); ++index) {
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
            // The last entry of ByteOf is the piece's end, where no character starts.
            if (at < 0 || at + 1 >= static_cast<int>(shown.ByteOf.size())) return -1;
            return shown.From + shown.ByteOf[static_cast<std::size_t>(at)];
        }
        return -1;
    }
    return -1;
}

TConsoleEdit::TLinkHit TConsoleEdit::LinkAt(const QPoint& viewportPos) const {
    const int position = CharacterAt(viewportPos);
    if (position < 0 || position >= text.Size() || text.Bytes()[position] == '\n') return {};
    const int run = text.RunAt(position);
    const TConsoleText::TRun& r = text.Run(run);
    if (!r.Link || r.Tag == 0) return {};
    const int line = text.LineOf(position);
    // The hit is cut to the line under the mouse, so a link's run that goes over several lines is
    // highlighted only there.
    return {r.Tag, r.Style, std::max(static_cast<int>(r.Start), text.LineStart(line)),
            std::min(text.RunEnd(run), text.LineEnd(line))};
}

void TConsoleEdit::SetHover(const TLinkHit& hit) {
    if (hit.Tag == hover.Tag) return;
    // Has to come before hover is overwritten, since the old link's range is read from it. The
    // pieces of both links are laid out again when next painted.
    for (const TLinkHit* changed : {static_cast<const TLinkHit*>(&hover), &hit}) {
        if (changed->Tag == 0) continue;
        const int last = ShownIndexOf(changed->To);
        for (int index = ShownIndexOf(changed->From); index <= last; ++index) shownLines.erase(index);
    }
    hover = hit;
    viewport()->setCursor(hit.Tag != 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
    viewport()->update();
    emit LinkHovered(hit.Tag, hit.Style);
}
