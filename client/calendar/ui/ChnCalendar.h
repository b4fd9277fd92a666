#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>

#include "calendar/ChnCalendarUse.h"

class QKeyEvent;
class QLabel;
class QMenu;
class QPainter;
class TChnCalendarGrid;
class TUpDown;

// One cell of the month view: cells 1 to 37 hold days, 40 to 42 the title texts.
struct TcnDateInf {
    int Day = 0;
    bool Valid = false;
    QString DayText;
    QString ShownText;
    QColor DayColor;
    QColor CnColor;
};

// The month-view calendar: the days of one Gregorian month with their lunar days, festivals and solar
// terms, week numbers, a title with arrows and menus, "今天" and a status line with the lunar date.
class TChnCalendar : public QWidget {
public:
    enum class ColorRole {
        ColorTitleWeekLine,
        ColorTitleWeekEnd,
        ColorTitleWeek,
        ColorCnDate,
        ColorDate,
        ColorHoliday,
        ColorLunarHolDay,
        ColorCnHolDay,
        ColorSelectedStart,
        ColorSelectedEnd,
        ColorSelectedFrame,
        ColorWeekNum,
        ColorShowFrame,
        ColorBackYear,
        ColorBackMonth,
        ColorTitleConstellation,
        ColorTitleAnimalsYear,
        ColorTitleToday,
        ColorTitleMonth,
        ColorTitleYear,
        ColorTitleSelected,
    };
    using TDrawDateCellEvent =
        std::function<void(TChnCalendar* sender, int day, QPainter& aCanvas, const QRect& r, bool selected,
                           QString& text, bool& defaultDraw)>;

    explicit TChnCalendar(QWidget* parent = nullptr);
    ~TChnCalendar() override;

    QDate DateTime() const { return dateTime; }
    void SetDateTime(const QDate& date);
    void Today();

    void SetShowTitle(bool on);
    void SetShowWeekNum(bool on);
    void SetShowBackYearMonth(bool on);

    QColor Color(ColorRole role) const;
    void SetColor(ColorRole role, const QColor& color);

    QString CnDate() const { return cnMonth + cnDay; }

    void SetBackGround(const QPixmap& picture);
    void SetCenter(bool on);
    void SetStretch(bool on);
    void SetAlphaBlend(int percent);

    std::function<void()> OnChange, OnDateSelect, OnDateClick;
    TDrawDateCellEvent OnDrawDateCell, OnDrawCnDateCell;

    // Read-back for the window's users and tests.
    const TcnDateInf& Cell(int index) const { return cells[index]; }
    QString WeekNumText(int row) const { return weekNumbers[row - 1]; }
    QString StatusText() const;
    // The title of weekday column col (1 Sunday … 7 Saturday) over a text this wide: the Chinese name of
    // the day, whatever the system's locale, or its one-character form where that does not fit.
    static QString WeekdayTitle(int col, int textWidth);
    int SelectedCell() const;
    TChnCalendarGrid* Grid() const { return grid; }
    TUpDown* MonthArrows() const { return udMonth; }
    TUpDown* YearArrows() const { return udYear; }
    // The month and year menus, made when first asked for: the year menu's 400-odd items cost several
    // hundred kilobytes that a calendar never opened need not hold.
    QMenu* MonthMenu();
    QMenu* YearMenu();
    QLabel* TodayLabel() const { return lblToday; }
    // The background, rendered when it is painted (or asked for) after a change.
    const QPixmap& RenderedBackground();

    void MonthClick();
    void YearClick();
    void MonthMenuClick(int month);
    void YearMenuClick(int year);
    // The grid's keys: arrows move the selected day, Page Up/Down the month, Return/Enter chooses the day.
    bool KeyPress(const QKeyEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void LayoutCells();
    void RebuildCells();
    void RenderBackground();
    void DrawCell(QPainter& painter, int col, int row, const QRect& rect);
    bool SelectCell(int col, int row);
    void GridClick();
    void GridMouseDown();
    void DrawDayCell(QPainter& painter, int index, const QRect& rect, bool selected);
    void DrawTitleCell(QPainter& painter, int index, const QRect& rect);
    void SetDateTo(int year, int month, int day);

    QDate dateTime;
    bool showTitle = false, showWeekNum = false, showBackYearMonth = true, center = false, stretch = false;
    int alphaBlend = 50;
    bool settingDate = false;
    bool mousePressed = false;
    QFont fontDate, fontCnDate;
    std::array<QColor, 21> colors;
    std::array<TcnDateInf, 43> cells;
    std::array<QString, 6> weekNumbers;
    QString cnMonth, cnDay, statusText;
    TChnCal chnCal;
    QPixmap backGround, background, pictureLayer;
    bool backgroundStale = true;

    TChnCalendarGrid* grid = nullptr;
    QLabel *lblToday = nullptr, *lblMonth = nullptr, *lblMonthUnit = nullptr, *lblYear = nullptr,
           *lblYearUnit = nullptr, *lblStatus = nullptr;
    TUpDown *udMonth = nullptr, *udYear = nullptr;
    QMenu *menuMonth = nullptr, *menuYear = nullptr;
};

// A Windows colour value (blue-green-red order) as a QColor.
QColor TColorToQColor(int value);
