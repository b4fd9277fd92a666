#include <gtest/gtest.h>

#include <QTest>

#include "app/AppWindows.h"
#include "calendar/ui/ChnCalendar.h"
#include "calendar/ui/ChnCalendarGrid.h"
#include "calendar/ui/ChnCalendarPicker.h"
#include "calendar/ui/DownButton.h"
#include "calendar/ui/MonthDayEdit.h"
#include "support/TempFolder.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

namespace {

void TypeDate(TChnCalendarPicker& picker, const QString& y, const QString& m, const QString& d) {
    picker.YearEdit()->setText(y);
    picker.MonthEdit()->setText(m);
    picker.DayEdit()->setText(d);
}

TEST(ChnCalendarPicker, ShowsTheDateAndItsLunarText) {
    TChnCalendarPicker picker;
    EXPECT_EQ(picker.DateTime(), QDate::currentDate());
    picker.SetDateTime(QDate(2024, 5, 21));
    EXPECT_EQ(picker.YearEdit()->text(), "2024");
    EXPECT_EQ(picker.MonthEdit()->text(), "5");
    EXPECT_EQ(picker.DayEdit()->text(), "21");
    EXPECT_EQ(picker.LunarText(), QStringLiteral("甲辰龙四月十四"));
    picker.SetDateTime(QDate(2020, 5, 23));
    EXPECT_EQ(picker.LunarText(), QStringLiteral("庚子鼠闰四初一"));
    EXPECT_EQ(picker.size(), QSize(170, 21));
}

TEST(ChnCalendarPicker, TheMonthViewIsMadeAtTheFirstDropDown) {
    TChnCalendarPicker picker;
    picker.show();
    // A picker never opened holds no month view.
    EXPECT_EQ(picker.findChild<QWidget*>("ChnCalendar"), nullptr);
    TypeDate(picker, "2024", "3", "7");
    picker.DownButton()->OnClick();
    QWidget* view = picker.findChild<QWidget*>("ChnCalendar");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(picker.ChnCalendar(), view);
    EXPECT_EQ(picker.ChnCalendar()->DateTime(), QDate(2024, 3, 7));
    picker.Popup()->hide();
}

TEST(ChnCalendarPicker, DropDownOpensOnTheTypedDate) {
    TChnCalendarPicker picker;
    picker.show();
    const QDate today = QDate::currentDate();
    struct Case {
        const char *Y, *M, *D;
        QDate Expected;
    };
    const Case cases[] = {
        {"2024", "3", "7", QDate(2024, 3, 7)},
        {"2024", "2", "30", today},                         // not a date
        {"2024", "x", "5", QDate(2024, today.month(), 5)},  // a part that is not a number
    };
    for (const Case& c : cases) {
        TypeDate(picker, c.Y, c.M, c.D);
        picker.DropDown();
        EXPECT_TRUE(picker.Popup()->isVisible());
        EXPECT_EQ(picker.ChnCalendar()->DateTime(), c.Expected) << c.Y << "-" << c.M << "-" << c.D;
        picker.Popup()->hide();
    }
    // A year the month view does not show leaves it on its previous date.
    picker.ChnCalendar()->SetDateTime(QDate(2030, 1, 2));
    TypeDate(picker, "2101", "1", "1");
    picker.DropDown();
    EXPECT_EQ(picker.ChnCalendar()->DateTime(), QDate(2030, 1, 2));
    picker.Popup()->hide();
    // Typing alone changes nothing.
    EXPECT_EQ(picker.DateTime(), today);
}

TEST(ChnCalendarPicker, ChoosingADayTakesItAndHidesThePopup) {
    TChnCalendarPicker picker;
    picker.show();
    int changes = 0;
    picker.OnChange = [&] { ++changes; };
    TypeDate(picker, "2024", "6", "19");
    QTest::mouseClick(picker.DownButton(), Qt::LeftButton);
    ASSERT_TRUE(picker.Popup()->isVisible());
    EXPECT_EQ(changes, 1);
    TChnCalendar* view = picker.ChnCalendar();
    // 1 June 2024 is a Saturday: 20 June is cell 26 (row 4, column 5).
    QTest::mouseClick(view->Grid(), Qt::LeftButton, {}, view->Grid()->CellRect(5, 4).center());
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(picker.Popup()->isVisible());
    EXPECT_NE(picker.DateTime(), QDate(2024, 6, 20));
    QTest::mouseClick(view->Grid(), Qt::LeftButton, {}, view->Grid()->CellRect(5, 4).center());
    EXPECT_FALSE(picker.Popup()->isVisible());
    EXPECT_EQ(picker.DateTime(), QDate(2024, 6, 20));
    EXPECT_EQ(picker.DayEdit()->text(), "20");
    EXPECT_EQ(picker.LunarText(), QStringLiteral("甲辰龙五月十五"));
}

// Keys reach the pop-up through its window, as a user's keyboard does.
void PressInPopup(TChnCalendarPicker& picker, Qt::Key key) {
    QTest::keyClick(picker.window()->windowHandle(), key);
}

TEST(ChnCalendarPicker, KeyboardChoosesADayOrCancels) {
    TChnCalendarPicker picker;
    picker.show();
    picker.SetDateTime(QDate(2024, 6, 19));
    int changes = 0;
    picker.OnChange = [&] { ++changes; };
    // F4 in an edit opens the pop-up on the typed date; the arrows move the day, Page Down the month.
    picker.DayEdit()->setFocus();
    QTest::keyClick(picker.DayEdit(), Qt::Key_F4);
    ASSERT_TRUE(picker.Popup()->isVisible());
    PressInPopup(picker, Qt::Key_Right);
    PressInPopup(picker, Qt::Key_Down);
    PressInPopup(picker, Qt::Key_PageDown);
    EXPECT_EQ(picker.ChnCalendar()->DateTime(), QDate(2024, 7, 27));
    EXPECT_EQ(picker.DateTime(), QDate(2024, 6, 19));
    // Escape closes it unchanged.
    PressInPopup(picker, Qt::Key_Escape);
    EXPECT_FALSE(picker.Popup()->isVisible());
    EXPECT_EQ(picker.DateTime(), QDate(2024, 6, 19));
    EXPECT_EQ(picker.DayEdit()->text(), "19");

    // Alt+Down opens it too; Return takes the day and closes it.
    QTest::keyClick(picker.YearEdit(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(picker.Popup()->isVisible());
    EXPECT_EQ(picker.ChnCalendar()->DateTime(), QDate(2024, 6, 19));
    PressInPopup(picker, Qt::Key_Left);
    const int changesBefore = changes;
    PressInPopup(picker, Qt::Key_Return);
    EXPECT_FALSE(picker.Popup()->isVisible());
    EXPECT_EQ(changes, changesBefore);
    EXPECT_EQ(picker.DateTime(), QDate(2024, 6, 18));
    EXPECT_EQ(picker.DayEdit()->text(), "18");
    EXPECT_EQ(picker.LunarText(), QStringLiteral("甲辰龙五月十三"));
}

TEST(ChnCalendarPicker, EditsKeepTheirEditingKeys) {
    TChnCalendarPicker picker;
    picker.show();
    picker.SetDateTime(QDate(2024, 6, 19));
    picker.DayEdit()->setFocus();
    picker.DayEdit()->end(false);
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp,
                        Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(picker.DayEdit(), key);
    EXPECT_FALSE(picker.Popup()->isVisible());
    picker.DayEdit()->end(false);
    QTest::keyClick(picker.DayEdit(), Qt::Key_Left);
    EXPECT_EQ(picker.DayEdit()->cursorPosition(), 1);
    QTest::keyClick(picker.DayEdit(), Qt::Key_Backspace);
    QTest::keyClicks(picker.DayEdit(), "2");
    EXPECT_EQ(picker.DayEdit()->text(), "29");
    // Typing alone changes nothing.
    EXPECT_EQ(picker.DateTime(), QDate(2024, 6, 19));
}

TEST(ChnCalendarPicker, PopupPlacement) {
    const QRect work(0, 0, 1024, 768);
    const QSize size(313, 253);
    // Room below: under the picker.
    EXPECT_EQ(PlaceCalendarPopup(size, QPoint(100, 50), 21, work), QRect(100, 72, 313, 253));
    // Near the bottom right: above the picker and moved left into the work area.
    EXPECT_EQ(PlaceCalendarPopup(size, QPoint(900, 700), 21, work), QRect(711, 447, 313, 253));
    // Less room above than below: stays below, cut at the bottom.
    EXPECT_EQ(PlaceCalendarPopup(size, QPoint(10, 150), 21, QRect(0, 0, 1024, 400)),
              QRect(10, 172, 313, 228));
    // More room above, but not enough: above, cut at the top.
    EXPECT_EQ(PlaceCalendarPopup(size, QPoint(10, 200), 21, QRect(0, 0, 1024, 400)), QRect(10, 0, 313, 200));
    // A work area narrower than the pop-up.
    EXPECT_EQ(PlaceCalendarPopup(size, QPoint(50, 10), 21, QRect(0, 0, 200, 768)), QRect(0, 32, 200, 253));
}

TEST(ChnCalendarPicker, IsTheMainWindowsDateField) {
    TTempClientFolder folder;
    QList<QWidget*> windows = CreateApplicationWindows();
    auto* picker = dynamic_cast<TChnCalendarPicker*>(DeskPart<QWidget>("Calendar"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->objectName(), "Calendar");
    EXPECT_EQ(picker->DateTime(), QDate::currentDate());
    Desk()->show();
    // Its parts sit at fixed places: the tool bar neither squeezes nor stretches it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Desk()));
    EXPECT_EQ(picker->size(), QSize(170, 21));
    EXPECT_GT(picker->parentWidget()->height(), 21);
    QTest::mouseClick(picker->DownButton(), Qt::LeftButton);
    EXPECT_TRUE(picker->Popup()->isVisible());
    picker->Popup()->hide();
    DestroyApplicationWindows(windows);
}

}  // namespace
