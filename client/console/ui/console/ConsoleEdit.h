#pragma once

#include "console/base/ConsoleStyle.h"
#include "console/screen/ConsoleSink.h"
#include "console/screen/ConsoleText.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/console/ConsoleLayout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QTextCharFormat>

#include <array>
#include <cstdint>

class QContextMenuEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

// The reservation console (MemoAir): the text of its own store (TConsoleText), painted line by line and
// only as far as shown, so a reply of megabytes costs little more than its GBK bytes. Items are runs of
// text in a console style (its font and colour); links also carry a link tag. Only style 0 (the agent's own
// text) can be edited: typing, paste and drop always land in style 0 and never change, split or remove
// reply, message or link text. Replies appended through the sink drop the undo history, so undo can only
// take back what the agent typed.
// Positions are byte offsets into the GBK text, lines joined by one LF; they always stand between whole
// characters.
class TConsoleEdit : public QAbstractScrollArea, public IConsoleSink {
    Q_OBJECT

public:
    static constexpr int kStyleCount = ConsoleStyle::kCount;

    // mostBytes: how much text the console keeps before dropping its oldest lines.
    explicit TConsoleEdit(QWidget* parent = nullptr, int mostBytes = TConsoleText::kMostBytes);
    ~TConsoleEdit() override;

    void AppendText(const QByteArray& text, int style) override;
    void AppendLink(const QByteArray& text, int style, uint64_t linkTag) override;
    void CaretToEnd() override;
    bool CaretAtEnd() const override;
    int ItemCount() const override;
    TConsoleItem Item(int index) const override;
    int CaretItem() const override;
    void Clear() override;
    void BeginUpdate() override;
    void EndUpdate() override;

    // New fonts, colours and background for all text, shown and still to come.
    void ApplyStyles(const std::array<TConsoleTextStyle, kStyleCount>& styles, uint32_t background);
    // The stored display settings: Setting.TermStyles and Setting.BACKGROUND.
    void ApplyTermSettings();
    const std::array<TConsoleTextStyle, kStyleCount>& Styles() const { return styles; }
    uint32_t Background() const { return background; }
    QTextCharFormat StyleFormat(int style) const;

    // The text as kept, and as shown (lines joined by LF).
    const TConsoleText& Content() const { return text; }
    QString PlainText() const;
    // The font and colour the character at position is painted in (the hover colour over a hovered link).
    QFont FontAt(int position) const;
    QColor ColourAt(int position) const;
    // The text of the link under the mouse; empty while none is.
    QString HoveredText() const;
    // What the input method is composing, shown at the caret but not yet part of the text.
    const QString& ComposingText() const { return pieces.Preedit(); }

    // The caret and the selection's other end (equal without a selection).
    int CaretPosition() const { return caret; }
    int AnchorPosition() const { return anchor; }
    bool HasSelection() const { return caret != anchor; }
    QString SelectedText() const;
    // Puts the caret at position, selecting from anchor when that is given.
    void SetCaret(int position, int anchor = -1);
    // Where a caret at position is drawn, in viewport coordinates.
    QRect CaretRect(int position) const;
    QRect CaretRect() const { return CaretRect(caret); }
    void EnsureCaretVisible();

    bool IsReadOnly() const { return readOnly; }
    void SetReadOnly(bool on);

    void SelectAll();
    void Copy() const;
    void Paste();
    bool CanUndo() const { return text.CanUndo(); }
    bool CanRedo() const { return text.CanRedo(); }
    void Undo();
    void Redo();
    // Forgets what could be undone or redone.
    void ClearHistory();

    // Inserts text (GBK) at the caret as the agent's own, in style 0. False, with nothing changed, where
    // that would edit protected text.
    bool InsertAtCaret(const QByteArray& text);
    // Types text over the agent's own next character on the caret's line. False, with nothing changed, at
    // the line's end, next to protected text or with a selection.
    bool OverwriteAtCaret(const QByteArray& text);
    // Replaces the whole text of an item of the agent's own (style 0, no link) and puts the caret behind
    // the new text. False, with nothing changed, for any other item.
    bool ReplaceItem(int index, const QByteArray& text);
    // The edit commands, refused while the selection holds protected text.
    void CutSelection();
    void DeleteSelection();
    // The main window's pop-up menu, shown instead of the console's own; not owned.
    void SetPopupMenu(QMenu* menu) { popupMenu = menu; }

signals:
    void LinkClicked(quint64 tag, int style);
    // tag 0: the mouse left the link it was over.
    void LinkHovered(quint64 tag, int style);
    void SelectionChanged();
    void TextChanged();
    void UndoAvailable(bool available);
    void RedoAvailable(bool available);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct TLinkHit {
        quint64 Tag = 0;
        int Style = 0;
        int From = 0;
        int To = 0;
    };
    using TShownLine = TConsoleLayout::TShownLine;

    // The first piece shown at the scroll bar's value.
    int FirstShown() const;
    TLinkHit LinkAt(const QPoint& viewportPos) const;
    void SetHover(const TLinkHit& hit);

    // Takes what the input method is composing off the screen.
    void DropComposition();
    // Keeps the caret and the selection with their text after an append that dropped `dropped` bytes.
    void FollowAppend(int oldEnd, int dropped);
    // After any change of the text: layouts, scroll range, signals.
    void TextWasChanged();
    void UpdateScrollRange();
    void MoveCaret(int position, bool select);
    // Undoes or redoes one step of the agent's edits and puts the caret where it ended.
    void StepHistory(bool (TConsoleText::*step)(int& caret));
    void NotifySelection(int oldCaret, int oldAnchor);
    void NotifyHistory();
    void RestartBlink();
    // The position a vertical step of rows lands on (negative: up), keeping the caret's x.
    int PositionRowsAway(int rows) const;
    // Row starts and ends of the caret's shown row.
    int RowStart(int position) const;
    int RowEnd(int position) const;

    bool CanReplaceSelection() const;
    // Replaces the selection (or inserts at the caret) with text in style 0 and puts the caret behind it.
    bool ReplaceSelection(const QByteArray& gbk, bool typing);
    bool RemoveRange(int from, int to);
    void InsertFromMimeData(const QMimeData* source);
    QMenu* StandardMenu();

    TConsoleText text;
    int caret = 0;
    int anchor = 0;
    bool readOnly = false;

    std::array<TConsoleTextStyle, kStyleCount> styles;
    std::array<QTextCharFormat, kStyleCount> formats;
    uint32_t background = 0;

    // The text as shown, cut into pieces and laid out.
    TConsoleLayout pieces{text, formats, *viewport(), caret};
    int updateDepth = 0;
    bool changedInUpdate = false;
    bool couldUndo = false;
    bool couldRedo = false;

    qreal wantedX = -1;  // the column vertical caret moves keep to

    TLinkHit hover;
    quint64 pressedTag = 0;
    bool selecting = false;
    bool dragPending = false;
    QPoint pressPoint;
    // The caret blinks while the console has the focus; every move shows it at once.
    QBasicTimer blink;
    bool caretOn = true;
    // Runs for a double-click interval after a double click: a press near it then selects the line.
    QBasicTimer tripleClick;
    QPoint tripleClickPoint;
    QMenu* popupMenu = nullptr;
};
