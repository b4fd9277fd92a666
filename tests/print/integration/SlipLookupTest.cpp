/*
 * Runs several look-ups on a delivery slip and a car slip that share one test desk, and compares
 * the box each look-up leaves behind. Scripted replies are queued on the testbed first, each bound
 * to a route and an order ID; a table then pairs a form and an ID with the exact GBK message
 * expected, or with none.
 */
#include "print/CarDeliveryForm.h"
#include "print/DeliveryForm.h"
#include "print/integration/PrintFixture.h"

#include <QJsonObject>

namespace {

constexpr char kDeliveryRoute[] = "qkair/index.php?ctl=client&act=getdelivery";
constexpr char kCarRoute[] = "qkair/index.php?ctl=car&act=getcardelivery";

}  // namespace

// A look-up that finds no order leaves an empty slip; the agent is told so, with the server's answer as it
// came (long, odd and empty answers alike), while a found order shows no message.
TEST_F(PrintFixture, ALookUpThatFindsNoOrderSaysSoWithTheServersAnswerWhole) {
    TDeliveryForm delivery(desk, 2);
    TCarDeliveryForm car(desk);
    const QString odd = "ERROR: " + QString(5000, 'x') + QString::fromUtf8("订单不存在 <b>&amp;\" \t末尾");
    const auto answer = [this](const char* route, const char* id, const QString& body) {
        QJsonObject reply = ScriptedReply(route, body);
        // Anchored at both ends, so the reply scripted for 8888 answers the command ID:8888 and
        // leaves the look-ups of 9999 and the demo orders to the testbed's own answers.
        reply["cmd"] = QStringLiteral("^ID:%1$").arg(QLatin1String(id));
        testbed.AddReply(reply);
    };
    answer(kDeliveryRoute, "8888", odd);
    answer(kCarRoute, "7777", "<state>OK</state><orderid></orderid><drivername> </drivername>");
    // One filled tag is enough for the slip to count as found, so this reply must raise no box.
    answer(kDeliveryRoute, "6666", "<id>6666</id>");

    struct Case {
        const char* What;
        TSlipForm* Form;
        const char* Id;
        QByteArray Message;  // empty: none
    };
    const Case cases[] = {
        {"delivery slip, empty answer", &delivery, "9999", G("没有查到订单 ID:9999")},
        {"car slip, error answer", &car, "9999", G("没有查到订单 ID:9999\n服务器答复：ERROR: 订单不存在")},
        {"delivery slip, long odd answer", &delivery, "8888",
         G("没有查到订单 ID:8888\n服务器答复：") + QStringToGbk(odd.trimmed())},
        {"car slip, tags without values", &car, "7777",
         G("没有查到订单 ID:7777\n服务器答复：") +
             "<state>OK</state><orderid></orderid><drivername> </drivername>"},
        {"delivery slip, one value", &delivery, "6666", {}},
        {"delivery slip, demo order", &delivery, "1001", {}},
        {"car slip, demo order", &car, "20001", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // All cases use the same desk; without clearing, the count of one below would include
        // earlier boxes.
        desk.Messages.clear();
        c.Form->GetData("ID", c.Id, true);
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(desk.Messages.isEmpty());
            continue;
        }
        ASSERT_EQ(desk.Messages.size(), 1);
        EXPECT_EQ(desk.Messages[0].first, G("提示"));
        EXPECT_EQ(desk.Messages[0].second, c.Message);
    }
}
