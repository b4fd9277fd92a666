#include "chat/integration/ChatRecorder.h"
#include "support/Chatbed.h"
#include "support/ScriptedChatPeer.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Longer than any quiet spell a reader might take for the end of a packet; a slow link may pause anywhere.
constexpr int kPauseMs = 700;

const QByteArray kLoginOk = "<O>LOGIN</O><C>OK</C>";

QByteArray Msg(const QByteArray& from, const QByteArray& text, const QByteArray& face = "0") {
    return "<O>MSG</O><U>" + from + "</U><T>me</T><C>" + text + "</C><F>" + face + "</F>";
}

QList<QByteArray> Texts(const QList<TChatMessage>& messages) {
    QList<QByteArray> texts;
    for (const TChatMessage& m : messages) texts << m.Text;
    return texts;
}

// A client of the agent "me" connected to a scripted server that has read its LOGIN.
class HostileStreamTest : public ::testing::Test {
protected:
    void Connect() {
        client = std::make_unique<TRecordedClient>(peer.Port());
        client->Client->Connect("me", "pw", true);
        ASSERT_TRUE(peer.WaitForConnection());
        ASSERT_TRUE(peer.WaitForReceived("</M>"));
    }
    void SignIn() {
        Connect();
        peer.Write(kLoginOk);
        ASSERT_TRUE(WaitUntil([&] { return client->Client->Logined; }));
    }

    TScriptedChatPeer peer;
    std::unique_ptr<TRecordedClient> client;
};

}  // namespace

TEST_F(HostileStreamTest, APauseAnywhereInsideAPacketNeitherCutsNorMergesIt) {
    Connect();
    // The sign-in reply with a silence inside its content.
    peer.WriteWithPauses({"<O>LOGIN</O>", "<C>O", "K</C>"}, kPauseMs);
    const QList<QList<QByteArray>> pieces = {
        {"<O>MSG</O><U>bob</U>", "<T>me</T><C>he", "llo</C>", "<F>2</F>"},
        {"<O>NOT", "ICE</O><C>", "notice text</C>"},
        {"<O>MSG</O><", "U>amy</", "U><T>CO</T><C>to all</C><F>1</F>"},
        {"<O>FRIENDLIST</O><C>A:1:u1:X:Y;", "A:9:u2:P:Q;</C>"},
        {"<O>ADDFRIEND</O>", "<U>cat</U><C>G</C>"},
    };
    for (const QList<QByteArray>& packet : pieces) peer.WriteWithPauses(packet, kPauseMs);
    ASSERT_TRUE(WaitUntil([&] { return client->Requests().size() == 1; }));

    EXPECT_EQ(client->Logined, 1);
    EXPECT_TRUE(client->LoginErrors.isEmpty());
    ASSERT_EQ(client->Messages.size(), 2);
    EXPECT_EQ(client->Messages[0].PeerId, "bob");
    EXPECT_EQ(client->Messages[0].Text, "hello");
    EXPECT_EQ(client->Messages[0].FaceIndex, 2);
    EXPECT_EQ(client->Messages[1].PeerId, "CO");
    EXPECT_EQ(client->Messages[1].Header.left(4), "[amy");
    EXPECT_EQ(client->Messages[1].Text, "to all");
    EXPECT_EQ(client->Notices, QList<QByteArray>{"notice text"});
    EXPECT_EQ(client->FriendState("A", "u1"), 1);
    EXPECT_EQ(client->FriendState("A", "u2"), 9);
    EXPECT_EQ(client->Requests()[0].Asker, "cat");
    EXPECT_EQ(client->Requests()[0].Content, "G");
    for (const QByteArray& line : client->Logs) EXPECT_FALSE(line.contains("dropped")) << line.toStdString();
}

TEST_F(HostileStreamTest, StrayBytesBetweenPacketsAreSkippedUpToTheNextPacket) {
    SignIn();
    // Each message is followed by bytes that belong to no packet; some open a tag that never closes.
    const QList<QByteArray> strays = {
        " and <b>bold", "<c>ode", "<O>MSG", QByteArray("\r\n\0\xff<<<>>> <x", 14),
        "</C>",         "<i>",    " <",     "</jump>",
    };
    QByteArray stream;
    QList<QByteArray> sent;
    for (qsizetype i = 0; i < strays.size(); ++i) {
        sent << "m" + QByteArray::number(i);
        stream += Msg("bob", sent.last()) + strays[i];
    }
    // A text holding its own closing tag is cut there, and what follows it is stray.
    stream += "<O>MSG</O><U>bob</U><T>me</T><C>see</C> and <b>bold...</C><F>0</F>";
    sent << "see";
    stream += "<O>NOTICE</O><C>after the strays</C>";
    peer.Write(stream);
    ASSERT_TRUE(WaitUntil([&] { return !client->Notices.isEmpty(); }));
    EXPECT_EQ(Texts(client->Messages), sent);
    EXPECT_EQ(client->Notices, QList<QByteArray>{"after the strays"});
    EXPECT_TRUE(client->Client->Logined);
}

TEST_F(HostileStreamTest, AConnectionThatEndsInsideAPacketDropsThatPacketOnly) {
    const struct {
        const char* tail;  // written after a whole message, then the server closes
        bool shown;        // the cut message is shown
    } cases[] = {
        {"<O>MSG</O><U>bob</U><T>me</T><C>cut off", false},
        {"<O>MSG</O><U>bob</U><T>me</T><C>cut</C><F", false},
        {"<O>MSG</O><U>bob</U><T>me</T>", false},
        // A message may lack its face: the end of the stream ends it.
        {"<O>MSG</O><U>bob</U><T>me</T><C>cut</C>", true},
        {"<O>MSG</O><U>bob</U><T>me</T><C>cut</C> <b>stray", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        SignIn();
        peer.Write(Msg("bob", "whole") + c.tail);
        peer.Close();
        ASSERT_TRUE(WaitUntil([&] { return client->Logouted == 1; }));
        const QList<QByteArray> shown =
            c.shown ? QList<QByteArray>{"whole", "cut"} : QList<QByteArray>{"whole"};
        EXPECT_EQ(Texts(client->Messages), shown);
        // What was dropped is logged.
        EXPECT_EQ(client->Logs.size(), c.shown ? 0 : 1) << client->Logs.join('\n').toStdString();
    }
}

TEST_F(HostileStreamTest, ASignInNeverAnsweredTimesOutAndConnectingAgainAlwaysStartsAnew) {
    client = std::make_unique<TRecordedClient>(peer.Port());
    client->Client->LoginTimeoutMs = 300;
    client->Client->Connect("me", "pw", false);
    ASSERT_TRUE(peer.WaitForConnection());
    ASSERT_TRUE(peer.WaitForReceived("</M>"));
    // No answer: the client gives up the connection, which lets the main window's reconnect rule apply.
    ASSERT_TRUE(peer.WaitForClose());
    EXPECT_EQ(client->Logouted, 1);
    EXPECT_FALSE(client->Client->IsConnecting());
    ASSERT_EQ(client->Logs.size(), 1);
    EXPECT_TRUE(client->Logs[0].contains("no answer to the sign-in")) << client->Logs[0].toStdString();

    // Connecting while the sign-in waits gives that connection up for a new one.
    client->Client->LoginTimeoutMs = TChatClient::kLoginTimeoutMs;
    client->Client->Connect("me", "pw", false);
    ASSERT_TRUE(peer.WaitForConnection());
    ASSERT_TRUE(peer.WaitForReceived("</M>"));
    client->Client->Connect("me", "pw", false);
    ASSERT_TRUE(peer.WaitForClose());
    ASSERT_TRUE(peer.WaitForConnection());
    ASSERT_TRUE(peer.WaitForReceived("</M>"));
    peer.Write(kLoginOk);
    ASSERT_TRUE(WaitUntil([&] { return client->Client->Logined; }));
    EXPECT_EQ(peer.Connections(), 3);
}

TEST_F(HostileStreamTest, AFloodIsHandledInRunsThatGiveTheWindowItsTurns) {
    SignIn();
    constexpr int kMessages = 1000;  // about 50 KB, which the system holds at once
    QByteArray flood;
    QList<QByteArray> sent;
    for (int i = 0; i < kMessages; ++i) {
        sent << "m" + QByteArray::number(i);
        flood += Msg("bob", sent.last());
    }
    // Notes how far the flood has got whenever the window has a turn.
    QList<qsizetype> seenAtTurns;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] { seenAtTurns << client->Messages.size(); });
    probe.start();
    // All of it waits in the system before the client reads any.
    peer.Write(flood);
    ASSERT_TRUE(WaitUntil([&] { return client->Messages.size() == kMessages; }));
    probe.stop();
    EXPECT_TRUE(std::any_of(seenAtTurns.begin(), seenAtTurns.end(),
                            [](qsizetype seen) { return seen > 0 && seen < kMessages; }));
    EXPECT_EQ(Texts(client->Messages), sent);
    // The sound and the balloon come once a run, not once a message.
    EXPECT_LT(client->Sounds.size(), kMessages / 2);
    EXPECT_LT(client->Balloons.size(), kMessages / 2);
    EXPECT_EQ(client->Balloons.last(), qMakePair(QByteArray("bob"), sent.last()));
}
