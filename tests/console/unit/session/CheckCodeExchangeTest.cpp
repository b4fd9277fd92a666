/*
 * Checks two static helpers of TCheckCodeExchange: one turns reply text into a picture path or
 * refuses it, the other names the picture file after a time.
 */
#include "console/session/CheckCodeExchange.h"

#include <gtest/gtest.h>

TEST(CheckCodeExchange, PicturePathIsOneLineOfPlainPathBytes) {
    struct Case {
        QByteArray text;
        bool accepted;
        QByteArray path;
    };
    // Before the first question mark `=` and `&` are escaped, after it they stay. A `%41` is kept
    // as an escape, while the percent sign in `%d#` becomes `%25`.
    const Case cases[] = {
        {"checkcode/42.bmp", true, "checkcode/42.bmp"},
        {"img/a-b_c~d.PNG\r\nrest of the reply", true, "img/a-b_c~d.PNG"},
        {"img/42.bmp\nrest", true, "img/42.bmp"},
        {"", true, ""},
        {"a b+c%d#e?f=g&h", true, "a%20b%2Bc%25d%23e?f=g&h"},
        {"getcode.php?pid=42&t=1", true, "getcode.php?pid=42&t=1"},
        {"a=b&c%41.png", true, "a%3Db%26c%41.png"},
        {"a/.../b..c", true, "a/.../b..c"},
        {"x.php?back=../y", true, "x.php?back=../y"},
        {"../../etc/passwd", false, ""},
        {"./a/.../b..c", false, ""},
        {"a/%2e%2E/b", false, ""},
        {"a/%2E%2E%2Fb", false, ""},
        {"a\\..\\b", false, ""},
        {"//other.example/x", true, "//other.example/x"},
        {QByteArray("\xD1\xE9.bmp"), true, "%D1%E9.bmp"},
        {"a\tb", false, ""},
        {QByteArray("a\0b", 3), false, ""},
        {"a\x7F", false, ""},
        {"a\x1B[0m", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The marker shows that a refused text leaves the output alone, while an accepted empty
        // text empties it.
        QByteArray path = "untouched";
        EXPECT_EQ(TCheckCodeExchange::PicturePath(c.text, path), c.accepted);
        EXPECT_EQ(path, c.accepted ? c.path : QByteArray("untouched"));
    }
}

TEST(CheckCodeExchange, PictureFileNameCarriesTheLocalTimeToTheSecond) {
    // The 999 milliseconds are cut off, not rounded up.
    const QDateTime time(QDate(2024, 3, 5), QTime(7, 8, 9, 999));
    EXPECT_EQ(TCheckCodeExchange::PictureFileName(time), "temp/20240305070809.bmp");
}
