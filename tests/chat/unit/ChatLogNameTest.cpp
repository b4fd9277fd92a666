/*
 * Checks how the two names of a chat become the name of its log file, and how TChatLog appends to
 * such a file. SafeChatLogNamePart makes one GBK name fit for the file system, and ChatLogFileName
 * joins the own and the peer's part. Names that are fit already stay as they are; the others get a
 * digest, so that different peers get different logs.
 */
#include "chat/ChatLog.h"
#include "chat/ChatLogName.h"
#include "console/base/Gbk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

}  // namespace

TEST(ChatLogName, NamesThatNeedNoChangeKeepTheirPlainFile) {
    const struct {
        QByteArray own, peer;
        const char* file;
    } cases[] = {
        {"me", "u1", "chat_me_u1.txt"},
        {"me", "CO", "chat_me_CO.txt"},
        {"me", "a_b", "chat_me_a_b.txt"},
        {"me", "_", "chat_me__.txt"},
        {"me", "a.b", "chat_me_a.b.txt"},
        {Gbk("张三"), Gbk("李四"), "chat_张三_李四.txt"},
        // A GBK name whose trail byte is "\" keeps its character.
        {"me", Gbk("乗"), "chat_me_乗.txt"},
        {"me", QByteArray(120, 'x'), nullptr},
    };
    for (const auto& c : cases) {
        // The null entry stands for the 120-letter name, which is still short enough to stay
        // unchanged.
        const QString expected = c.file ? QString::fromUtf8(c.file) : "chat_me_" + QString(120, 'x') + ".txt";
        EXPECT_EQ(ChatLogFileName(c.own, c.peer), expected) << c.peer.toStdString();
    }
}

TEST(ChatLogName, NamesThatHadToChangeNeverShareAFile) {
    const QByteArray longA = QByteArray(200, 'x') + "a", longB = QByteArray(200, 'x') + "b";
    // 100 characters of three UTF-8 bytes and one letter make 301 bytes. The two names differ only
    // in the last byte, which a plain cut to file name length would lose.
    const QByteArray chineseA = Gbk(QString(100, QChar(0x5F20)).toUtf8() + "a");
    const QByteArray chineseB = Gbk(QString(100, QChar(0x5F20)).toUtf8() + "b");
    const QList<QByteArray> names = {
        "a_b",
        "a/b",
        "a\\b",
        "a#b",
        "a\nb",
        QByteArray("a\0b", 3),
        "a\x7f"
        "b",
        "",
        "_",
        ".",
        "..",
        "_.",
        "../x",
        "_._x",
        longA,
        longB,
        chineseA,
        chineseB,
        // Bytes that are no GBK text decode to the same "?".
        "\xff\x30",
        "\xfe\x30",
        "?0",
    };
    QSet<QString> files;
    for (const QByteArray& name : names) {
        const QString part = SafeChatLogNamePart(name);
        EXPECT_FALSE(part.contains('/')) << part.toStdString();
        EXPECT_FALSE(part.contains(QChar(0))) << part.toStdString();
        EXPECT_NE(part, ".");
        EXPECT_NE(part, "..");
        EXPECT_LE(part.toUtf8().size(), kMaxChatLogNamePart) << part.toStdString();
        files.insert(ChatLogFileName("me", name));
    }
    // The set holds equal names once, so a smaller count means that two names collided.
    EXPECT_EQ(files.size(), names.size());
    // A changed name still reads as itself, with the digest behind it.
    EXPECT_TRUE(SafeChatLogNamePart("a/b").startsWith("a_b#"));
    // The three slashes and the first dot of each ".." turn into "_", so no step to a parent
    // folder is left.
    EXPECT_TRUE(SafeChatLogNamePart("../../etc/passwd").startsWith("_.__._etc_passwd#"));
    // Two of the longest names still make a name the file system takes.
    EXPECT_LE(QFile::encodeName(ChatLogFileName(chineseA, chineseB)).size(), 255);
}

TEST(ChatLog, EveryTextIsAppendedWholeAndNoFileStaysOpen) {
    TTempClientFolder folder;
    const QString path = folder.File("chat_me_bob.txt");
    const TChatLog log(path);
    const QByteArray huge(300 * 1024, 'h');
    for (const QByteArray& text : {QByteArray("first"), QByteArray(), huge, Gbk("第三 <a>x</a>")})
        EXPECT_TRUE(log.Append(text));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> entries = file.readAll().split('=');
    QList<QByteArray> texts;
    // Splitting at "=" leaves each text between two line ends: "\r\nfirst\r\n" gives "first", and
    // "\r\n\r\n" gives the empty text. Pieces without a leading line end are skipped. This works
    // only while no text above holds a "=".
    for (const QByteArray& entry : entries)
        if (entry.startsWith("\r\n")) texts << entry.mid(2).chopped(2);
    EXPECT_EQ(texts, (QList<QByteArray>{"first", "", huge, Gbk("第三 <a>x</a>")}));
    // Neither the read bit of the group nor that of other users may be set.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // The folder is gone: the entry is not written, and the caller hears of it.
    EXPECT_FALSE(TChatLog(folder.File("missing/chat.txt")).Append("x"));
}
