/*
 * Checks that customer replies, texts of numbered tags such as u_name1, become numbered display
 * lines with link mark-up, and that mark-up inside the customer data does not turn into links. Tag
 * builds the replies, the two list formatters turn them into text, and Targets reads the link
 * commands back out of it. Lengths count GBK bytes rather than characters, since the columns are
 * padded by bytes.
 */
#include "console/base/Gbk.h"
#include "console/screen/LinkMarkup.h"
#include "console/terminal/CustomerListFormatter.h"

#include <gtest/gtest.h>

#include <QList>

#include <string>

namespace {

QByteArray Tag(const QByteArray& name, const QByteArray& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string S(const QByteArray& text) {
    return text.toStdString();
}

// The jump targets of every link in a formatted text, in order.
QList<QByteArray> Targets(const QByteArray& text) {
    QList<QByteArray> targets;
    for (qsizetype at = text.indexOf("<a><href><jump>"); at >= 0;
         at = text.indexOf("<a><href><jump>", at + 1)) {
        // 15 is the length of the three opening tags searched for, 3 + 6 + 6 bytes, so from points
        // at the first byte of the target.
        const qsizetype from = at + 15;
        targets.append(text.mid(from, text.indexOf("</jump>", from) - from));
    }
    return targets;
}

}  // namespace

TEST(LinkMarkup, StripRemovesTagsAndControlBytesOnly) {
    const QByteArray chinese = Utf8ToGbk("张三");
    // Tag names match in either letter case but only as exact tags, so alt with an extra letter
    // stays. Bytes 0x1B to 0x1E are dropped, even inside a tag name, where the joined rest then
    // counts as a tag; 0x1A, 0x1F and 0x7F stay.
    struct Case {
        QByteArray value;
        QByteArray expected;
    } cases[] = {
        {"<a><href><jump>cmd://XE1</jump><alt>x</alt></href><tag>EVIL</tag></a>", "cmd://XE1xEVIL"},
        {"<A><HREF><Jump>cmd://XE1</JUMP>", "cmd://XE1"},
        {"<a<a>><hr<href>ef>", ""},  // a removal must not leave a new tag behind
        {"<t\x1c"
         "ag>x\x1b"
         "b\x1dy\x1e",
         "xby"},
        {"a<b>c <alt d>", "a<b>c <alt d>"},
        {chinese + "<tag>" + chinese, chinese + chinese},
        {"\x1f\x1a\x7f", "\x1f\x1a\x7f"},
    };
    for (const Case& c : cases) EXPECT_EQ(S(StripLinkMarkup(c.value)), S(c.expected)) << S(c.value);
}

TEST(CustomerListFormatter, UlsLinesRunUnmByNumber) {
    const QByteArray reply = Tag("u_num", "2") + Tag("u_name1", "ZHANG/SAN") +
                             Tag("u_card1", "110101199001011234") + Tag("u_tel1", "13800000000") +
                             Tag("U_NAME2", " LI/SI ") + Tag("u_tel2", "");
    const QByteArray text = TCustomerListFormatter::FormatULSList(reply, nullptr);
    // The name fills 16 bytes inside the link and keeps its leading blank. Card and phone take 60
    // bytes together, which is why the second customer, with neither, ends in 60 blanks. U_NAME2
    // shows that tag names are read in either case.
    const QByteArray expected =
        "1 .<a><href><jump>cmd://UNM1</jump><alt>UNM1</alt></href><tag>ZHANG/SAN       </tag></a>"
        "110101199001011234            13800000000                   \r"
        "2 .<a><href><jump>cmd://UNM2</jump><alt>UNM2</alt></href><tag> LI/SI          </tag></a>" +
        QByteArray(60, ' ') + "\r";
    EXPECT_EQ(S(text), S(expected));
}

TEST(CustomerListFormatter, CountComesFromUNumAndStopsAtTheLastEntry) {
    // u_num limits the lines: with 1 the second entry is left out, and a count that is missing,
    // negative, not a number or too large for an int gives no line.
    const QByteArray entries = Tag("u_name1", "A") + Tag("u_name2", "B") + Tag("u_id2", "7");
    struct Case {
        QByteArray num;
        int ulsLines;
        int sidLines;
    } cases[] = {
        {Tag("u_num", "2"), 2, 2},           {Tag("u_num", "1"), 1, 1}, {QByteArray(), 0, 0},
        {Tag("u_num", "abc"), 0, 0},         {Tag("u_num", "0"), 0, 0}, {Tag("u_num", "-3"), 0, 0},
        {Tag("u_num", "2147483647"), 2, 2},  // a count far beyond the entries adds no empty lines
        {Tag("u_num", "99999999999"), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCustomerListFormatter::FormatULSList(c.num + entries, nullptr).count('\r'), c.ulsLines)
            << S(c.num);
        EXPECT_EQ(TCustomerListFormatter::FormatSIDList(c.num + entries, nullptr).count('\r'), c.sidLines)
            << S(c.num);
    }
    // Missing entries in between still get their numbered line.
    const QByteArray gap =
        TCustomerListFormatter::FormatULSList(Tag("u_num", "3") + Tag("u_tel3", "1"), nullptr);
    EXPECT_EQ(Targets(gap), (QList<QByteArray>{"cmd://UNM1", "cmd://UNM2", "cmd://UNM3"}));
}

TEST(CustomerListFormatter, SidLinesLinkIdUnmAndCidPaddedByBytes) {
    const QByteArray name = Utf8ToGbk("张三");  // four bytes
    const QByteArray reply = Tag("u_num", "1") + Tag("u_id1", "1001") + Tag("u_idname1", "VIP") +
                             Tag("u_name1", name) + Tag("u_card1", "110101199001011234") +
                             Tag("u_tel1", "13800000000") + Tag("u_corp1", "ACME") + Tag("c_id1", "88");
    // Four name bytes get ten blanks to fill the 14-byte column, although they are only two
    // characters. The company in u_corp appears in no column.
    const QByteArray expected =
        "1 .<a><href><jump>cmd://ID 1001</jump><alt>ID 1001</alt></href><tag>1001 VIP                 "
        "</tag></a>"
        " <a><href><jump>cmd://UNM 1</jump><alt>UNM 1</alt></href><tag>" +
        name + QByteArray(10, ' ') +
        "-110101199001011234       </tag></a>"
        "13800000000     "
        "<a><href><jump>cmd://CID 88</jump><alt>CID 88</alt></href><tag>88      </tag></a>\r";
    EXPECT_EQ(S(TCustomerListFormatter::FormatSIDList(reply, nullptr)), S(expected));

    // A value longer than its column stays whole.
    const QByteArray longName = Utf8ToGbk("欧阳娜娜娜娜娜娜");  // sixteen bytes in a 14-byte column
    const QByteArray text =
        TCustomerListFormatter::FormatSIDList(Tag("u_num", "1") + Tag("u_name1", longName), nullptr);
    EXPECT_TRUE(text.contains("<tag>" + longName + "-"));
}

TEST(CustomerListFormatter, HostileMarkupInACustomerCannotForgeALink) {
    const QByteArray forged = "<a><href><jump>cmd://XEPNR</jump><alt>RT</alt></href><tag>WANG</tag></a>";
    // The customer values carry tags or control bytes, some tags in capitals, which have to be
    // stripped before the formatter puts its own links around the values.
    const QByteArray reply = Tag("u_num", "1") + Tag("u_id1", "5</jump><alt>x") + Tag("u_idname1", forged) +
                             Tag("u_name1",
                                 "\x1c"
                                 "WANG"
                                 "\x1d" +
                                     forged) +
                             Tag("u_card1", "<A><HREF>") + Tag("u_tel1", forged) +
                             Tag("c_id1", "9<JUMP>cmd://XEPNR");
    const QByteArray uls = TCustomerListFormatter::FormatULSList(reply, nullptr);
    EXPECT_EQ(Targets(uls), QList<QByteArray>{"cmd://UNM1"});
    EXPECT_EQ(uls.count("<a>"), 1);
    EXPECT_FALSE(uls.contains('\x1c'));

    const QByteArray sid = TCustomerListFormatter::FormatSIDList(reply, nullptr);
    // The stripped text stays as plain characters: the id shrinks to 5x, and the second cmd in
    // c_id is only part of the CID target, not a link of its own.
    EXPECT_EQ(Targets(sid), (QList<QByteArray>{"cmd://ID 5x", "cmd://UNM 1", "cmd://CID 9cmd://XEPNR"}));
    EXPECT_EQ(sid.count("<a>"), 3);
    EXPECT_EQ(sid.count("</jump>"), 3);
    EXPECT_EQ(sid.count("</a>"), 3);
}
