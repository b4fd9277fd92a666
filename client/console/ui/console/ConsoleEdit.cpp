#include "console/ui/console/ConsoleEdit.h"

#include "console/base/Gbk.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>

namespace {

const QColor kHoverColor(255, 0, 0);

// Platform colour values keep red in the low byte, then green, then blue.
QColor ToColor(uint32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int StyleOf(const QTextFormat& format) {
    return format.intProperty(TConsoleEdit::kStyleProperty);
}

int LinkMarkOf(const QTextFormat& format) {
    return format.intProperty(TConsoleEdit::kLinkProperty);
}

bool IsEditableFormat(const QTextFormat& format) {
    return StyleOf(format) == ConsoleStyle::Command && !format.hasProperty(TConsoleEdit::kLinkProperty);
}

bool IsLineBreak(QChar c) {
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Inserts text at the cursor; every line break (CR LF counting as one) starts a new paragraph. lineInserted,
// if given, learns where each line's text went (position, length).
template <typename LineInserted>
void InsertLines(QTextCursor& cursor, const QString& text, const QTextCharFormat& format,
                 LineInserted lineInserted) {
    const auto insertLine = [&](qsizetype from, qsizetype length) {
        const int position = cursor.position();
        cursor.insertText(text.mid(from, length), format);
        lineInserted(position, static_cast<int>(length));
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i])) continue;
        if (i > start) insertLine(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        cursor.insertBlock(QTextBlockFormat(), format);
        start = i + 1;
    }
    if (start < text.size()) insertLine(start, text.size() - start);
}

void InsertLines(QTextCursor& cursor, const QString& text, const QTextCharFormat& format) {
    InsertLines(cursor, text, format, [](int, int) {});
}

// The run of one format that holds the character at position (which must lie inside the block's text).
QTextFragment FragmentAt(const QTextBlock& block, int position) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length())
            return fragment;
    }
    return {};
}

int BlockEnd(const QTextBlock& block) {
    return block.position() + block.length() - 1;
}

// Restyling is not the agent's edit: it stays out of the undo history, as appended text does (BeginUpdate),
// so undo can never take protected text away.
class TUndoPause {
public:
    explicit TUndoPause(QTextDocument* document) : document(document), wasOn(document->isUndoRedoEnabled()) {
        document->setUndoRedoEnabled(false);
    }
    ~TUndoPause() { document->setUndoRedoEnabled(wasOn); }
    TUndoPause(const TUndoPause&) = delete;
    TUndoPause& operator=(const TUndoPause&) = delete;

private:
    QTextDocument* document;
    bool wasOn;
};

}  // namespace

TConsoleEdit::TConsoleEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // Long lines wrap at a blank where there is one, as a terminal's would.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The scroll bar is always there, as a terminal's is: were it to come when the text first outgrows the
    // window, the narrower text width would make the editor set up a layout for every line then.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { itemRefsValid = false; });
    connect(document(), &QTextDocument::contentsChange, this, &TConsoleEdit::FollowContentsChange);
    ApplyStyles(DefaultConsoleTextStyles(), 0);
}

TConsoleEdit::~TConsoleEdit() {
    // The editor's base frees the document after this class's members are gone; its last changes must not
    // reach them.
    disconnect(document(), nullptr, this, nullptr);
}

QTextCharFormat TConsoleEdit::StyleFormat(int style) const {
    return formats[qBound(0, style, kStyleCount - 1)];
}

QTextCharFormat TConsoleEdit::LinkFormat(int style, int mark) const {
    QTextCharFormat format = StyleFormat(style);
    format.setProperty(kLinkProperty, mark);
    return format;
}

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
        // Only what a style sets goes into its format; the rest is the document's default font. Every link
        // has a format of its own (for its tag), so a full font's twenty-odd properties would cost each link
        // close to a kilobyte.
        format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        format.setForeground(ToColor(style.Color));
        format.setProperty(kStyleProperty, i);
        formats[i] = format;
    }

    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToColor(background));
    colours.setColor(QPalette::Text, ToColor(styles[ConsoleStyle::Command].Color));
    setPalette(colours);
    document()->setDefaultFont(formats[0].font());

    // Restyle what is shown; the item list is copied first because restyling changes the document.
    const std::vector<TItemRef> refs = ItemRefs();
    {
        TUndoPause pause(document());
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        for (const TItemRef& ref : refs) {
            cursor.setPosition(ref.Position);
            if (ref.Length == 0) {
                cursor.setBlockCharFormat(StyleFormat(ref.Style));
                continue;
            }
            cursor.setPosition(ref.Position + ref.Length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(ref.LinkMark ? LinkFormat(ref.Style, ref.LinkMark) : StyleFormat(ref.Style));
        }
        cursor.endEditBlock();
    }
    if (!textCursor().hasSelection()) setCurrentCharFormat(StyleFormat(ConsoleStyle::Command));
    SetHover({});
}

void TConsoleEdit::ApplyTermSettings() {
    ApplyStyles(Setting.TermStyles, Setting.BACKGROUND);
}

void TConsoleEdit::AppendText(const QByteArray& text, int style) {
    AppendRun(text, StyleFormat(style), 0);
}

void TConsoleEdit::AppendLink(const QByteArray& text, int style, uint64_t linkTag) {
    if (text.isEmpty()) return;
    const int mark = nextLinkMark;
    nextLinkMark = 3 - nextLinkMark;
    AppendRun(text, LinkFormat(style, mark), linkTag);
}

void TConsoleEdit::AppendRun(const QByteArray& text, const QTextCharFormat& format, quint64 linkTag) {
    if (text.isEmpty()) return;
    itemRefsValid = false;
    // Even one piece is an update of its own: it stays out of the undo history, and the cursor that appends
    // is put at the end by position, since moving it there by the text's structure lays out the last line
    // each time.
    BeginUpdate();
    updateCursor.setPosition(document()->characterCount() - 1);
    InsertLines(updateCursor, GbkToQString(text), format, [&](int position, int length) {
        if (linkTag != 0) linkRuns.push_back({position, length, linkTag});
    });
    EndUpdate();
}

void TConsoleEdit::FollowContentsChange(int from, int removed, int added) {
    const int shift = added - removed;
    if (shift == 0) return;  // restyled or overwritten in place: nothing moved
    const auto settledEnd = linkRuns.begin() + static_cast<std::ptrdiff_t>(settledLinkRuns);
    // Runs behind the change move with it; the agent can neither remove nor split a link's text, but a run
    // that was removed all the same goes.
    auto it = std::lower_bound(linkRuns.begin(), settledEnd, from,
                               [](const TLinkRun& run, int value) { return run.Position < value; });
    const auto kept = std::remove_if(it, settledEnd, [&](const TLinkRun& run) {
        return run.Position + run.Length <= from + removed;
    });
    for (auto run = it; run != kept; ++run) {
        if (run->Position >= from + removed) run->Position += shift;
    }
    settledLinkRuns -= static_cast<std::size_t>(settledEnd - kept);
    linkRuns.erase(kept, settledEnd);
}

quint64 TConsoleEdit::LinkTagAt(int position) const {
    auto it = std::upper_bound(linkRuns.begin(), linkRuns.end(), position,
                               [](int value, const TLinkRun& run) { return value < run.Position; });
    if (it == linkRuns.begin()) return 0;
    --it;
    return position < it->Position + it->Length ? it->Tag : 0;
}

void TConsoleEdit::BeginUpdate() {
    if (updateDepth++ > 0) return;
    // One edit block for the whole reply: the document is laid out once when it closes, not per piece.
    undoWasOn = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    updateCursor = QTextCursor(document());
    updateCursor.beginEditBlock();
}

void TConsoleEdit::EndUpdate() {
    if (updateDepth == 0 || --updateDepth > 0) return;
    updateCursor.endEditBlock();
    settledLinkRuns = linkRuns.size();
    updateCursor = QTextCursor();
    document()->setUndoRedoEnabled(undoWasOn);
}

void TConsoleEdit::CaretToEnd() {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
    viewport()->update();
    setFocus();
}

bool TConsoleEdit::CaretAtEnd() const {
    return textCursor().position() == document()->characterCount() - 1;
}

const std::vector<TConsoleEdit::TItemRef>& TConsoleEdit::ItemRefs() const {
    if (itemRefsValid) return itemRefs;
    itemRefs.clear();
    const QTextDocument* doc = document();
    auto linkRun = linkRuns.begin();
    if (doc->characterCount() > 1) {
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            bool first = true;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid()) continue;
                const QTextCharFormat format = fragment.charFormat();
                const int position = fragment.position();
                const int mark = LinkMarkOf(format);
                quint64 tag = 0;
                if (mark != 0) {
                    // The runs come in the text's order, so one pass finds every link's.
                    while (linkRun != linkRuns.end() && linkRun->Position + linkRun->Length <= position)
                        ++linkRun;
                    if (linkRun != linkRuns.end() && linkRun->Position <= position) tag = linkRun->Tag;
                }
                itemRefs.push_back({position, fragment.length(), StyleOf(format), tag, mark, first});
                first = false;
            }
            // An empty paragraph still counts as one (empty) item, so the caret always has one.
            if (first) itemRefs.push_back({block.position(), 0, StyleOf(block.charFormat()), 0, 0, true});
        }
    }
    itemRefsValid = true;
    return itemRefs;
}

int TConsoleEdit::ItemCount() const {
    return static_cast<int>(ItemRefs().size());
}

TConsoleItem TConsoleEdit::Item(int index) const {
    const auto& refs = ItemRefs();
    if (index < 0 || index >= static_cast<int>(refs.size())) return {};
    const TItemRef& ref = refs[index];
    const QTextBlock block = document()->findBlock(ref.Position);
    TConsoleItem item;
    item.Text = QStringToGbk(block.text().mid(ref.Position - block.position(), ref.Length));
    item.Style = ref.Style;
    item.LinkTag = ref.LinkTag;
    item.ParagraphStart = ref.ParagraphStart;
    return item;
}

int TConsoleEdit::CaretItem() const {
    const auto& refs = ItemRefs();
    if (refs.empty()) return -1;
    // The caret belongs to the item it stands behind, or at a paragraph's start to the paragraph's first
    // item.
    const int position = textCursor().position();
    const QTextBlock block = document()->findBlock(position);
    const int target = position > block.position() ? position - 1 : block.position();
    const auto it = std::upper_bound(refs.begin(), refs.end(), target,
                                     [](int value, const TItemRef& ref) { return value < ref.Position; });
    return it == refs.begin() ? 0 : static_cast<int>(it - refs.begin()) - 1;
}

void TConsoleEdit::Clear() {
    SetHover({});
    linkRuns.clear();
    settledLinkRuns = 0;
    clear();
    setCurrentCharFormat(StyleFormat(ConsoleStyle::Command));
}

bool TConsoleEdit::IsEditableAt(int position) const {
    const QTextBlock block = document()->findBlock(position);
    const QTextFragment fragment = FragmentAt(block, position);
    return !fragment.isValid() || IsEditableFormat(fragment.charFormat());
}

bool TConsoleEdit::CanRemove(int from, int to) const {
    if (from >= to) return true;
    const QTextBlock first = document()->findBlock(from);
    const QTextBlock last = document()->findBlock(to);
    for (QTextBlock block = first; block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int end = fragment.position() + fragment.length();
            if (end <= from || fragment.position() >= to) continue;
            if (!IsEditableFormat(fragment.charFormat())) return false;
        }
    }
    // Removing a paragraph end joins two paragraphs; protected text on either side must not be joined.
    if (first != last) {
        if (from > first.position() && !IsEditableAt(from - 1)) return false;
        if (to < BlockEnd(last) && !IsEditableAt(to)) return false;
    }
    return true;
}

bool TConsoleEdit::CanInsertAt(int position) const {
    const QTextBlock block = document()->findBlock(position);
    if (position <= block.position() || position >= BlockEnd(block)) return true;
    // Text may go next to protected text, but never into the middle of a protected run.
    const QTextFragment before = FragmentAt(block, position - 1);
    return before.position() + before.length() > position ? IsEditableFormat(before.charFormat()) : true;
}

bool TConsoleEdit::CanReplaceSelection(const QTextCursor& cursor) const {
    return cursor.hasSelection() ? CanRemove(cursor.selectionStart(), cursor.selectionEnd())
                                 : CanInsertAt(cursor.position());
}

void TConsoleEdit::PrepareTyping() {
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }
    setCurrentCharFormat(StyleFormat(ConsoleStyle::Command));
}

bool TConsoleEdit::RemovalRange(QKeyEvent* event, int& from, int& to) const {
    QTextCursor cursor = textCursor();
    const bool selection = cursor.hasSelection();
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::Cut)) {
        if (!selection) return false;
    } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    } else if (event->key() == Qt::Key_Backspace) {
        if (!selection)
            cursor.movePosition(control ? QTextCursor::PreviousWord : QTextCursor::PreviousCharacter,
                                QTextCursor::KeepAnchor);
    } else if (event->key() == Qt::Key_Delete || event->matches(QKeySequence::Delete) ||
               event->matches(QKeySequence::DeleteEndOfWord)) {
        if (!selection)
            cursor.movePosition(control ? QTextCursor::NextWord : QTextCursor::NextCharacter,
                                QTextCursor::KeepAnchor);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (!selection) cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    } else {
        return false;
    }
    from = cursor.selectionStart();
    to = cursor.selectionEnd();
    return true;
}

void TConsoleEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    int from = 0;
    int to = 0;
    if (RemovalRange(event, from, to)) {
        if (CanRemove(from, to))
            QPlainTextEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Every Enter, Shift+Enter included, starts a new paragraph in style 0.
        QTextCursor cursor = textCursor();
        if (CanReplaceSelection(cursor)) {
            cursor.insertBlock(QTextBlockFormat(), StyleFormat(ConsoleStyle::Command));
            setTextCursor(cursor);
            ensureCursorVisible();
        }
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t')) {
        if (!CanReplaceSelection(textCursor())) {
            event->accept();
            return;
        }
        PrepareTyping();
        const QTextCursor cursor = textCursor();
        // Overwriting stops at protected text: the character is inserted instead.
        if (overwriteMode() && !cursor.atBlockEnd() && !CanRemove(cursor.position(), cursor.position() + 1)) {
            setOverwriteMode(false);
            QPlainTextEdit::keyPressEvent(event);
            setOverwriteMode(true);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TConsoleEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (isReadOnly() || (event->commitString().isEmpty() && event->replacementLength() == 0)) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QTextCursor cursor = textCursor();
    const int replaceFrom = cursor.position() + event->replacementStart();
    bool allowed = CanReplaceSelection(cursor);
    if (event->replacementLength() > 0)
        allowed = allowed && CanRemove(replaceFrom, replaceFrom + event->replacementLength());
    if (!allowed) {
        // Keep the composition on screen but commit nothing.
        QInputMethodEvent preeditOnly(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&preeditOnly);
        event->accept();
        return;
    }
    PrepareTyping();
    QPlainTextEdit::inputMethodEvent(event);
}

bool TConsoleEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

void TConsoleEdit::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText()) return;
    QTextCursor cursor = textCursor();
    if (!CanReplaceSelection(cursor)) return;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertLines(cursor, source->text(), StyleFormat(ConsoleStyle::Command));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TConsoleEdit::dropEvent(QDropEvent* event) {
    // Text dragged within the console is copied, never moved, so no drag can take text away from it.
    if (event->source() == this || event->source() == viewport()) event->setDropAction(Qt::CopyAction);
    if (!isReadOnly() && !CanInsertAt(cursorForPosition(event->position().toPoint()).position())) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void TConsoleEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (popupMenu) {
        popupMenu->popup(event->globalPos());
        return;
    }
    QMenu* menu = createStandardContextMenu(event->pos());
    const QTextCursor cursor = textCursor();
    const bool removable = cursor.hasSelection() && CanRemove(cursor.selectionStart(), cursor.selectionEnd());
    const bool insertable = CanReplaceSelection(cursor);
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-delete"))
            action->setEnabled(action->isEnabled() && removable);
        else if (name == QLatin1String("edit-paste"))
            action->setEnabled(action->isEnabled() && insertable);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool TConsoleEdit::InsertAtCaret(const QByteArray& text) {
    QTextCursor cursor = textCursor();
    if (!CanReplaceSelection(cursor)) return false;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertLines(cursor, GbkToQString(text), StyleFormat(ConsoleStyle::Command));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

bool TConsoleEdit::ReplaceItem(int index, const QByteArray& text) {
    const auto& refs = ItemRefs();
    if (index < 0 || index >= static_cast<int>(refs.size())) return false;
    const TItemRef ref = refs[index];
    if (ref.Style != ConsoleStyle::Command || ref.LinkTag != 0) return false;
    QTextCursor cursor(document());
    cursor.setPosition(ref.Position);
    cursor.setPosition(ref.Position + ref.Length, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertLines(cursor, GbkToQString(text), StyleFormat(ConsoleStyle::Command));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void TConsoleEdit::CutSelection() {
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection() && CanRemove(cursor.selectionStart(), cursor.selectionEnd())) cut();
}

void TConsoleEdit::DeleteSelection() {
    QTextCursor cursor = textCursor();
    if (isReadOnly() || !cursor.hasSelection() || !CanRemove(cursor.selectionStart(), cursor.selectionEnd()))
        return;
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

int TConsoleEdit::CharacterAt(const QPoint& viewportPos) const {
    const QTextBlock block = cursorForPosition(viewportPos).block();
    const QTextLayout* layout = block.layout();
    if (!block.isValid() || !layout) return -1;
    const QPointF inBlock =
        QPointF(viewportPos) - blockBoundingGeometry(block).translated(contentOffset()).topLeft();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF rect = line.naturalTextRect();
        if (inBlock.y() < rect.top() || inBlock.y() >= rect.bottom()) continue;
        if (inBlock.x() < rect.left() || inBlock.x() > rect.right()) return -1;
        // The character under the point, not the nearest gap between two: a link reacts over all of its text.
        return block.position() + line.xToCursor(inBlock.x(), QTextLine::CursorOnCharacter);
    }
    return -1;
}

TConsoleEdit::TLinkHit TConsoleEdit::LinkAt(const QPoint& viewportPos) const {
    const int position = CharacterAt(viewportPos);
    if (position < 0) return {};
    const QTextBlock block = document()->findBlock(position);
    if (position >= BlockEnd(block)) return {};
    const QTextFragment fragment = FragmentAt(block, position);
    if (!fragment.isValid()) return {};
    const QTextCharFormat format = fragment.charFormat();
    if (LinkMarkOf(format) == 0) return {};
    const quint64 tag = LinkTagAt(fragment.position());
    if (tag == 0) return {};
    return {tag, StyleOf(format), fragment.position(), fragment.length()};
}

void TConsoleEdit::SetHover(const TLinkHit& hit) {
    if (hit.Tag == hover.Tag) return;
    hover = hit;
    QList<QTextEdit::ExtraSelection> selections;
    if (hit.Tag != 0) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(hit.Position);
        selection.cursor.setPosition(hit.Position + hit.Length, QTextCursor::KeepAnchor);
        selection.format.setForeground(kHoverColor);
        selections.append(selection);
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->setCursor(Qt::IBeamCursor);
    }
    setExtraSelections(selections);
    emit LinkHovered(hit.Tag, hit.Style);
}

void TConsoleEdit::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    pressedTag = event->button() == Qt::LeftButton ? LinkAt(pos).Tag : 0;
    // Pressing inside a selection may start a drag; one that holds protected text must only be copied.
    const QTextCursor cursor = textCursor();
    const int at = cursorForPosition(pos).position();
    guardDrag = cursor.hasSelection() && at >= cursor.selectionStart() && at <= cursor.selectionEnd() &&
                !CanRemove(cursor.selectionStart(), cursor.selectionEnd());
    QPlainTextEdit::mousePressEvent(event);
}

void TConsoleEdit::mouseMoveEvent(QMouseEvent* event) {
    SetHover(LinkAt(event->position().toPoint()));
    if (guardDrag && (event->buttons() & Qt::LeftButton) && !isReadOnly()) {
        // A drag started while read-only offers copying only, so its source text stays where it is.
        setReadOnly(true);
        QPlainTextEdit::mouseMoveEvent(event);
        setReadOnly(false);
        return;
    }
    QPlainTextEdit::mouseMoveEvent(event);
}

void TConsoleEdit::mouseReleaseEvent(QMouseEvent* event) {
    guardDrag = false;
    const TLinkHit hit = event->button() == Qt::LeftButton ? LinkAt(event->position().toPoint()) : TLinkHit();
    const quint64 pressed = pressedTag;
    pressedTag = 0;
    QPlainTextEdit::mouseReleaseEvent(event);
    if (hit.Tag != 0 && hit.Tag == pressed && !textCursor().hasSelection())
        emit LinkClicked(hit.Tag, hit.Style);
}

void TConsoleEdit::leaveEvent(QEvent* event) {
    SetHover({});
    QPlainTextEdit::leaveEvent(event);
}
