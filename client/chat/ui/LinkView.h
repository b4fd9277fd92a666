#pragma once

#include <QByteArray>
#include <QTextBrowser>
#include <QTextCursor>

class QUrl;

// A read-only rich-text view of notices or chat history, with the six text styles of the chat style set
// and links that carry a tag. It never opens a link itself: a click is reported through Jump.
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

protected:
    void paintEvent(QPaintEvent* event) override;

signals:
    // A click on a link item: its tag and its text style.
    void Jump(const QByteArray& tag, int textStyle);

private:
    void AnchorClicked(const QUrl& url);
    void DropOldestParagraphs();

    int pointSize;
    int paragraphLimit = 0;
    QTextCursor tail;  // the end of the last piece
};

// Appends a text in the link mark-up, with its links, to the end of the view.
void RenderLinkMarkup(TLinkView* view, const QByteArray& text);
