#include "chat/ui/LinkView.h"

#include "chat/NoticeMarkup.h"
#include "console/base/Gbk.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>

namespace {

// The link's tag travels in the anchor as hex, so any bytes come back unchanged.
constexpr char kJump1Scheme[] = "jump1";
constexpr char kJump2Scheme[] = "jump2";

QTextCharFormat StyleFormat(int style, int pointSize) {
    struct TStyle {
        QColor Colour;
        bool Bold;
    };
    static const TStyle kStyles[] = {
        {Qt::darkGreen, false},     {Qt::black, false}, {Qt::red, false},
        {QColor(128, 0, 0), false}, {Qt::blue, false},  {QColor(0, 0, 128), true},
    };
    const TStyle& s = kStyles[style >= 0 && style < 6 ? style : 0];
    QTextCharFormat format;
    format.setFontFamilies({QString::fromUtf8("宋体"), "SimSun", "WenQuanYi Micro Hei"});
    format.setFontPointSize(pointSize);
    format.setForeground(s.Colour);
    if (s.Bold) format.setFontWeight(QFont::Bold);
    return format;
}

// Marks the blocks that paintEvent draws a border around.
constexpr int kBorderedProperty = QTextFormat::UserProperty + 1;
const QColor kBorderColour = Qt::yellow;

// The bordered paragraph is a block with a background, its border drawn over it when painted. A frame
// would draw it too, but every frame makes each later change of the document cost more.
QTextBlockFormat ParagraphFormat(int paragraphStyle) {
    QTextBlockFormat format;
    if (paragraphStyle == kNoticeBorderParagraph) {
        format.setProperty(kBorderedProperty, true);
        format.setBackground(QColor(255, 240, 240));
        format.setTopMargin(2 + 5);
        format.setBottomMargin(1);
        format.setLeftMargin(1);
        format.setRightMargin(1);
        format.setLineHeight(130, QTextBlockFormat::ProportionalHeight);
    }
    return format;
}

}  // namespace

TLinkView::TLinkView(int pointSize, QWidget* parent) : QTextBrowser(parent), pointSize(pointSize) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    document()->setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this, &TLinkView::AnchorClicked);
}

void TLinkView::AppendPiece(const QByteArray& text, int textStyle, const QByteArray& tag, bool newParagraph,
                            int paragraphStyle) {
    // A piece that continues a paragraph goes where the last one ended.
    QTextCursor cursor = tail;
    if (newParagraph || cursor.isNull()) {
        cursor = QTextCursor(document());
        cursor.movePosition(QTextCursor::End);
        const bool bordered = paragraphStyle == kNoticeBorderParagraph;
        if (document()->isEmpty() || (!bordered && cursor.block().length() == 1)) {
            // A new document's empty block, or a paragraph that got no text, takes the new paragraph.
            cursor.setBlockFormat(ParagraphFormat(paragraphStyle));
        } else {
            cursor.insertBlock(ParagraphFormat(paragraphStyle));
            DropOldestParagraphs();
        }
    }
    QTextCharFormat format = StyleFormat(textStyle, pointSize);
    if (textStyle == kNoticeJumpStyle || textStyle == kNoticeJump2Style) {
        format.setAnchor(true);
        format.setAnchorHref(
            QString::fromLatin1(textStyle == kNoticeJumpStyle ? kJump1Scheme : kJump2Scheme) + ":" +
            QString::fromLatin1(tag.toHex()));
    }
    // One paragraph per piece: line breaks inside it break the line, not the paragraph.
    QString shown = GbkToQString(text);
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator).replace(QLatin1Char('\n'), QChar::LineSeparator);
    cursor.insertText(shown, format);
    tail = cursor;
    if (!entries.empty()) {
        entries.back().Bytes += text.size();
        entryBytes += text.size();
        TrimEntries();
    }
}

void TLinkView::BeginEntry() {
    QTextCursor start(document());
    start.movePosition(QTextCursor::End);
    start.setKeepPositionOnInsert(true);
    entries.push_back({start, 0});
}

void TLinkView::SetMaxEntries(int entryBound, qsizetype byteBound) {
    maxEntries = entryBound;
    maxBytes = byteBound;
    TrimEntries();
}

void TLinkView::TrimEntries() {
    // The newest entry always stays; the oldest go in a batch once the bound is passed by a quarter.
    const auto over = [this](qsizetype slackEntries, qsizetype slackBytes) {
        return entries.size() > 1 &&
               ((maxEntries > 0 && qsizetype(entries.size()) > maxEntries + slackEntries) ||
                (maxBytes > 0 && entryBytes > maxBytes + slackBytes));
    };
    if (!over(maxEntries / 4, maxBytes / 4)) return;
    while (over(0, 0)) {
        entryBytes -= entries.front().Bytes;
        entries.pop_front();
    }
    // An entry that began a paragraph starts behind the end of the one before: that break goes too, and
    // the paragraph that becomes the first keeps its own format.
    int keptFrom = entries.front().Start.position();
    const QTextBlock block = document()->findBlock(keptFrom);
    if (keptFrom == block.position() + block.length() - 1 && block.next().isValid())
        keptFrom = block.next().position();
    const QTextBlockFormat format = document()->findBlock(keptFrom).blockFormat();
    QTextCursor oldest(document());
    oldest.setPosition(keptFrom, QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
    oldest.setBlockFormat(format);
}

void TLinkView::ScrollToEnd() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TLinkView::DropOldestParagraphs() {
    const int count = document()->blockCount();
    if (paragraphLimit <= 0 || count <= paragraphLimit + paragraphLimit / 4) return;
    const QTextBlock firstKept = document()->findBlockByNumber(count - paragraphLimit);
    // The block that becomes the first keeps its own paragraph format, not the removed first block's.
    const QTextBlockFormat format = firstKept.blockFormat();
    QTextCursor cursor(document());
    cursor.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setBlockFormat(format);
}

void TLinkView::paintEvent(QPaintEvent* event) {
    QTextBrowser::paintEvent(event);
    // Borders of the bordered paragraphs in view only, so painting costs the same however long the text.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const qreal bottom = offset.y() + viewport()->height();
    QPainter painter(viewport());
    painter.setPen(kBorderColour);
    for (QTextBlock block = document()->findBlock(layout->hitTest(offset, Qt::FuzzyHit)); block.isValid();
         block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        if (box.top() > bottom) break;
        if (block.blockFormat().boolProperty(kBorderedProperty))
            painter.drawRect(box.translated(-offset).adjusted(0, 0, -1, -1));
    }
}

void TLinkView::AnchorClicked(const QUrl& url) {
    const QString scheme = url.scheme();
    const int style = scheme == kJump1Scheme   ? kNoticeJumpStyle
                      : scheme == kJump2Scheme ? kNoticeJump2Style
                                               : -1;
    if (style < 0) return;
    emit Jump(QByteArray::fromHex(url.path().toLatin1()), style);
}

void RenderLinkMarkup(TLinkView* view, const QByteArray& text) {
    if (!view) return;
    for (const TNoticePiece& piece : ReadNoticeMarkup(text))
        view->AppendPiece(piece.Text, piece.TextStyle, piece.Tag, piece.NewParagraph, piece.ParagraphStyle);
}
