/*
 * Hands raw packets to a TChatClient that has no connection and checks what it makes of them:
 * messages, friend tree, sign-in state and friend requests. HandleMessage is the way in, so no
 * server is needed. Results come out through the callbacks in Windows and through Qt signals, and
 * TOfflineClient records both for the tests to read. Sign-in state, tree and requests carry over
 * between packets, so independent cases each build a fresh client.
 */
#include "chat/ChatClient.h"
#include "console/base/Gbk.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// A client that never connects: packets are handed to it directly.
struct TOfflineClient {
    // The callbacks capture this, so the object has to stay where it was built; at another address
    // they would still write into the old one.
    TOfflineClient() : client("127.0.0.1", 1) {
        client.Windows.ShowMessage = [this](const TChatMessage& m) { messages << m; };
        client.Windows.FriendTreeChanged = [this] { ++treeChanges; };
        QObject::connect(&client, &TChatClient::OnLogouted, [this](TChatClient*) { ++logouted; });
        QObject::connect(&client, &TChatClient::OnLogined, [this](TChatClient*) { ++logined; });
        client.Windows.ShowNotice = [this](const QByteArray& text) { notices << text; };
        client.Windows.ShowLoginError = [this](const QByteArray& reason) { loginErrors << reason; };
        client.Windows.FriendRequestsChanged = [this] { ++requestChanges; };
        client.Windows.WriteLog = [this](const QByteArray& line) { logs << line; };
    }
    TChatClient client;
    QList<TChatMessage> messages;
    QList<QByteArray> notices, loginErrors, logs;
    int treeChanges = 0, logouted = 0, logined = 0, requestChanges = 0;
};

}  // namespace

// A target of CO or All decides the tab, otherwise the sender does. PeerId keeps the packet's
// spelling, while co and CO get the same caption. The target wins over the sender: SYSTEM writing
// to me opens the SYSTEM tab, SYSTEM writing to CO lands in CO.
TEST(ChatClientHandleTest, MessagesLandInTheTabOfTheirPeer) {
    const struct {
        const char* packet;
        const char* peer;
        const char* captionUtf8;
    } cases[] = {
        {"<O>MSG</O><U>bob</U><T>me</T><C>x</C>", "bob", "bob"},
        {"<O>MSG</O><U>Bob</U><T>me</T><C>x</C>", "Bob", "Bob"},
        {"<O>MSG</O><U>bob</U><T>CO</T><C>x</C>", "CO", "所有同事"},
        {"<O>MSG</O><U>bob</U><T>co</T><C>x</C>", "co", "所有同事"},
        {"<O>MSG</O><U>bob</U><T>All</T><C>x</C>", "All", "所有在线"},
        {"<O>MSG</O><U>SYSTEM</U><T>me</T><C>x</C>", "SYSTEM", "系统信息"},
        {"<O>MSG</O><U>SYSTEM</U><T>CO</T><C>x</C>", "CO", "所有同事"},
    };
    for (const auto& c : cases) {
        TOfflineClient offline;
        offline.client.HandleMessage(c.packet);
        // Ends the test when no message arrived, because messages[0] below would be out of range.
        ASSERT_EQ(offline.messages.size(), 1) << c.packet;
        EXPECT_EQ(offline.messages[0].PeerId, c.peer) << c.packet;
        EXPECT_EQ(offline.messages[0].Caption, Utf8ToGbk(c.captionUtf8)) << c.packet;
    }
}

// Logout and the friend list timer must have no effect before sign-in either: OnLogouted is not
// raised and Status keeps its offline value 9.
TEST(ChatClientHandleTest, UnknownPacketsAndLogoutWhileOfflineChangeNothing) {
    TOfflineClient offline;
    for (const char* packet : {"<C>no operation</C>", "<O>PING</O><C>x</C>", "", "<O></O>", "garbage"})
        offline.client.HandleMessage(packet);
    offline.client.Logout();
    offline.client.FriendListTimer();
    EXPECT_TRUE(offline.messages.isEmpty());
    EXPECT_EQ(offline.treeChanges, 0);
    EXPECT_EQ(offline.logouted, 0);
    EXPECT_FALSE(offline.client.Logined);
    EXPECT_EQ(offline.client.Status, 9);
}

TEST(ChatClientHandleTest, FriendListBuildsTheTreeAndLoginReplyOkInAnyCaseSignsIn) {
    TOfflineClient offline;
    offline.client.HandleMessage("<o>friendlist</o><c>A:1:u1:X:Y;A:9:u2:P:Q;</c>");
    EXPECT_EQ(offline.treeChanges, 1);
    // The same list again leaves the windows alone.
    offline.client.HandleMessage("<o>friendlist</o><c>A:1:u1:X:Y;A:9:u2:P:Q;</c>");
    EXPECT_EQ(offline.treeChanges, 1);
    // The id is looked up without regard to case, and the answer is the fifth field alone: U2
    // finds A:9:u2:P:Q and gives Q, not PQ.
    EXPECT_EQ(offline.client.FindFriendName("U2"), "Q");
    offline.client.HandleMessage("<O>LOGIN</O><C>ok</C>");
    EXPECT_TRUE(offline.client.Logined);
    EXPECT_EQ(offline.logined, 1);
    EXPECT_EQ(offline.client.Status, 1);
}

TEST(ChatClientHandleTest, EveryListenerHearsTheSignInNotOnlyTheLastOneBound) {
    TOfflineClient offline;
    int second = 0;
    // Context object of the connection below. It is declared after second and so destroyed before
    // it, which cuts the connection while the counter still exists.
    QObject scope;
    QObject::connect(&offline.client, &TChatClient::OnLogined, &scope, [&] { ++second; });
    offline.client.HandleMessage("<O>LOGIN</O><C>ok</C>");
    EXPECT_EQ(offline.logined, 1);
    EXPECT_EQ(second, 1);
}

TEST(ChatClientHandleTest, APacketWithoutWhatItCannotDoWithoutIsLoggedAndDropped) {
    for (const char* packet :
         {"<O>MSG</O><U>bob</U><T>me</T><F>1</F>", "<O>MSG</O><T>me</T><C>x</C>", "<O>LOGIN</O>",
          "<O>NOTICE</O><U>x</U>", "<O>FRIENDLIST</O>", "<O>ADDFRIEND</O><C>G</C>"}) {
        TOfflineClient offline;
        offline.client.HandleMessage(packet);
        // Runs what was posted to the event loop, so that a late notification cannot slip past the
        // checks below.
        QCoreApplication::processEvents();
        EXPECT_TRUE(offline.messages.isEmpty()) << packet;
        EXPECT_TRUE(offline.notices.isEmpty()) << packet;
        EXPECT_TRUE(offline.loginErrors.isEmpty()) << packet;
        EXPECT_TRUE(offline.client.FriendRequests().Waiting().isEmpty()) << packet;
        EXPECT_EQ(offline.treeChanges, 0) << packet;
        ASSERT_EQ(offline.logs.size(), 1) << packet;
        EXPECT_TRUE(offline.logs[0].endsWith(packet)) << offline.logs[0].toStdString();
    }
    // A message may lack its target and face, a friend request its content.
    TOfflineClient offline;
    offline.client.HandleMessage("<O>MSG</O><U>bob</U><C>x</C>");
    EXPECT_EQ(offline.messages.size(), 1);
    EXPECT_TRUE(offline.logs.isEmpty());
}

TEST(ChatClientHandleTest, FriendRequestsGatherInOneBoundedListOnePerAsker) {
    TOfflineClient offline;
    // 5000 packets come from 3000 askers, so asker0 to asker1999 ask twice. asker0 asks at i = 0
    // and i = 3000; its entry then holds group3000 but keeps its place at the front.
    for (int i = 0; i < 5000; ++i)
        offline.client.HandleMessage("<O>ADDFRIEND</O><U>asker" + QByteArray::number(i % 3000) +
                                     "</U><C>group" + QByteArray::number(i) + "</C>");
    QCoreApplication::processEvents();
    // A reference to the live list, not a snapshot: the size checks after each answer below rely
    // on that.
    const QList<TFriendRequest>& waiting = offline.client.FriendRequests().Waiting();
    ASSERT_EQ(waiting.size(), TFriendRequests::kMaxRequests);
    EXPECT_EQ(waiting.first().Asker, "asker0");
    // The latest request of an asker counts.
    EXPECT_EQ(waiting.first().Content, "group3000");
    EXPECT_EQ(waiting.last().Asker, "asker99");
    EXPECT_GT(offline.requestChanges, 0);
    // The last packet, i = 4999, comes from asker1999, who finds the list full.
    EXPECT_TRUE(offline.logs.last().contains("refused")) << offline.logs.last().toStdString();

    // Offline an acceptance cannot go out: the request keeps waiting. Declining needs no connection.
    EXPECT_FALSE(offline.client.AnswerFriendRequest("ASKER0", true));
    EXPECT_EQ(waiting.size(), TFriendRequests::kMaxRequests);
    EXPECT_TRUE(offline.client.AnswerFriendRequest("ASKER0", false));
    EXPECT_EQ(waiting.size(), TFriendRequests::kMaxRequests - 1);
    EXPECT_EQ(waiting.first().Asker, "asker1");
    // A request that no longer waits is answered already.
    EXPECT_TRUE(offline.client.AnswerFriendRequest("asker0", false));
}
