#include "chat/ChatClient.h"
#include "chat/ChatLogName.h"
#include "chat/ShownText.h"
#include "chat/gui/ChatDeskFixture.h"
#include "chat/ui/ChatMenus.h"
#include "chat/ui/ChatPages.h"
#include "chat/ui/ChatTabSheet.h"
#include "chat/ui/FriendRequestList.h"
#include "chat/ui/LinkView.h"
#include "chat/ui/SystemMsg.h"
#include "console/base/Gbk.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

QByteArray Msg(const QByteArray& from, const QByteArray& text) {
    return "<O>MSG</O><U>" + from + "</U><T>demo</T><C>" + text + "</C><F>0</F>";
}

// The entries of a log file in the log line format, texts only.
QList<QByteArray> LogTexts(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> texts;
    for (const QByteArray& piece : file.readAll().split('='))
        if (piece.startsWith("\r\n")) texts << piece.mid(2).chopped(2);
    return texts;
}

// Files this process holds open inside the given folder, other than the one named. Counting every
// descriptor would also count what the toolkit opens on its own (fonts, caches) while the test runs.
int OpenFilesIn(const QString& folder, const QString& except) {
    const QString inside = QFileInfo(folder).canonicalFilePath() + '/';
    const QString skip = QFileInfo(except).canonicalFilePath();
    int count = 0;
    const QDir fds("/proc/self/fd");
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target.startsWith(inside) && target != skip) ++count;
    }
    return count;
}

// A messaging server that floods the desk: texts of any size, requests by the thousand, senders by the
// dozen. The desk shows all of it within bounds and loses nothing: the logs keep every text whole.
class ChatBoundsTest : public ChatDeskFixture {
protected:
    void SetUp() override {
        ChatDeskFixture::SetUp();
        SignIn();
        ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined; }));
    }
    QString ChatLog(const QByteArray& peer) const {
        return folder.File("log/" + ChatLogFileName("demo", peer));
    }
    QByteArray SessionLog() const {
        MainLog->Flush();
        QFile file(MainLog->Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The session log holds the text whole, right behind the start of its line.
    bool SessionLogHolds(const QByteArray& lineStart, const QByteArray& text) const {
        const QByteArray log = SessionLog();
        const qsizetype at = log.indexOf(lineStart);
        return at >= 0 && log.mid(at + lineStart.size(), text.size() + 2) == text + "\r\n";
    }
    TFriendRequestList* Requests() const { return Desk()->findChild<TFriendRequestList*>(); }
};

}  // namespace

TEST_F(ChatBoundsTest, AFloodOfFriendRequestsGathersInOneListInsteadOfABoxEach) {
    const QByteArray longName = "long" + QByteArray(120 * 1024, 'n');
    QByteArray flood = "<O>ADDFRIEND</O><U>" + longName + "</U><C>G</C>";
    for (int i = 0; i < 5000; ++i)
        flood +=
            "<O>ADDFRIEND</O><U>asker" + QByteArray::number(i) + "</U><C>G" + QByteArray::number(i) + "</C>";
    // A message behind the flood tells when all of it has been handled.
    ASSERT_TRUE(chat.Command("raw demo " + flood + Msg("bob", "after")));
    ASSERT_TRUE(WaitUntil([&] { return LogTexts(ChatLog("bob")).size() == 1; }));
    ASSERT_NE(Requests(), nullptr);
    EXPECT_EQ(Requests()->List->count(), TFriendRequests::kMaxRequests);
    EXPECT_TRUE(Requests()->isVisible());
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.join('\n').left(200).toStdString();
    // The long name is shown in part, with the question; the log keeps it whole.
    const QString first = Requests()->List->item(0)->text();
    EXPECT_LE(first.size(), kBoxTextBytes + 1);
    EXPECT_TRUE(first.endsWith(QString::fromUtf8("…")));
    EXPECT_TRUE(SessionLogHolds("friend request of ", longName));
    EXPECT_EQ(Requests()->List->item(1)->text(), QString::fromUtf8("asker0要添加您为好友，确认吗？"));

    // "是" answers the selected request, "否" the next; the list follows.
    Requests()->List->setCurrentRow(1);
    Requests()->YesButton->click();
    ASSERT_TRUE(chat.WaitForEvent("recv demo ADDFRIENDOK"));
    EXPECT_EQ(Requests()->List->count(), 99);
    Requests()->List->setCurrentRow(0);
    Requests()->NoButton->click();
    EXPECT_EQ(Requests()->List->count(), 98);
    EXPECT_EQ(Desk()->ChatConn()->FriendRequests().Waiting().first().Asker, "asker1");

    // Offline an acceptance cannot go out: the agent is told and the request stays.
    Desk()->actLogoutExecute();
    Requests()->YesButton->click();
    EXPECT_EQ(boxes.Shown, QStringList{QString::fromUtf8("注意: 消息服务未连接，回答没有发出")});
    EXPECT_EQ(Requests()->List->count(), 98);
}

TEST_F(ChatBoundsTest, HugeTextsAreShownInPartAndLoggedWhole) {
    // A message of 3 MB: the history shows its start, the chat log all of it.
    const QByteArray huge = "start" + QByteArray(3 * 1024 * 1024, 'x') + "end";
    ASSERT_TRUE(chat.Command("raw demo " + Msg("bob", huge)));
    ASSERT_TRUE(WaitUntil([&] { return LogTexts(ChatLog("bob")).size() == 1; }));
    EXPECT_EQ(LogTexts(ChatLog("bob")), QList<QByteArray>{huge});
    auto* tab = qobject_cast<TChatTabSheet*>(DeskPart<QTabWidget>("pgcMsg")->widget(0));
    ASSERT_NE(tab, nullptr);
    const QString shown = tab->History->toPlainText();
    EXPECT_TRUE(shown.contains("startxxx"));
    EXPECT_FALSE(shown.contains("xend"));
    EXPECT_LT(shown.size(), kShownMessageBytes + 200);

    // A notice of 1 MB.
    const QByteArray notice = "notice" + QByteArray(1024 * 1024, 'y');
    ASSERT_TRUE(chat.Command("raw demo <O>NOTICE</O><C>" + notice + "</C>"));
    ASSERT_TRUE(WaitUntil([] { return frmSystemMsg->isVisible(); }));
    EXPECT_LT(frmSystemMsg->rvChat->toPlainText().size(), kShownMessageBytes + 200);
    EXPECT_TRUE(SessionLogHolds("notice shown in part: ", notice));

    // A refusal reason of 2.2 MB in the error box.
    const QByteArray reason = Utf8ToGbk("账号已停用") + QByteArray(2200 * 1024, 'r');
    ASSERT_TRUE(chat.Command("refuse demo " + GbkToUtf8(reason)));
    ASSERT_TRUE(chat.Command("drop demo"));
    ASSERT_TRUE(WaitUntil([] { return !Desk()->ChatConn()->Logined; }));
    Desk()->TimerMsgReconnectTimer();
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Shown.isEmpty(); }));
    EXPECT_TRUE(boxes.Shown[0].startsWith(QString::fromUtf8("错误: 账号已停用rrr")));
    EXPECT_LE(boxes.Shown[0].size(), kBoxTextBytes + 10);
    EXPECT_TRUE(SessionLogHolds("sign-in refused: ", reason));
}

TEST_F(ChatBoundsTest, TabsAndTheirHistoriesAreBoundedAndHoldNoFileOpen) {
    // 40 senders, two messages each.
    QByteArray flood;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i)
            flood += Msg("s" + QByteArray::number(i), "r" + QByteArray::number(round));
    ASSERT_TRUE(chat.Command("raw demo " + flood));
    ASSERT_TRUE(WaitUntil([&] { return LogTexts(ChatLog("s39")).size() == 2; }));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(LogTexts(ChatLog("s" + QByteArray::number(i))), (QList<QByteArray>{"r0", "r1"})) << i;
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMsg")->count(), TChatPages::kMaxChatTabs);
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMsg")->tabText(DeskPart<QTabWidget>("pgcMsg")->currentIndex()), "s39");
    EXPECT_EQ(OpenFilesIn(folder.File("log"), MainLog->Path()), 0);

    // A long conversation: the tab keeps the newest messages, the log every one.
    QByteArray talk;
    for (int i = 0; i < 300; ++i) talk += Msg("bob", "talk" + QByteArray::number(i) + ".");
    ASSERT_TRUE(chat.Command("raw demo " + talk));
    ASSERT_TRUE(WaitUntil([&] { return LogTexts(ChatLog("bob")).size() == 300; }));
    auto* tab = qobject_cast<TChatTabSheet*>(DeskPart<QTabWidget>("pgcMsg")->currentWidget());
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->PeerId, "bob");
    EXPECT_LE(tab->History->EntryCount(), 250);
    EXPECT_GE(tab->History->EntryCount(), 200);
    const QString history = tab->History->toPlainText();
    EXPECT_FALSE(history.contains("talk0."));
    EXPECT_TRUE(history.contains("talk299."));
    EXPECT_TRUE(history.contains("talk" + QString::number(300 - tab->History->EntryCount()) + "."));
}

TEST_F(ChatBoundsTest, AMessageTypedWhileOfflineIsNotSentAndStays) {
    Desk()->actLogoutExecute();
    auto* menus = Desk()->findChild<TChatMenus*>();
    ASSERT_NE(menus, nullptr);
    menus->PMenuSendMsgToCO->trigger();
    auto* tab = qobject_cast<TChatTabSheet*>(DeskPart<QTabWidget>("pgcMsg")->currentWidget());
    ASSERT_NE(tab, nullptr);
    tab->Input->setPlainText("still here");
    tab->SendButton->click();
    EXPECT_EQ(boxes.Shown, QStringList{QString::fromUtf8("注意: 消息服务未连接，消息没有发出")});
    EXPECT_EQ(tab->Input->toPlainText(), "still here");
    EXPECT_FALSE(tab->History->toPlainText().contains("still here"));
    EXPECT_TRUE(LogTexts(ChatLog("CO")).isEmpty());

    // Signed in again, the same text goes out.
    SignIn();
    ASSERT_TRUE(WaitUntil([] { return Desk()->ChatConn() && Desk()->ChatConn()->Logined; }));
    tab->SendButton->click();
    ASSERT_TRUE(chat.WaitForEvent("recv demo MSG"));
    EXPECT_TRUE(tab->Input->toPlainText().isEmpty());
    EXPECT_EQ(LogTexts(ChatLog("CO")), QList<QByteArray>{"still here"});
}
