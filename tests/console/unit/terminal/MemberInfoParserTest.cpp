/*
 * Checks how a member record, a text of tagged values, is written into a booking as elements such
 * as NM1, CT and REMARK. Each test fills a TSDList through the parser and reads the elements back
 * by name or count. The passenger count set beforehand matters: with one passenger the name and
 * identity number are written, with two they are left out.
 */
#include "console/base/Gbk.h"
#include "console/pnr/SDList.h"
#include "console/terminal/MemberInfoParser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

QByteArray Element(const QByteArray& name, const QByteArray& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

std::map<std::string, std::string> Elements(const TSDList& pnr) {
    // One entry per name: a repeated element would overwrite the earlier one unseen, which is why
    // the replaced contact is also counted with CountElement.
    std::map<std::string, std::string> elements;
    for (const QByteArray& line : pnr.Lines())
        elements[TSDList::ElementName(line).toStdString()] = TSDList::ElementText(line).toStdString();
    return elements;
}

const QByteArray kFullRecord =
    Element("u_id", " 1001 ") + Element("u_name1", "ZHANG/SAN") + Element("u_card1", "110101199001011234") +
    Element("u_fcard", "CA123456") + Element("u_tel", "022-1234") + Element("u_mobile", "13800000000") +
    Element("u_addr", "/1800/./TIANJIN") + Element("u_corp", "ACME") + Element("c_id", "88") +
    Element("c_account", "X") + Element("remark", "\r\nVIP GUEST\r\n");

}  // namespace

TEST(MemberInfoParser, OnePassengerGetsNameAndIdentityNumber) {
    TSDList pnr;
    pnr.PassengerCount = 1;
    pnr.Airline = "CA";
    TMemberInfoParser::ParseMemberInfo(kFullRecord, pnr, nullptr);
    // CT takes the mobile number, not u_tel, which appears only in NOUSE. Blanks around the id and
    // line breaks around the remark are gone.
    const std::map<std::string, std::string> expected = {
        {"NM1", "ZHANG/SAN"},    {"SSR FOID1", "SSR FOID CA HK/110101199001011234/P1"},
        {"CT", "13800000000"},   {"ADDR", "ADDR/1800/./TIANJIN"},
        {"CID", "CID:88"},       {"ID", "ID:1001"},
        {"REMARK", "VIP GUEST"}, {"NOUSE", "ACME ZHANG/SAN[1001] 022-1234 13800000000 110101199001011234"},
        {"VIP", "VIP:CA123456"},
    };
    EXPECT_EQ(Elements(pnr), expected);
}

TEST(MemberInfoParser, SeveralPassengersGetNoNameButTheOtherElements) {
    TSDList pnr;
    pnr.PassengerCount = 2;
    pnr.AddElement("CT", "OLD");
    TMemberInfoParser::ParseMemberInfo(kFullRecord, pnr, nullptr);
    const auto elements = Elements(pnr);
    EXPECT_EQ(elements.count("NM1"), 0u);
    EXPECT_EQ(elements.count("SSR FOID1"), 0u);
    EXPECT_EQ(elements.at("CT"), "13800000000");  // replaced, not added
    EXPECT_EQ(pnr.CountElement("CT"), 1);
    for (const char* name : {"ADDR", "CID", "ID", "REMARK", "NOUSE", "VIP"})
        EXPECT_EQ(elements.count(name), 1u);
}

TEST(MemberInfoParser, MissingTagsChangeNothingAndPartialRecordsWriteWhatTheyHave) {
    TSDList pnr;
    pnr.PassengerCount = 1;
    TMemberInfoParser::ParseMemberInfo("<result>none</result>", pnr, nullptr);
    // A name of blanks and an empty card count as missing.
    TMemberInfoParser::ParseMemberInfo(Element("u_name1", "   ") + Element("u_card1", ""), pnr, nullptr);
    EXPECT_EQ(pnr.Count(), 0);

    TMemberInfoParser::ParseMemberInfo(Element("u_tel", "022-1234"), pnr, nullptr);
    // NOUSE has fixed separators, so with only u_tel set the blanks and brackets around the empty
    // values remain. No CT arises, since that takes u_mobile.
    EXPECT_EQ(Elements(pnr), (std::map<std::string, std::string>{{"NOUSE", " [] 022-1234  "}}));
}

TEST(MemberInfoParser, MarkupInARecordIsRemoved) {
    TSDList pnr;
    pnr.PassengerCount = 1;
    const QByteArray name = Utf8ToGbk("王五");
    TMemberInfoParser::ParseMemberInfo(
        Element("u_name1", name + "<a><href><jump>cmd://XEPNR</jump><alt>x</alt></href><tag>!</tag></a>") +
            Element("remark",
                    "\x1c"
                    "NOTE"
                    "\x1d"),
        pnr, nullptr);
    const auto elements = Elements(pnr);
    // Only the tags go; the command text between them stays as plain characters of the name.
    EXPECT_EQ(elements.at("NM1"), (name + "cmd://XEPNRx!").toStdString());
    EXPECT_EQ(elements.at("REMARK"), "NOTE");
}
