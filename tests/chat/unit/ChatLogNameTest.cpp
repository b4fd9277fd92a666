#include "ChatLogName.h"
#include "Gbk.h"

#include <gtest/gtest.h>

TEST(ChatLogName, PeerNamesBecomeSafeFileNames) {
    const struct {
        QByteArray own, peer;
        const char* file;
    } cases[] = {
        {"me", "u1", "chat_me_u1.txt"},
        {"me", "CO", "chat_me_CO.txt"},
        {"me", "../../etc/passwd", "chat_me__.__._etc_passwd.txt"},
        {"me", "..", "chat_me__..txt"},
        {"me", ".", "chat_me__.txt"},
        {"me", "", "chat_me__.txt"},
        {"me", "a\\b", "chat_me_a_b.txt"},
        {"me", QByteArray("a\nb\x01\x7f", 5), "chat_me_a_b__.txt"},
        {"a/b", "x", "chat_a_b_x.txt"},
        {"me", QByteArray(100, 'x'), nullptr},
    };
    for (const auto& c : cases) {
        const QString name = ChatLogFileName(c.own, c.peer);
        EXPECT_FALSE(name.contains('/')) << name.toStdString();
        if (c.file) EXPECT_EQ(name, QString::fromUtf8(c.file)) << c.peer.toStdString();
    }
    EXPECT_EQ(ChatLogFileName("me", QByteArray(100, 'x')), "chat_me_" + QString(64, 'x') + ".txt");
    // A GBK name whose trail byte is "\" keeps its character.
    EXPECT_EQ(ChatLogFileName("me", Utf8ToGbk("乗")), QString::fromUtf8("chat_me_乗.txt"));
}
