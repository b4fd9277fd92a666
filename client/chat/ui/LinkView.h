#pragma once

#include <QByteArray>
#include <QTextBrowser>
#include <QTextCursor>

#include <deque>

class QUrl;

// A read-only rich-text view of notices or chat history, with the six text styles of the chat style set
// and links that carry a tag. It never opens a link itself: a click is reported through Jump.
// The text is kept as entries (a message, a notice); with a bound set, the oldest entries leave the view
// once there are more, a batch at a time, so each new entry costs about the same however many came before.
class TLinkView : public QTextBrowser {
    Q_OBJECT
public:
    // pointSize: 9 for the notice window, 12 for the chat histories.
    explicit TLinkView(int pointSize, QWidget* parent = nullptr);

    int PointSize() const { return pointSize; }
    // Appends a piece in a text style; a link piece carries its tag. newParagraph starts a paragraph of
    // the given paragraph style first.
    void AppendPiece(const QByteArray& text, int textStyle, const QByteArray& tag, bool newParagraph,
                     int paragraphStyle);
    // Puts the newest text in view.
    void ScrollToEnd();
    // Keeps about the newest maxParagraphs paragraphs: once a quarter more have come, the oldest go in one
    // step, so that what is kept is laid out again once for many appends. 0 (the default) keeps all.
    void SetParagraphLimit(int maxParagraphs) { paragraphLimit = maxParagraphs; }
    // Begins a new entry at the end; what is appended until the next one belongs to it.
    void BeginEntry();
    // At most maxEntries entries and about maxBytes bytes of text (GBK) are kept; 0: no bound.
    void SetMaxEntries(int maxEntries, qsizetype maxBytes);
    int EntryCount() const { return int(entries.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

signals:
    // A click on a link item: its tag and its text style.
    void Jump(const QByteArray& tag, int textStyle);

private:
    struct TEntry {
        QTextCursor Start;  // stays where the entry began while text is added behind it
        qsizetype Bytes = 0;
    };

    void AnchorClicked(const QUrl& url);
    void DropOldestParagraphs();
    void TrimEntries();

    int pointSize;
    int paragraphLimit = 0;
    QTextCursor tail;  // the end of the last piece
    std::deque<TEntry> entries;
    qsizetype entryBytes = 0;
    int maxEntries = 0;
    qsizetype maxBytes = 0;
};

// Appends a text in the link mark-up, with its links, to the end of the view.
void RenderLinkMarkup(TLinkView* view, const QByteArray& text);
