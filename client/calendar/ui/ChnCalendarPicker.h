#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>

#include <functional>

#include "calendar/ChnCalendarUse.h"

class TChnCalendar;
class TDownButton;
class TMonthDayEdit;

// A one-line date field: year, month and day edits, the lunar date of the chosen day painted beside
// them, and a drop-down button that opens the month view in a borderless pop-up.
class TChnCalendarPicker : public QWidget {
public:
    explicit TChnCalendarPicker(QWidget* parent = nullptr);
    ~TChnCalendarPicker() override;

    QDate DateTime() const { return dateTime; }
    void SetDateTime(const QDate& date);

    // The month view of the pop-up, made when first needed (the first drop-down): a picker never opened
    // holds none of its labels, cells and fonts.
    TChnCalendar* ChnCalendar();
    QWidget* Popup() const { return popup; }
    QString LunarText() const { return lunarText; }
    TMonthDayEdit* YearEdit() const { return edYear; }
    TMonthDayEdit* MonthEdit() const { return edMonth; }
    TMonthDayEdit* DayEdit() const { return edDay; }
    TDownButton* DownButton() const { return button; }

    void DropDown();
    QSize sizeHint() const override { return {170, 21}; }

    std::function<void()> OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseDay();

    QDate dateTime;
    QColor cnDateColor;
    QString lunarText;
    TChnCal chnCal;
    TMonthDayEdit *edYear = nullptr, *edMonth = nullptr, *edDay = nullptr;
    TDownButton* button = nullptr;
    QWidget* popup = nullptr;
    TChnCalendar* chnCalendar = nullptr;
};

// Where the pop-up goes: below the picker, kept inside the work area, above the picker when there is
// more room there.
QRect PlaceCalendarPopup(const QSize& popupSize, const QPoint& pickerTopLeft, int pickerHeight,
                         const QRect& workArea);
void PlaceCalendarPopup(QWidget* popup, QWidget* picker);
