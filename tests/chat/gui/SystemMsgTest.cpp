/*
 * Checks how notices are rendered, kept and acted on, from the single view up to the notice window
 * on a signed-in desk. The first tests feed link mark-up to a bare view and inspect its text runs,
 * its pixels and, through the notice window, which old notices are gone. The last test goes
 * through one session in order: it shows four notices, clicks their links by position, closes the
 * window and signs out. Its steps build on each other, since the link numbers and the current tab
 * depend on what came before.
 */
#include "app/ClientServices.h"
#include "chat/ui/LinkView.h"
#include "chat/ui/SystemMsg.h"
#include "console/base/Gbk.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"
#include "support/gui/NoticeDeskFixture.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

namespace {

// Puts together one link in the mark-up the view parses: the jump kind, its argument and the
// visible text. A caller may pass a temporary QByteArray for the visible text, because its bytes
// are copied into the result before the temporary is destroyed.
QByteArray Link(const char* jump, const QByteArray& alt, const char* shown) {
    return QByteArray("<a><href><jump>") + jump + "</jump><alt>" + alt + "</alt></href><tag>" + shown +
           "</tag></a>";
}

// "text@colour" for each run of the view, and "|" between paragraphs.
QStringList Runs(const TLinkView* view) {
    QStringList runs;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        // A fragment covers text of one character format, so a change of colour starts a new run
        // even within a paragraph.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs << it.fragment().text() + "@" + it.fragment().charFormat().foreground().color().name();
        // The mark follows every paragraph, the last included, which is why expected strings end
        // in it.
        runs << "|";
    }
    return runs;
}

TEST(LinkViewTest, TextBeforeALinkIsBorderedTheLinkContinuesItAndTheRestIsAParagraphOfItsOwn) {
    TLinkView view(9);
    RenderLinkMarkup(&view, "plain");
    RenderLinkMarkup(&view, Utf8ToGbk("前") + Link("TEMP", "a", "shown") + "after\r\nmore");
    // Plain text is green, the text before a link black and the link blue. The link shares its
    // paragraph with the text before it, while the text after it starts a new one. The line break
    // inside that last text becomes a line separator, so "after" and "more" stay one paragraph and
    // one run.
    EXPECT_EQ(Runs(&view).join(","), Utf8("plain@#008000,|,前@#000000,shown@#0000ff,|,after") +
                                         QChar::LineSeparator + "more@#008000,|");
}

// The pixels of the view's visible part in the colour.
int PixelsOf(TLinkView& view, const QColor& colour) {
    // Lets pending layout, scrolling and repaint events run first, so that the picture shows the
    // view's current state.
    QCoreApplication::processEvents();
    const QImage shot = view.viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) count += shot.pixelColor(x, y) == colour;
    return count;
}

// The bordered paragraph shows a yellow border round a light background, wherever it is scrolled to.
TEST(LinkViewTest, TheBorderedParagraphIsDrawnBoxed) {
    TLinkView view(9);
    // The fixed size gives the pixel thresholds below their meaning: a box nearly as wide as the
    // 292-pixel view has two long edges of at least 250 pixels each.
    view.resize(292, 208);
    view.show();
    const QColor border(Qt::yellow);
    const QColor background(255, 240, 240);
    RenderLinkMarkup(&view, "plain only");
    // With plain text alone neither colour occurs, so any such pixels found later come from the
    // bordered paragraph.
    EXPECT_EQ(PixelsOf(view, border), 0);
    EXPECT_EQ(PixelsOf(view, background), 0);

    // Forty more paragraphs are too tall for the view, so the bordered one at the end is out of
    // sight when the view is scrolled to the top.
    for (int i = 0; i < 40; ++i) RenderLinkMarkup(&view, "plain " + QByteArray::number(i));
    RenderLinkMarkup(&view, Utf8ToGbk("来电") + Link("USERINFO", "a", "13800138000"));
    view.ScrollToEnd();
    // Both long edges at least.
    EXPECT_GE(PixelsOf(view, border), 2 * 250);
    EXPECT_GT(PixelsOf(view, background), 250 * 5);
    view.verticalScrollBar()->setValue(0);
    // Back at the top, no border may remain: the box has to move with its paragraph and not stay
    // at a fixed place in the viewport.
    EXPECT_EQ(PixelsOf(view, border), 0);
}

// The window keeps the newest notices only, so each one costs the same however many came before.
TEST(SystemMsgHistoryTest, TheNewestNoticesAreKeptAndTheOldestGoFirst) {
    TfrmSystemMsg window;
    constexpr int kNotices = 3000;
    for (int i = 0; i < kNotices; ++i)
        window.ShowNotice(Utf8ToGbk("【来电】") + Link("USERINFO", "p", "n" + QByteArray::number(i)));
    const QTextDocument* document = window.rvChat->document();
    EXPECT_LT(document->blockCount(), 1300);
    EXPECT_GT(document->blockCount(), 900);
    const QString text = ViewText(window.rvChat);
    EXPECT_TRUE(text.contains(QString("n%1").arg(kNotices - 1)));
    // Of the notices numbered 0 to 2999, number 2600 must still be there, while 0 and 1000 must be
    // gone.
    EXPECT_TRUE(text.contains(QString("n%1").arg(kNotices - 400)));
    EXPECT_FALSE(text.contains(Utf8("【来电】n0\n")));
    EXPECT_FALSE(text.contains(Utf8("【来电】n1000\n")));
    // The first paragraph kept keeps its own format: every notice's bordered paragraph stays bordered.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (block.text().startsWith(Utf8("【来电】")))
            ASSERT_EQ(block.blockFormat().background().color(), QColor(255, 240, 240)) << block.blockNumber();
}

class SystemMsgTest : public NoticeDeskFixture {};

TEST_F(SystemMsgTest, NoticesPileUpAndTheirLinksRunCommandsAndOpenTabs) {
    SignIn(false);
    ASSERT_TRUE(Desk()->SignedIn());
    ASSERT_FALSE(frmSystemMsg->isVisible());
    EXPECT_TRUE(frmSystemMsg->windowFlags() & Qt::WindowStaysOnTopHint);

    testbed.SetReplies({ScriptedReply("qkair/index.php?ctl=client&act=help", "HELP TEXT")});
    QList<QUrl> opened;
    // Records the address instead of handing it to an outside browser, so the test can compare it
    // afterwards.
    frmSystemMsg->OpenUrl = [&opened](const QUrl& url) { opened << url; };
    frmSystemMsg->ShowNotice(Utf8ToGbk("请处理：") + Link("", "cmd://HELP AV", "HELP"));
    frmSystemMsg->ShowNotice(Link("TEMP", "qkair/x.php?a=1", "temp"));
    frmSystemMsg->ShowNotice(Link("remitter", "HTTP://elsewhere.example/r", "remit"));
    frmSystemMsg->ShowNotice(Link("NEWS", "news.php", "news"));
    EXPECT_TRUE(frmSystemMsg->isVisible());
    EXPECT_TRUE(ViewText(frmSystemMsg->rvChat).contains(Utf8("请处理：HELP")));

    // Starts from another tab, so that ending on tabAir can only be the work of the click.
    DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabMain"));
    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, 0));
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabAir"));
    EXPECT_TRUE(DeskPart<TConsoleEdit>("MemoAir")->PlainText().contains("HELP AV"));
    EXPECT_TRUE(DeskPart<TConsoleEdit>("MemoAir")->PlainText().contains("HELP TEXT"));
    // The command shown as "HELP AV" goes out with a colon in place of the space.
    EXPECT_EQ(testbed.LastRequest().FormValue("cmd"), "HELP:AV");

    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, 1));
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabTemp"));
    // A relative address is completed with the server's base address.
    EXPECT_EQ(Desk()->Services().BrowserTemp->URL, ServerBase() + "qkair/x.php?a=1");

    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, 2));
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabRemitter"));
    // An address that already has a scheme is used as it stands, even with the scheme in capitals.
    EXPECT_EQ(Desk()->Services().BrowserRemitter->URL, "HTTP://elsewhere.example/r");

    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, 3));
    // A NEWS link goes to OpenUrl and leaves the current tab alone, so the tab from the previous
    // click is still in front.
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabRemitter"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(ServerBase() + "news.php"))});

    // A "Jump 2" item does nothing.
    frmSystemMsg->rvChatJump("TEMP:other", 5);
    // The jump string joins kind and argument with a colon, so "TEMP:other" would have loaded
    // another page here had it been followed.
    EXPECT_EQ(Desk()->Services().BrowserTemp->URL, ServerBase() + "qkair/x.php?a=1");

    // Closing hides the window and keeps its history; sign-out hides it too.
    QTest::mouseClick(frmSystemMsg->RzBorder1, Qt::LeftButton);
    EXPECT_FALSE(frmSystemMsg->isVisible());
    frmSystemMsg->ShowNotice("again");
    EXPECT_TRUE(ViewText(frmSystemMsg->rvChat).contains(Utf8("请处理：HELP")));
    Desk()->actLogoutExecute();
    EXPECT_FALSE(frmSystemMsg->isVisible());

    // Without a session a command link runs nothing.
    frmSystemMsg->rvChatJump(":cmd://HELP AV", 4);
    // Sign-out left no session object, and the command link must not bring one into being.
    EXPECT_EQ(Desk()->Services().ClientCmd(), nullptr);
}

}  // namespace
