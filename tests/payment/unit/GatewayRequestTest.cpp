/*
 * Checks how requests are put together as bytes, without sending any. A factory function per
 * request type lays out the fields in their fixed order, Body appends the check value computed
 * with the given key, and Frame puts the length in front. RefusedField names a field whose value
 * would break the body and is empty when there is none.
 */
#include "console/payment/GatewayRequest.h"

#include <gtest/gtest.h>

namespace {

constexpr char kKey[] = "123456";
// MD5HexUpper of the payment password "pay123".
constexpr char kPasswordDigest[] = "D9E954F6F2A4BAEA3DEA5668B367B4EE";

TEST(GatewayRequest, WorkedPolicyExample) {
    const TGatewayRequest request = TGatewayRequest::Policy("HX1234", "MU", "1000", "", "agent01", "secret");
    EXPECT_EQ(TGatewayRequest::Frame(request.Body(kKey)),
              "0156VERSION=10&REQTYPE=I&PNRNO=HX1234&AIRLINES=MU&FACEVALUE=1000&AGENTPCT=&USERNAME=agent01&"
              "B2BPSWD=secret&RSV1=&RSV2=&ChkValue=9553C1A85C867BE855F1A0904E45B390");
}

TEST(GatewayRequest, BodiesAndCheckValuesOfEveryType) {
    struct Case {
        const char* name;
        TGatewayRequest request;
        const char* key;
        QByteArray body;
    };
    // The whole body is compared, so a changed order, a dropped empty field or a check value made
    // with another key shows up here. The password digest is passed in ready made; hashing is not
    // the factories' work.
    const Case cases[] = {
        {"policy with agent percentage", TGatewayRequest::Policy("ABC123", "CA", "880.00", "3", "u", "p"),
         "654321",
         "VERSION=10&REQTYPE=I&PNRNO=ABC123&AIRLINES=CA&FACEVALUE=880.00&AGENTPCT=3&USERNAME=u&B2BPSWD=p&"
         "RSV1=&RSV2=&ChkValue=012CF1EFCEA442BC76DCC588436B7D84"},
        // The empty field between PARTNERCODE and RSV1 is sent as it is.
        {"pay", TGatewayRequest::Pay("HX1234", "MU", "agent01", "secret", "1", "op01", kPasswordDigest), kKey,
         QByteArray("VERSION=10&REQTYPE=P&PNRNO=HX1234&AIRLINES=MU&USERNAME=agent01&B2BPSWD=secret&PAYTYPE=1&"
                    "CPNROper=op01&CPNRPSWD=") +
             kPasswordDigest + "&PARTNERCODE=01&&RSV1=&RSV2=&ChkValue=30762B32FF954979E09D170288A317B6"},
        {"draw", TGatewayRequest::Draw("HX1234", "MU", "agent01", "secret"), kKey,
         "VERSION=10&REQTYPE=D&PNRNO=HX1234&AIRLINES=MU&USERNAME=agent01&B2BPSWD=secret&RSV1=&RSV2=&"
         "ChkValue=1A863DD1B50BECC8CF651718CC131923"},
        {"query",
         TGatewayRequest::Query("HX1234", "G77", "MU", "1000", "", "agent01", "secret", "2", "op01",
                                kPasswordDigest, "http://r.example/n.php", ""),
         kKey,
         QByteArray("VERSION=10&REQTYPE=Q&PNRNO=HX1234&GUID=G77&AIRLINES=MU&FACEVALUE=1000&AGENTPCT=&"
                    "USERNAME=agent01&B2BPSWD=secret&PAYTYPE=2&CPNROper=op01&CPNRPSWD=") +
             kPasswordDigest +
             "&RETURL=http://r.example/n.php&PARTNERCODE=01&AIRLINEINFO=&RSV1=&RSV2=&"
             "ChkValue=DEE9062297900F37812FD0849996AEE8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.Body(c.key), c.body);
        EXPECT_EQ(c.request.RefusedField(), "");
    }
}

TEST(GatewayRequest, FrameLengthHasNoLeadingZeros) {
    struct Case {
        int size;
        QByteArray prefix;
    };
    // The prefix is a 0 followed by the plain decimal length, so its width grows with the body: 99
    // gives 099 and 1000 gives 01000.
    for (const Case& c : {Case{99, "099"}, Case{150, "0150"}, Case{1000, "01000"}}) {
        const QByteArray body(c.size, 'x');
        EXPECT_EQ(TGatewayRequest::Frame(body), c.prefix + body) << c.size;
    }
}

TEST(GatewayRequest, ValuesThatWouldBreakTheBodyAreRefused) {
    // The ampersand separates fields and is refused like the two line break characters; blanks,
    // percent signs, equals signs and Chinese text go through.
    const struct {
        const char* value;
        bool refused;
    } cases[] = {{"a&b", true},   {"a\rb", true},    {"a\nb", true}, {"a b", false},
                 {"张三", false}, {"a+b%20", false}, {"a=b", false}, {"==", false}};
    for (const auto& c : cases) {
        QByteArray value(c.value);
        EXPECT_EQ(TGatewayRequest::Draw("HX1234", "MU", value, "secret").RefusedField(),
                  c.refused ? "USERNAME" : "")
            << c.value;
    }
    // The length is given because the constructor would otherwise stop at the zero byte and hand
    // over just "se".
    EXPECT_EQ(TGatewayRequest::Draw("HX1234", "MU", "agent", QByteArray("se\0cret", 7)).RefusedField(),
              "B2BPSWD");
}

}  // namespace
