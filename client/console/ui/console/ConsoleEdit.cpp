/*
 * Shows and edits a console's text and turns keys, mouse, input method and drops into changes of
 * one store. text holds the GBK bytes and decides what may be inserted or removed; pieces holds
 * the laid-out lines. caret and anchor are byte positions in text, and a selection lies between
 * them when they differ. ReplaceSelection shows the usual order of an edit: change text, let
 * TextWasChanged drop the old layouts and signal, then place the caret. Appended output follows
 * the caret through FollowAppend, and BeginUpdate with EndUpdate joins several appends into one
 * refresh.
 */
#include "console/ui/console/ConsoleEdit.h"

#include "console/base/Gbk.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>
#include <utility>

namespace {

// Platform colour values keep red in the low byte, then green, then blue.
QColor ToColor(uint32_t value) {
    // For example 0xFF8000 gives red 0x00, green 0x80 and blue 0xFF. Bits above the lowest 24 are
    // ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Pasted or dropped text: every kind of line break becomes a CR LF for the store.
QByteArray PastedToGbk(QString text) {
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return QStringToGbk(text);
}

}  // namespace

TConsoleEdit::TConsoleEdit(QWidget* parent, int mostBytes) : QAbstractScrollArea(parent), text(mostBytes) {
    // The scroll bar is always there, as a terminal's is; it counts shown pieces of lines, so only the
    // pieces shown are ever laid out.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAcceptDrops(true);
    // Without tracking, move events come only while a button is down, and links could not light up
    // under a resting hand.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAcceptDrops(true);
    // Styles must be in place before anything is laid out or measured. Background 0 is black.
    ApplyStyles(DefaultConsoleTextStyles(), 0);
}

TConsoleEdit::~TConsoleEdit() = default;

void TConsoleEdit::AppendText(const QByteArray& bytes, int style) {
    if (bytes.isEmpty()) return;
    // The old end must be read before Append: FollowAppend needs it to recognise a caret that
    // stood at the end.
    const int end = text.Size();
    const int dropped = text.Append(bytes, style);
    FollowAppend(end, dropped);
    if (updateDepth > 0)
        changedInUpdate = true;
    else
        TextWasChanged();
}

// Takes the same path as AppendText, but the bytes are stored as a link. A linkTag of 0 makes text
// that LinkAt does not report, so it can be neither hovered nor clicked.
void TConsoleEdit::AppendLink(const QByteArray& bytes, int style, uint64_t linkTag) {
    if (bytes.isEmpty()) return;
    const int end = text.Size();
    const int dropped = text.Append(bytes, style, true, linkTag);
    FollowAppend(end, dropped);
    if (updateDepth > 0)
        changedInUpdate = true;
    else
        TextWasChanged();
}

// With an old end of 100 and 20 bytes dropped, a position of 50 becomes 30, one of 10 becomes 0,
// and one of 100 goes to the new end. CharacterStart keeps a moved position from landing inside a
// two-byte character.
void TConsoleEdit::FollowAppend(int oldEnd, int dropped) {
    // A caret (or selection end) at the end stays at the end; where the oldest lines went to make room,
    // the others move with their text.
    for (int* position : {&caret, &anchor})
        *position = *position == oldEnd ? text.Size() : text.CharacterStart(std::max(0, *position - dropped));
    if (dropped > 0 && hover.Tag != 0) {
        // The hovered link may have gone with them: the mouse leaves it, as when it moves. Its old range no
        // longer says where it was, and every layout is forgotten after an append anyway.
        hover.From = hover.To = 0;
        SetHover({});
    }
}

// Calls nest; each needs its EndUpdate. Until the outermost one, appends change the store but
// leave layouts, scroll range and signals as they were.
void TConsoleEdit::BeginUpdate() {
    ++updateDepth;
}

void TConsoleEdit::EndUpdate() {
    // A call without a matching BeginUpdate is ignored, so the depth cannot go below zero.
    if (updateDepth == 0 || --updateDepth > 0) return;
    if (std::exchange(changedInUpdate, false)) TextWasChanged();
}

// The layouts must go first, because UpdateScrollRange measures the pieces and would otherwise use
// heights of the old text. TextChanged comes last, when the scroll range already fits.
void TConsoleEdit::TextWasChanged() {
    pieces.ForgetLayouts();
    UpdateScrollRange();
    viewport()->update();
    NotifyHistory();
    emit TextChanged();
}

void TConsoleEdit::NotifyHistory() {
    const bool canUndo = text.CanUndo();
    const bool canRedo = text.CanRedo();
    // exchange stores the new state before the signal goes out, so listeners hear only of changes,
    // and one that causes another NotifyHistory does not get the same signal twice.
    if (std::exchange(couldUndo, canUndo) != canUndo) emit UndoAvailable(canUndo);
    if (std::exchange(couldRedo, canRedo) != canRedo) emit RedoAvailable(canRedo);
}

// Shows the caret at once and starts a full interval, so it stays visible while it moves. The
// flash time covers on and off, hence the half; a time of 0 or less means a caret that does not
// blink.
void TConsoleEdit::RestartBlink() {
    caretOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink.start(flash / 2, this);
    else
        blink.stop();
}

void TConsoleEdit::timerEvent(QTimerEvent* event) {
    // This timer only marks the time in which a press counts as the third click; running out ends
    // that chance.
    if (event->timerId() == tripleClick.timerId()) {
        tripleClick.stop();
        return;
    }
    if (event->timerId() != blink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretOn = !caretOn;
    // Only the caret's own stretch is repainted, with one pixel more on each side.
    viewport()->update(CaretRect().adjusted(-1, 0, 1, 0));
}

// Takes the positions from before the change, so callers must save them first. Only the covered
// range counts: going from caret 9 and anchor 4 to caret 4 and anchor 9 selects the same text and
// raises no signal.
void TConsoleEdit::NotifySelection(int oldCaret, int oldAnchor) {
    RestartBlink();
    viewport()->update();
    const bool had = oldCaret != oldAnchor;
    if (!had && !HasSelection()) return;
    if (std::min(oldCaret, oldAnchor) == std::min(caret, anchor) &&
        std::max(oldCaret, oldAnchor) == std::max(caret, anchor))
        return;
    // Some window systems keep a selection for the middle button apart from the clipboard. It is
    // written only for a non-empty selection, so dropping the selection leaves its last text
    // available for pasting.
    if (HasSelection() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
    emit SelectionChanged();
}

void TConsoleEdit::CaretToEnd() {
    SetCaret(text.Size());
    viewport()->update();
    setFocus();
}

bool TConsoleEdit::CaretAtEnd() const {
    return caret == text.Size();
}

int TConsoleEdit::ItemCount() const {
    return text.ItemCount();
}

TConsoleItem TConsoleEdit::Item(int index) const {
    return text.Item(index);
}

int TConsoleEdit::CaretItem() const {
    return text.ItemAt(caret);
}

void TConsoleEdit::Clear() {
    SetHover({});
    // Saved before the reset, so that NotifySelection can tell that a selection has gone.
    const int oldCaret = caret;
    const int oldAnchor = anchor;
    text.Clear();
    caret = anchor = 0;
    TextWasChanged();
    NotifySelection(oldCaret, oldAnchor);
}

QString TConsoleEdit::PlainText() const {
    return GbkToQString(text.Bytes());
}

QString TConsoleEdit::HoveredText() const {
    return hover.Tag != 0 ? GbkToQString(text.Slice(hover.From, hover.To)) : QString();
}

QString TConsoleEdit::SelectedText() const {
    return GbkToQString(text.Slice(std::min(caret, anchor), std::max(caret, anchor)));
}

// Neither scrolls nor touches wantedX, unlike SetCaret. Key handling relies on that to keep the
// column over several vertical moves, and mouse selection to scroll in its own way.
void TConsoleEdit::MoveCaret(int position, bool select) {
    const int oldCaret = caret;
    const int oldAnchor = anchor;
    caret = text.CharacterStart(position);
    if (!select) anchor = caret;
    NotifySelection(oldCaret, oldAnchor);
}

void TConsoleEdit::SetCaret(int position, int newAnchor) {
    const int oldCaret = caret;
    const int oldAnchor = anchor;
    caret = text.CharacterStart(position);
    // A negative newAnchor means no selection. Otherwise the text between newAnchor and position
    // is selected, with the caret at position.
    anchor = newAnchor < 0 ? caret : text.CharacterStart(newAnchor);
    // A caret placed directly forgets the column that vertical moves were keeping.
    wantedX = -1;
    NotifySelection(oldCaret, oldAnchor);
    EnsureCaretVisible();
}

void TConsoleEdit::SetReadOnly(bool on) {
    readOnly = on;
    // Without this attribute the input method stays off, so no composition starts in a read-only
    // console.
    setAttribute(Qt::WA_InputMethodEnabled, !on);
    viewport()->update();
}

// The view is not scrolled although the caret goes to the end, so the reader keeps the place.
void TConsoleEdit::SelectAll() {
    const int oldCaret = caret;
    const int oldAnchor = anchor;
    anchor = 0;
    caret = text.Size();
    NotifySelection(oldCaret, oldAnchor);
}

void TConsoleEdit::Copy() const {
    if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void TConsoleEdit::Paste() {
    if (readOnly) return;
    InsertFromMimeData(QApplication::clipboard()->mimeData());
}

void TConsoleEdit::Undo() {
    StepHistory(&TConsoleText::Undo);
}

void TConsoleEdit::Redo() {
    StepHistory(&TConsoleText::Redo);
}

// Undo and Redo differ only in the store method they pass. It gets the caret and puts in its place
// the position after the step; false means that there was nothing to do, and then nothing here
// changes.
void TConsoleEdit::StepHistory(bool (TConsoleText::*step)(int& caret)) {
    int at = caret;
    if (!(text.*step)(at)) return;
    SetHover({});
    SetCaret(at);
    TextWasChanged();
    // Needed once more: the scrolling inside SetCaret ran before TextWasChanged renewed the
    // layouts and the scroll range.
    EnsureCaretVisible();
}

void TConsoleEdit::ClearHistory() {
    text.ClearHistory();
    NotifyHistory();
}

// The store protects parts of its text. A selection must be removable as a whole; without one, the
// caret must stand where text may be inserted.
bool TConsoleEdit::CanReplaceSelection() const {
    return HasSelection() ? text.CanRemove(std::min(caret, anchor), std::max(caret, anchor))
                          : text.CanInsertAt(caret);
}

// Changes nothing and returns false when the store refuses. typing is passed on only for a plain
// insert, not when a selection is replaced.
bool TConsoleEdit::ReplaceSelection(const QByteArray& gbk, bool typing) {
    const int from = std::min(caret, anchor);
    const int to = std::max(caret, anchor);
    const int before = text.Size();
    const bool done = from < to ? text.Replace(from, to, gbk) : text.Insert(from, gbk, typing);
    if (!done) return false;
    SetHover({});
    // The size change plus the length removed is the length inserted. Replacing bytes 10 to 13 by
    // five bytes takes a size of 100 to 102, so the caret goes to 10 + 2 + 3 = 15.
    const int behind = from + (text.Size() - before) + (to - from);
    TextWasChanged();
    SetCaret(behind);
    return true;
}

// The store's refusal is the only guard here; callers check readOnly themselves. The caret ends
// where the removed text began.
bool TConsoleEdit::RemoveRange(int from, int to) {
    if (!text.Remove(from, to)) return false;
    SetHover({});
    TextWasChanged();
    SetCaret(text.CharacterStart(from));
    return true;
}

bool TConsoleEdit::InsertAtCaret(const QByteArray& gbk) {
    if (!CanReplaceSelection()) return false;
    return ReplaceSelection(gbk, false);
}

// Replaces the one character behind the caret. It returns false with a selection, at the end of a
// line, where only the break follows, and in text that may not be edited; nothing has changed
// then.
bool TConsoleEdit::OverwriteAtCaret(const QByteArray& gbk) {
    if (HasSelection() || caret >= text.LineEnd(text.LineOf(caret)) || !text.IsEditableAt(caret))
        return false;
    const int next = text.NextCharacter(caret);
    const int before = text.Size();
    if (!text.Replace(caret, next, gbk)) return false;
    // Counted from the end of the old character: with the caret at 4, a one-byte character
    // replaced by a two-byte one gives 5 + 1 = 6.
    const int behind = next + (text.Size() - before);
    TextWasChanged();
    SetCaret(behind);
    return true;
}

bool TConsoleEdit::ReplaceItem(int index, const QByteArray& gbk) {
    if (index < 0 || index >= text.ItemCount()) return false;
    const TConsoleText::TItemSpan span = text.ItemSpan(index);
    // Only items in the command style may be replaced, and a link not even then; output stays as
    // it was written.
    if (span.Style != ConsoleStyle::Command || span.Link) return false;
    const int before = text.Size();
    if (!text.Replace(span.From, span.To, gbk)) return false;
    // The item's old end moved by the size change is its new end, so the caret stands right behind
    // the new text.
    const int behind = span.To + (text.Size() - before);
    SetHover({});
    TextWasChanged();
    SetCaret(behind);
    return true;
}

void TConsoleEdit::CutSelection() {
    if (readOnly || !HasSelection()) return;
    const int from = std::min(caret, anchor);
    const int to = std::max(caret, anchor);
    // Asked before Copy, so that a refused cut leaves the clipboard as it was.
    if (!text.CanRemove(from, to)) return;
    Copy();
    RemoveRange(from, to);
}

void TConsoleEdit::DeleteSelection() {
    if (readOnly || !HasSelection()) return;
    RemoveRange(std::min(caret, anchor), std::max(caret, anchor));
}

void TConsoleEdit::InsertFromMimeData(const QMimeData* source) {
    // Asking CanReplaceSelection first spares the conversion of a possibly long text that could
    // not be inserted anyway.
    if (readOnly || !source || !source->hasText() || !CanReplaceSelection()) return;
    ReplaceSelection(PastedToGbk(source->text()), false);
}

// ---- Keys

int TConsoleEdit::RowStart(int position) const {
    // Layouts count UTF-16 units, while positions here count GBK bytes. IndexOfByte goes from
    // bytes to units and ByteOf goes back: for a letter, a two-byte character and a letter, the
    // units 0 to 3 stand for the bytes 0, 1, 3 and 4. Both take offsets inside the piece, hence
    // the part played by From.
    const TShownLine& shown = pieces.Shown(pieces.ShownIndexOf(position));
    const QTextLine row = shown.Layout->lineForTextPosition(pieces.IndexOfByte(shown, position - shown.From));
    if (!row.isValid()) return shown.From;
    return shown.From + shown.ByteOf[static_cast<std::size_t>(row.textStart())];
}

int TConsoleEdit::RowEnd(int position) const {
    const TShownLine& shown = pieces.Shown(pieces.ShownIndexOf(position));
    const QTextLine row = shown.Layout->lineForTextPosition(pieces.IndexOfByte(shown, position - shown.From));
    if (!row.isValid()) return shown.From + shown.ByteOf.back();
    int at = row.textStart() + row.textLength();
    // A wrapped row ends in front of the blank it wrapped at.
    if (row.lineNumber() + 1 < shown.Layout->lineCount()) --at;
    at = std::clamp(at, 0, static_cast<int>(shown.ByteOf.size()) - 1);
    return shown.From + shown.ByteOf[static_cast<std::size_t>(at)];
}

// Counts shown rows, not lines of text, and walks from piece to piece. One row up from row 0 gives
// -1; with four rows in the piece above this becomes row 3 there. One row down from the last of
// two rows gives 2, less 2 is row 0 of the next piece. At either end of the text the walk stops on
// the first or last row.
int TConsoleEdit::PositionRowsAway(int rows) const {
    int index = pieces.ShownIndexOf(caret);
    const TShownLine* shown = &pieces.Shown(index);
    const int at = pieces.IndexOfByte(*shown, caret - shown->From);
    QTextLine row = shown->Layout->lineForTextPosition(at);
    // wantedX is negative while no column is being kept; the caret's own column then counts.
    const qreal x = wantedX >= 0 ? wantedX : (row.isValid() ? row.cursorToX(at) : 0);
    int target = (row.isValid() ? row.lineNumber() : 0) + rows;
    while (target < 0) {
        if (index == 0) {
            target = 0;
            break;
        }
        --index;
        shown = &pieces.Shown(index);
        target += shown->Layout->lineCount();
    }
    const int count = pieces.ShownCount();
    while (target >= shown->Layout->lineCount()) {
        if (index + 1 >= count) {
            target = shown->Layout->lineCount() - 1;
            break;
        }
        target -= shown->Layout->lineCount();
        ++index;
        shown = &pieces.Shown(index);
    }
    const QTextLine to = shown->Layout->lineAt(std::max(0, target));
    // The column is looked up in the target row, so in a shorter row the caret lands at its end.
    const int landed = to.isValid() ? to.xToCursor(x) : 0;
    return shown->From + shown->ByteOf[static_cast<std::size_t>(
                             std::clamp(landed, 0, static_cast<int>(shown->ByteOf.size()) - 1))];
}

bool TConsoleEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Tab types a tab, as in any editor, instead of moving the focus on.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The console's own editing keys are not the window's shortcuts while it has the focus.
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is taken off so that digits of the number pad count as plain typing.
        // Accepting a ShortcutOverride makes Qt send the key as an ordinary press instead of
        // running a shortcut.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
        // Comparing a key event with a standard key uses Qt's own operator, which asks the event
        // whether it matches the platform's bindings; no pointers are compared.
        if ((plain && !key->text().isEmpty() && key->text().at(0).isPrint()) || key == QKeySequence::Copy ||
            key == QKeySequence::Paste || key == QKeySequence::Cut || key == QKeySequence::Undo ||
            key == QKeySequence::Redo || key == QKeySequence::SelectAll) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Tries caret moves first, then select all and copy, which also work in a read-only console, then
// the changing keys and at last typed text. Keys that are not used are ignored, so that the parent
// widget gets them.
void TConsoleEdit::keyPressEvent(QKeyEvent* event) {
    // Moving the caret, with Shift selecting.
    struct TMove {
        QKeySequence::StandardKey Move;
        QKeySequence::StandardKey Select;
    };
    // Where a move (not its selecting twin) takes the caret.
    const auto step = [&](QKeySequence::StandardKey key) -> int {
        switch (key) {
            case QKeySequence::MoveToNextChar:
                return text.NextCharacter(caret);
            case QKeySequence::MoveToPreviousChar:
                return text.PreviousCharacter(caret);
            case QKeySequence::MoveToNextWord:
                return text.NextWord(caret);
            case QKeySequence::MoveToPreviousWord:
                return text.PreviousWord(caret);
            case QKeySequence::MoveToStartOfLine:
                return RowStart(caret);
            case QKeySequence::MoveToEndOfLine:
                return RowEnd(caret);
            case QKeySequence::MoveToStartOfBlock:
                return text.LineStart(text.LineOf(caret));
            case QKeySequence::MoveToEndOfBlock:
                return text.LineEnd(text.LineOf(caret));
            case QKeySequence::MoveToStartOfDocument:
                return 0;
            case QKeySequence::MoveToEndOfDocument:
                return text.Size();
            case QKeySequence::MoveToNextLine:
                return PositionRowsAway(1);
            case QKeySequence::MoveToPreviousLine:
                return PositionRowsAway(-1);
            case QKeySequence::MoveToNextPage:
                return PositionRowsAway(verticalScrollBar()->pageStep());
            case QKeySequence::MoveToPreviousPage:
                return PositionRowsAway(-verticalScrollBar()->pageStep());
            default:
                return caret;
        }
    };
    static const TMove moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
    };
    for (const TMove& move : moves) {
        const bool select = event->matches(move.Select);
        if (!select && !event->matches(move.Move)) continue;
        const bool vertical =
            move.Move == QKeySequence::MoveToNextLine || move.Move == QKeySequence::MoveToPreviousLine ||
            move.Move == QKeySequence::MoveToNextPage || move.Move == QKeySequence::MoveToPreviousPage;
        // The column is fixed at the first vertical move and kept for those that follow. Going
        // down from column x through a short row into a long one thus comes back to x.
        if (vertical && wantedX < 0) {
            const TShownLine& shown = pieces.Shown(pieces.ShownIndexOf(caret));
            const int index = pieces.IndexOfByte(shown, caret - shown.From);
            const QTextLine row = shown.Layout->lineForTextPosition(index);
            wantedX = row.isValid() ? row.cursorToX(index) : 0;
        }
        const qreal keptX = wantedX;
        // Without Shift, a selection collapses to its side in the direction of the move.
        int target = step(move.Move);
        if (!select && HasSelection() &&
            (move.Move == QKeySequence::MoveToNextChar || move.Move == QKeySequence::MoveToPreviousChar))
            target =
                move.Move == QKeySequence::MoveToNextChar ? std::max(caret, anchor) : std::min(caret, anchor);
        MoveCaret(target, select);
        EnsureCaretVisible();
        if (vertical)
            wantedX = keptX;
        else
            wantedX = -1;
        event->accept();
        return;
    }

    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (readOnly) {
        // What follows changes text, so a read-only console leaves these keys to its parent.
        event->ignore();
        return;
    } else if (event->matches(QKeySequence::Cut)) {
        CutSelection();
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->matches(QKeySequence::Undo)) {
        Undo();
    } else if (event->matches(QKeySequence::Redo)) {
        Redo();
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
               event->matches(QKeySequence::DeleteStartOfWord) ||
               event->matches(QKeySequence::DeleteEndOfWord)) {
        const bool control = event->modifiers() & Qt::ControlModifier;
        const bool back =
            event->key() == Qt::Key_Backspace || event->matches(QKeySequence::DeleteStartOfWord);
        int from = std::min(caret, anchor);
        int to = std::max(caret, anchor);
        // With a selection that range goes, whatever the modifiers. Without one, the range reaches
        // from the caret over one character, or with Control over one word, to the side of the
        // key. At the start or end of the text it stays empty and nothing is removed.
        if (from == to) {
            if (back)
                from = control ? text.PreviousWord(caret) : text.PreviousCharacter(caret);
            else
                to = control ? text.NextWord(caret) : text.NextCharacter(caret);
        }
        // Refused where it would remove protected text.
        if (from < to) RemoveRange(from, to);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Every Enter, Shift+Enter included, starts a new line in style 0.
        if (CanReplaceSelection()) ReplaceSelection("\n", false);
    } else {
        const QString typed = event->text();
        const Qt::KeyboardModifiers modifiers =
            event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        // Control characters other than a tab and keys held with Control, Alt or the like are not
        // text. The group switch is let through because some layouts need it to type ordinary
        // characters.
        if (typed.isEmpty() || !(typed.at(0).isPrint() || typed.at(0) == u'\t') ||
            (modifiers != Qt::NoModifier && modifiers != Qt::GroupSwitchModifier)) {
            event->ignore();
            return;
        }
        // Passing true marks the insert as typing for the store. Where the text is protected the
        // key is still accepted, but nothing happens.
        if (CanReplaceSelection()) ReplaceSelection(QStringToGbk(typed), true);
    }
    event->accept();
}

void TConsoleEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (readOnly) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        // The replaced stretch counts characters from the caret.
        int from = caret;
        // A start of -2 with a length of 2 steps back two characters and then covers them up to
        // the caret. Stepping by characters matters, since one may take two bytes.
        for (int i = 0; i > event->replacementStart(); --i) from = text.PreviousCharacter(from);
        for (int i = 0; i < event->replacementStart(); ++i) from = text.NextCharacter(from);
        int to = from;
        for (int i = 0; i < event->replacementLength(); ++i) to = text.NextCharacter(to);
        bool allowed = CanReplaceSelection();
        // A stretch to replace and a selection cannot both be replaced at once, so that case is
        // refused.
        if (to > from) allowed = allowed && text.CanRemove(from, to) && !HasSelection();
        // Where that is refused the composition stays on screen but nothing is committed.
        if (allowed) {
            // Selecting the stretch lets ReplaceSelection put the committed text in its place in
            // one step.
            if (to > from) SetCaret(to, from);
            ReplaceSelection(QStringToGbk(commit), false);
        }
    }
    pieces.SetPreedit(event->preeditString());
    // The composition is part of the laid-out piece, so the caret's piece has to be laid out again
    // to show it or take it away.
    pieces.ForgetPieces(caret, caret);
    viewport()->update();
    event->accept();
}

// Takes the composition off the screen only; it was not in the store, so no text is lost from
// there.
void TConsoleEdit::DropComposition() {
    if (pieces.Preedit().isEmpty()) return;
    pieces.SetPreedit({});
    pieces.ForgetPieces(caret, caret);
    viewport()->update();
}

// The input method sees only the piece that holds the caret, so its positions count from the start
// of that piece. An anchor in another piece cannot be expressed that way and is given as the
// caret; the selected text itself is still reported in full.
QVariant TConsoleEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    const int index = pieces.ShownIndexOf(caret);
    switch (query) {
        case Qt::ImEnabled:
            return !readOnly;
        case Qt::ImCursorRectangle:
            return QRectF(CaretRect());
        case Qt::ImFont:
            return StyleFormat(0).font();
        case Qt::ImCursorPosition:
            return pieces.IndexOfByte(pieces.Shown(index), caret - pieces.Shown(index).From);
        case Qt::ImAnchorPosition: {
            const int at = pieces.ShownIndexOf(anchor) == index ? anchor : caret;
            return pieces.IndexOfByte(pieces.Shown(index), at - pieces.Shown(index).From);
        }
        case Qt::ImSurroundingText:
            return pieces.Shown(index).Layout->text();
        case Qt::ImCurrentSelection:
            return SelectedText();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TConsoleEdit::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void TConsoleEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The paint code shows a caret only with the focus, so there is nothing left to blink.
    blink.stop();
    viewport()->update();
}

// ---- Mouse, menu, drag and drop

QMenu* TConsoleEdit::StandardMenu() {
    // Each call builds a new menu, enabled by the state of that moment. The widget is its parent,
    // but whoever shows it should delete it after use, or menus pile up until the widget goes.
    auto* menu = new QMenu(this);
    const bool removable =
        !readOnly && HasSelection() && text.CanRemove(std::min(caret, anchor), std::max(caret, anchor));
    // May be null, which is why the paste entry checks it before asking for text.
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    const auto add = [&](const QString& name, const QString& label, bool enabled, auto slot) {
        QAction* action = menu->addAction(label, this, slot);
        action->setObjectName(name);
        action->setEnabled(enabled);
    };
    add("edit-undo", tr("&Undo"), !readOnly && CanUndo(), [this] { Undo(); });
    add("edit-redo", tr("&Redo"), !readOnly && CanRedo(), [this] { Redo(); });
    menu->addSeparator();
    add("edit-cut", tr("Cu&t"), removable, [this] { CutSelection(); });
    add("edit-copy", tr("&Copy"), HasSelection(), [this] { Copy(); });
    add("edit-paste", tr("&Paste"), !readOnly && clip && clip->hasText() && CanReplaceSelection(),
        [this] { Paste(); });
    add("edit-delete", tr("Delete"), removable, [this] { DeleteSelection(); });
    menu->addSeparator();
    add("select-all", tr("Select All"), !text.IsEmpty(), [this] { SelectAll(); });
    return menu;
}

void TConsoleEdit::contextMenuEvent(QContextMenuEvent* event) {
    // A menu set for the console takes the place of the standard one and is kept after use; the
    // standard one is deleted when it closes.
    if (popupMenu) {
        popupMenu->popup(event->globalPos());
        return;
    }
    QMenu* menu = StandardMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TConsoleEdit::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (!pieces.Preedit().isEmpty()) {
        // A click ends the composition where it was typed, before the caret moves: the input method
        // commits it; what it leaves uncommitted goes from the screen, as in the editors around it.
        QGuiApplication::inputMethod()->commit();
        DropComposition();
    }
    const QPoint pos = event->position().toPoint();
    // Remembered until the release, which counts as a click only on the same link.
    pressedTag = event->button() == Qt::LeftButton ? LinkAt(pos).Tag : 0;
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection() && !readOnly) {
        // The middle button pastes the window system's selection where it is pressed, as editors do.
        const int at = pieces.PositionAt(pos, FirstShown());
        if (!text.CanInsertAt(at)) return;
        // Drops any selection first, so the paste goes in at this place and replaces nothing. The
        // text to paste survives, because an empty selection is not written to the window system.
        SetCaret(at);
        InsertFromMimeData(QApplication::clipboard()->mimeData(QClipboard::Selection));
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const int at = pieces.PositionAt(pos, FirstShown());
    wantedX = -1;
    if (tripleClick.isActive() && (pos - tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // The third click selects the whole line with its break, as the editor before did.
        tripleClick.stop();
        const int line = text.LineOf(at);
        const int oldCaret = caret;
        const int oldAnchor = anchor;
        anchor = text.LineStart(line);
        // One past the line's end takes in the break: a line from 10 to 20 is selected up to 21.
        // The last line has no break, so the size of the text is the limit.
        caret = std::min(text.LineEnd(line) + 1, text.Size());
        NotifySelection(oldCaret, oldAnchor);
        return;
    }
    if (HasSelection() && !(event->modifiers() & Qt::ShiftModifier) && at >= std::min(caret, anchor) &&
        at <= std::max(caret, anchor)) {
        // Pressing inside the selection may start dragging it.
        dragPending = true;
        pressPoint = pos;
        return;
    }
    MoveCaret(at, event->modifiers() & Qt::ShiftModifier);
    selecting = true;
}

void TConsoleEdit::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    SetHover(LinkAt(pos));
    if (!(event->buttons() & Qt::LeftButton)) return;
    if (dragPending) {
        // Small movements within a click must not start a drag.
        if ((pos - pressPoint).manhattanLength() < QApplication::startDragDistance()) return;
        dragPending = false;
        // Text dragged out of the console is copied, never moved, so no drag takes text away from it.
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(SelectedText());
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
        return;
    }
    if (!selecting) return;
    QScrollBar* bar = verticalScrollBar();
    // Past the upper or lower edge each move event scrolls by one piece, before the position is
    // looked up, so the selection grows with the text that comes into view.
    if (pos.y() < 0) bar->setValue(bar->value() - 1);
    if (pos.y() > viewport()->height()) bar->setValue(bar->value() + 1);
    MoveCaret(pieces.PositionAt(pos, FirstShown()), true);
}

// A link counts as clicked when the left button goes down and up on the same tag and nothing is
// selected. A press inside a selection that never became a drag is resolved first: it collapses
// the selection, so a link under it can still be clicked.
void TConsoleEdit::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (std::exchange(dragPending, false)) MoveCaret(pieces.PositionAt(pos, FirstShown()), false);
    selecting = false;
    const TLinkHit hit = event->button() == Qt::LeftButton ? LinkAt(pos) : TLinkHit();
    // Cleared on each release, so a double click, whose second press does not come through
    // mousePressEvent, cannot report the link a second time.
    const quint64 pressed = std::exchange(pressedTag, 0);
    if (hit.Tag != 0 && hit.Tag == pressed && !HasSelection()) emit LinkClicked(hit.Tag, hit.Style);
}

void TConsoleEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const auto [from, to] = text.WordAt(pieces.PositionAt(pos, FirstShown()));
    // The anchor goes to the start of the word and the caret behind it. An empty result leaves the
    // caret alone, but the wait for a third click starts in either case.
    if (from < to) SetCaret(to, from);
    tripleClick.start(QApplication::doubleClickInterval(), this);
    tripleClickPoint = pos;
}

// Says only whether this kind of data is welcome. Whether the place under the pointer takes text
// is decided anew in dragMoveEvent.
void TConsoleEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (readOnly || !event->mimeData() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Answering with a copy keeps the source from removing its text after the drop.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TConsoleEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (readOnly || !event->mimeData() || !event->mimeData()->hasText() ||
        !text.CanInsertAt(pieces.PositionAt(event->position().toPoint(), FirstShown()))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TConsoleEdit::dropEvent(QDropEvent* event) {
    // The place is checked again here because the drop may come without a last move event.
    const int at = pieces.PositionAt(event->position().toPoint(), FirstShown());
    if (readOnly || !event->mimeData() || !event->mimeData()->hasText() || !text.CanInsertAt(at)) {
        event->ignore();
        return;
    }
    // Collapses the selection, so that dropped text is inserted and does not replace what was
    // selected.
    SetCaret(at);
    ReplaceSelection(PastedToGbk(event->mimeData()->text()), false);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TConsoleEdit::leaveEvent(QEvent* event) {
    SetHover({});
    QAbstractScrollArea::leaveEvent(event);
}

// ---- Styles

QTextCharFormat TConsoleEdit::StyleFormat(int style) const {
    return pieces.StyleFormat(style);
}

// Rebuilds everything derived from the styles: fonts, formats, palette and the widget's own font.
// A size of 0 or less becomes 10 points.
void TConsoleEdit::ApplyStyles(const std::array<TConsoleTextStyle, kStyleCount>& newStyles,
                               uint32_t newBackground) {
    styles = newStyles;
    background = newBackground;
    for (int i = 0; i < kStyleCount; ++i) {
        const TConsoleTextStyle& style = styles[i];
        QFont font(GbkToQString(style.FontName));
        font.setStyleHint(QFont::TypeWriter);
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
    SetHover({});
    // New fonts change heights and wrapping, so the old layouts must go before the scroll range is
    // measured.
    pieces.ForgetLayouts();
    UpdateScrollRange();
    NotifyHistory();
    viewport()->update();
}

void TConsoleEdit::ApplyTermSettings() {
    ApplyStyles(Setting.TermStyles, Setting.BACKGROUND);
}

// Where no run covers the position, as in an empty text, style 0 answers.
QFont TConsoleEdit::FontAt(int position) const {
    const int run = text.RunAt(position);
    return StyleFormat(run < 0 ? 0 : text.Run(run).Style).font();
}

QColor TConsoleEdit::ColourAt(int position) const {
    const int run = text.RunAt(position);
    if (run < 0) return StyleFormat(0).foreground().color();
    // The hover colour wins over the style's own; the end of the range is exclusive.
    if (hover.Tag != 0 && position >= hover.From && position < hover.To) return TConsoleLayout::kHoverColor;
    return StyleFormat(text.Run(run).Style).foreground().color();
}

// ---- Painting and scrolling

int TConsoleEdit::FirstShown() const {
    // The scroll bar's value is a piece number, not a pixel offset.
    return pieces.FirstShown(verticalScrollBar()->value());
}

void TConsoleEdit::UpdateScrollRange() {
    // The last piece the view may start at: from there the rest of the text just fills the view.
    const qreal height = viewport()->height();
    // Walks up from the last piece, so only the tail of a long text is laid out. In a view 100
    // high with margins of 2 and ten pieces of 20 each, the height used goes 24, 44, 64, 84; a
    // further 20 would be too much, so the range ends at piece 6.
    int first = pieces.ShownCount() - 1;
    qreal used = 2 * TConsoleLayout::kMargin + pieces.Shown(first).Height;
    while (first > 0) {
        const qreal above = pieces.Shown(first - 1).Height;
        if (used + above > height) break;
        used += above;
        --first;
    }
    QScrollBar* bar = verticalScrollBar();
    const int rowHeight = std::max(1, QFontMetrics(StyleFormat(0).font()).height());
    // Page Up and Page Down use this step as a number of rows; at least 1 keeps them working in a
    // very low view.
    bar->setPageStep(std::max(1, static_cast<int>(height) / rowHeight));
    bar->setRange(0, first);
}

void TConsoleEdit::EnsureCaretVisible() {
    // Inside an update the appended text is in the store but not yet in the layouts, so both are
    // renewed here. changedInUpdate stays set, so EndUpdate still does the full refresh with its
    // signals.
    if (updateDepth > 0 && changedInUpdate) {
        pieces.ForgetLayouts();
        UpdateScrollRange();
    }
    const int index = pieces.ShownIndexOf(caret);
    const int first = FirstShown();
    QScrollBar* bar = verticalScrollBar();
    // Above the view: the caret's piece becomes the first one shown.
    if (index < first) {
        bar->setValue(index);
        return;
    }
    const TShownLine& shown = pieces.Shown(index);
    const QTextLine row = shown.Layout->lineForTextPosition(pieces.IndexOfByte(shown, caret - shown.From));
    const qreal rowBottom = row.isValid() ? row.y() + row.height() : shown.Height;
    const qreal height = viewport()->height();
    qreal y = TConsoleLayout::kMargin;
    int i = first;
    // Adds up heights from the top of the view and stops once past its lower edge, so a caret far
    // below does not cause all the text between to be laid out.
    for (; i < index && y < height; ++i) y += pieces.Shown(i).Height;
    if (i == index && y + rowBottom <= height) return;
    // Scroll so that the caret's row is the last one shown.
    int top = index;
    qreal used = TConsoleLayout::kMargin + rowBottom;
    // With a view 100 high, a margin of 2 and one-row pieces of 20, the height used starts at 22
    // and takes in three pieces above, up to 82; the next would give 102, over the limit of 98.
    // The view then starts three pieces above the caret.
    while (top > 0 && used + pieces.Shown(top - 1).Height <= height - TConsoleLayout::kMargin) {
        used += pieces.Shown(top - 1).Height;
        --top;
    }
    // The bar cuts a value off at its maximum, so an outdated range has to be renewed first.
    if (top > bar->maximum()) UpdateScrollRange();
    bar->setValue(top);
}

void TConsoleEdit::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), ToColor(background));
    const int from = std::min(caret, anchor);
    const int to = std::max(caret, anchor);
    const int caretIndex = pieces.ShownIndexOf(caret);
    const bool showCaret = hasFocus() && !readOnly && caretOn;
    const qreal height = viewport()->height();
    const int count = pieces.ShownCount();
    qreal y = TConsoleLayout::kMargin;
    // Only pieces that reach into the view are asked for, and so laid out.
    for (int index = FirstShown(); index < count && y < height; ++index) {
        const TShownLine& shown = pieces.Shown(index);
        const int start = shown.From;
        const int end = shown.From + shown.ByteOf.back();
        QList<QTextLayout::FormatRange> selections;
        // The selection is cut to this piece and turned into layout positions. One that lies
        // wholly in other pieces, or touches this one with no width, adds nothing.
        if (from < to && from <= end && to > start) {
            QTextLayout::FormatRange selected;
            selected.start = pieces.IndexOfByte(shown, std::max(from, start) - start);
            selected.length = pieces.IndexOfByte(shown, std::min(to, end) - start) - selected.start;
            selected.format.setBackground(palette().brush(QPalette::Highlight));
            selected.format.setForeground(palette().brush(QPalette::HighlightedText));
            if (selected.length > 0) selections.append(selected);
        }
        const QPointF origin(TConsoleLayout::kMargin, y);
        shown.Layout->draw(&painter, origin, selections);
        if (showCaret && index == caretIndex) {
            painter.setPen(ToColor(styles[ConsoleStyle::Command].Color));
            int at = pieces.IndexOfByte(shown, caret - start);
            // During a composition the caret is drawn behind the text being composed, not in front
            // of it.
            if (!pieces.Preedit().isEmpty()) at += static_cast<int>(pieces.Preedit().size());
            shown.Layout->drawCursor(&painter, origin, at, 1);
        }
        y += shown.Height;
    }
}

void TConsoleEdit::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width may wrap the lines elsewhere, so heights and the scroll range have to be found
    // again.
    pieces.ForgetLayouts();
    UpdateScrollRange();
}

void TConsoleEdit::scrollContentsBy(int, int) {
    // The bar counts pieces of differing heights, so its change is no pixel distance by which the
    // picture could be shifted; all is painted anew.
    viewport()->update();
}

QRect TConsoleEdit::CaretRect(int position) const {
    return pieces.CaretRect(position, FirstShown());
}

TConsoleEdit::TLinkHit TConsoleEdit::LinkAt(const QPoint& viewportPos) const {
    const int position = pieces.CharacterAt(viewportPos, FirstShown());
    // No link lies beside the text, behind its end or on a line break.
    if (position < 0 || position >= text.Size() || text.Bytes()[position] == '\n') return {};
    const int run = text.RunAt(position);
    const TConsoleText::TRun& r = text.Run(run);
    if (!r.Link || r.Tag == 0) return {};
    const int line = text.LineOf(position);
    // A run may span several lines, but the hit covers only the part on this one: a run from 10 to
    // 40 on a line from 20 to 30 gives 20 to 30.
    return {r.Tag, r.Style, std::max(static_cast<int>(r.Start), text.LineStart(line)),
            std::min(text.RunEnd(run), text.LineEnd(line))};
}

// Moves within the same link return early, so LinkHovered comes only when the tag changes; leaving
// a link reports tag 0.
void TConsoleEdit::SetHover(const TLinkHit& hit) {
    if (hit.Tag == hover.Tag) return;
    // The pieces of the link left and of the link entered are both laid out again, since both
    // change colour. This must come before hover is overwritten, which still holds the old range.
    // The cast gives both pointers the same type, as the braced list needs.
    for (const TLinkHit* changed : {static_cast<const TLinkHit*>(&hover), &hit}) {
        if (changed->Tag == 0) continue;
        pieces.ForgetPieces(changed->From, changed->To);
    }
    hover = hit;
    pieces.SetHoveredLink(hit.Tag != 0 ? hit.From : 0, hit.Tag != 0 ? hit.To : 0);
    viewport()->setCursor(hit.Tag != 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
    viewport()->update();
    emit LinkHovered(hit.Tag, hit.Style);
}
