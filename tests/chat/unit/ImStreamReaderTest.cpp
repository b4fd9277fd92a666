#include "ImStreamReader.h"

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
    if (reader.HasPending()) packets << reader.TakePending();
    return packets;
}

}  // namespace

TEST(ImStreamReaderTest, PacketsSplitOrJoinedAcrossReadsAreNeitherLostNorMerged) {
    const QByteArray stream = kLogin + kList + kMsg + kLogin;
    const QList<QByteArray> expected{kLogin, kList, kMsg, kLogin};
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
    EXPECT_EQ(reader.TakePending(), "<O>MSG</O><U>c</U>");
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
    EXPECT_EQ(ReadInPieces(gbk + kLogin, 1), (QList<QByteArray>{gbk, kLogin}));
}

TEST(ImStreamReaderTest, AnElementThatNeverClosesIsDroppedOnceTooLarge) {
    TImStreamReader reader;
    reader.Feed("<O>NOTICE</O><C>");
    const QByteArray chunk(64 * 1024, 'x');
    for (qsizetype sent = 0; sent <= TImStreamReader::kMaxElementBytes; sent += chunk.size())
        reader.Feed(chunk);
    EXPECT_GT(reader.DroppedBytes(), TImStreamReader::kMaxElementBytes);
    EXPECT_FALSE(reader.HasPending());
    // The stream goes on with the next packet.
    EXPECT_EQ(reader.Feed("</C>" + kLogin), QList<QByteArray>{kLogin});
}
