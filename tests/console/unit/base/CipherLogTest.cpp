#include "console/base/Cipher.h"
#include "console/base/Log.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <thread>

TEST(MD5HexUpper, RfcVectors) {
    EXPECT_EQ(MD5HexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Des, FipsVectorAndPadding) {
    const QByteArray key = QByteArray::fromHex("0123456789ABCDEF");
    // First block of the FIPS 81 example; the second block is the padding block.
    EXPECT_TRUE(DesEncryptHex("Now is t", key).startsWith("3FA40E8A984D4815"));
    EXPECT_EQ(DesEncryptHex("Now is t", key).size(), 32);
    EXPECT_EQ(DesEncryptHex("", "k").size(), 16);
    EXPECT_EQ(DesEncryptStr("1234567", "k").size(), 8);
}

TEST(Des, RoundTripAndShortKeysPadWithZeros) {
    const QByteArray text = "secret\xD5\xC5";
    EXPECT_EQ(DesDecryptHex(DesEncryptHex(text, "key"), "key"), text);
    EXPECT_EQ(DesEncryptHex(text, "key"), DesEncryptHex(text, QByteArray("key\0\0\0\0\0", 8)));
    EXPECT_EQ(DesEncryptHex(text, "12345678"), DesEncryptHex(text, "12345678-ignored"));
    EXPECT_EQ(DesDecryptHex("", "key"), "");
    EXPECT_EQ(DesDecryptHex(DesEncryptHex("odd", "k") + "F", "k"), "odd");  // trailing odd digit ignored
}

TEST(Des, ErrorsCarryTheSystemMessages) {
    try {
        DesDecryptHex("0G", "k");
        FAIL();
    } catch (const TCipherError& e) {
        EXPECT_STREQ(e.what(), "Error: not a Hex String");
    }
    try {
        DesEncryptStr(QByteArray("a\0", 2), "k");
        FAIL();
    } catch (const TCipherError& e) {
        EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
    }
}

TEST(Des, WrongKeyGivesGarbageNotAnErrorButStrictFormRefuses) {
    const QByteArray hex = DesEncryptHex("password", "right");
    EXPECT_NO_THROW(DesDecryptHex(hex, "wrong"));
    QByteArray plain = "untouched";
    EXPECT_TRUE(DesDecryptHexStrict(hex, "right", plain));
    EXPECT_EQ(plain, "password");
    plain = "untouched";
    for (const QByteArray& bad : {QByteArray("XYZ"), QByteArray("ABCD"), hex.left(16), QByteArray()}) {
        EXPECT_FALSE(DesDecryptHexStrict(bad, "right", plain)) << bad.constData();
    }
    EXPECT_EQ(plain, "untouched");
}

TEST(TLog, WritesEntriesBehindExistingContent) {
    TTempClientFolder folder;
    folder.Write("log.txt", "old\r\n");
    {
        TLog log(folder.File("log.txt"));
        ASSERT_TRUE(log.IsOpen());
        log.WriteLine("first");
        log.WriteLine(QByteArray("\xD5\xC5 second"));
    }
    const QByteArray content = folder.Read("log.txt");
    const QRegularExpression shape(
        QString::fromLatin1("^old\r\n===\\d{4}-\\d{2}-\\d{2} "
                            "\\d{2}:\\d{2}:\\d{2}===\r\nfirst\r\n===[^=]+===\r\n\xD5\xC5 second\r\n$"));
    EXPECT_TRUE(shape.match(QString::fromLatin1(content)).hasMatch()) << content.constData();
}

TEST(TLog, AHugeEntryKeepsItsFirstPart) {
    TTempClientFolder folder;
    // A double-byte character across the cut stays whole: the cut comes before it.
    QByteArray huge = QByteArray(TLog::kMaxEntryBytes - 1, 'a') + "\xD5\xC5" + QByteArray(1024 * 1024, 'b');
    {
        TLog log(folder.File("log.txt"));
        log.WriteLine(huge);
        log.WriteLine("next");
    }
    const QByteArray content = folder.Read("log.txt");
    EXPECT_LT(content.size(), TLog::kMaxEntryBytes + 200);
    EXPECT_TRUE(content.contains(QByteArray(TLog::kMaxEntryBytes - 1, 'a') + "\r\n... (" +
                                 QByteArray::number(huge.size()) + " bytes in all)\r\n"));
    EXPECT_FALSE(content.contains("\xD5"));
    EXPECT_TRUE(content.endsWith("===\r\nnext\r\n"));
}

TEST(TLog, MissingFolderAndSecondWriterDropEntriesSilently) {
    TTempClientFolder folder;
    TLog missing(folder.File("no/such/folder/log.txt"));
    EXPECT_FALSE(missing.IsOpen());
    missing.WriteLine("dropped");

    TLog first(folder.File("held.txt"));
    TLog second(folder.File("held.txt"));
    EXPECT_TRUE(first.IsOpen());
    EXPECT_FALSE(second.IsOpen());
    second.WriteLine("dropped");
    EXPECT_FALSE(folder.Read("held.txt").contains("dropped"));
}

TEST(TLog, EntriesFromTwoThreadsStayWhole) {
    TTempClientFolder folder;
    {
        TLog log(folder.File("threads.txt"));
        auto writer = [&log](char c) {
            for (int i = 0; i < 500; ++i) log.WriteLine(QByteArray(200, c));
        };
        std::thread a(writer, 'a'), b(writer, 'b');
        a.join();
        b.join();
    }
    const QByteArray content = folder.Read("threads.txt");
    const auto lines = content.split('\n');
    int entries = 0;
    for (const auto& line : lines) {
        if (line.startsWith("===") || line.isEmpty()) continue;
        EXPECT_TRUE(line == QByteArray(200, 'a') + "\r" || line == QByteArray(200, 'b') + "\r");
        ++entries;
    }
    EXPECT_EQ(entries, 1000);
}

// Entries are held and go to the file together, each whole and in order: at a flush, as soon as the log
// holds its fill, and when the log closes.
TEST(TLog, HeldEntriesReachTheFileOnFlushWhenFullAndOnClosing) {
    TTempClientFolder folder;
    const QByteArray full(TLog::kHeldBytes, 'x');
    {
        TLog log(folder.File("log.txt"));
        log.WriteLine("first");
        log.Flush();
        EXPECT_TRUE(folder.Read("log.txt").endsWith("===\r\nfirst\r\n"));
        log.WriteWhole(full);
        EXPECT_TRUE(folder.Read("log.txt").endsWith("===\r\n" + full + "\r\n"));
        log.WriteLine("last");
    }
    const QByteArray content = folder.Read("log.txt");
    EXPECT_TRUE(content.endsWith("===\r\nlast\r\n"));
    EXPECT_EQ(content.count("==="), 6);  // three entries, each head with two marks
    EXPECT_LT(content.indexOf("first"), content.indexOf(full));
}

// Without a flush the entries reach the file within the flush interval of the first of them.
TEST(TLog, HeldEntriesReachTheFileWithoutAFlush) {
    TTempClientFolder folder;
    TLog log(folder.File("log.txt"));
    log.WriteLine("on its own");
    log.WriteLine("and its neighbour");
    // Waits far beyond the interval (a loaded machine) and goes on as soon as the entries are there.
    const QDeadlineTimer deadline(30000);
    while (!folder.Read("log.txt").contains("and its neighbour") && !deadline.hasExpired()) QThread::msleep(20);
    const QByteArray content = folder.Read("log.txt");
    EXPECT_TRUE(content.contains("===\r\non its own\r\n===")) << content.constData();
    EXPECT_TRUE(content.endsWith("===\r\nand its neighbour\r\n")) << content.constData();
}
