#include "console/base/Gbk.h"
#include "console/bridge/BridgeOrigin.h"
#include "console/bridge/PseudoUrl.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

// The prefix has to match at the very first character and include its separator. A leading blank,
// a single slash after cmd: or a missing colon therefore gives None, while a prefix with nothing
// behind it still counts.
TEST(ParsePseudoUrl, KindByPrefixIgnoringCase) {
    struct Case {
        const char* address;
        TPseudoUrlKind kind;
    };
    const Case cases[] = {
        {"cmd://RT ABC123", TPseudoUrlKind::Cmd},
        {"CMD://RT", TPseudoUrlKind::Cmd},
        {"cmd://", TPseudoUrlKind::Cmd},
        {"QKCLIENT:PRINTVOUCHER:12345", TPseudoUrlKind::QkClient},
        {"qkclient:printvoucher:12345", TPseudoUrlKind::QkClient},
        {"AIRLINEWEB:MU:HX1234", TPseudoUrlKind::AirlineWeb},
        {"airlineweb:", TPseudoUrlKind::AirlineWeb},
        {"PNRWIN:MU:HX1234:1200:77", TPseudoUrlKind::PnrWin},
        {"QKPHONE:13800138000", TPseudoUrlKind::QkPhone},
        {"qkphone:", TPseudoUrlKind::QkPhone},
        // Not pseudo-addresses: ordinary pages, prefixes without their separator, prefixes inside the text.
        {"http://agency.example/qkair/index.php?ctl=admin", TPseudoUrlKind::None},
        {"cmd:RT ABC123", TPseudoUrlKind::None},
        {"cmd:/RT", TPseudoUrlKind::None},
        {"QKCLIENT", TPseudoUrlKind::None},
        {"QKPHONE13800138000", TPseudoUrlKind::None},
        {" cmd://RT", TPseudoUrlKind::None},
        {"http://x/?go=cmd://RT", TPseudoUrlKind::None},
        {"", TPseudoUrlKind::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ParsePseudoUrl(Utf8(c.address)).Kind, c.kind) << c.address;
}

TEST(ParsePseudoUrl, CommandIsTheRestPercentDecodedFromUtf8IntoGbk) {
    struct Case {
        const char* address;
        QByteArray command;
    };
    const Case cases[] = {
        {"cmd://RT ABC123", "RT ABC123"},
        {"cmd://RTN/HX9999", "RTN/HX9999"},
        {"CMD://rt abc123", "rt abc123"},  // only the prefix ignores case
        {"cmd://", ""},
        {"cmd://RT%20ABC123", "RT ABC123"},
        {"cmd://AV PEKSHA+1", "AV PEKSHA+1"},  // a plus sign is a plus sign in an address
        {"cmd://RT %E5%BC%A0%E4%B8%89", Utf8ToGbk("RT 张三")},
        {"cmd://RT 张三", Utf8ToGbk("RT 张三")},
        {"cmd://RT%2", "RT%2"},  // broken escapes stay as written
        {"cmd://RT%ZZ1", "RT%ZZ1"},
        {"cmd://cmd://RT", "cmd://RT"},
    };
    for (const Case& c : cases) {
        const TPseudoUrl url = ParsePseudoUrl(Utf8(c.address));
        EXPECT_EQ(url.Kind, TPseudoUrlKind::Cmd) << c.address;
        EXPECT_EQ(url.Command, c.command) << c.address;
        EXPECT_TRUE(url.Fields.isEmpty());
    }
}

// Field 0 is the prefix word as typed, so the arguments start at index 1. A trailing colon adds an
// empty field: QKCLIENT:PRINTVOUCHER has two fields, and with a colon at the end it has three.
// Code that counts fields depends on that difference.
TEST(ParsePseudoUrl, FieldsAreTheAddressSplitAtEveryColonAsGiven) {
    struct Case {
        const char* address;
        QList<QByteArray> fields;
    };
    const Case cases[] = {
        {"QKCLIENT:PRINTVOUCHER:12345", {"QKCLIENT", "PRINTVOUCHER", "12345"}},
        {"qkclient:PrintVoucher:12345", {"qkclient", "PrintVoucher", "12345"}},
        {"QKCLIENT:PRINTVOUCHER", {"QKCLIENT", "PRINTVOUCHER"}},
        {"QKCLIENT:PRINTVOUCHER:", {"QKCLIENT", "PRINTVOUCHER", ""}},
        {"AIRLINEWEB:MU:HX1234:extra", {"AIRLINEWEB", "MU", "HX1234", "extra"}},
        {"PNRWIN:MU:HX1234:1200.00:77", {"PNRWIN", "MU", "HX1234", "1200.00", "77"}},
        {"QKPHONE: 138 0013%208000 ", {"QKPHONE", " 138 0013%208000 "}},  // no trimming, no decoding
        {"QKPHONE:", {"QKPHONE", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParsePseudoUrl(Utf8(c.address)).Fields, c.fields) << c.address;
    EXPECT_EQ(ParsePseudoUrl(Utf8("AIRLINEWEB:东航:HX1234")).Fields[1], Utf8ToGbk("东航"));
}

// Both lists are compared with their order, so entry n of one belongs to entry n of the other.
// Only cmd has slashes in its prefix; the others end in a single colon.
TEST(PseudoUrlSchemes, NameEveryPrefixInLowerCase) {
    EXPECT_EQ(PseudoUrlSchemes(), (QList<QByteArray>{"cmd", "qkclient", "airlineweb", "pnrwin", "qkphone"}));
    EXPECT_EQ(PseudoUrlPrefixes(),
              (QList<QByteArray>{"cmd://", "QKCLIENT:", "AIRLINEWEB:", "PNRWIN:", "QKPHONE:"}));
}

TEST(IsBridgeOriginAllowed, SameSchemeHostAndPortAsTheSessionOrAnAllowedOrigin) {
    struct Case {
        const char *origin, *session, *allowList;
        bool allowed;
    };
    const Case cases[] = {
        {"http://agency.example:8080", "http://agency.example:8080/", "", true},
        {"http://AGENCY.example:8080", "http://agency.EXAMPLE:8080/", "", true},
        {"http://agency.example", "http://agency.example:80/", "", true},  // default port left out
        {"https://agency.example", "https://agency.example:443/", "", true},
        {"http://127.0.0.1:41467", "http://127.0.0.1:41467/", "", true},
        {"http://agency.example:8081", "http://agency.example:8080/", "", false},
        {"https://agency.example:8080", "http://agency.example:8080/", "", false},
        {"http://localhost:8080", "http://127.0.0.1:8080/", "", false},
        {"http://agency.example.evil.example:8080", "http://agency.example:8080/", "", false},
        {"http://agency.example:8080", "", "", false},  // no session
        {"null", "http://agency.example:8080/", "", false},
        {"", "http://agency.example:8080/", "", false},
        {"file://", "http://agency.example:8080/", "", false},
        {"http://shop.example", "http://agency.example:8080/",
         "http://shop.example, https://pay.example:8443", true},
        {"https://pay.example:8443", "", "http://shop.example, https://pay.example:8443", true},
        {"https://pay.example", "", "http://shop.example, https://pay.example:8443", false},
        {"http://shop.example:81", "", "http://shop.example", false},
        {"http://shop.example", "", "http://shop.example/any/path", true},
        {"http://shop.example", "", ",,not an origin,", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBridgeOriginAllowed(Utf8(c.origin), c.session, c.allowList), c.allowed)
            << c.origin << " / " << c.session << " / " << c.allowList;
}
