/*
 * Puts text into a real TConsoleEdit, directly or through the renderer, and checks the painted
 * pixels, fonts, link signals, caret and clipboard. Positions are byte offsets into the console's
 * GBK content: Find turns a text into such offsets, and CaretRect and OverCharacter turn offsets
 * into places on the screen. SetUp shows the widget and records its link signals in hovers and
 * clicks, which the tests compare by count and content. Pending Qt events are processed before
 * geometry or pixels are read, because layout and painting may come after the call that changed
 * the text.
 */
#include "console/base/Gbk.h"
#include "console/screen/ConsoleRenderer.h"
#include "console/screen/LinkHints.h"
#include "console/ui/console/ConsoleEdit.h"
#include "support/gui/InputEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// What the agent sees of the console: the colours it paints, where links answer the mouse, where the caret
// stands after a reply and what a copy takes.
class ConsoleDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        console.resize(640, 400);
        console.show();
        QApplication::processEvents();
        // Each signal is stored as a pair of tag and style. The tests count the entries, so a
        // signal too many is noticed just like a missing one.
        QObject::connect(&console, &TConsoleEdit::LinkHovered,
                         [this](quint64 tag, int style) { hovers.emplace_back(tag, style); });
        QObject::connect(&console, &TConsoleEdit::LinkClicked,
                         [this](quint64 tag, int style) { clicks.emplace_back(tag, style); });
    }

    // Where the first occurrence of text in the console starts and ends.
    struct TFound {
        int From = 0;
        int To = 0;
    };
    // The range is half open and counted in GBK bytes, so a Chinese character takes up two. Only
    // the first occurrence is found, so callers need a text that does not appear earlier.
    TFound Find(const QString& text) const {
        const QByteArray gbk = QStringToGbk(text);
        const auto at = static_cast<int>(console.Content().Bytes().indexOf(gbk));
        EXPECT_GE(at, 0) << text.toStdString();
        return {at, at + static_cast<int>(gbk.size())};
    }

    // The point over the character at position, a quarter or three quarters of its width from its left.
    QPoint OverCharacter(int position, double across = 0.5) const {
        // The width of the character is the distance between the carets on both sides of it;
        // NextCharacter steps over both bytes of a Chinese one. With carets at x 100 and 110, an
        // across of 0.8 gives 108.
        const QRect left = console.CaretRect(position);
        const QRect right = console.CaretRect(console.Content().NextCharacter(position));
        EXPECT_EQ(left.top(), right.top()) << "the character must not end its line";
        return {left.center().x() + static_cast<int>((right.center().x() - left.center().x()) * across),
                left.center().y()};
    }

    QImage Screen() {
        QApplication::processEvents();
        // Grabs the viewport and not the whole widget, so that the rectangles from CaretRect fit
        // the image without an offset.
        return console.viewport()->grab().toImage();
    }

    // The renderer holds pointers to the console and the hints, so it is declared after them and
    // destroyed first.
    TConsoleEdit console;
    TLinkHints hints;
    TConsoleRenderer renderer{&console, nullptr, &hints};
    // A tag of 0 reports that the mouse has left a link.
    std::vector<std::pair<quint64, int>> hovers;
    std::vector<std::pair<quint64, int>> clicks;
};

// Allows 24 steps in each channel for smoothed glyph edges. The test's colours differ by more than
// 100 in at least one channel, so no pixel counts for two of them.
bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 &&
           std::abs(a.blue() - b.blue()) <= 24;
}

// The number of pixels inside rect painted in (about) colour.
int PixelsOf(const QImage& image, const QRect& rect, QColor colour) {
    int count = 0;
    // Clipped to the image, so no pixel outside it is asked for; a rectangle wholly outside gives
    // 0. QRect's right and bottom are the last pixels inside, hence <= in the loops.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (Near(image.pixelColor(x, y), colour)) ++count;
    return count;
}

TEST_F(ConsoleDisplayTest, EveryStylePaintsItsOwnColourOnTheBackground) {
    // Six colours apart from each other and from the background.
    const std::array<uint32_t, TConsoleEdit::kStyleCount> colours = {0x0000FFFF, 0x0000FF00, 0x000000FF,
                                                                     0x00FFFFFF, 0x00FF8000, 0x00FF00FF};
    const uint32_t background = 0x00400000;  // dark blue
    auto styles = console.Styles();
    for (int i = 0; i < TConsoleEdit::kStyleCount; ++i) styles[i].Color = colours[i];
    console.ApplyStyles(styles, background);
    console.Clear();
    for (int i = 0; i < TConsoleEdit::kStyleCount; ++i) {
        // Straight stems like those of H leave pixels of nearly the full colour, where thin or
        // slanted strokes would mostly blend with the background.
        const QByteArray text = "HHHHHHHH=" + QByteArray::number(i);
        // Styles 4 and 5 are the link styles and are added with a tag of their own, here 104 and
        // 105.
        if (i >= 4)
            console.AppendLink(text, i, 100 + i);
        else
            console.AppendText(text, i);
        console.AppendText("\r\n", 0);
    }
    const QImage image = Screen();
    // The lowest byte is red, then green, then blue: 0x0000FFFF becomes (255, 255, 0), yellow, and
    // the background 0x00400000 becomes (0, 0, 64).
    auto toColour = [](uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); };
    for (int i = 0; i < TConsoleEdit::kStyleCount; ++i) {
        SCOPED_TRACE(i);
        const TFound run = Find("HHHHHHHH=" + QString::number(i));
        // Spans the run from its first caret to its last, so it covers this style's line and not
        // the others.
        const QRect line = console.CaretRect(run.From).united(console.CaretRect(run.To));
        EXPECT_GT(PixelsOf(image, line, toColour(colours[i])), 20);
        for (int other = 0; other < TConsoleEdit::kStyleCount; ++other)
            if (other != i) EXPECT_EQ(PixelsOf(image, line, toColour(colours[other])), 0) << other;
    }
    // Below the text the console is its background colour.
    EXPECT_EQ(image.pixelColor(image.width() - 30, image.height() - 5), toColour(background));
}

TEST_F(ConsoleDisplayTest, EveryStyleKeepsItsFontAndOnlyTheAgentsTextShowsInCapitals) {
    auto styles = console.Styles();
    // Each changed style differs in one property only, so a property that spills over to another
    // style shows up in the loop below.
    styles[1].Bold = true;
    styles[2].FontSize = 14;
    styles[4].Italic = true;
    styles[5].Underline = true;
    console.ApplyStyles(styles, 0);
    console.Clear();
    for (int i = 0; i < TConsoleEdit::kStyleCount; ++i) {
        if (i >= 4)
            console.AppendLink("mixed " + QByteArray::number(i), i, 200 + i);
        else
            console.AppendText("mixed " + QByteArray::number(i), i);
        console.AppendText("\r\n", 0);
    }
    for (int i = 0; i < TConsoleEdit::kStyleCount; ++i) {
        SCOPED_TRACE(i);
        // One character into the run, so the characters on both sides of the position have the
        // same style.
        const QFont font = console.FontAt(Find("mixed " + QString::number(i)).From + 1);
        // The capitals are a matter of display: Find still finds the style 0 text as "mixed", so
        // the content keeps the letters it was given.
        EXPECT_EQ(font.capitalization(), i == 0 ? QFont::AllUppercase : QFont::MixedCase);
        EXPECT_EQ(font.family(), GbkToQString(styles[i].FontName));
        EXPECT_EQ(font.pointSize(), styles[i].FontSize);
        EXPECT_EQ(font.bold(), styles[i].Bold);
        EXPECT_EQ(font.italic(), styles[i].Italic);
        EXPECT_EQ(font.underline(), styles[i].Underline);
    }
}

TEST_F(ConsoleDisplayTest, LinksOfALongScrolledReplyAnswerOverTheirOwnCharactersOnly) {
    QByteArray reply;
    // Far more lines than the window holds, so the text is scrolled and the mouse position has to
    // be mapped to the content with the scroll offset included.
    for (int i = 0; i < 400; ++i) {
        const QByteArray n = QByteArray::number(i);
        reply += "LINE " + n + " <a><href><jump>cmd://RT " + n + "</jump><alt>HINT " + n +
                 "</alt></href><tag>T" + n + "</tag></a> END\r\n";
    }
    renderer.ShowReply(reply, false, 1, true, true);
    QApplication::processEvents();
    ASSERT_GT(console.verticalScrollBar()->value(), 0) << "the reply's end is scrolled into view";

    // The last but one line of the reply, so it is in view once the end is shown.
    const TFound link = Find("T398");
    const int first = link.From;
    const int last = link.To - 1;
    Mouse(console.viewport(), QEvent::MouseMove, OverCharacter(first));
    ASSERT_EQ(hovers.size(), 1u);
    const quint64 tag = hovers[0].first;
    // This link has a jump address and reports style 4; the one in the next test has only a hint
    // and reports 5.
    EXPECT_EQ(hovers[0].second, 4);
    EXPECT_EQ(renderer.LinkTagText(tag), "cmd://RT 398");
    EXPECT_EQ(renderer.LinkHint(tag), "HINT 398");
    EXPECT_EQ(console.HoveredText(), "T398");
    EXPECT_EQ(console.ColourAt(first), QColor(255, 0, 0));

    // The right half of the last character still belongs to the link; the blank behind it does not.
    Mouse(console.viewport(), QEvent::MouseMove, OverCharacter(last, 0.8));
    // Still a single entry: moving about within one link gives no further signal.
    EXPECT_EQ(hovers.size(), 1u);
    Click(console.viewport(), OverCharacter(last, 0.8));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(tag, 4));
    Mouse(console.viewport(), QEvent::MouseMove, OverCharacter(last + 1));
    ASSERT_EQ(hovers.size(), 2u);
    EXPECT_EQ(hovers[1].first, 0u);

    // Beside the end of the line, and below the last line, nothing answers.
    const QPoint onLink = OverCharacter(first);
    // Back onto the link first, so that leaving it sideways gives a signal of its own: the count
    // goes to 3 here and to 4 after the next move.
    Mouse(console.viewport(), QEvent::MouseMove, onLink);
    ASSERT_EQ(hovers.size(), 3u);
    const int lineEnd = console.Content().LineEnd(console.Content().LineOf(first));
    Mouse(console.viewport(), QEvent::MouseMove, QPoint(console.CaretRect(lineEnd).right() + 40, onLink.y()));
    ASSERT_EQ(hovers.size(), 4u);
    EXPECT_EQ(hovers[3].first, 0u);
    Click(console.viewport(), QPoint(console.CaretRect(lineEnd).right() + 40, onLink.y()));
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ConsoleDisplayTest, ALinkOnAWrappedLineAnswersWhereItIsShown) {
    // Narrow enough that the two words of 60 letters fill rows of their own and push the link onto
    // a later row of the same line.
    console.resize(260, 300);
    QApplication::processEvents();
    renderer.ShowReply("FIRST " + QByteArray(60, 'W') + " " + QByteArray(60, 'V') +
                           " <a><href><alt>WRAPPED HINT</alt></href><tag>WRAPPEDLINK</tag></a>\r\n",
                       false, 1, true, true);
    QApplication::processEvents();
    const TFound link = Find("WRAPPEDLINK");
    const int lineStart = console.Content().LineStart(console.Content().LineOf(link.From));
    // Without this check the test could pass on a line that did not wrap at all.
    ASSERT_GT(console.CaretRect(link.From).top(), console.CaretRect(lineStart).top())
        << "the link is wrapped";

    Click(console.viewport(), OverCharacter(link.From + 3));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].second, 5);
    // The link has no jump address, so its hint serves as the tag text.
    EXPECT_EQ(renderer.LinkTagText(clicks[0].first), "WRAPPED HINT");
}

TEST_F(ConsoleDisplayTest, TheCaretAtTheEndFollowsEveryReplyAndStaysInView) {
    renderer.ClearScreen();
    for (int reply = 0; reply < 3; ++reply) {
        // Each reply of 200 lines is taller than the window, so the caret stays visible only if
        // the view scrolls along every time.
        QByteArray text;
        for (int i = 0; i < 200; ++i)
            text += "REPLY " + QByteArray::number(reply) + " LINE " + QByteArray::number(i) + "\r\n";
        renderer.ShowReply(text, false, 1, true, true);
        QApplication::processEvents();
        SCOPED_TRACE(reply);
        EXPECT_TRUE(console.CaretAtEnd());
        EXPECT_EQ(console.CaretPosition(), console.Content().Size());
        EXPECT_TRUE(console.viewport()->rect().contains(console.CaretRect()));
        EXPECT_GT(console.verticalScrollBar()->value(), 0);
    }
    // Pieces appended without moving the caret leave a caret at the end at the end.
    console.AppendText("MORE", 1);
    EXPECT_TRUE(console.CaretAtEnd());
    Type(&console, "av");
    EXPECT_TRUE(console.PlainText().endsWith("\n>MOREav"));
    // The typed letters form an item of their own in style 0, although they directly follow text
    // of style 1.
    EXPECT_EQ(console.Item(console.CaretItem()).Text, "av");
    EXPECT_EQ(console.Item(console.CaretItem()).Style, 0);
}

TEST_F(ConsoleDisplayTest, ACaretOrSelectionElsewhereStaysWhereTheAgentPutIt) {
    renderer.ShowReply("FIRST LINE\r\nSECOND LINE", false, 1, true, true);
    const TFound second = Find("SECOND");
    // Selects SECOND from one end to the other. Anchor and caret are remembered separately, so a
    // selection that came back reversed would be noticed.
    console.SetCaret(second.To, second.From);
    const int anchor = console.AnchorPosition();
    const int position = console.CaretPosition();

    // The last argument is false here and true elsewhere; it decides whether the caret goes to the
    // end. The new text is added behind the selection, so the remembered offsets still point at
    // SECOND.
    renderer.ShowReply("A REPLY THAT DOES NOT MOVE THE CARET\r\nOVER TWO LINES", false, 1, true, false);
    renderer.AddTermText("MORE TEXT", 1);
    QApplication::processEvents();
    EXPECT_EQ(console.AnchorPosition(), anchor);
    EXPECT_EQ(console.CaretPosition(), position);
    EXPECT_EQ(console.SelectedText(), "SECOND");
    EXPECT_FALSE(console.CaretAtEnd());

    renderer.CaretToEnd();
    EXPECT_TRUE(console.CaretAtEnd());
    EXPECT_FALSE(console.HasSelection());
}

TEST_F(ConsoleDisplayTest, CopyTakesTheSelectedTextOfEveryKindLineByLine) {
    renderer.ClearScreen();
    Type(&console, "av");
    renderer.ShowReply(Utf8ToGbk("北京 PEK\x1CWARN\x1D") +
                           "<a><href><jump>cmd://SD1Y</jump><alt>SD</alt></href><tag>1Y</tag></a>\r\n"
                           "\x1E" +
                           "RT ABC\rLAST",
                       false, 1, true, true);
    const QString shown = console.PlainText();
    // Each of the bytes 1C and 1D around WARN shows as a blank, 1E shows as the > of a new
    // command, and a lone \r breaks the line just as \r\n does. The last > is the prompt after the
    // reply.
    EXPECT_EQ(shown, QString::fromUtf8(">av北京 PEK WARN 1Y\n>RT ABC\nLAST\n>"));
    console.SelectAll();
    console.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), shown);

    // A selection from inside the reply, over the highlight and the link, into the echoed command.
    console.SetCaret(Find("RT A").To, Find(QString::fromUtf8("京")).From);
    console.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("京 PEK WARN 1Y\n>RT A"));
    // Copying changes nothing in the console.
    EXPECT_EQ(console.PlainText(), shown);
}

}  // namespace
