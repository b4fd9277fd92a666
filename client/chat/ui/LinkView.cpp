#include "LinkView.h"

#include "Gbk.h"
#include "NoticeMarkup.h"

#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextFrameFormat>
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

QTextBlockFormat ParagraphFormat(int paragraphStyle) {
    QTextBlockFormat format;
    if (paragraphStyle == kNoticeBorderParagraph) {
        format.setTopMargin(5);
        format.setLineHeight(130, QTextBlockFormat::ProportionalHeight);
    }
    return format;
}

// The bordered paragraph: a frame with a yellow border around one block.
QTextFrameFormat BorderFrame() {
    QTextFrameFormat format;
    format.setBorder(1);
    format.setBorderBrush(Qt::yellow);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBackground(QColor(255, 240, 240));
    format.setLeftMargin(1);
    format.setRightMargin(1);
    format.setTopMargin(2 + 5);
    format.setBottomMargin(1);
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
    // A piece that continues a paragraph goes where the last one ended, which is inside the frame of a
    // bordered paragraph rather than at the end of the document.
    QTextCursor cursor = tail;
    if (newParagraph || cursor.isNull()) {
        cursor = QTextCursor(document());
        cursor.movePosition(QTextCursor::End);
        if (paragraphStyle == kNoticeBorderParagraph) {
            cursor.insertFrame(BorderFrame());
            cursor.setBlockFormat(ParagraphFormat(paragraphStyle));
        } else if (cursor.block().length() == 1) {
            // The empty block a new document, or a bordered paragraph's frame, leaves behind.
            cursor.setBlockFormat(ParagraphFormat(paragraphStyle));
        } else {
            cursor.insertBlock(ParagraphFormat(paragraphStyle));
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
}

void TLinkView::ScrollToEnd() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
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
