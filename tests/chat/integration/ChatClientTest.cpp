/*
 * Runs recorded messaging clients against a test server and checks what they report for sign-in,
 * messages, presence, friend requests and lost connections. Each test gets its own server, so
 * friendships or refusals set up in one do not reach the next. The server is driven by text
 * commands and keeps an event log, while each client collects its callbacks in lists and counters.
 * Since everything crosses a socket, a test first waits for a condition or a log line and only
 * then compares the recorded values.
 */
#include "chat/integration/ChatRecorder.h"
#include "console/base/Gbk.h"
#include "support/Chatbed.h"

#include <gtest/gtest.h>

namespace {

// amy's password is Chinese, so the digest is taken over its GBK bytes.
const QByteArray kAgents = R"({"agents": [
    {"id": "amy", "password": "密码1", "prefix": "[BJ]", "name": "艾米",
     "friends": [["Team", "bob"], ["Other", "cat"]]},
    {"id": "bob", "password": "pw-b", "prefix": "", "name": "Bob", "friends": [["Team", "amy"]]},
    {"id": "cat", "password": "pw-c", "prefix": "", "name": "Cat", "friends": []}
]})";

// The sources are UTF-8 but the client takes and delivers GBK bytes, so Chinese text has to be
// converted before it is sent or compared.
QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

class ChatClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start(kAgents)) << server.Error().toStdString(); }

    bool SignInAmy(TRecordedClient& amy) { return amy.SignIn("amy", Gbk("密码1")); }

    TChatbed server;
};

}  // namespace

TEST_F(ChatClientTest, TwoClientsExchangeMessagesBothWays) {
    TRecordedClient amy(server.Port()), bob(server.Port());
    ASSERT_TRUE(SignInAmy(amy));
    EXPECT_EQ(amy.Logined, 1);
    EXPECT_EQ(amy.Client->Status, 1);
    EXPECT_EQ(amy.TrayIndexes.last(), 1);
    // State 9 means off line, the same value the client's own Status takes after a disconnect.
    // Neither friend has signed in yet.
    EXPECT_EQ(amy.FriendState("Team", "bob"), 9);
    EXPECT_EQ(amy.FriendState("Other", "cat"), 9);
    ASSERT_TRUE(bob.SignIn("bob", "pw-b"));

    // bob is on line at amy's next list: a balloon says so.
    amy.Client->RequestFriendList();
    ASSERT_TRUE(WaitUntil([&] { return amy.FriendState("Team", "bob") == 1; }));
    // Exactly one balloon: the first list raised none, and cat's state has not changed since.
    ASSERT_EQ(amy.Balloons.size(), 1);
    EXPECT_EQ(amy.Balloons[0].first, Gbk("系统提醒"));
    EXPECT_EQ(amy.Balloons[0].second, Gbk("bob已经登录"));

    amy.Client->SendMsg("bob", Gbk("你好 <b>票</b>"), "3");
    ASSERT_TRUE(WaitUntil([&] { return bob.Messages.size() == 1; }));
    // The reference is used only before events run again; another message appended to the list
    // could move its storage.
    const TChatMessage& toBob = bob.Messages[0];
    EXPECT_EQ(toBob.PeerId, "amy");
    EXPECT_EQ(toBob.Caption, "amy");
    // The header joins id and name and leaves out the "[BJ]" prefix amy has on the server.
    EXPECT_EQ(toBob.Header, "[amy" + Gbk("艾米]说："));
    EXPECT_EQ(toBob.Text, Gbk("你好 <b>票</b>"));
    // The face is sent as text, here "3", and arrives as the number 3.
    EXPECT_EQ(toBob.FaceIndex, 3);
    EXPECT_EQ(bob.Msged, 1);
    EXPECT_EQ(bob.Sounds, QList<QByteArray>{"msg.wav"});
    EXPECT_EQ(bob.Balloons.last(), qMakePair(QByteArray("amy"), Gbk("你好 <b>票</b>")));

    bob.Client->SendMsg("amy", "fine", "0");
    bob.Client->SendMsg("co", "to all colleagues", "0");
    ASSERT_TRUE(WaitUntil([&] { return amy.Messages.size() == 2; }));
    EXPECT_EQ(amy.Messages[0].PeerId, "bob");
    EXPECT_EQ(amy.Messages[0].Header, "[bobBob]" + Gbk("说："));
    EXPECT_EQ(amy.Messages[0].Text, "fine");
    EXPECT_EQ(amy.Messages[0].FaceIndex, 0);
    // For a message to a group the peer is the group addressed, not the sender, unlike the private
    // message before it.
    EXPECT_EQ(amy.Messages[1].PeerId, "co");
    EXPECT_EQ(amy.Messages[1].Caption, Gbk("所有同事"));
    EXPECT_EQ(amy.Msged, 2);

    // Presence set by one agent reaches the other's tree.
    amy.Client->SetStatus(3);
    EXPECT_EQ(amy.Client->Status, 3);
    EXPECT_EQ(amy.TrayIndexes.last(), 3);
    // The two clients use separate connections, so nothing orders bob's list request after amy's
    // status. Waiting for the server to log the status makes sure his list includes it.
    ASSERT_TRUE(server.WaitForEvent("recv amy STATUS"));
    bob.Client->RequestFriendList();
    ASSERT_TRUE(WaitUntil([&] { return bob.FriendState("Team", "amy") == 3; }));
}

TEST_F(ChatClientTest, PacketsSplitOverManyWritesOrJoinedInOneArriveWhole) {
    TRecordedClient amy(server.Port()), bob(server.Port());
    // Set before either client connects, so the sign-in replies and friend lists are split as well
    // as the message.
    ASSERT_TRUE(server.Command("split 3"));
    ASSERT_TRUE(SignInAmy(amy));
    ASSERT_TRUE(bob.SignIn("bob", "pw-b"));
    bob.Client->SendMsg("amy", Gbk("分成小块的消息"), "2");
    ASSERT_TRUE(WaitUntil([&] { return amy.Messages.size() == 1; }));
    EXPECT_EQ(amy.Messages[0].Text, Gbk("分成小块的消息"));
    EXPECT_EQ(amy.Messages[0].FaceIndex, 2);

    ASSERT_TRUE(server.Command("split 0"));
    // Replies pile up at the server until the release, so that several packets can arrive in one
    // piece.
    ASSERT_TRUE(server.Command("hold"));
    bob.Client->SendMsg("amy", "one", "1");
    bob.Client->SendMsg("amy", "two", "");
    amy.Client->RequestFriendList();
    // Three counts the message sent while splitting was on plus "one" and "two". The server must
    // have them all before the release, or they would not be sent together.
    ASSERT_TRUE(WaitUntil([&] { return server.Events().count("recv bob MSG") == 3; }));
    ASSERT_TRUE(server.WaitForEvent("recv amy REQFRIENDLIST"));
    ASSERT_TRUE(server.Command("say cat amy three"));
    ASSERT_TRUE(server.Command("release"));
    ASSERT_TRUE(WaitUntil([&] { return amy.Messages.size() == 4; }));
    EXPECT_EQ(amy.Messages[1].Text, "one");
    EXPECT_EQ(amy.Messages[1].FaceIndex, 1);
    EXPECT_EQ(amy.Messages[2].Text, "two");
    // A message sent with an empty face arrives with face 0.
    EXPECT_EQ(amy.Messages[2].FaceIndex, 0);
    EXPECT_EQ(amy.Messages[3].Text, "three");
    EXPECT_EQ(amy.Messages[3].PeerId, "cat");
    EXPECT_EQ(amy.FriendState("Team", "bob"), 1);
}

TEST_F(ChatClientTest, LowerCaseAndUnknownPackets) {
    TRecordedClient amy(server.Port());
    ASSERT_TRUE(amy.SignIn("amy", Gbk("密码1"), true));
    // Taken after sign-in has built the tree, so the later comparison shows that neither the
    // unknown packet nor the messages touched it.
    const int treeChanges = amy.TreeChanges;
    ASSERT_TRUE(server.Command("raw amy <O>WHATEVER</O><C>ignored</C><U>x</U>"));
    ASSERT_TRUE(server.Command("raw amy <o>msg</o><u>SYSTEM</u><t>amy</t><c>lower case</c><f>smile</f>"));
    ASSERT_TRUE(server.Command("raw amy <O>MSG</O><U>bob</U><T>all</T><C>everyone</C><F>1</F>"));
    // Packets are handled in order, so receiving both messages also shows that the unknown one
    // ahead of them was passed over without upsetting the stream.
    ASSERT_TRUE(WaitUntil([&] { return amy.Messages.size() == 2; }));
    EXPECT_EQ(amy.Messages[0].PeerId, "SYSTEM");
    EXPECT_EQ(amy.Messages[0].Caption, Gbk("系统信息"));
    EXPECT_EQ(amy.Messages[0].Text, "lower case");
    // "smile" is not a number, so the face falls back to 0.
    EXPECT_EQ(amy.Messages[0].FaceIndex, 0);
    EXPECT_EQ(amy.Messages[1].PeerId, "all");
    EXPECT_EQ(amy.Messages[1].Caption, Gbk("所有在线"));
    EXPECT_EQ(amy.TreeChanges, treeChanges);
    EXPECT_TRUE(amy.Client->Logined);

    // A notice for an agent who accepts them; its mark-up goes on unchanged.
    ASSERT_TRUE(server.Command("notice amy 今日<b>航班</b>正常"));
    ASSERT_TRUE(WaitUntil([&] { return amy.Notices.size() == 1; }));
    EXPECT_EQ(amy.Notices[0], Gbk("今日<b>航班</b>正常"));
}

TEST_F(ChatClientTest, RefusedLoginShowsTheReasonAndStaysOffline) {
    TRecordedClient amy(server.Port());
    ASSERT_TRUE(server.Command("refuse amy 账号已停用"));
    // Calls Connect directly, because SignIn would wait for a sign-in that is not going to happen.
    amy.Client->Connect("amy", Gbk("密码1"), false);
    ASSERT_TRUE(WaitUntil([&] { return !amy.LoginErrors.isEmpty(); }));
    EXPECT_EQ(amy.LoginErrors, QList<QByteArray>{Gbk("账号已停用")});
    // OnLogouted is raised for a refused sign-in too, although OnLogined never was.
    EXPECT_EQ(amy.Logouted, 1);
    EXPECT_EQ(amy.Logined, 0);
    EXPECT_TRUE(amy.Client->LoginRefused);
    EXPECT_FALSE(amy.Client->IsConnecting());
    EXPECT_EQ(amy.Client->Status, 9);

    // A wrong password is refused by the server's own check; connecting again clears the refusal first.
    amy.Client->Connect("amy", "wrong", false);
    // Checked before any events run, so it is Connect itself that clears the flag and not the
    // server's answer.
    EXPECT_FALSE(amy.Client->LoginRefused);
    ASSERT_TRUE(WaitUntil([&] { return amy.LoginErrors.size() == 2; }));
    EXPECT_EQ(amy.LoginErrors[1], Gbk("用户名或密码错误"));

    // The scripted refusal does not last: the right password now gets in.
    ASSERT_TRUE(SignInAmy(amy));
    EXPECT_FALSE(amy.Client->LoginRefused);
}

TEST_F(ChatClientTest, DroppedConnectionGoesOfflineAndReconnects) {
    TRecordedClient amy(server.Port());
    ASSERT_TRUE(SignInAmy(amy));
    // Drops what sign-in recorded, so that the single false expected below comes from the lost
    // connection.
    amy.SheetsEnabled.clear();
    ASSERT_TRUE(server.Command("drop amy"));
    ASSERT_TRUE(WaitUntil([&] { return amy.Logouted == 1; }));
    EXPECT_FALSE(amy.Client->Logined);
    EXPECT_TRUE(amy.Client->FriendTree.IsEmpty());
    EXPECT_EQ(amy.Client->Status, 9);
    EXPECT_EQ(amy.TrayIndexes.last(), 9);
    EXPECT_EQ(amy.SheetsEnabled, QList<bool>{false});
    // This flag tells a lost connection from a refused sign-in, since both end with status 9 and
    // OnLogouted.
    EXPECT_FALSE(amy.Client->LoginRefused);

    ASSERT_TRUE(SignInAmy(amy));
    EXPECT_EQ(amy.Logined, 2);
    EXPECT_EQ(amy.FriendState("Team", "bob"), 9);
    // The new list builds the tree afresh: no balloons.
    EXPECT_TRUE(amy.Balloons.isEmpty());
}

TEST_F(ChatClientTest, LogoutSendsLogoutOnceAndClosesTheConnection) {
    TRecordedClient amy(server.Port());
    ASSERT_TRUE(SignInAmy(amy));
    amy.Client->Logout();
    EXPECT_EQ(amy.Logouted, 1);
    EXPECT_FALSE(amy.Client->IsConnecting());
    ASSERT_TRUE(server.WaitForEvent("logout amy"));
    amy.Client->Logout();
    // The second call finds nobody signed in and raises no further event.
    EXPECT_EQ(amy.Logouted, 1);

    // A connection still being opened is closed too.
    amy.Client->Connect("amy", Gbk("密码1"), false);
    // Connect returns before the connection is established, so the logout that follows meets it
    // half open.
    EXPECT_TRUE(amy.Client->IsConnecting());
    amy.Client->Logout();
    EXPECT_FALSE(amy.Client->IsConnecting());
}

TEST_F(ChatClientTest, FriendRequestDeclinedSendsNothingAcceptedEchoesItsContent) {
    TRecordedClient amy(server.Port());
    ASSERT_TRUE(SignInAmy(amy));
    ASSERT_TRUE(server.Command("addfriend cat amy 新朋友"));
    ASSERT_TRUE(WaitUntil([&] { return amy.Requests().size() == 1; }));
    EXPECT_EQ(amy.Requests()[0].Asker, "cat");
    EXPECT_EQ(amy.Requests()[0].Content, Gbk("新朋友"));
    EXPECT_TRUE(amy.Client->AnswerFriendRequest("cat", false));
    EXPECT_TRUE(amy.Requests().isEmpty());
    amy.Client->RequestFriendList();
    // A packet that is not sent leaves nothing to wait for. The list request follows the answer on
    // the same connection, so an ADDFRIENDOK would have reached the server ahead of it.
    ASSERT_TRUE(server.WaitForEvent("recv amy REQFRIENDLIST"));
    EXPECT_FALSE(server.HasEvent("recv amy ADDFRIENDOK"));

    ASSERT_TRUE(server.Command("addfriend cat amy 新朋友"));
    ASSERT_TRUE(WaitUntil([&] { return amy.Requests().size() == 1; }));
    // The asker's id is matched without regard to case.
    EXPECT_TRUE(amy.Client->AnswerFriendRequest("CAT", true));
    EXPECT_TRUE(amy.Requests().isEmpty());
    // The request's content comes back with the acceptance, which is how the server's log line can
    // show it.
    ASSERT_TRUE(server.WaitForEvent("friends cat amy 新朋友"));
    amy.Client->RequestFriendList();
    // cat now also appears under "Friends", and in state 9 because no client has signed in as cat.
    ASSERT_TRUE(WaitUntil([&] { return amy.FriendState("Friends", "cat") == 9; }));
}
