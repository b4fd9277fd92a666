/*
 * Takes orders through the payment steps with two servers listening: the gateway that gets the
 * requests and the agency server that is told the outcome. Starting an order sends the policy
 * request and leaves the order in the shared client, so it has to come before the other steps. Pay
 * and draw notify the agency only after a successful reply that names the order's own record,
 * while PayAll notifies it even if the gateway refuses the job. The tests read the caption, text
 * and Close flag of an outcome and count the notices that arrived.
 */
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/bridge/WebBridge.h"
#include "console/payment/ChinaPNR.h"
#include "console/payment/PaymentSteps.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "support/GatewayPeer.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <memory>

namespace {

// The gateway and the agency server that learns the outcome, with the settings of a fresh client folder.
class PaymentStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Setting is global to the process, so loading it again keeps one test's changes, such as
        // CHINAPAYACCOUNT, out of the next.
        LoadSettings("QKClient.ini");
        ASSERT_TRUE(gateway.Start()) << gateway.Error().toStdString();
        ASSERT_TRUE(agency.Start()) << agency.Error().toStdString();
        log = std::make_unique<TLog>(folder.File("session.log"));
        session =
            std::make_unique<TQKClientCmd>("localhost", agency.Port(), nullptr, log.get(), kClientVersion);
        client.SetServer("127.0.0.1", QByteArray::number(gateway.Port()));
        client.CheckKey = gateway.CheckKey();
        client.Log = log.get();
        for (TAirlineWebSettings& airline : Setting.Airlines)
            if (airline.Section == "AIRLINE_HU") {
                airline.AIRLINE_LOGIN_ID = "hu-agent";
                airline.AIRLINE_LOGIN_PASSWD.Value = "hu-secret";
                airline.PNRWIN_ID = "hu-payer";
            }
    }

    // The airline code GS differs from the settings section AIRLINE_HU, so a test can tell the
    // code sent to the gateway from the account that the section supplies.
    TPaymentStart StartOrder() { return steps.Start({"GS", "AIRLINE_HU", "HX1234", "1200.00", "10001"}); }
    // The agency's payment-order notices received so far.
    QList<TTestbedRequest> Notices() const {
        QList<TTestbedRequest> notices;
        for (const TTestbedRequest& r : agency.Requests())
            if (r.QueryValue("ctl") == "pay") notices << r;
        return notices;
    }

    // Members are destroyed in reverse order. The log has to stay above the session and the
    // client, which are both given a plain pointer to it, and the client above the steps that work
    // through it.
    TTempClientFolder folder;
    TGatewayPeer gateway;
    TTestbed agency;
    std::unique_ptr<TLog> log;
    std::unique_ptr<TQKClientCmd> session;
    TChinaPNR client{"127.0.0.1", "6180"};
    // Has no agency session and serves to start orders. Tests that expect notices build a second
    // TPaymentSteps over the same client, which is where the started order is kept.
    TPaymentSteps steps{client, nullptr};
    const TPaymentForm form{"1", "op01", "pay123"};
};

TEST_F(PaymentStepsTest, StartSendsThePolicyRequestWithTheShopsAccount) {
    TPaymentStart start = StartOrder();
    EXPECT_TRUE(start.Ok);
    EXPECT_TRUE(start.Info.startsWith(Utf8ToGbk("返回代码:000000"))) << GbkToUtf8(start.Info).toStdString();
    EXPECT_EQ(start.Account, "hu-payer");
    const TGatewayRecord got = gateway.LastRequest();
    EXPECT_EQ(got.Value("AIRLINES"), "GS");
    EXPECT_EQ(got.Value("USERNAME"), "hu-agent");
    EXPECT_EQ(got.Value("B2BPSWD"), "hu-secret");
    EXPECT_EQ(got.Value("FACEVALUE"), "1200.00");
    EXPECT_EQ(client.Guid, "10001");

    Setting.CHINAPAYACCOUNT = "op-setting";
    EXPECT_EQ(StartOrder().Account, "op-setting");
    // A setting of blanks counts as none, so the account falls back to the section's PNRWIN_ID.
    Setting.CHINAPAYACCOUNT = "  ";
    EXPECT_EQ(StartOrder().Account, "hu-payer");
    // The passwords never reach the log.
    log->Flush();
    const QByteArray logged = folder.Read("session.log");
    // Shows that the log did record the request, without which the next check would pass on an
    // empty file.
    EXPECT_TRUE(logged.contains("B2B password given"));
    EXPECT_FALSE(logged.contains("hu-secret"));

    client.CheckKey.clear();
    start = StartOrder();
    EXPECT_FALSE(start.Ok);
    EXPECT_TRUE(start.Info.contains("CHINAPAY_CHECKKEY"));
}

TEST_F(PaymentStepsTest, PaySuccessReportsThePnrAndAmount) {
    TPaymentSteps reporting(client, session.get());
    StartOrder();
    const TPaymentOutcome outcome = reporting.Pay(form);
    EXPECT_EQ(outcome.Caption, Utf8ToGbk("提示--支付成功"));
    EXPECT_TRUE(outcome.Text.contains(Utf8ToGbk("状态:支付成功"))) << GbkToUtf8(outcome.Text).toStdString();
    EXPECT_FALSE(outcome.Close);
    ASSERT_EQ(Notices().size(), 1);
    EXPECT_EQ(Notices()[0].QueryValue("act"), "pnrwinoperatesetamt");
    EXPECT_EQ(Notices()[0].QueryValue("orderid"), "10001");
    EXPECT_EQ(Notices()[0].QueryValue("pnr"), "HX1234");
    // The amount is not the order's face value, which was sent as 1200.00.
    EXPECT_EQ(Notices()[0].QueryValue("amt"), "1176.00");
    log->Flush();
    EXPECT_FALSE(folder.Read("session.log").contains("pay123"));
}

TEST_F(PaymentStepsTest, RefusedOrFailedPaymentReportsNothing) {
    TPaymentSteps reporting(client, session.get());
    StartOrder();
    // Three ways to fail follow: a well-formed refusal, a reply cut short and a reply that is not
    // XML. The single check for notices at the end covers them all.
    gateway.Script("P", {{"outcome", "refusal"}});
    TPaymentOutcome outcome = reporting.Pay(form);
    EXPECT_EQ(outcome.Caption, Utf8ToGbk("提示"));
    EXPECT_TRUE(outcome.Text.contains(Utf8ToGbk("返回代码:000001")));
    EXPECT_FALSE(outcome.Close);

    gateway.Script("P", {{"shape", "truncated"}});
    outcome = reporting.Pay(form);
    EXPECT_EQ(outcome.Caption, Utf8ToGbk("提示"));
    EXPECT_TRUE(outcome.Text.startsWith(Utf8ToGbk("支付网关的应答不完整")));

    gateway.Script("P", {{"body", "not xml"}});
    outcome = reporting.Pay(form);
    EXPECT_EQ(outcome.Caption, Utf8ToGbk("提示"));
    EXPECT_TRUE(outcome.Text.startsWith(Utf8ToGbk("应答不是正确的XML文档：")));
    EXPECT_TRUE(Notices().isEmpty());
}

TEST_F(PaymentStepsTest, ASuccessReplyAboutAnotherRecordIsAFailureAndReportsNothing) {
    // Long enough to show that the message names the reply's record uncut.
    const QString longPnr = QString("Z").repeated(300);
    // Each body claims success with code 000000 and status 02 and carries both an amount and a
    // ticket, so it serves the pay and the draw step alike; only the record element varies.
    const auto reply = [](const QString& pnr) {
        return "<result><respone>000000</respone><status>02</status>" + pnr +
               "<message>支付成功</message><ordid>PAY1</ordid><amt>1176.00</amt>"
               "<draw><ticket><passenger>张三</passenger><ticketno>781-1</ticketno></ticket></draw></result>";
    };
    const struct {
        const char* Name;
        const char* Type;
        QString PnrElement;
        QByteArray Shown;  // the reply's record as the message names it
    } cases[] = {
        {"another record", "P", "<pnrno>ZZ9999</pnrno>", "ZZ9999"},
        {"a long one", "P", "<pnrno>" + longPnr + "</pnrno>", longPnr.toLatin1()},
        {"an empty one", "P", "<pnrno></pnrno>", ""},
        {"none named", "P", "", ""},
        {"another record issued", "D", "<pnrno>ZZ9999</pnrno>", "ZZ9999"},
        {"none named issued", "D", "", ""},
    };
    TPaymentSteps reporting(client, session.get());
    StartOrder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        gateway.Script(c.Type, {{"body", reply(c.PnrElement)}});
        const TPaymentOutcome outcome = QByteArray(c.Type) == "P" ? reporting.Pay(form) : reporting.Draw();
        EXPECT_EQ(outcome.Caption, Utf8ToGbk("提示"));
        EXPECT_FALSE(outcome.Close);
        EXPECT_TRUE(outcome.Text.startsWith(Utf8ToGbk("支付网关的应答不属于本订单，没有向服务器报告。")))
            << GbkToUtf8(outcome.Text).toStdString();
        // The line end makes the comparison exact: with an empty or absent record nothing may
        // follow the colon.
        EXPECT_TRUE(outcome.Text.contains(Utf8ToGbk("应答的PNR：") + c.Shown + "\r\n"))
            << GbkToUtf8(outcome.Text).toStdString();
        EXPECT_TRUE(outcome.Text.contains(Utf8ToGbk("本订单 10001 的PNR：HX1234")));
        // The gateway's own text follows in full.
        EXPECT_TRUE(outcome.Text.contains(Utf8ToGbk("返回代码:000000")))
            << GbkToUtf8(outcome.Text).toStdString();
        EXPECT_TRUE(Notices().isEmpty());
    }

    // The order's own record, written in small letters and with blanks, is this order's payment.
    gateway.Script("P", {{"body", reply("<pnrno> hx1234 </pnrno>")}});
    EXPECT_EQ(reporting.Pay(form).Caption, Utf8ToGbk("提示--支付成功"));
    // The cases above left no notice, so this one belongs to the accepted payment.
    ASSERT_EQ(Notices().size(), 1);
    EXPECT_EQ(Notices()[0].QueryValue("orderid"), "10001");
}

TEST_F(PaymentStepsTest, DrawSuccessReportsTheTicketsAndCloses) {
    TPaymentSteps reporting(client, session.get());
    StartOrder();
    TPaymentOutcome outcome = reporting.Draw();
    EXPECT_EQ(outcome.Caption, Utf8ToGbk("提示--出票成功"));
    EXPECT_TRUE(outcome.Close);
    ASSERT_EQ(Notices().size(), 1);
    const TTestbedRequest notice = Notices()[0];
    EXPECT_EQ(notice.QueryValue("act"), "pnrwinoperatesetremit");
    EXPECT_EQ(notice.QueryValue("drawresult"), "000000");
    // Each ticket is written as number, blank, passenger and semicolon, in GBK.
    EXPECT_EQ(notice.QueryValue("des"), Utf8ToGbk("781-2345678901 张三;781-2345678902 李四;"));

    gateway.Script("D", {{"outcome", "refusal"}});
    outcome = reporting.Draw();
    EXPECT_EQ(outcome.Caption, Utf8ToGbk("提示"));
    EXPECT_FALSE(outcome.Close);
    // Still the notice of the first draw; the refused one adds none.
    EXPECT_EQ(Notices().size(), 1);
}

TEST_F(PaymentStepsTest, PayAllReportsTheOrderThenSubmitsTheJob) {
    TPaymentSteps reporting(client, session.get());
    StartOrder();
    // Small letters are accepted too; the peer's usual answer is QUERY_VALID.
    gateway.Script("Q", {{"body", "query_valid"}});
    TPaymentOutcome outcome = reporting.PayAll(form, "http://r.example/n.php");
    EXPECT_EQ(outcome.Caption, Utf8ToGbk("提示"));
    EXPECT_EQ(outcome.Text, Utf8ToGbk("网电出票请求已经提交，请稍后查询"));
    EXPECT_TRUE(outcome.Close);
    ASSERT_EQ(Notices().size(), 1);
    EXPECT_EQ(Notices()[0].QueryValue("act"), "pnrwinoperate");
    EXPECT_EQ(Notices()[0].QueryValue("orderid"), "10001");
    EXPECT_EQ(gateway.LastRequest().Value("RETURL"), "http://r.example/n.php");

    gateway.Script("Q", {{"outcome", "refusal"}});
    outcome = reporting.PayAll(form, "http://r.example/n.php");
    // On a refusal the gateway's own word becomes the text, and Close is set all the same.
    EXPECT_EQ(outcome.Text, "QUERY_INVALID");
    EXPECT_TRUE(outcome.Close);

    // Without a check key neither the agency server nor the gateway hears of it.
    client.CheckKey.clear();
    const qsizetype sent = gateway.Requests().size();
    outcome = reporting.PayAll(form, "http://r.example/n.php");
    EXPECT_TRUE(outcome.Text.contains("CHINAPAY_CHECKKEY"));
    // One from each of the two runs above. The refused run counts as well, because its notice does
    // not depend on the gateway's answer.
    EXPECT_EQ(Notices().size(), 2);
    EXPECT_EQ(gateway.Requests().size(), sent);
}

}  // namespace
