/*
 * Checks the message link between desk and engine from the bytes up to the calls. Lists of byte
 * fields are encoded into length-prefixed frames, cut or damaged, and read back through a frame
 * reader that keeps partial input between calls. On top of that, one test sends events from a
 * writer through the frames to a recording listener, and others hand requests to a server backed
 * by a fake agent. Bad input is treated by level: a broken frame ends the stream, an unfit event
 * is dropped, and an unfit call gets an error reply.
 */
#include "phone/SipEngineEvents.h"
#include "phone/SipEngineServer.h"
#include "phone/SipEngineWire.h"
#include "support/FakeSipUserAgent.h"
#include "support/RecordingSipListener.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QLocalSocket>

#include <sys/socket.h>

#include <optional>
#include <vector>

namespace {

using SipEngineWire::Encode;

// All messages of the stream, or nothing once it is malformed.
std::vector<QByteArrayList> ReadAll(SipEngineFrameReader& reader, bool* malformed = nullptr) {
    // Messages completed before a fault are still returned. The flag follows the last result of
    // Next, so false means that the reader merely ran out of whole frames.
    std::vector<QByteArrayList> messages;
    QByteArrayList message;
    for (;;) {
        const auto result = reader.Next(message);
        if (malformed) *malformed = result == SipEngineFrameReader::kMalformed;
        if (result != SipEngineFrameReader::kMessage) return messages;
        messages.push_back(message);
    }
}

TEST(SipEngineWire, MessagesComeBackWholeHoweverTheStreamIsCut) {
    // A message with no fields and one with a single empty field must stay distinct. The 70000
    // byte field does not fit a 16-bit length, nor do 300 fields fit a one-byte count. The
    // explicit length 7 keeps the leading zero byte, where a plain C string would end.
    const std::vector<QByteArrayList> sent = {
        {},
        {""},
        {"call", "1", "Initialize", "", "5060"},
        {"event", "IncomingCall", QByteArray(70000, 'N'), QByteArray("\0\xff\r\n\"<>", 7), ""},
        QByteArrayList(300, "x"),
    };
    QByteArray stream;
    for (const QByteArrayList& message : sent) stream += Encode(message);
    // Pieces of 1 and 3 bytes split the four-byte lengths themselves, 4096 spreads the long field
    // over many appends, and the full size delivers all messages in one.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4096), stream.size()}) {
        SCOPED_TRACE(piece);
        SipEngineFrameReader reader;
        std::vector<QByteArrayList> got;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            reader.Append(stream.mid(at, piece));
            for (const QByteArrayList& message : ReadAll(reader)) got.push_back(message);
        }
        EXPECT_EQ(got, sent);
        // Nothing may be left over once the last frame has been taken.
        EXPECT_EQ(reader.Pending(), 0);
    }
}

TEST(SipEngineWire, ABrokenFrameEndsTheStreamAndNothingAfterItIsRead) {
    // Lengths are four bytes, highest first: 9 becomes 00 00 00 09.
    const auto length = [](quint32 n) {
        const char bytes[] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        return QByteArray(bytes, 4);
    };
    const QByteArray good = Encode({"event", "SuccessToRegister"});
    // The first frame never arrives whole, so its length alone must condemn it. In the second, 8
    // bytes hold a length and "abcd", yet the field claims 9. In the third, the field "a" uses 5
    // of the 6 bytes, and the one left is too short for another length.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"a frame over the limit", length(quint32(SipEngineWire::kMaxFrame) + 1)},
        {"a field longer than its frame", length(8) + length(9) + "abcd"},
        {"a field length cut short", length(6) + length(1) + "a" + "xy"},
    };
    for (const auto& [what, broken] : cases) {
        SCOPED_TRACE(what);
        SipEngineFrameReader reader;
        // The good frame in front must still come out, while the one behind the fault must not.
        reader.Append(good + broken + good);
        bool malformed = false;
        const auto got = ReadAll(reader, &malformed);
        EXPECT_TRUE(malformed);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], QByteArrayList({"event", "SuccessToRegister"}));
        // The fault is permanent: a sound frame appended later does not revive the reader.
        reader.Append(good);
        EXPECT_TRUE(ReadAll(reader, &malformed).empty());
        EXPECT_TRUE(malformed);
    }
}

TEST(SipEngineWire, NumbersAreWholeDecimalsThatFitAnInt) {
    // Both ends of the 32-bit range pass, and one step beyond the top is refused, not wrapped. The
    // lowest value is written as long long because 2147483648 without its sign does not fit an
    // int.
    const std::vector<std::pair<QByteArray, std::optional<int>>> cases = {
        {"0", 0},
        {"-1", -1},
        {"5060", 5060},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"", {}},
        {"-", {}},
        {"+1", {}},
        {" 1", {}},
        {"1 ", {}},
        {"1x", {}},
        {"2147483648", {}},
        {"0x10", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        // A refused text must leave the target untouched, and 77 appears in none of the cases, so
        // any write would show.
        int value = 77;
        EXPECT_EQ(SipEngineWire::ToInt(text, value), expected.has_value());
        EXPECT_EQ(value, expected.value_or(77));
    }
}

TEST(SipEngineEvents, EveryEventCrossesWithItsValuesWhole) {
    const QByteArray longName(5000, 'Z');
    // The length 18 counts the zero byte near the end. With the high bytes and quotes, it shows
    // that values cross as raw bytes without any text conversion or escaping.
    const QByteArray odd("\xd5\xc5\xc8\xfd \"<sip:x@y>\"\0;", 18);
    std::vector<QByteArrayList> messages;
    // The writer only produces field lists; framing is done separately below, so the events pass
    // through the encoder and the reader as well.
    SipEventWriter writer([&](const QByteArrayList& m) { messages.push_back(m); });
    writer.TryingToRegister();
    writer.SuccessToRegister();
    writer.FailToRegister();
    writer.TryingToUnRegister();
    writer.SuccessToUnRegister();
    writer.FailToUnRegister();
    writer.Connecting(0);
    writer.FailToConnect(6);
    writer.CallTransferAccepted(1);
    writer.ProvisionalResponse(0, 180, "Ringing");
    writer.RedirectionResponse(1, 302, "");
    writer.RequestFailureResponse(2, 486, odd);
    writer.ServerFailureResponse(3, 503, longName);
    writer.GeneralFailureResponse(4, 603, "Decline");
    writer.IncomingCall("id-1", longName, "6000", odd, "");
    writer.IncomingCallRingingStart("id-1");
    writer.IncomingCallRingingStop("");
    writer.SuccessToConnect(0, "127.0.0.1", 40000);
    writer.DisconnectCall(-1);
    writer.DTMFDigit(0, "*");
    // This one must produce no message: the expected list below ends with the DTMF digit.
    writer.AgentFailed("never sent");

    TRecordingSipListener listener;
    SipEngineFrameReader reader;
    for (const QByteArrayList& m : messages) reader.Append(Encode(m));
    for (const QByteArrayList& m : ReadAll(reader)) EXPECT_TRUE(SipEngineEvents::Deliver(m, listener));
    // The listener joins name and values with a bar, so an empty last value shows as a trailing
    // bar.
    EXPECT_EQ(listener.Heard, QByteArrayList({"TryingToRegister",
                                              "SuccessToRegister",
                                              "FailToRegister",
                                              "TryingToUnRegister",
                                              "SuccessToUnRegister",
                                              "FailToUnRegister",
                                              "Connecting|0",
                                              "FailToConnect|6",
                                              "CallTransferAccepted|1",
                                              "ProvisionalResponse|0|180|Ringing",
                                              "RedirectionResponse|1|302|",
                                              "RequestFailureResponse|2|486|" + odd,
                                              "ServerFailureResponse|3|503|" + longName,
                                              "GeneralFailureResponse|4|603|Decline",
                                              "IncomingCall|id-1|" + longName + "|6000|" + odd + "|",
                                              "RingingStart|id-1",
                                              "RingingStop|",
                                              "SuccessToConnect|0|127.0.0.1|40000",
                                              "DisconnectCall|-1",
                                              "DTMFDigit|0|*"}));
}

TEST(SipEngineEvents, MessagesThatAreNoEventOfTheListenerCallNothing) {
    // The event must match in kind, name, number of values and number format: IncomingCall with
    // four values instead of five fails, and so does "1x" as a status. AgentFailed is refused even
    // though the listener has such a call, so an engine cannot raise it over the link.
    const std::vector<QByteArrayList> cases = {
        {},
        {"event"},
        {"reply", "SuccessToRegister"},
        {"event", "Unheard"},
        {"event", "SuccessToRegister", "extra"},
        {"event", "Connecting"},
        {"event", "Connecting", "one"},
        {"event", "ProvisionalResponse", "0", "1x", "Ringing"},
        {"event", "IncomingCall", "id", "name", "user", "from"},
        {"event", "SuccessToConnect", "0", "host", ""},
        {"event", "AgentFailed", "from the engine"},
    };
    TRecordingSipListener listener;
    for (const QByteArrayList& message : cases) {
        SCOPED_TRACE(message.join(' ').toStdString());
        EXPECT_FALSE(SipEngineEvents::Deliver(message, listener));
    }
    EXPECT_TRUE(listener.Heard.isEmpty());
}

TEST(SipEngineServer, RequestsReachTheAgentAndBadOnesAreRefusedWithoutACall) {
    TFakeSipUserAgent agent;
    agent.Inputs = {"USB Phone", "板载声卡"};
    // Port 5060 counts as taken and 5061 as free, which decides the two Initialize cases.
    agent.SipPortBusy = [](int port) { return port == 5060; };
    SipEngineServer server(agent);
    struct Case {
        QByteArrayList Request;
        QByteArrayList Reply;
        QByteArray Call;  // what the agent recorded; empty: nothing
    };
    // A reply carries the request's number, then 1 or 0 for the outcome, the error code, and any
    // results, such as the two device names. A missing, surplus or non-numeric argument and an
    // unknown or absent operation all give 33. An empty Call alone does not prove that the agent
    // was left out, as the device query leaves no record either.
    const std::vector<Case> cases = {
        {{"call", "1", "Initialize", "127.0.0.1", "5061", "Desk", "8001", "pbx", "", "pw", "7", "10"},
         {"reply", "1", "1", "0"},
         "Initialize 5061"},
        {{"call", "3", "OpenLine", "0", "127.0.0.1", "7000"}, {"reply", "3", "1", "0"}, "OpenLine 0 7000"},
        {{"call", "4", "InputDeviceNames"}, {"reply", "4", "1", "0", "USB Phone", "板载声卡"}, ""},
        {{"call", "5", "Connect", "0", "8005", "-1", "-1"}, {"reply", "5", "1", "0"}, "Connect 0 8005 -1 -1"},
        {{"call", "2", "Initialize", "127.0.0.1", "5060", "Desk", "8001", "pbx", "", "pw", "7", "10"},
         {"reply", "2", "0", "11"},
         ""},
        {{"call", "6", "OpenLine", "0", "127.0.0.1"}, {"reply", "6", "0", "33"}, ""},
        {{"call", "7", "OpenLine", "zero", "127.0.0.1", "7000"}, {"reply", "7", "0", "33"}, ""},
        {{"call", "8", "RegisterToProxy", "60", "more"}, {"reply", "8", "0", "33"}, ""},
        {{"call", "9", "Format", "/"}, {"reply", "9", "0", "33"}, ""},
        {{"call", "10"}, {"reply", "10", "0", "33"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Request.join(' ').toStdString());
        // Clearing per case keeps an earlier call from hiding one that a refused request let
        // through.
        agent.Calls.clear();
        EXPECT_EQ(server.Answer(c.Request), c.Reply);
        EXPECT_EQ(agent.Calls.join('|'), c.Call);
    }
    // The last two numbers of the request are 7 and 10; finding 10 here shows that the fields were
    // not shifted.
    EXPECT_EQ(agent.LastAccount.KeepAliveSeconds, 10);
    EXPECT_EQ(agent.LastAccount.Password, "pw");
}

// The desk's check that the engine still answers: a ping is answered with its number, in turn with the
// answers to requests; a ping without its number is no request and closes the connection.
TEST(SipEngineServer, APingIsAnsweredInTurnAndABrokenOneClosesTheConnection) {
    TFakeSipUserAgent agent;
    SipEngineServer server(agent);
    bool closed = false;
    server.OnClosed = [&] { closed = true; };
    int ends[2];
    // A connected pair joins both ends inside the test without a socket name: the desk takes the
    // first end and the server the second.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    QLocalSocket desk;
    ASSERT_TRUE(desk.setSocketDescriptor(ends[0]));
    ASSERT_TRUE(server.Open(ends[1]));
    // All three go out together, with a refused call between the pings, so the order of the
    // answers can be checked.
    desk.write(Encode({"ping", "7"}) + Encode({"call", "1", "Format", "/"}) + Encode({"ping", "8"}));
    desk.flush();
    SipEngineFrameReader reader;
    std::vector<QByteArrayList> answers;
    // Answers may arrive in several reads; the reader holds an unfinished frame until the next
    // pass.
    ASSERT_TRUE(WaitUntil([&] {
        reader.Append(desk.readAll());
        for (const QByteArrayList& message : ReadAll(reader)) answers.push_back(message);
        return answers.size() >= 3;
    }));
    EXPECT_EQ(answers,
              (std::vector<QByteArrayList>{{"pong", "7"}, {"reply", "1", "0", "33"}, {"pong", "8"}}));
    // A call refused with 33 leaves the connection open, unlike the ping without a number that
    // follows.
    EXPECT_FALSE(closed);
    desk.write(Encode({"ping"}));
    desk.flush();
    EXPECT_TRUE(WaitUntil([&] { return closed; }));
}

}  // namespace
