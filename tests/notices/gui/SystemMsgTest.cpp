#include "Browser.h"
#include "ConsoleEdit.h"
#include "Gbk.h"
#include "LinkView.h"
#include "Main.h"
#include "NoticeDeskFixture.h"
#include "QKClientCmd.h"
#include "SystemMsg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

namespace {

// Builds the markup of one link: jump says where the target opens, alt is the target and shown is
// the visible text. The pieces are joined without escaping, so they must not contain markup of
// their own.
QByteArray Link(const char* jump, const QByteArray& alt, const char* shown) {
    return QByteArray("<a><href><jump>") + jump + "</jump><alt>" + alt + "</alt></href><tag>" + shown +
           "</tag></a>";
}

// "text@colour" for each run of the view, and "|" between paragraphs.
QStringList Runs(const TLinkView* view) {
    QStringList runs;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        // A fragment is a stretch of text with one character format, so a change of colour starts
        // a new run. An empty paragraph gives just its "|".
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs << it.fragment().text() + "@" + it.fragment().charFormat().foreground().color().name();
        runs << "|";
    }
    return runs;
}

TEST(LinkViewTest, TextBeforeALinkIsBorderedTheLinkContinuesItAndTheRestIsAParagraphOfItsOwn) {
    TLinkView view(9);
    RenderLinkMarkup(&view, "plain");
    RenderLinkMarkup(&view, Utf8ToGbk("前") + Link("TEMP", "a", "shown") + "after\r\nmore");
    // Text in front of a link is black, the link blue and in the same paragraph, and the rest
    // green in the next one. The CR LF inside the rest becomes a line separator, so "after" and
    // "more" stay one run.
    EXPECT_EQ(Runs(&view).join(","), Utf8("plain@#008000,|,前@#000000,shown@#0000ff,|,after") +
                                         QChar::LineSeparator + "more@#008000,|");
    // The bordered paragraph sits in a frame of its own.
    EXPECT_EQ(view.document()->rootFrame()->childFrames().size(), 1);
}

class SystemMsgTest : public NoticeDeskFixture {};

TEST_F(SystemMsgTest, NoticesPileUpAndTheirLinksRunCommandsAndOpenTabs) {
    SignIn(false);
    ASSERT_TRUE(frmMain->SignedIn());
    ASSERT_FALSE(frmSystemMsg->isVisible());
    EXPECT_TRUE(frmSystemMsg->windowFlags() & Qt::WindowStaysOnTopHint);

    // Scripted before the click, because the command goes to the server as soon as the link is
    // clicked.
    testbed.SetReplies({ScriptedReply("qkair/index.php?ctl=client&act=help", "HELP TEXT")});
    QList<QUrl> opened;
    // Collects the addresses instead of opening them outside the program.
    frmSystemMsg->OpenUrl = [&opened](const QUrl& url) { opened << url; };
    // The four notices hold one link each, so ClickLink reaches them below as 0 to 3 in this
    // order.
    frmSystemMsg->ShowNotice(Utf8ToGbk("请处理：") + Link("", "cmd://HELP AV", "HELP"));
    frmSystemMsg->ShowNotice(Link("TEMP", "qkair/x.php?a=1", "temp"));
    frmSystemMsg->ShowNotice(Link("remitter", "HTTP://elsewhere.example/r", "remit"));
    frmSystemMsg->ShowNotice(Link("NEWS", "news.php", "news"));
    EXPECT_TRUE(frmSystemMsg->isVisible());
    EXPECT_TRUE(ViewText(frmSystemMsg->rvChat).contains(Utf8("请处理：HELP")));

    frmMain->pgcMain->setCurrentWidget(frmMain->tabMain);
    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, 0));
    EXPECT_EQ(frmMain->pgcMain->currentWidget(), frmMain->tabAir);
    EXPECT_TRUE(frmMain->MemoAir->toPlainText().contains("HELP AV"));
    EXPECT_TRUE(frmMain->MemoAir->toPlainText().contains("HELP TEXT"));
    // The space between command and argument goes out as a colon: "HELP AV" becomes "HELP:AV".
    EXPECT_EQ(testbed.LastRequest().FormValue("cmd"), "HELP:AV");

    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, 1));
    EXPECT_EQ(frmMain->pgcMain->currentWidget(), frmMain->tabTemp);
    EXPECT_EQ(BrowserTemp->URL, ServerBase() + "qkair/x.php?a=1");

    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, 2));
    EXPECT_EQ(frmMain->pgcMain->currentWidget(), frmMain->tabRemitter);
    EXPECT_EQ(BrowserRemitter->URL, "HTTP://elsewhere.example/r");

    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, 3));
    // NEWS matches no tab, so the tab of the previous link stays in front and the address goes to
    // OpenUrl.
    EXPECT_EQ(frmMain->pgcMain->currentWidget(), frmMain->tabRemitter);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(ServerBase() + "news.php"))});

    // A "Jump 2" item does nothing.
    frmSystemMsg->rvChatJump("TEMP:other", 5);
    EXPECT_EQ(BrowserTemp->URL, ServerBase() + "qkair/x.php?a=1");

    // Closing hides the window and keeps its history; sign-out hides it too.
    QTest::mouseClick(frmSystemMsg->RzBorder1, Qt::LeftButton);
    EXPECT_FALSE(frmSystemMsg->isVisible());
    // Showing a notice brings the hidden window back, which gives the sign-out below a visible
    // window to hide.
    frmSystemMsg->ShowNotice("again");
    EXPECT_TRUE(ViewText(frmSystemMsg->rvChat).contains(Utf8("请处理：HELP")));
    frmMain->actLogoutExecute();
    EXPECT_FALSE(frmSystemMsg->isVisible());

    // Without a session a command link runs nothing.
    frmSystemMsg->rvChatJump(":cmd://HELP AV", 4);
    EXPECT_EQ(ClientCmd, nullptr);
}

}  // namespace
