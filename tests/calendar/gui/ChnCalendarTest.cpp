#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QSet>
#include <QTest>

#include "calendar/ui/ChnCalendar.h"
#include "calendar/ui/ChnCalendarGrid.h"
#include "calendar/ui/UpDown.h"

namespace {

using Role = TChnCalendar::ColorRole;

void ClickCell(TChnCalendar& view, int col, int row) {
    QTest::mouseClick(view.Grid(), Qt::LeftButton, {}, view.Grid()->CellRect(col, row).center());
}

TEST(ChnCalendar, MonthStartingOnSaturdayWith31DaysUsesSixRows) {
    TChnCalendar view;
    view.SetDateTime(QDate(2023, 7, 15));  // 1 July 2023 is a Saturday
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(view.Cell(i).Valid) << i;
    EXPECT_EQ(view.Cell(7).DayText, "1");
    EXPECT_EQ(view.Cell(37).DayText, "31");
    EXPECT_FALSE(view.Cell(38).Valid);
    EXPECT_FALSE(view.Cell(39).Valid);
    // Saturday and Sunday columns show the day in red.
    EXPECT_EQ(view.Cell(7).DayColor, QColor(Qt::red));
    EXPECT_EQ(view.Cell(8).DayColor, QColor(Qt::red));
    EXPECT_EQ(view.Cell(9).DayColor, view.Color(Role::ColorDate));
    // The selected day is cell 21 (15 July): row 3, column 7.
    EXPECT_EQ(view.SelectedCell(), 21);
    EXPECT_EQ(view.Grid()->Row, 3);
    EXPECT_EQ(view.Grid()->Col, 7);
}

TEST(ChnCalendar, CellTextsAndTheirColours) {
    TChnCalendar view;
    view.SetDateTime(QDate(2024, 2, 14));  // 1 February 2024 is a Thursday: cell 5
    struct Case {
        int Day;
        const char* Text;
        Role Color;
    };
    const Case cases[] = {
        {4, "立春", Role::ColorLunarHolDay}, {9, "除夕", Role::ColorCnHolDay},
        {10, "春节", Role::ColorCnHolDay},   {11, "初二", Role::ColorCnDate},
        {14, "情人节", Role::ColorHoliday},  {24, "元宵节", Role::ColorCnHolDay},
    };
    for (const Case& c : cases) {
        const TcnDateInf& cell = view.Cell(4 + c.Day);
        EXPECT_EQ(cell.ShownText, QString::fromUtf8(c.Text)) << c.Day;
        EXPECT_EQ(cell.CnColor, view.Color(c.Color)) << c.Day;
    }
    // The first day of a lunar month without a festival shows the month in red (1 March 2024 is a Friday).
    view.SetDateTime(QDate(2024, 3, 10));
    EXPECT_EQ(view.Cell(6 + 9).ShownText, QStringLiteral("二月"));
    EXPECT_EQ(view.Cell(6 + 9).CnColor, QColor(Qt::red));
    // 1 October 2024 is 国庆节; the title cells carry the star sign, the year and its animal.
    view.SetDateTime(QDate(2024, 10, 1));
    EXPECT_EQ(view.Cell(3).ShownText, QStringLiteral("国庆节"));
    EXPECT_EQ(view.Cell(40).DayText, QStringLiteral("天秤"));
    EXPECT_EQ(view.Cell(41).DayText, QStringLiteral("甲辰"));
    EXPECT_EQ(view.Cell(42).DayText, QStringLiteral("龙年"));
    EXPECT_EQ(view.CnDate(), QStringLiteral("八月廿九"));
    EXPECT_EQ(view.StatusText(), QStringLiteral("2024-10-01 农历八月廿九"));
}

TEST(ChnCalendar, StatusLineShowsTheEraBefore1949) {
    TChnCalendar view;
    view.SetDateTime(QDate(1948, 6, 1));
    EXPECT_TRUE(view.StatusText().startsWith(QStringLiteral("[近、现代]中华民国  民国38年 农历")));
}

TEST(ChnCalendar, ColourChangesRebuildTheCells) {
    TChnCalendar view;
    view.SetDateTime(QDate(2024, 5, 20));
    view.SetColor(Role::ColorHoliday, Qt::magenta);
    EXPECT_EQ(view.Cell(3 + 1).CnColor, QColor(Qt::magenta));  // 劳动节: 1 May 2024 is a Wednesday
    EXPECT_EQ(view.Cell(3 + 12).ShownText, QStringLiteral("母亲节"));
    EXPECT_EQ(view.Cell(3 + 12).CnColor, QColor(Qt::magenta));
}

TEST(ChnCalendar, MonthAndYearArrows) {
    TChnCalendar view;
    view.SetDateTime(QDate(2024, 1, 31));
    view.MonthArrows()->StepUp();
    EXPECT_EQ(view.DateTime(), QDate(2024, 2, 29));
    view.SetDateTime(QDate(2023, 1, 31));
    view.MonthArrows()->StepUp();
    EXPECT_EQ(view.DateTime(), QDate(2023, 2, 28));
    view.SetDateTime(QDate(2023, 12, 5));
    view.MonthArrows()->StepUp();
    EXPECT_EQ(view.DateTime(), QDate(2024, 1, 5));
    EXPECT_EQ(view.YearArrows()->Position(), 2024);
    view.MonthArrows()->StepDown();
    EXPECT_EQ(view.DateTime(), QDate(2023, 12, 5));
    view.SetDateTime(QDate(2024, 2, 29));
    view.YearArrows()->StepUp();
    EXPECT_EQ(view.DateTime(), QDate(2025, 2, 28));
    view.SetDateTime(QDate(2101, 1, 1));
    EXPECT_EQ(view.DateTime(), QDate(2025, 2, 28));
}

// Past either end of the years shown (1 to 2100) the month stays as it was and the arrows follow it.
TEST(ChnCalendar, ArrowsPastEitherEndKeepTheShownMonth) {
    enum class Arrow { MonthDown, MonthUp, YearDown, YearUp };
    struct Case {
        QDate From;
        Arrow Step;
        QDate Expected;
    };
    const Case cases[] = {
        {QDate(1, 1, 15), Arrow::MonthDown, QDate(1, 1, 15)},
        {QDate(2100, 12, 10), Arrow::MonthUp, QDate(2100, 12, 10)},
        {QDate(1, 3, 31), Arrow::YearDown, QDate(1, 3, 31)},
        {QDate(2100, 6, 30), Arrow::YearUp, QDate(2100, 6, 30)},
        // Inside the range the arrows still reach the end months.
        {QDate(1, 2, 28), Arrow::MonthDown, QDate(1, 1, 28)},
        {QDate(2100, 11, 30), Arrow::MonthUp, QDate(2100, 12, 30)},
        {QDate(2, 1, 31), Arrow::YearDown, QDate(1, 1, 31)},
    };
    for (const Case& c : cases) {
        TChnCalendar view;
        view.SetDateTime(c.From);
        int changes = 0;
        view.OnChange = [&] { ++changes; };
        switch (c.Step) {
            case Arrow::MonthDown: view.MonthArrows()->StepDown(); break;
            case Arrow::MonthUp: view.MonthArrows()->StepUp(); break;
            case Arrow::YearDown: view.YearArrows()->StepDown(); break;
            case Arrow::YearUp: view.YearArrows()->StepUp(); break;
        }
        const auto where = c.From.toString(Qt::ISODate).toStdString() + " step " +
                           std::to_string(static_cast<int>(c.Step));
        EXPECT_EQ(view.DateTime(), c.Expected) << where;
        EXPECT_EQ(changes, c.From == c.Expected ? 0 : 1) << where;
        EXPECT_EQ(view.MonthArrows()->Position(), c.Expected.month()) << where;
        EXPECT_EQ(view.YearArrows()->Position(), c.Expected.year()) << where;
    }
}

TEST(ChnCalendar, ClicksOnTheGrid) {
    TChnCalendar view;
    view.show();
    view.SetDateTime(QDate(2024, 6, 19));  // 1 June 2024 is a Saturday: 19 June is cell 25
    int selects = 0, changes = 0;
    view.OnDateSelect = [&] { ++selects; };
    view.OnChange = [&] { ++changes; };
    ClickCell(view, 4, 4);  // cell 25, already selected
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(changes, 0);
    ClickCell(view, 5, 4);  // cell 26: 20 June
    EXPECT_EQ(view.DateTime(), QDate(2024, 6, 20));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selects, 1);
    for (auto [col, row] :
         {std::pair{0, 2}, {3, 0}, {8, 3}, {1, 1}}) {  // week number, titles, column 8, empty
        ClickCell(view, col, row);
        EXPECT_EQ(view.DateTime(), QDate(2024, 6, 20)) << col << "," << row;
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selects, 1);
}

// The grid's keys: arrows move the selected day across month ends, Page Up/Down move the month as the
// month arrows do, and neither passes the ends of the range.
TEST(ChnCalendar, KeysMoveTheSelectedDay) {
    struct Case {
        QDate From;
        Qt::Key Key;
        QDate Expected;
    };
    const Case cases[] = {
        {QDate(2024, 1, 31), Qt::Key_Right, QDate(2024, 2, 1)},
        {QDate(2024, 3, 1), Qt::Key_Left, QDate(2024, 2, 29)},
        {QDate(2024, 6, 19), Qt::Key_Up, QDate(2024, 6, 12)},
        {QDate(2024, 12, 29), Qt::Key_Down, QDate(2025, 1, 5)},
        {QDate(2024, 1, 31), Qt::Key_PageDown, QDate(2024, 2, 29)},
        {QDate(2024, 3, 31), Qt::Key_PageUp, QDate(2024, 2, 29)},
        {QDate(2024, 12, 15), Qt::Key_PageDown, QDate(2025, 1, 15)},
        {QDate(2025, 1, 15), Qt::Key_PageUp, QDate(2024, 12, 15)},
        {QDate(1, 1, 1), Qt::Key_Left, QDate(1, 1, 1)},
        {QDate(1, 1, 5), Qt::Key_Up, QDate(1, 1, 5)},
        {QDate(1, 1, 20), Qt::Key_PageUp, QDate(1, 1, 20)},
        {QDate(2100, 12, 31), Qt::Key_Right, QDate(2100, 12, 31)},
        {QDate(2100, 12, 10), Qt::Key_PageDown, QDate(2100, 12, 10)},
    };
    for (const Case& c : cases) {
        TChnCalendar view;
        view.SetDateTime(c.From);
        QTest::keyClick(view.Grid(), c.Key);
        const auto where = c.From.toString(Qt::ISODate).toStdString() + " key " + std::to_string(c.Key);
        EXPECT_EQ(view.DateTime(), c.Expected) << where;
        // The selection follows the day: cell w + d - 1, w the weekday of the 1st (1 = Sunday).
        const int firstWeekday = QDate(c.Expected.year(), c.Expected.month(), 1).dayOfWeek() % 7 + 1;
        EXPECT_EQ(view.SelectedCell(), firstWeekday + c.Expected.day() - 1) << where;
    }
}

TEST(ChnCalendar, ReturnChoosesTheSelectedDay) {
    TChnCalendar view;
    view.SetDateTime(QDate(2024, 6, 19));
    int selects = 0;
    view.OnDateSelect = [&] { ++selects; };
    QTest::keyClick(view.Grid(), Qt::Key_Return);
    QTest::keyClick(view.Grid(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(selects, 2);
    // Keys the view does not use are left to its owner; keys with Ctrl or Alt too.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(view.KeyPress(escape));
    QKeyEvent ctrlRight(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_FALSE(view.KeyPress(ctrlRight));
    EXPECT_EQ(view.DateTime(), QDate(2024, 6, 19));
}

TEST(ChnCalendar, WeekNumbers) {
    TChnCalendar view;
    view.SetShowWeekNum(true);
    view.SetDateTime(QDate(2024, 9, 1));  // a Sunday in ISO week 35
    EXPECT_EQ(view.WeekNumText(1), "35");
    EXPECT_EQ(view.WeekNumText(2), "36");
    EXPECT_EQ(view.Grid()->ColWidths[0], 18);
}

TEST(ChnCalendar, LayoutAndMenus) {
    TChnCalendar view;
    EXPECT_EQ(view.Grid()->geometry(), QRect(8, 40, 298, 186));
    EXPECT_EQ(view.Grid()->RowHeights[1], 27);
    EXPECT_EQ(view.Grid()->RowHeights[6], 33);
    EXPECT_EQ(view.Grid()->ColWidths[1], 40);
    EXPECT_EQ(view.Grid()->ColWidths[8], 12);
    EXPECT_NE(view.MonthMenu()->findChild<QAction*>("MenuMonth_11"), nullptr);
    ASSERT_NE(view.YearMenu()->findChild<QAction*>("MenuYear_History_1810"), nullptr);
    view.SetDateTime(QDate(2024, 3, 31));
    view.YearMenuClick(1810);
    EXPECT_EQ(view.DateTime(), QDate(1810, 3, 31));
    view.MonthMenuClick(4);
    EXPECT_EQ(view.DateTime(), QDate(1810, 4, 30));
    view.SetShowTitle(false);
    EXPECT_EQ(view.Grid()->geometry(), QRect(2, 2, 309, 249));
    EXPECT_FALSE(view.MonthArrows()->isVisible());
}

// The desk is Chinese: weekdays and months are named in Chinese whatever the system's locale.
TEST(ChnCalendar, WeekdaysAndMonthsAreChineseInAnyLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TChnCalendar view;
    struct Case {
        int Col, Width;
        const char* Title;
    };
    const Case cases[] = {
        {1, 40, "星期日"}, {2, 40, "星期一"}, {7, 37, "星期六"}, {1, 36, "日"}, {4, 20, "三"}};
    for (const Case& c : cases)
        EXPECT_EQ(TChnCalendar::WeekdayTitle(c.Col, c.Width), QString::fromUtf8(c.Title));
    EXPECT_EQ(view.MonthMenu()->findChild<QAction*>("MenuMonth_0")->text(), QString::fromUtf8("一月"));
    EXPECT_EQ(view.MonthMenu()->findChild<QAction*>("MenuMonth_11")->text(), QString::fromUtf8("十二月"));
    QLocale::setDefault(previous);
}

// The menus' items read as the month names and years, and still have hot keys.
TEST(ChnCalendar, MenuHotKeysKeepTheNames) {
    TChnCalendar view;
    view.SetDateTime(QDate(2024, 3, 31));
    const char* const names[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                 "七月", "八月", "九月", "十月", "十一月", "十二月"};
    const QString keys = "123456789ABC";
    for (int m = 1; m <= 12; ++m) {
        const auto* item = view.MonthMenu()->findChild<QAction*>(QString("MenuMonth_%1").arg(m - 1));
        EXPECT_EQ(item->text(), QString::fromUtf8(names[m - 1])) << m;
        EXPECT_EQ(item->shortcut(), QKeySequence(QString(keys[m - 1]))) << m;
    }
    // A key in the open month menu chooses its month and closes the menu; other keys do not.
    view.MonthMenu()->popup(QPoint(10, 10));
    QTest::keyClick(view.MonthMenu(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(view.DateTime(), QDate(2024, 3, 31));
    QTest::keyClick(view.MonthMenu(), Qt::Key_B);
    EXPECT_EQ(view.DateTime(), QDate(2024, 11, 30));
    EXPECT_FALSE(view.MonthMenu()->isVisible());
    view.MonthMenu()->popup(QPoint(10, 10));
    QTest::keyClick(view.MonthMenu(), Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(view.DateTime(), QDate(2024, 2, 29));

    // Year items mark a digit of their own caption, and each digit once in a menu of years.
    struct Case {
        const char *Name, *Text;
    };
    const Case cases[] = {
        {"MenuYear_1900", "19&00"},         {"MenuYear_1905", "190&5"},
        {"MenuYear_2090", "20&90"},         {"MenuYear_History_10", "&10"},
        {"MenuYear_History_1810", "18&10"}, {"MenuYear_History_1900", "19&00"},
    };
    for (const Case& c : cases) {
        const auto* item = view.YearMenu()->findChild<QAction*>(c.Name);
        ASSERT_NE(item, nullptr) << c.Name;
        EXPECT_EQ(item->text(), QString::fromUtf8(c.Text)) << c.Name;
        EXPECT_EQ(item->iconText(), QString(c.Text).remove('&')) << c.Name;
    }
    const QList<QAction*> groups =
        view.YearMenu()->findChild<QAction*>("MenuYear_History")->menu()->actions();
    ASSERT_EQ(groups.size(), 19);
    EXPECT_EQ(groups.front()->text(), "&0");
    EXPECT_EQ(groups[1]->text(), "&100");
    EXPECT_EQ(groups.back()->text(), "1&800");
    for (QMenu* years : view.YearMenu()->findChildren<QMenu*>()) {
        if (years->menuAction()->objectName() == "MenuYear_History") continue;
        QSet<int> seen;
        for (const QAction* item : years->actions()) {
            const int key = QKeySequence::mnemonic(item->text())[0].key();
            EXPECT_FALSE(seen.contains(key)) << item->objectName().toStdString();
            seen.insert(key);
        }
    }
    // A digit in an open menu of years chooses that year.
    auto* nineties = view.YearMenu()->findChild<QAction*>("MenuYear_1990")->menu();
    nineties->popup(QPoint(10, 10));
    QTest::keyClick(nineties, Qt::Key_7);
    EXPECT_EQ(view.DateTime(), QDate(1997, 2, 28));
}

TEST(ChnCalendar, RendersOffscreen) {
    TChnCalendar view;
    view.SetDateTime(QDate(2024, 6, 19));
    const QImage image = view.grab().toImage();
    ASSERT_EQ(image.size(), QSize(313, 253));
    // The selected cell carries the selection gradient's first colour near its top.
    const QRect cell = view.Grid()->CellRect(4, 4).translated(view.Grid()->pos());
    const QColor top = image.pixelColor(cell.left() + 2, cell.top() + 1);
    EXPECT_LT(std::abs(top.blue() - view.Color(Role::ColorSelectedStart).blue()), 8);
    // The background keeps its frame.
    EXPECT_EQ(image.pixelColor(0, 100), view.Color(Role::ColorShowFrame));
}

TEST(ChnCalendar, MenusAreMadeWhenFirstOpened) {
    TChnCalendar view;
    // A calendar never opened (the date picker's until it drops down) holds none of the menus' items.
    EXPECT_TRUE(view.findChildren<QMenu*>().isEmpty());
    view.SetShowTitle(false);
    view.show();
    emit view.Grid()->customContextMenuRequested(QPoint(5, 5));
    ASSERT_FALSE(view.findChildren<QMenu*>().isEmpty());
    EXPECT_TRUE(view.YearMenu()->isVisible());
    EXPECT_NE(view.YearMenu()->findChild<QAction*>("MenuYear_2024"), nullptr);
    view.YearMenu()->hide();
}

TEST(ChnCalendar, PictureBlendsIntoTheBackground) {
    TChnCalendar view;
    view.SetShowBackYearMonth(false);
    QPixmap picture(40, 40);
    picture.fill(Qt::black);
    view.SetBackGround(picture);
    view.SetStretch(true);
    view.SetCenter(true);
    // Fitted and centred: the picture covers the middle at 50 percent.
    const QImage image = view.RenderedBackground().toImage();
    EXPECT_EQ(qRed(image.pixel(156, 126)), 127);
    EXPECT_EQ(qRed(image.pixel(5, 126)), 255);
    view.SetAlphaBlend(100);
    EXPECT_EQ(qRed(view.RenderedBackground().toImage().pixel(156, 126)), 255);
}

}  // namespace
