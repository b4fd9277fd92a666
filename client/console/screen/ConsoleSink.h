#pragma once

#include <QByteArray>

#include <cstdint>

// One run of console text: a text item in one style, or a link item that carries a link tag id.
// A CR or LF inside appended text starts a new paragraph; items never span paragraphs.
struct TConsoleItem {
    QByteArray Text;  // GBK
    int Style = 0;
    uint64_t LinkTag = 0;         // 0: not a link
    bool ParagraphStart = false;  // first item of its paragraph
};

// The console as the headless code sees it. The main window's console widget implements it; tests use a
// recording sink. Styles are the six console text styles (0 command, 1 reply, 2 highlight, 3 protected
// command, 4 jump link, 5 hint-only link).
class IConsoleSink {
public:
    virtual ~IConsoleSink() = default;

    virtual void AppendText(const QByteArray& text, int style) = 0;
    virtual void AppendLink(const QByteArray& text, int style, uint64_t linkTag) = 0;
    // Lays out, puts the caret behind the last character and gives the console the focus.
    virtual void CaretToEnd() = 0;
    virtual bool CaretAtEnd() const = 0;
    virtual int ItemCount() const = 0;
    virtual TConsoleItem Item(int index) const = 0;
    // Index of the item the caret stands in (-1 when the console is empty).
    virtual int CaretItem() const = 0;
    virtual void Clear() = 0;
    // Brackets a run of appends (one reply), so a console can lay out once instead of after every piece.
    // Calls nest; reading items or moving the caret is only meaningful outside.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
};
