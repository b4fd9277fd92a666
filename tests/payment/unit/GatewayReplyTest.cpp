/*
 * Feeds XML replies straight to two static parsers of TChinaPNR, without a connection. ParseReply
 * turns the elements it knows into labelled lines in document order, and ParseDrawReply collects
 * only the tickets with their passengers. Both take GBK bytes and report failure through their
 * result and an error text, so the helpers convert the UTF-8 literals on the way in and the parsed
 * text on the way out.
 */
#include "console/base/Gbk.h"
#include "console/payment/ChinaPNR.h"

#include <gtest/gtest.h>

namespace {

QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// Uses EXPECT because the fatal ASSERT form cannot be used in a function that returns a value.
QByteArray Text(const char* xmlUtf8) {
    QByteArray text, error;
    EXPECT_TRUE(TChinaPNR::ParseReply(Gbk(xmlUtf8), text, error)) << error.toStdString();
    return GbkToUtf8(text);
}

QByteArray Tickets(const char* xmlUtf8) {
    QByteArray text, error;
    EXPECT_TRUE(TChinaPNR::ParseDrawReply(Gbk(xmlUtf8), text, error)) << error.toStdString();
    return GbkToUtf8(text);
}

TEST(GatewayReply, ElementsBecomeLinesInDocumentOrder) {
    struct Case {
        const char* xml;
        const char* text;
    };
    // A known status code is translated, and pay is read in two ways: with child elements it opens
    // a section, with plain text it is the fee itself.
    const Case cases[] = {
        {"<r><respone>000000</respone><status>02</status><pnrno>ABC123</pnrno></r>",
         "返回代码:000000\r\n状态:支付成功\r\nPNR编码:ABC123\r\n"},
        {"<?xml version=\"1.0\" encoding=\"GBK\"?>\n<r>\n <status>01</status>\n <status>03</status>\n</r>",
         "状态:已经入库\r\n状态:出票完成\r\n"},
        // An unknown status code is shown as it is.
        {"<r><status>07</status></r>", "状态:07\r\n"},
        {"<r><policies><policy><facevalue>1000</facevalue><agentpct>2.5</agentpct></policy>"
         "<policy><facevalue>900</facevalue></policy></policies></r>",
         "=============政策列表=============\r\n政策：\r\n票面价:1000\r\n返点:2.5\r\n政策：\r\n票面价:"
         "900\r\n"},
        {"<r><pay><taxfee>50</taxfee><amt>980.00</amt></pay><pay>120</pay><ordid>O1</ordid></r>",
         "支付明细：\r\n税:50\r\namt:980.00\r\n支付费用:120\r\n单号:O1\r\n"},
        {"<r><draw><ticket><passenger>张三</passenger><ticketno>781-1</ticketno></ticket></draw></r>",
         "=============出票描述=============\r\n=============\r\n旅客:张三 票号:781-1\r\n"},
        // Unknown elements are skipped with their children; the root's own text is not read.
        {"<r><other><pnrno>X</pnrno></other><message>ok</message></r>", "返回信息:ok\r\n"},
        // The gateway's values are not escaped: an ampersand is dropped before parsing.
        {"<r><message>A&B</message></r>", "返回信息:AB\r\n"},
        {"<r/>", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.xml), c.text) << c.xml;
}

// A ticket is written only when its number is there: in the second reply the first ticket has just
// a passenger and yields nothing, and its name must not pass to the next ticket.
TEST(GatewayReply, DrawReplyListsTicketsWithTheirPassengers) {
    EXPECT_EQ(Tickets("<r><respone>000000</respone><draw>"
                      "<ticket><passenger>张三</passenger><ticketno>781-1</ticketno></ticket>"
                      "<ticket><passenger>李四</passenger><ticketno>781-2</ticketno></ticket></draw></r>"),
              "781-1 张三;781-2 李四;");
    // Each ticket starts without a passenger.
    EXPECT_EQ(Tickets("<r><draw><ticket><passenger>张三</passenger></ticket>"
                      "<ticket><ticketno>781-2</ticketno></ticket></draw></r>"),
              "781-2 ;");
}

TEST(GatewayReply, MalformedRepliesFailWithTheParsersMessage) {
    // In turn: no input, no element at all, an end tag that does not match, and a control
    // character that XML forbids.
    for (const char* raw : {"", "QUERY_VALID", "<r><message>x</r>", "<r>\x01</r>"}) {
        QByteArray text = "kept", error;
        EXPECT_FALSE(TChinaPNR::ParseReply(raw, text, error)) << raw;
        EXPECT_EQ(text, "kept");
        EXPECT_TRUE(error.startsWith(Gbk("应答不是正确的XML文档："))) << GbkToUtf8(error).toStdString();
        EXPECT_FALSE(TChinaPNR::ParseDrawReply(raw, text, error)) << raw;
    }
}

TEST(GatewayReply, ExternalEntitiesAreNeitherFetchedNorExpanded) {
    // The ampersands go before parsing, so an entity reference cannot survive; the declaration itself is
    // parsed without reaching the file.
    const QByteArray xml =
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r><message>&x;</message></r>";
    QByteArray text, error;
    ASSERT_TRUE(TChinaPNR::ParseReply(xml, text, error)) << error.toStdString();
    // Without its ampersand the reference is the plain text "x;", so no content of the file can
    // appear here.
    EXPECT_EQ(text, Gbk("返回信息:x;\r\n"));
}

}  // namespace
