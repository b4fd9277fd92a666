#pragma once

#include "console/base/ConsoleStyle.h"
#include "console/screen/ConsoleSink.h"
#include "console/settings/GlobalSetting.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class QContextMenuEvent;
class QDropEvent;
class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;
class QPoint;

// The reservation console (MemoAir): a text editor whose items are runs of text carrying a console style
// number (its font and colour) in their character format and, for links, a link tag id. Only style 0 (the
// agent's own text) can be edited: typing, paste and drop always land in style 0 and never change, split or
// remove reply, message or link text. Replies appended through the sink are not part of the undo history, so
// undo can only take back what the agent typed.
// A plain-text editor's layout, line by line and only as far as shown, not a rich-text one that lays out the
// whole document: a reply of megabytes then costs little more than storing its text.
class TConsoleEdit : public QPlainTextEdit, public IConsoleSink {
    Q_OBJECT

public:
    static constexpr int kStyleProperty = QTextFormat::UserProperty + 1;
    // Marks a link's text: 1 or 2, alternating from link to link so that two links side by side stay two
    // runs. The link's tag is kept beside the text (linkRuns), not in the format: a format of its own for
    // every link cost the document some 500 bytes a link.
    static constexpr int kLinkProperty = QTextFormat::UserProperty + 2;
    static constexpr int kStyleCount = ConsoleStyle::kCount;

    explicit TConsoleEdit(QWidget* parent = nullptr);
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

    // Inserts text (GBK) at the caret as the agent's own, in style 0. False, with nothing changed, where
    // that would edit protected text.
    bool InsertAtCaret(const QByteArray& text);
    // Replaces the whole text of an item of the agent's own (style 0, no link) and puts the caret behind
    // the new text. False, with nothing changed, for any other item.
    bool ReplaceItem(int index, const QByteArray& text);
    // The edit commands, refused while the selection holds protected text.
    void CutSelection();
    void DeleteSelection();
    // The main window's pop-up menu, shown instead of the toolkit's own; not owned.
    void SetPopupMenu(QMenu* menu) { popupMenu = menu; }

signals:
    void LinkClicked(quint64 tag, int style);
    // tag 0: the mouse left the link it was over.
    void LinkHovered(quint64 tag, int style);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct TItemRef {
        int Position;
        int Length;
        int Style;
        quint64 LinkTag;
        int LinkMark;
        bool ParagraphStart;
    };
    // One line's part of a link: where its text stands now and its tag.
    struct TLinkRun {
        int Position;
        int Length;
        quint64 Tag;
    };
    struct TLinkHit {
        quint64 Tag = 0;
        int Style = 0;
        int Position = 0;
        int Length = 0;
    };

    QTextCharFormat LinkFormat(int style, int mark) const;
    // Appends text in a format; for a link (tag not 0) records where each line of it lands.
    void AppendRun(const QByteArray& text, const QTextCharFormat& format, quint64 linkTag);
    // Keeps the link runs where their text is when the agent's edits move it.
    void FollowContentsChange(int from, int removed, int added);
    // The tag of the link run holding position; 0 if none does.
    quint64 LinkTagAt(int position) const;
    const std::vector<TItemRef>& ItemRefs() const;

    bool IsEditableAt(int position) const;
    bool CanRemove(int from, int to) const;
    bool CanInsertAt(int position) const;
    bool CanReplaceSelection(const QTextCursor& cursor) const;
    void PrepareTyping();
    // Where a deleting key would remove text; false for keys that remove nothing.
    bool RemovalRange(QKeyEvent* event, int& from, int& to) const;

    // The position of the character under a point of the viewport; -1 beside or below the text.
    int CharacterAt(const QPoint& viewportPos) const;
    TLinkHit LinkAt(const QPoint& viewportPos) const;
    void SetHover(const TLinkHit& hit);

    std::array<TConsoleTextStyle, kStyleCount> styles;
    std::array<QTextCharFormat, kStyleCount> formats;
    uint32_t background = 0;

    // Every link's runs in the order of the text.
    std::vector<TLinkRun> linkRuns;
    // The runs whose positions follow the document's changes; those appended in the update still open are
    // placed where they end up already.
    std::size_t settledLinkRuns = 0;
    int nextLinkMark = 1;

    mutable std::vector<TItemRef> itemRefs;
    mutable bool itemRefsValid = false;

    int updateDepth = 0;
    bool undoWasOn = true;
    QTextCursor updateCursor;  // holds the edit block open while an update runs

    TLinkHit hover;
    quint64 pressedTag = 0;
    bool guardDrag = false;
    QMenu* popupMenu = nullptr;
};
