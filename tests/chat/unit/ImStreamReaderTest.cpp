/*
 * Feeds byte streams to TImStreamReader and checks which packets come out and when. The reader
 * finds the borders from the elements: a packet ends once it has what its operation can carry, or
 * where an element name repeats. Feed returns the packets finished so far and keeps the rest, and
 * Finish gives out the last one unless the stream broke off inside it. DroppedBytes counts lost
 * packet data, not text skipped between packets.
 */
#include "chat/ImStreamReader.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kLogin = "<O>LOGIN</O><C>OK</C>";
const QByteArray kList = "<O>FRIENDLIST</O><C>A:1:u1:X:Y;</C>";
const QByteArray kMsg = "<O>MSG</O><U>bob</U><T>me</T><C>hi <b>there</b></C><F>2</F>";

// Feeds the stream in pieces of the given size and ends it; returns every packet in order.
QList<QByteArray> ReadInPieces(const QByteArray& stream, int pieceSize) {
    TImStreamReader reader;
    QList<QByteArray> packets;
    for (qsizetype i = 0; i < stream.size(); i += pieceSize) packets << reader.Feed(stream.mid(i, pieceSize));
    // A message without face or a packet of unknown operation is held back until the next one
    // begins, so at the end only Finish can give it out.
    const QByteArray last = reader.Finish();
    if (!last.isEmpty()) packets << last;
    return packets;
}

}  // namespace

TEST(ImStreamReaderTest, PacketsSplitOrJoinedAcrossReadsAreNeitherLostNorMerged) {
    const QByteArray stream = kLogin + kList + kMsg + kLogin;
    const QList<QByteArray> expected{kLogin, kList, kMsg, kLogin};
    // Size 1 puts a read border at every byte, and 1000 hands over the whole stream at once.
    for (int pieceSize : {1, 2, 3, 5, 7, 16, 1000})
        EXPECT_EQ(ReadInPieces(stream, pieceSize), expected) << pieceSize;
}

TEST(ImStreamReaderTest, APacketIsWholeOnceItCarriesWhatItsOperationNeeds) {
    TImStreamReader reader;
    EXPECT_TRUE(reader.Feed("<O>MSG</O><U>bob</U><T>me</T>").isEmpty());
    EXPECT_TRUE(reader.HasPending());
    EXPECT_TRUE(reader.Feed("<C>hi</C>").isEmpty());  // the face may still come
    EXPECT_EQ(reader.Feed("<F>1</F>"), QList<QByteArray>{"<O>MSG</O><U>bob</U><T>me</T><C>hi</C><F>1</F>"});
    EXPECT_FALSE(reader.HasPending());
    // Elements in another order, names in lower case.
    EXPECT_EQ(reader.Feed("<c>ok</c><o>login</o>"), QList<QByteArray>{"<c>ok</c><o>login</o>"});
}

TEST(ImStreamReaderTest, ARepeatedElementBeginsTheNextPacket) {
    TImStreamReader reader;
    // A message without face: it ends where the next packet begins.
    const QList<QByteArray> packets = reader.Feed("<O>MSG</O><U>a</U><T>b</T><C>1</C><O>MSG</O><U>c</U>");
    EXPECT_EQ(packets, QList<QByteArray>{"<O>MSG</O><U>a</U><T>b</T><C>1</C>"});
    // This message has no content, but its elements are closed, so Finish gives it out as it
    // stands. The reader can be fed again afterwards.
    EXPECT_EQ(reader.Finish(), "<O>MSG</O><U>c</U>");
    // An unknown operation keeps its elements until the next packet begins.
    EXPECT_TRUE(reader.Feed("<O>PING</O><C>x</C>").isEmpty());
    EXPECT_EQ(reader.Feed("<O>LOGIN</O><C>OK</C>"), (QList<QByteArray>{"<O>PING</O><C>x</C>", kLogin}));
}

TEST(ImStreamReaderTest, BytesOutsideElementsAreSkipped) {
    TImStreamReader reader;
    const QList<QByteArray> packets = reader.Feed("\r\n junk <<x <1> </C>" + kLogin + " \n");
    EXPECT_EQ(packets, QList<QByteArray>{kLogin});
    EXPECT_FALSE(reader.HasPending());
}

TEST(ImStreamReaderTest, GbkTextStaysWhole) {
    const QByteArray gbk = "<O>NOTICE</O><C>\xCF\xB5\xCD\xB3\xCC\xE1\xD0\xD1</C>";  // 系统提醒
    // Each two-byte character is split between two reads. Neither byte of a GBK pair can be an
    // opening angle bracket, so a search for tags cannot match inside a character.
    EXPECT_EQ(ReadInPieces(gbk + kLogin, 1), (QList<QByteArray>{gbk, kLogin}));
}

TEST(ImStreamReaderTest, AnUnclosedTagBetweenPacketsLosesNothingThatFollows) {
    TImStreamReader reader;
    // The packet after the stray tag is whole at once: nothing waits for a closing tag that never comes.
    const QList<QByteArray> both{"<O>NOTICE</O><C>see</C>", kLogin};
    EXPECT_EQ(reader.Feed("<O>NOTICE</O><C>see</C> and <b>bold" + kLogin), both);
    // The end tags inside kMsg could close the stray c and O, which would swallow its beginning.
    // The strays have to be given up so that kMsg comes out whole.
    EXPECT_EQ(reader.Feed(" <c>ode <O>x" + kMsg), QList<QByteArray>{kMsg});
    EXPECT_EQ(reader.DroppedBytes(), 0);
}

TEST(ImStreamReaderTest, AnElementOfItsPacketHoldsAnyTextUpToItsClosingTag) {
    // Here the packet has already begun, so unlike a stray tag between packets, C takes everything
    // up to its closing tag, the inner O and the open b included.
    const QByteArray notice = "<O>NOTICE</O><C>a <O>b</O> <b>c</C>";
    EXPECT_EQ(ReadInPieces(notice + kLogin, 1), (QList<QByteArray>{notice, kLogin}));
}

TEST(ImStreamReaderTest, AnElementThatNeverClosesIsDroppedWithItsPacketOnceTooLarge) {
    TImStreamReader reader;
    reader.Feed("<O>NOTICE</O><C>");
    const QByteArray chunk(64 * 1024, 'x');
    // The loop stops only after more than kMaxElementBytes have gone in, whatever the chunk size.
    for (qsizetype sent = 0; sent <= TImStreamReader::kMaxElementBytes; sent += chunk.size())
        reader.Feed(chunk);
    EXPECT_GT(reader.DroppedBytes(), TImStreamReader::kMaxElementBytes);
    EXPECT_FALSE(reader.HasPending());
    // The stream goes on with the next packet.
    EXPECT_EQ(reader.Feed("</C>" + kLogin), QList<QByteArray>{kLogin});
}

TEST(ImStreamReaderTest, TheEndOfTheStreamDropsAPacketItCutOff) {
    const struct {
        const char* stream;
        const char* last;  // what Finish gives
        bool dropped;
    } cases[] = {
        {"<O>MSG</O><U>a</U><T>b</T><C>x</C>", "<O>MSG</O><U>a</U><T>b</T><C>x</C>", false},
        {"<O>MSG</O><U>a</U><T>b</T><C>x</C> <b>stray", "<O>MSG</O><U>a</U><T>b</T><C>x</C>", false},
        {"<O>MSG</O><U>a</U><T>b</T><C>x", "", true},
        {"<O>MSG</O><U>a</U><T>b</T><C>x</C><F", "", true},
        {"<O>MSG</O><U>a</U><T>b</T><C>x</C><", "", true},
        {"<O>LOGIN</O><C>O", "", true},
        {"<O>LOGI", "", true},
        {"no packet at all", "", false},
    };
    // An open b tag is no part of the message before it, which therefore survives. A cut-off F, or
    // a lone opening bracket that may become one, leaves the packet unfinished, and it is dropped
    // and counted.
    for (const auto& c : cases) {
        TImStreamReader reader;
        EXPECT_TRUE(reader.Feed(c.stream).isEmpty()) << c.stream;
        EXPECT_EQ(reader.Finish(), QByteArray(c.last)) << c.stream;
        EXPECT_EQ(reader.DroppedBytes() > 0, c.dropped) << c.stream;
        EXPECT_FALSE(reader.HasPending());
    }
}
