/*
 * Checks both directions of the packet text: the TImPacket functions that build outgoing packets,
 * and Read, which turns a received one into fields. Outgoing text is compared byte for byte, so
 * the order of elements and the empty ones count. Read takes the elements in any order.
 */
#include "chat/ImPacket.h"
#include "console/base/Cipher.h"

#include <gtest/gtest.h>

TEST(ImPacketTest, OutgoingPacketsHaveTheirElementsInProtocolOrder) {
    EXPECT_EQ(TImPacket::Login("u1", MD5HexUpper("pw"), true),
              "<O>LOGIN</O><U>u1</U><C>" + MD5HexUpper("pw") + "</C><M>S</M>");
    // Login takes the password as a digest made by the caller. The flag only decides whether M
    // holds S or stays empty; the element is sent either way.
    EXPECT_EQ(TImPacket::Login("u1", "D", false), "<O>LOGIN</O><U>u1</U><C>D</C><M></M>");
    EXPECT_EQ(TImPacket::Logout("u1"), "<O>LOGOUT</O><U>u1</U>");
    EXPECT_EQ(TImPacket::ReqFriendList("u1"), "<O>REQFRIENDLIST</O><U>u1</U><C></C>");
    EXPECT_EQ(TImPacket::AddFriend("u1", "u2", "G"), "<O>ADDFRIEND</O><U>u1</U><T>u2</T><C>G</C>");
    EXPECT_EQ(TImPacket::AddFriendOk("u1", "u2", "x"), "<O>ADDFRIENDOK</O><U>u1</U><T>u2</T><C>x</C>");
    EXPECT_EQ(TImPacket::DelFriend("u1", "u2"), "<O>DELFRIEND</O><U>u1</U><T>u2</T><C></C>");
    EXPECT_EQ(TImPacket::MoveFriend("u1", "u2", "G"), "<O>MOVEFRIEND</O><U>u1</U><T>u2</T><C>G</C>");
    EXPECT_EQ(TImPacket::Status("u1", 5), "<O>STATUS</O><U>u1</U><C>5</C>");
    EXPECT_EQ(TImPacket::Msg("u1", "CO", "hi", "3"), "<O>MSG</O><U>u1</U><T>CO</T><C>hi</C><F>3</F>");
    // The digest of the GBK password bytes, upper case.
    EXPECT_EQ(MD5HexUpper("demo"), "FE01CE2A7FBAC8FAFAED7C982A04E229");
}

TEST(ImPacketTest, ReadsTheFirstElementOfEachNameInAnyOrderAndCase) {
    // The second C is ignored. Tag names match in any case, even when T is closed by a lower-case
    // t, while values keep their case.
    const TImPacket p = TImPacket::Read("<f>2</f><c>one</c><O>msg</O><u>bob</u><C>two</C><T>me</t>");
    EXPECT_EQ(p.Operation, "msg");
    EXPECT_EQ(p.User, "bob");
    EXPECT_EQ(p.Target, "me");
    EXPECT_EQ(p.Content, "one");
    EXPECT_EQ(p.FaceIndex, 2);
}

TEST(ImPacketTest, FaceIsZeroUnlessItIsAnInteger) {
    const struct {
        const char* packet;
        int face;
    } cases[] = {
        {"<O>MSG</O><F>7</F>", 7},
        {"<O>MSG</O><F>x7</F>", 7},  // hexadecimal, as the platform's integer
                                     // conversion reads it
        {"<O>MSG</O><F>smile</F>", 0},
        {"<O>MSG</O><F></F>", 0},
        {"<O>MSG</O>", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TImPacket::Read(c.packet).FaceIndex, c.face) << c.packet;
}

TEST(ImPacketTest, AValueEndsAtItsFirstClosingTagAndMayHoldOtherTags) {
    // The stray b and the second closing tag are skipped, and reading goes on to F.
    const TImPacket cut = TImPacket::Read("<O>MSG</O><C>a</C>b</C><F>1</F>");
    EXPECT_EQ(cut.Content, "a");
    EXPECT_EQ(cut.FaceIndex, 1);
    // Reading resumes behind the closing C, so the O inside the content is not taken for the
    // operation.
    const TImPacket markup = TImPacket::Read("<C><O>x</O> <b>bold</b></C><O>NOTICE</O>");
    EXPECT_EQ(markup.Operation, "NOTICE");
    EXPECT_EQ(markup.Content, "<O>x</O> <b>bold</b>");
}
