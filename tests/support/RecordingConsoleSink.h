#pragma once

#include "console/screen/ConsoleSink.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

// An in-memory console for headless tests: it keeps the items the way the console widget does (runs of one
// style joined, a link item per link, an empty paragraph as one empty item) and a caret that a test can
// place on any item and offset. A caret at the end follows appended text, as in the widget.
class TRecordingConsoleSink : public IConsoleSink {
public:
    void AppendText(const QByteArray& text, int style) override;
    void AppendLink(const QByteArray& text, int style, uint64_t linkTag) override;
    void CaretToEnd() override;
    bool CaretAtEnd() const override;
    int ItemCount() const override { return static_cast<int>(items.size()); }
    TConsoleItem Item(int index) const override;
    int CaretItem() const override { return caretItem; }
    void Clear() override;
    void BeginUpdate() override { ++updateDepth; }
    void EndUpdate() override { --updateDepth; }

    const QList<TConsoleItem>& Items() const { return items; }
    // Puts the caret offset bytes into the item (clamped to the item).
    void SetCaret(int item, qsizetype offset);
    qsizetype CaretOffset() const { return caretOffset; }
    int CaretToEndCalls() const { return caretToEndCalls; }
    // Open updates now, and the appends and caret moves made with none open.
    int UpdateDepth() const { return updateDepth; }
    int AppendsOutsideUpdate() const { return appendsOutsideUpdate; }
    int CaretMovesInsideUpdate() const { return caretMovesInsideUpdate; }
    // The whole text, paragraphs joined by LF.
    QByteArray Text() const;
    // Items as "style:text", links as "style#tag:text", joined by "|"; a new paragraph starts with LF.
    QByteArray Describe() const;

private:
    void Append(const QByteArray& text, int style, uint64_t linkTag);
    void AppendRun(const QByteArray& text, int style, uint64_t linkTag);
    void StartParagraph(int style);
    void PutCaretAtEnd();

    QList<TConsoleItem> items;
    int caretItem = -1;
    qsizetype caretOffset = 0;
    int caretToEndCalls = 0;
    int updateDepth = 0;
    int appendsOutsideUpdate = 0;
    int caretMovesInsideUpdate = 0;
};
