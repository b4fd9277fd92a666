/*
 * Keeps console output as a flat list of items, splitting appended text at line ends into
 * paragraphs and joining plain runs of one style. Both public appends go through Append, which
 * moves the caret along if it stood at the end. The counters record how calls fell inside or
 * outside an update, and Clear leaves them as they are.
 */
#include "support/RecordingConsoleSink.h"

#include "support/ConsoleItemsText.h"

void TRecordingConsoleSink::AppendText(const QByteArray& text, int style) {
    Append(text, style, 0);
}

void TRecordingConsoleSink::AppendLink(const QByteArray& text, int style, uint64_t linkTag) {
    Append(text, style, linkTag);
}

void TRecordingConsoleSink::Append(const QByteArray& text, int style, uint64_t linkTag) {
    if (updateDepth == 0) ++appendsOutsideUpdate;
    // Read before the items change: afterwards the old end is no longer the end, and the caret
    // would stay behind.
    const bool followCaret = CaretAtEnd();
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        AppendRun(text.mid(start, i - start), style, linkTag);
        // CR LF is one break: "a\r\nb" gives two paragraphs, not three.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        StartParagraph(style);
        start = i + 1;
    }
    AppendRun(text.mid(start), style, linkTag);
    if (followCaret) PutCaretAtEnd();
}

void TRecordingConsoleSink::AppendRun(const QByteArray& text, int style, uint64_t linkTag) {
    if (text.isEmpty()) return;
    if (!items.isEmpty()) {
        TConsoleItem& last = items.last();
        if (last.Text.isEmpty()) {
            // The empty paragraph's placeholder becomes its first run.
            last.Text = text;
            last.Style = style;
            last.LinkTag = linkTag;
            return;
        }
        // Links stay out of this join, even two with the same tag.
        if (linkTag == 0 && last.LinkTag == 0 && last.Style == style) {
            last.Text += text;
            return;
        }
    }
    TConsoleItem item;
    item.Text = text;
    item.Style = style;
    item.LinkTag = linkTag;
    item.ParagraphStart = items.isEmpty();
    items.append(item);
}

// A lone LF in an empty console leaves two empty paragraphs, so Text() gives one LF.
void TRecordingConsoleSink::StartParagraph(int style) {
    // The console always holds a first paragraph, even while it is still empty.
    if (items.isEmpty()) items.append(TConsoleItem{{}, 0, 0, true});
    items.append(TConsoleItem{{}, style, 0, true});
}

void TRecordingConsoleSink::PutCaretAtEnd() {
    caretItem = static_cast<int>(items.size()) - 1;
    caretOffset = items.isEmpty() ? 0 : items.last().Text.size();
}

void TRecordingConsoleSink::CaretToEnd() {
    ++caretToEndCalls;
    if (updateDepth > 0) ++caretMovesInsideUpdate;
    PutCaretAtEnd();
}

bool TRecordingConsoleSink::CaretAtEnd() const {
    // With no items both sides are -1, so an empty console counts as caret at end and the first
    // append is followed.
    return caretItem == static_cast<int>(items.size()) - 1 &&
           (items.isEmpty() || caretOffset == items.last().Text.size());
}

TConsoleItem TRecordingConsoleSink::Item(int index) const {
    return index >= 0 && index < items.size() ? items[index] : TConsoleItem();
}

void TRecordingConsoleSink::Clear() {
    items.clear();
    caretItem = -1;
    caretOffset = 0;
}

void TRecordingConsoleSink::SetCaret(int item, qsizetype offset) {
    caretItem = qBound(-1, item, static_cast<int>(items.size()) - 1);
    caretOffset = caretItem < 0 ? 0 : qBound<qsizetype>(0, offset, items[caretItem].Text.size());
}

QByteArray TRecordingConsoleSink::Text() const {
    QByteArray text;
    for (const auto& item : items) {
        // Compared by address: the first item opens a paragraph but must not put an LF before the
        // text.
        if (item.ParagraphStart && &item != &items.first()) text += '\n';
        text += item.Text;
    }
    return text;
}

QByteArray TRecordingConsoleSink::Describe() const {
    return DescribeConsoleItems(*this);
}
