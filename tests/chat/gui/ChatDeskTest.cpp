/*
 * Runs the desk's messaging end to end against the servers of the fixture: friend tree, chat tabs,
 * faces, friend requests, reconnecting and the tray icon. The usual course is SignIn, a wait until
 * ChatConn() exists and is Logined, and often a second TChatClient for bob, who exchanges messages
 * with the desk. Answers come asynchronously, so tests wait for a condition with WaitUntil before
 * they look at the windows. The test of the status pictures needs neither server nor windows.
 */
#include "app/AppWindows.h"
#include "chat/ChatClient.h"
#include "chat/gui/ChatDeskFixture.h"
#include "chat/ui/AddFriend.h"
#include "chat/ui/ChatDesk.h"
#include "chat/ui/ChatImages.h"
#include "chat/ui/ChatTabSheet.h"
#include "chat/ui/Face.h"
#include "chat/ui/LinkView.h"
#include "chat/ui/SystemMsg.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/settings/ClientVersion.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/MessageBoxes.h"
#include "console/ui/console/TrayIcon.h"
#include "support/Chatbed.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/Utf8.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Adds nothing to the fixture; the name of its own keeps these tests apart from other suites built
// on it.
class ChatDeskTest : public ChatDeskFixture {};

}  // namespace

TEST_F(ChatDeskTest, AfterSignInTheFriendsShowAndMessagesGoBothWays) {
    SignIn();
    // The client, its login and the friends come one after another. ChatConn() is tested first
    // because it is dereferenced next, and the tree is waited for because the check below compares
    // it in full.
    ASSERT_TRUE(
        WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined && !Tree().isEmpty(); }));
    // The server's agent list names bob before li, yet Li comes first here; bob has not connected
    // at this point.
    EXPECT_EQ(Tree(), Utf8("同事{Li(li),[SH]Bob(bob)}"));
    EXPECT_EQ(DeskPart<QToolButton>("btnMsg")->toolTip(), Utf8("断开消息"));
    EXPECT_EQ(DeskPart<QAction>("menuMsg")->text(), Utf8("断开消息服务"));
    EXPECT_FALSE(DeskPart<QTimer>("TimerMsgReconnect")->isActive());

    TChatClient bob("127.0.0.1", chat.Port());
    bob.Connect("bob", "pw-b", false);
    ASSERT_TRUE(WaitUntil([&] { return bob.Logined; }));
    // The text goes out in GBK and holds tags. If the history took them for markup, toPlainText
    // would give only the two characters between them and the endsWith check below would fail.
    bob.SendMsg("demo", Utf8ToGbk("<b>你好</b>"), "0");
    QTabWidget* pages = DeskPart<QTabWidget>("pgcMsg");
    ASSERT_TRUE(WaitUntil([&] { return pages->count() == 1; }));
    EXPECT_EQ(pages->tabText(0), "bob");
    const auto* history = pages->widget(0)->findChild<QTextEdit*>("History");
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->toPlainText().contains(Utf8("[bobBob]说：")));
    EXPECT_TRUE(history->toPlainText().endsWith(Utf8("<b>你好</b>")));
    EXPECT_EQ(DeskPart<QWidget>("tabChat")->property("imageIndex").toInt(), 38);
    // The tab and the tray icon carry the unread mark of the messaging image list.
    EXPECT_EQ(pages->tabIcon(0).pixmap(20, 20).toImage(), ChatStatusIcon(0).pixmap(20, 20).toImage());
    // QIcon has no comparison of its own, so icons are compared by the pixels they draw at 20 by
    // 20.
    EXPECT_EQ(DeskPart<TTrayIcon>("TrayIconChat")->icon().pixmap(20, 20).toImage(),
              ChatStatusIcon(0).pixmap(20, 20).toImage());

    QByteArray received;
    bob.Windows.ShowMessage = [&](const TChatMessage& m) { received = m.Text; };
    pages->widget(0)->findChild<QPlainTextEdit*>("Input")->setPlainText(Utf8("收到"));
    pages->widget(0)->findChild<QPushButton*>("SendButton")->click();
    ASSERT_TRUE(WaitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, Utf8ToGbk("收到"));

    // A notice of the server reaches the system-notice window.
    ASSERT_TRUE(chat.Command("notice demo 今日航班正常"));
    ASSERT_TRUE(WaitUntil([] { return frmSystemMsg->isVisible(); }));

    // Sign-out logs the messaging client out and empties the tree; the reconnect check stays off.
    Desk()->actLogoutExecute();
    // The client object is still there after sign-out, only no longer logged in.
    EXPECT_FALSE(Desk()->ChatConn()->Logined);
    EXPECT_EQ(Tree(), "");
    EXPECT_FALSE(DeskPart<QTimer>("TimerMsgReconnect")->isActive());
    EXPECT_TRUE(chat.WaitForEvent("logout demo"));
    // The tab stays open with its history, but nothing can be sent from it.
    EXPECT_FALSE(pages->widget(0)->findChild<QPushButton*>("SendButton")->isEnabled());
}

TEST_F(ChatDeskTest, ARefusedSignInIsShownAndNotRetried) {
    // Set before SignIn so that it meets the first login. It holds for one attempt: the button
    // further down connects without another command.
    ASSERT_TRUE(chat.Command("refuse demo 账号已停用"));
    SignIn();
    ASSERT_TRUE(WaitUntil([&] { return boxes.Shown.contains(Utf8("错误: 账号已停用")); }));
    EXPECT_FALSE(Desk()->ChatConn()->Logined);
    EXPECT_TRUE(Desk()->ChatConn()->LoginRefused);
    // Logined is false after a dropped connection too, but there the reconnect check runs.
    // LoginRefused tells the two cases apart.
    EXPECT_FALSE(DeskPart<QTimer>("TimerMsgReconnect")->isActive());
    EXPECT_EQ(DeskPart<QToolButton>("btnMsg")->toolTip(), Utf8("连接消息"));

    // The agent connects again with the button.
    DeskPart<QToolButton>("btnMsg")->click();
    ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn()->Logined; }));
    EXPECT_FALSE(Desk()->ChatConn()->LoginRefused);
}

TEST_F(ChatDeskTest, ADroppedConnectionStartsTheReconnectCheck) {
    SignIn();
    ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined; }));
    ASSERT_TRUE(chat.Command("drop demo"));
    // The command acts on the server; the desk learns of the drop later, so the timer is looked at
    // only after this wait.
    ASSERT_TRUE(WaitUntil([] { return !Desk()->ChatConn()->Logined; }));
    EXPECT_TRUE(DeskPart<QTimer>("TimerMsgReconnect")->isActive());
    // The check reconnects at its next run.
    Desk()->TimerMsgReconnectTimer();
    // The timer's handler was called directly, so only the login takes time here, not the timer's
    // interval.
    ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn()->Logined; }));
    EXPECT_FALSE(DeskPart<QTimer>("TimerMsgReconnect")->isActive());
}

TEST_F(ChatDeskTest, ChatTabsLogEveryTextSendWithTheFaceAndSurviveANewSignIn) {
    SignIn();
    ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined; }));
    TChatClient bob("127.0.0.1", chat.Port());
    bob.Connect("bob", "pw-b", false);
    ASSERT_TRUE(WaitUntil([&] { return bob.Logined; }));
    QList<TChatMessage> received;
    bob.Windows.ShowMessage = [&](const TChatMessage& m) { received << m; };

    // Bob and bob are one peer: one tab.
    bob.SendMsg("demo", "first", "0");
    QTabWidget* pages = DeskPart<QTabWidget>("pgcMsg");
    ASSERT_TRUE(WaitUntil([&] { return pages->count() == 1; }));
    auto* tab = qobject_cast<TChatTabSheet*>(pages->widget(0));
    ASSERT_NE(tab, nullptr);
    // Index 0 is the unread mark; the click into the input further down sets it to -1, which means
    // no mark.
    EXPECT_EQ(tab->property("imageIndex").toInt(), 0);
    // The sender in capitals must find the tab opened for "bob". The message is handed straight to
    // the window callback, which runs at once, so the checks need no wait.
    TChatMessage again{"BOB", "BOB", "[BOB]", "second", 0};
    Desk()->ChatConn()->Windows.ShowMessage(again);
    EXPECT_EQ(pages->count(), 1);
    EXPECT_TRUE(tab->History->toPlainText().endsWith("second"));

    // A click into the input clears the unread mark.
    bool entered = false;
    // The connection below ends when this object is destroyed. It is declared after the flag and
    // so goes first, which keeps the lambda from writing to a flag that is gone.
    QObject scope;
    QObject::connect(Desk()->ChatConn().get(), &TChatClient::OnMsgEntered, &scope, [&] { entered = true; });
    // A text edit gets its mouse events through the viewport, so a click on the edit itself would
    // not do.
    QTest::mouseClick(tab->Input->viewport(), Qt::LeftButton);
    EXPECT_EQ(tab->property("imageIndex").toInt(), -1);
    EXPECT_TRUE(entered);

    // Sending with face 3: history, log and the message bob gets.
    tab->SetFaceIndex(3);
    tab->Input->setPlainText("hi");
    tab->SendButton->click();
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].Text, "hi");
    EXPECT_EQ(received[0].FaceIndex, 3);
    EXPECT_TRUE(tab->Input->toPlainText().isEmpty());
    // Sending empties the input but keeps the chosen face for the next message.
    EXPECT_EQ(tab->GetFaceIndex(), 3);
    EXPECT_TRUE(tab->History->toPlainText().contains(Utf8("[demo我]说：")));
    // Nothing goes out for an empty memo.
    tab->SendButton->click();

    // After sign-out and a new sign-in the tab sends through the new client.
    Desk()->actLogoutExecute();
    EXPECT_FALSE(tab->SendButton->isEnabled());
    SignIn();
    ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined; }));
    EXPECT_TRUE(tab->SendButton->isEnabled());
    tab->Input->setPlainText("back");
    tab->SendButton->click();
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 2; }));
    // Had the click with the empty input sent anything, it would have arrived earlier and taken
    // index 1.
    EXPECT_EQ(received[1].Text, "back");
    EXPECT_EQ(received.size(), 2);

    // The log keeps the texts only, one entry each, appended.
    const QByteArray log = folder.Read("log/chat_demo_bob.txt");
    // Lines starting with "===" and blank lines are left out, and trimmed() drops a carriage
    // return left by the split, so only the texts remain.
    QList<QByteArray> texts;
    for (const QByteArray& line : log.split('\n'))
        if (!line.startsWith("===") && !line.trimmed().isEmpty()) texts << line.trimmed();
    // "second" never crossed the network and is logged all the same: the logging hangs on the
    // window callback, not on the connection.
    EXPECT_EQ(texts, (QList<QByteArray>{"first", "second", "hi", "back"}));
}

TEST_F(ChatDeskTest, TheAddFriendDialogSendsTheRequestThatTheOtherAgentAnswers) {
    // The dialog is made along with the windows, so its captions can be checked before anyone
    // signs in.
    EXPECT_EQ(frmAddFriend->windowTitle(), Utf8("添加好友"));
    EXPECT_EQ(frmAddFriend->Label1->text(), Utf8("组"));
    EXPECT_EQ(frmAddFriend->Label2->text(), Utf8("对方帐号"));
    EXPECT_EQ(frmAddFriend->btnAddFriend->text(), Utf8("确定"));
    EXPECT_EQ(frmAddFriend->btnClose->text(), Utf8("取消"));
    EXPECT_EQ(frmAddFriend->edUserID->maxLength(), 12);
    SignIn();
    ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined; }));
    TChatClient bob("127.0.0.1", chat.Port());
    bob.Connect("bob", "pw-b", false);
    ASSERT_TRUE(WaitUntil([&] { return bob.Logined; }));
    // The callback tells of a change in the list, not of a new request, so it looks whether one is
    // waiting before it answers.
    bob.Windows.FriendRequestsChanged = [&] {
        if (!bob.FriendRequests().Waiting().isEmpty()) bob.AnswerFriendRequest("demo", true);
    };

    // An empty group sends nothing, shows nothing and closes the dialog.
    frmAddFriend->show();
    frmAddFriend->edUserID->setText("bob");
    frmAddFriend->btnAddFriend->click();
    EXPECT_FALSE(frmAddFriend->isVisible());
    EXPECT_TRUE(boxes.Shown.isEmpty());

    frmAddFriend->show();
    frmAddFriend->edGroup->setText(Utf8("同事"));
    frmAddFriend->btnAddFriend->click();
    EXPECT_FALSE(frmAddFriend->isVisible());
    // The box only confirms that the request went out. The friendship follows from bob's
    // acceptance, which the server event below shows.
    EXPECT_EQ(boxes.Shown, QStringList{Utf8("注意: 您的请求已经提交，请等待对方确认")});
    EXPECT_TRUE(chat.WaitForEvent(QByteArray("friends demo bob ") + "同事"));
    // The edits keep their texts.
    EXPECT_EQ(frmAddFriend->edUserID->text(), "bob");

    // Offline the request cannot go out, and the agent is told so.
    Desk()->actLogoutExecute();
    // The edits still hold "bob" and the group, so the missing connection is the only thing that
    // differs from the request that went out.
    frmAddFriend->show();
    frmAddFriend->btnAddFriend->click();
    EXPECT_EQ(boxes.Shown.size(), 2);
    EXPECT_FALSE(boxes.Shown.last().contains(Utf8("已经提交")));
}

TEST_F(ChatDeskTest, TheEmoticonPickerSetsTheFaceOfTheTabThatOpenedIt) {
    // Valid face numbers run from 0 to 56.
    ASSERT_EQ(frmFace->FaceButtons.size(), 57);
    // The buttons get their faces when the picker is first shown.
    EXPECT_TRUE(frmFace->FaceButtons[0]->icon().isNull());
    // 57 is one past the end and gives a null picture instead of failing; 56 is the last face.
    // Pictures can be had before the picker is shown, even while its buttons are still without
    // icons.
    EXPECT_TRUE(TfrmFace::Picture(57).isNull());
    EXPECT_EQ(TfrmFace::Picture(56).size(), QSize(50, 50));
    // Showing the picker once is enough to fill the buttons; hiding it again leaves the icons in
    // place.
    frmFace->show();
    frmFace->hide();
    ASSERT_EQ(TfrmFace::Pictures().size(), 57);
    for (const QImage& face : TfrmFace::Pictures()) EXPECT_EQ(face.size(), QSize(50, 50));
    // Each picture is held once: a button's icon shares it.
    for (int i = 0; i < frmFace->FaceButtons.size(); ++i)
        EXPECT_EQ(frmFace->FaceButtons[i]->icon().pixmap(QSize(50, 50)).toImage().constBits(),
                  TfrmFace::Pictures()[i].constBits())
            << i;
    // Rows hold ten buttons of 50 by 50, starting at (5, 5). Button 56 is in row 5, column 6: x is
    // 5 + 6 * 50 = 305 and y is 5 + 5 * 50 = 255. Button 10 starts the second row at (5, 55).
    EXPECT_EQ(frmFace->FaceButtons.last()->geometry(), QRect(305, 255, 50, 50));
    EXPECT_EQ(frmFace->FaceButtons[10]->geometry().topLeft(), QPoint(5, 55));

    SignIn();
    ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined; }));
    TChatClient bob("127.0.0.1", chat.Port());
    bob.Connect("bob", "pw-b", false);
    ASSERT_TRUE(WaitUntil([&] { return bob.Logined; }));
    QList<TChatMessage> received;
    bob.Windows.ShowMessage = [&](const TChatMessage& m) { received << m; };
    // The face travels as text and reaches receivers as the number FaceIndex.
    bob.SendMsg("demo", "hello", "5");
    QTabWidget* pages = DeskPart<QTabWidget>("pgcMsg");
    ASSERT_TRUE(WaitUntil([&] { return pages->count() == 1; }));
    auto* tab = qobject_cast<TChatTabSheet*>(pages->widget(0));
    ASSERT_NE(tab, nullptr);
    // An incoming face is shown as its picture.
    EXPECT_TRUE(tab->History->toHtml().contains("face:5"));

    tab->FaceButton->click();
    EXPECT_TRUE(frmFace->isVisible());
    frmFace->FaceButtons[3]->click();
    EXPECT_FALSE(frmFace->isVisible());
    EXPECT_EQ(tab->GetFaceIndex(), 3);
    tab->Input->setPlainText("hi");
    tab->SendButton->click();
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].FaceIndex, 3);
    EXPECT_TRUE(tab->History->toHtml().contains("face:3"));

    // Face 0 is no face again: F 0 and no picture.
    tab->FaceButton->click();
    frmFace->FaceButtons[0]->click();
    EXPECT_EQ(tab->GetFaceIndex(), 0);
    // The history already holds the pictures of faces 5 and 3, so the checks below compare the
    // count with this one instead of expecting no picture.
    const int pictures = tab->History->toHtml().count("<img");
    tab->Input->setPlainText("plain");
    tab->SendButton->click();
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1].FaceIndex, 0);
    EXPECT_EQ(tab->History->toHtml().count("<img"), pictures);

    // A face beyond the list shows nothing and breaks nothing.
    bob.SendMsg("demo", "odd", "99");
    // The text must still appear although its face number is out of range.
    ASSERT_TRUE(WaitUntil([&] { return tab->History->toPlainText().endsWith("odd"); }));
    EXPECT_EQ(tab->History->toHtml().count("<img"), pictures);
}

TEST(ChatImageList, EveryPresenceHasItsOwnPicture) {
    QList<QImage> seen;
    // Index 8 is left out because it has no picture, as the check after the loop shows.
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}) {
        SCOPED_TRACE(index);
        const QIcon icon = ChatStatusIcon(index);
        ASSERT_FALSE(icon.isNull());
        // value(0) gives an invalid size when the icon has none, so the check fails cleanly where
        // an index into the empty list would not.
        EXPECT_EQ(icon.availableSizes().value(0), QSize(20, 20));
        const QImage picture = icon.pixmap(20, 20).toImage();
        // Each picture is compared with those before it, which covers every pair.
        EXPECT_FALSE(seen.contains(picture));
        seen << picture;
    }
    EXPECT_TRUE(ChatStatusIcon(8).isNull());
    EXPECT_TRUE(ChatStatusIcon(-1).isNull());
}

TEST_F(ChatDeskTest, TheMessagingTrayIconShowsTheOwnPresence) {
    const auto shows = [](int index) {
        return DeskPart<TTrayIcon>("TrayIconChat")->icon().pixmap(20, 20).toImage() ==
               ChatStatusIcon(index).pixmap(20, 20).toImage();
    };
    // The pictures differ from index to index, so a match tells exactly which one is shown: 9
    // before sign-in, 1 once logged in, and then the status that was set.
    EXPECT_TRUE(shows(9));
    SignIn();
    ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined; }));
    EXPECT_TRUE(shows(1));
    Desk()->ChatConn()->SetStatus(5);
    // The icon changes within the SetStatus call, so there is no wait.
    EXPECT_TRUE(shows(5));
}

TEST_F(ChatDeskTest, TheChatAreaKeepsRoomForATabAfterSigningOutAndIn) {
    // The widths compared at the end mean something only once the window has a real size and is
    // shown.
    Desk()->resize(1024, 768);
    Desk()->show();
    for (int round = 0; round < 3; ++round) {
        SignIn();
        ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined; }));
        DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabChat"));
        // The first two rounds sign out and the third stays signed in, because the message below
        // needs a live connection.
        if (round < 2) Desk()->actLogoutExecute();
    }
    // The server speaks for bob here, so no second client is needed.
    ASSERT_TRUE(chat.Command("say bob demo hello"));
    ASSERT_TRUE(WaitUntil([] { return DeskPart<QTabWidget>("pgcMsg")->count() == 1; }));
    // The tab exists, but its layout is done by events still pending; without this the widths
    // could be those from before.
    QApplication::processEvents();
    // The chat tabs have most of the page, and a tab shows its send button whole.
    EXPECT_GT(DeskPart<QTabWidget>("pgcMsg")->width(), DeskPart<QWidget>("tabChat")->width() / 2);
    const auto* tab = qobject_cast<TChatTabSheet*>(DeskPart<QTabWidget>("pgcMsg")->widget(0));
    ASSERT_NE(tab, nullptr);
    // The point just right of the button, in the coordinates of the tab widget. If it lay beyond
    // that widget's width, the button would be cut off.
    const QPoint sendEnd =
        tab->SendButton->mapTo(DeskPart<QTabWidget>("pgcMsg"), QPoint(tab->SendButton->width(), 0));
    EXPECT_LE(sendEnd.x(), DeskPart<QTabWidget>("pgcMsg")->width());
}
