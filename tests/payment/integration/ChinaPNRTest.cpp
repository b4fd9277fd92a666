/*
 * Sends the payment requests to a gateway peer on the loopback address and checks both ends: the
 * record the peer made of a request, and the text or error the client gives back. The client keeps
 * the order given with the policy request, and the pay, draw and query requests take their order
 * data from there. What the peer answers to one kind of request can be scripted by its type
 * letter, which is how refusals, broken replies and odd status codes are produced.
 */
#include "console/base/Gbk.h"
#include "console/payment/ChinaPNR.h"
#include "support/GatewayPeer.h"
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

class ChinaPNRTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gateway.Start()) << gateway.Error().toStdString();
        // The client member is built before the peer has a port, so the address from its
        // initializer is replaced here.
        client.SetServer("127.0.0.1", QByteArray::number(gateway.Port()));
        client.CheckKey = gateway.CheckKey();
    }

    // Request I for the order of the worked example.
    bool Policy(QByteArray& reply) {
        return client.RequestPolicy("G77", "MU", "HX1234", "1000", "", "agent01", "secret", reply);
    }

    TGatewayPeer gateway;
    TChinaPNR client{"127.0.0.1", "6180"};
};

TEST_F(ChinaPNRTest, PolicyRequestReachesTheGatewayAsTheWorkedExample) {
    QByteArray reply;
    ASSERT_TRUE(Policy(reply)) << GbkToUtf8(client.Error()).toStdString();
    const TGatewayRecord got = gateway.LastRequest();
    EXPECT_TRUE(got.CheckOk) << got.Problem.toStdString();
    // The prefix is 0 and then the length of the body: 156 bytes from VERSION up to the last digit
    // of ChkValue.
    EXPECT_EQ(got.Frame,
              "0156VERSION=10&REQTYPE=I&PNRNO=HX1234&AIRLINES=MU&FACEVALUE=1000&AGENTPCT=&USERNAME=agent01&"
              "B2BPSWD=secret&RSV1=&RSV2=&ChkValue=9553C1A85C867BE855F1A0904E45B390");
    EXPECT_TRUE(reply.startsWith(Gbk("返回代码:000000\r\n状态:已经入库\r\nPNR编码:HX1234\r\n")))
        << GbkToUtf8(reply).toStdString();
    EXPECT_TRUE(reply.contains(Gbk("=============政策列表=============\r\n政策：\r\n票面价:1000\r\n")));
    EXPECT_EQ(client.Guid, "G77");
    EXPECT_EQ(client.PnrNo, "HX1234");
}

TEST_F(ChinaPNRTest, PayDrawAndQueryActOnTheOrderOfThePolicyRequest) {
    QByteArray reply;
    ASSERT_TRUE(Policy(reply));
    ASSERT_TRUE(client.RequestPay("2", "op01", "pay123", reply));
    TGatewayRecord got = gateway.LastRequest();
    EXPECT_TRUE(got.CheckOk) << got.Problem.toStdString();
    EXPECT_EQ(got.Type, "P");
    EXPECT_EQ(got.Value("PNRNO"), "HX1234");
    EXPECT_EQ(got.Value("PAYTYPE"), "2");
    EXPECT_EQ(got.Value("CPNROper"), "op01");
    // The operator's password goes out as its upper-case MD5 digest. The next check searches the
    // whole frame, so the plain text may not slip in through another field.
    EXPECT_EQ(got.Value("CPNRPSWD"), "D97E14E2584BC7DD74EAB37EFAD0E471");
    EXPECT_FALSE(got.Frame.contains("pay123"));
    // The pay reply comes back as the gateway's XML, not as the readable lines that the policy
    // request yields.
    EXPECT_EQ(GbkToUtf8(reply).contains("<status>02</status>"), true);

    ASSERT_TRUE(client.RequestDraw(reply));
    got = gateway.LastRequest();
    EXPECT_TRUE(got.CheckOk) << got.Problem.toStdString();
    EXPECT_EQ(got.Value("USERNAME"), "agent01");

    // The order id and the face value are not passed here; G77 and 1000 below can only come from
    // the policy request.
    ASSERT_TRUE(client.RequestQuery({}, "1", "op01", "pay123", "http://r.example/n.php", {}, reply));
    got = gateway.LastRequest();
    EXPECT_TRUE(got.CheckOk) << got.Problem.toStdString();
    EXPECT_EQ(got.Value("GUID"), "G77");
    EXPECT_EQ(got.Value("FACEVALUE"), "1000");
    EXPECT_EQ(got.Value("RETURL"), "http://r.example/n.php");
    EXPECT_EQ(reply, "QUERY_VALID");
    EXPECT_EQ(gateway.Requests().size(), 4);
}

TEST_F(ChinaPNRTest, RepliesInEveryShape) {
    struct Case {
        const char* shape;
        bool ok;
        const char* error;  // the start of the message of a failure
    };
    const Case cases[] = {
        {"normal", true, ""},
        {"blanks", true, ""},
        {"slow", true, ""},
        {"truncated", false, "支付网关的应答不完整("},
        {"garbage", false, "支付网关的应答长度无效。"},
        {"empty", false, "支付网关的应答为空。"},
        // A body of zero bytes only is read up to its first zero: nothing, which is no reply either.
        {"zeros", false, "支付网关的应答为空。"},
        {"close", false, "支付网关没有应答。"},
        {"stall", false, "支付网关应答超时。"},
        {"silent", false, "支付网关应答超时。"},
    };
    // The stall and silent cases last until this limit runs out, so a larger value lengthens the
    // test, while the slow case must still succeed under it.
    client.TimeoutMs = 1500;
    QByteArray reply;
    ASSERT_TRUE(Policy(reply));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        gateway.Script("D", {{"shape", c.shape}});
        // A failed request must leave the caller's buffer alone, which this marker shows.
        QByteArray raw = "kept";
        EXPECT_EQ(client.RequestDraw(raw), c.ok) << GbkToUtf8(client.Error()).toStdString();
        if (c.ok) {
            EXPECT_TRUE(raw.startsWith("<?xml")) << raw.toStdString();
            EXPECT_TRUE(raw.endsWith("</result>"));
        } else {
            EXPECT_EQ(raw, "kept");
            // Only the start is compared, because a message may go on with details, as the one for
            // a truncated reply does after its bracket.
            EXPECT_TRUE(client.Error().startsWith(Gbk(c.error))) << GbkToUtf8(client.Error()).toStdString();
        }
    }
}

TEST_F(ChinaPNRTest, RefusalAndStatusCodesReadAsText) {
    QByteArray reply;
    struct Case {
        QJsonObject answer;
        const char* line;
    };
    const Case cases[] = {
        {{{"outcome", "refusal"}}, "返回代码:000001\r\n返回信息:账户余额不足，交易被拒绝\r\n"},
        {{{"status", "01"}}, "状态:已经入库\r\n"},
        {{{"status", "02"}}, "状态:支付成功\r\n"},
        {{{"status", "03"}}, "状态:出票完成\r\n"},
        {{{"status", "09"}}, "状态:09\r\n"},
    };
    for (const Case& c : cases) {
        gateway.Script("I", c.answer);
        // True means that a reply arrived and could be read. A refusal is such a reply, so it is
        // recognised by the code in the text, not by the result.
        ASSERT_TRUE(Policy(reply)) << GbkToUtf8(client.Error()).toStdString();
        EXPECT_TRUE(reply.contains(Gbk(c.line))) << GbkToUtf8(reply).toStdString();
    }
    // The missing end tag of result makes this reply fail; the ampersand alone would not, since it
    // is dropped before parsing.
    gateway.Script("I", {{"body", "<result><message>A & B</message>"}});
    EXPECT_FALSE(Policy(reply));
    EXPECT_TRUE(client.Error().startsWith(Gbk("应答不是正确的XML文档：")));
}

TEST_F(ChinaPNRTest, WrongCheckKeyIsRejectedByTheGateway) {
    client.CheckKey = "000000";
    QByteArray reply;
    // The exchange itself works, so the result is true; the rejection is only visible in the
    // answer's code 900001.
    ASSERT_TRUE(Policy(reply));
    EXPECT_FALSE(gateway.LastRequest().CheckOk);
    EXPECT_TRUE(reply.contains(Gbk("返回代码:900001"))) << GbkToUtf8(reply).toStdString();
}

TEST_F(ChinaPNRTest, NothingIsSentWithoutCheckKeyOrWithAValueThatBreaksTheBody) {
    QByteArray reply;
    client.CheckKey.clear();
    EXPECT_FALSE(Policy(reply));
    EXPECT_TRUE(client.Error().contains("CHINAPAY_CHECKKEY"));
    // The order is taken all the same: the window shows why nothing was sent.
    EXPECT_EQ(client.PnrNo, "HX1234");

    client.CheckKey = gateway.CheckKey();
    EXPECT_FALSE(client.RequestPolicy("G77", "MU", "HX1234", "1000", "", "agent01", "se&cret", reply));
    EXPECT_TRUE(client.Error().contains("B2BPSWD")) << GbkToUtf8(client.Error()).toStdString();
    EXPECT_FALSE(client.Error().contains("se&cret"));
    // Covers both attempts above: the one without a key and the one with the ampersand.
    EXPECT_TRUE(gateway.Requests().isEmpty());

    // "=" inside a value adds no field: it is sent as it is, and the gateway checks it.
    ASSERT_TRUE(client.RequestPolicy("G77", "MU", "HX1234", "1000", "", "agent01", "se=cret==", reply))
        << GbkToUtf8(client.Error()).toStdString();
    const TGatewayRecord got = gateway.LastRequest();
    EXPECT_TRUE(got.CheckOk) << got.Problem.constData();
    EXPECT_EQ(got.Value("B2BPSWD"), "se=cret==");
    EXPECT_TRUE(got.Body.contains("&B2BPSWD=se=cret==&")) << got.Body.constData();
}

TEST_F(ChinaPNRTest, UnreachableGatewayIsAFailureWithAMessage) {
    client.SetServer("127.0.0.1", QByteArray::number(FreeLoopbackPort()));
    QByteArray raw = "kept";
    EXPECT_FALSE(client.RequestDraw(raw));
    EXPECT_EQ(raw, "kept");
    EXPECT_TRUE(client.Error().startsWith(Gbk("无法连接支付网关 127.0.0.1:")));
    // A port that is not a number is reported as such, not as a failed connection.
    client.SetServer("127.0.0.1", "port");
    EXPECT_FALSE(client.RequestDraw(raw));
    EXPECT_TRUE(client.Error().startsWith(Gbk("支付网关端口无效：")));
}

}  // namespace
