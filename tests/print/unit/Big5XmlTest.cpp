#include "print/Big5Xml.h"

#include <gtest/gtest.h>

// 中 is A4A4 in Big5; the simplified 张 (U+5F20) and 属 (U+5C5E) are not in it.
TEST(Big5XmlTest, ACharacterBig5LacksIsWrittenAsItsPlaceAllows) {
    const struct {
        const char* Xml;  // UTF-8
        QByteArray Big5;
    } cases[] = {
        {"<a>中张</a>", "<a>\xA4\xA4&#24352;</a>"},
        {"<a b=\"张\" c='x>张'/>", "<a b=\"&#24352;\" c='x>&#24352;'/>"},
        // A CDATA section is ended before the reference and reopened after it, never left empty.
        {"<a><![CDATA[中张<b>]]></a>", "<a><![CDATA[\xA4\xA4]]>&#24352;<![CDATA[<b>]]></a>"},
        {"<a><![CDATA[张]]></a>", "<a>&#24352;</a>"},
        {"<a><![CDATA[张张&]]>张</a>", "<a>&#24352;&#24352;<![CDATA[&]]>&#24352;</a>"},
        {"<a><![CDATA[]]]]><![CDATA[>张]]></a>", "<a><![CDATA[]]]]><![CDATA[>]]>&#24352;</a>"},
        // Names take the code in hexadecimal, the same wherever the name stands.
        {"<张 属=\"1\">x</张>", "<_x5F20_ _x5C5E_=\"1\">x</_x5F20_>"},
        {"<a>&张;</a>", "<a>&_x5F20_;</a>"},
        {"<?张 中张?><!--张-->", "<?_x5F20_ \xA4\xA4_x5F20_?><!--&#24352;-->"},
        {"<!DOCTYPE a [<!ENTITY 张 \"张&张;\"><!--'张-->]><a>&张;</a>",
         "<!DOCTYPE a [<!ENTITY _x5F20_ \"&#24352;&_x5F20_;\"><!--'&#24352;-->]><a>&_x5F20_;</a>"},
        {"<a>\xF0\x9F\x98\x80</a><\xF0\x9F\x98\x80/>", "<a>&#128512;</a><_x1F600_/>"},
        // Nothing to escape: the same bytes.
        {"<?xml version=\"1.0\" encoding=\"big5\"?><a x='1'>&amp;<![CDATA[<&>]]></a>",
         "<?xml version=\"1.0\" encoding=\"big5\"?><a x='1'>&amp;<![CDATA[<&>]]></a>"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        EXPECT_EQ(XmlToBig5(QString::fromUtf8(c.Xml)), c.Big5);
    }
}

TEST(Big5XmlTest, ABrokenDocumentIsWrittenWithoutLosingText) {
    EXPECT_EQ(XmlToBig5(QString::fromUtf8("<a><![CDATA[x张")), "<a><![CDATA[x]]>&#24352;<![CDATA[");
    EXPECT_EQ(XmlToBig5(QString::fromUtf8("<a b=\"张")), "<a b=\"&#24352;");
    EXPECT_EQ(XmlToBig5(QString::fromUtf8("张<")), "&#24352;<");
}
