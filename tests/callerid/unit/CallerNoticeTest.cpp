/*
 * Checks the plain functions behind a caller notice, with no network or event loop: the customer
 * page's address, the notice text, and the number cut from a datagram. Several notices are read
 * back with ReadNoticeMarkup, so the link is judged as the reader of the markup sees it, not only
 * by its bytes.
 */
#include "chat/NoticeMarkup.h"
#include "console/base/Gbk.h"
#include "console/callerid/CallerNotice.h"
#include "console/session/SessionRequests.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// One-digit values show the zero padding: the notice prints 03-09 08:05:07 and leaves out the
// year.
const QDateTime kWhen(QDate(2026, 3, 9), QTime(8, 5, 7));

TEST(CallerNoticeTest, TheNumberAloneOrWithTheCustomersDataLinksToTheCustomerPage) {
    // The number is encoded for a query: the space becomes + and the & becomes %26, so it cannot
    // begin another parameter.
    const QByteArray address =
        CallerPageAddress("https://agency:8443/", "qkair/index.php?ctl=user&act=info2", "138 0013&8000");
    EXPECT_EQ(address.toStdString(),
              "https://agency:8443/qkair/index.php?ctl=user&act=info2&mobile=138+0013%268000");

    // With a null person the link text is the number alone.
    EXPECT_EQ(CallerNoticeText("13800138000", nullptr, "http://h:80/p&mobile=13800138000", kWhen),
              Utf8ToGbk("【来电】[03-09 08:05:07]<a><href><jump>USERINFO</jump><alt>http://h:80/p&mobile="
                        "13800138000</alt></href><tag>13800138000</tag></a>"));

    TPersonInfo person;
    person.UserID = "1001";
    person.Name = Utf8ToGbk("张三");
    person.Gender = Utf8ToGbk("男");
    person.Company = Utf8ToGbk("演示公司");
    person.PhoneList = "13800138000*010-12345678";
    person.Address = Utf8ToGbk("北京市朝阳区");
    person.Points = "1200";
    // Three pieces: the text before the link, the link itself at index 1, and what follows it.
    const QList<TNoticePiece> pieces = ReadNoticeMarkup(CallerNoticeText("13800138000", &person, "a", kWhen));
    ASSERT_EQ(pieces.size(), 3);
    // UserID and PhoneList are filled in above but do not appear in the text.
    EXPECT_EQ(pieces[1].Text, Utf8ToGbk("13800138000 张三 男 演示公司 北京市朝阳区 积分:1200"));
    EXPECT_EQ(pieces[1].Tag, "USERINFO:a");
}

TEST(CallerNoticeTest, OutsideValuesCannotForgeALink) {
    TPersonInfo person;
    person.Name = "<b>Eve</b>";
    person.Company = "</tag></a><a><href><jump>MAIN</jump><alt>cmd://XE</alt></href><tag>click";
    person.Address = "</TAG></A>";
    // Removing one token must not join the pieces of another.
    person.Points = "<</tag>/tag>";
    // The number is an outside value too, and loses its angle brackets like the rest.
    const QByteArray notice = CallerNoticeText("<138>", &person, "p", kWhen);
    const QList<TNoticePiece> pieces = ReadNoticeMarkup(notice);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[1].Tag, "USERINFO:p");
    // Known markup tokens vanish whole, while an unknown one such as <b> loses only its brackets,
    // so the name becomes bEve/b. Taking </tag> out of the Points value once would leave a new
    // </tag>; the expected text has nothing after the label. Empty fields leave the double spaces.
    EXPECT_EQ(pieces[1].Text.toStdString(),
              ("138 bEve/b  MAINcmd://XEclick  " + Utf8ToGbk("积分:")).toStdString());
    EXPECT_FALSE(pieces[1].Text.contains('<'));
    EXPECT_FALSE(pieces[1].Text.contains('>'));
}

TEST(CallerNoticeTest, DatagramRecordsOfBothTypes) {
    const QByteArray number = "13912345678";
    // Three leading bytes come before the number field. Padding is added only when the data is
    // shorter than size.
    const auto record = [](const QByteArray& field, int size, char fill = 'x') {
        QByteArray data = "ABC" + field;
        if (data.size() < size) data.append(size - data.size(), fill);
        return data;
    };
    const struct {
        const char* Name;
        QByteArray Datagram;
        int Type;
        QByteArray Number;
    } cases[] = {
        {"type 2, cut from 200 bytes", record(number + "|abcdefgh", 200), 2, number},
        {"type 1, 47 bytes", record(number + "|abcdefgh", 47), 1, number},
        {"type 1, 30 bytes, zero filled", QByteArray("ABC") + number + "|", 1, number},
        {"number field without bar is taken whole", record("01234567890123456789", 127), 2,
         "01234567890123456789"},
        {"number ends at the first zero byte", QByteArray("ABC") + number, 2, number},
        {"bar at the start: empty number", record("|13912345678", 127), 2, ""},
        {"three bytes only: empty number", "ABC", 2, ""},
        {"empty datagram", "", 1, ""},
        // The field ends at byte 22 for type 1 as for type 2: the rest of the record is not read.
        {"field longer than 20 bytes", record("1234567890123456789012345", 127), 1, "12345678901234567890"},
        {"other type values read the long record", record(number + "|", 127), 7, number},
    };
    // The number stops at the first bar or zero byte, or after 20 bytes: of the 25 digits in the
    // long row, 12345678901234567890 is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CallerNumberFromDatagram(c.Datagram, c.Type), c.Number);
    }
}

}  // namespace
