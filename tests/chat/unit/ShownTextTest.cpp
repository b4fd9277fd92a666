/*
 * Runs a table of GBK byte strings through ShownText, which cuts text over its byte or line bound
 * and adds an ellipsis.
 */
#include "chat/ShownText.h"
#include "console/base/Gbk.h"

#include <gtest/gtest.h>

TEST(ShownText, ALongTextIsCutAtItsBoundsWithAnEllipsisAndNeverInsideACharacter) {
    const QByteArray ellipsis = Utf8ToGbk("…");
    const QByteArray chinese = Utf8ToGbk("汉字汉字");  // two bytes a character
    const struct {
        QByteArray text;
        // The ellipsis comes on top of this bound: eleven bytes at 10 keep ten, then gain it.
        qsizetype maxBytes;
        // A closing line break opens no further line, so "l1\r\nl2\r\n" fits into 2.
        int maxLines;
        QByteArray shown;
    } cases[] = {
        {"short", 10, 0, "short"},
        {"", 10, 2, ""},
        {"exactly10!", 10, 0, "exactly10!"},
        {"eleven char", 10, 0, "eleven cha" + ellipsis},
        {chinese, 3, 0, Utf8ToGbk("汉") + ellipsis},
        {"a" + chinese, 4, 0, "a" + Utf8ToGbk("汉") + ellipsis},
        {"l1\nl2\nl3", 100, 2, "l1\nl2" + ellipsis},
        {"l1\r\nl2\r\n", 100, 2, "l1\r\nl2\r\n"},
        {"l1\nl2", 100, 2, "l1\nl2"},
        {QByteArray(5000, '\n'), 100, 3, "\n\n" + ellipsis},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownText(c.text, c.maxBytes, c.maxLines), c.shown) << c.text.left(20).toStdString();
}
