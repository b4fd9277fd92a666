#pragma once

#include "console/pnr/IBEQDateTime.h"

#include <QDate>

// Fixes "today" for one test, so results never depend on the real date.
class TFixedToday {
public:
    explicit TFixedToday(QDate day);
    ~TFixedToday();
    TFixedToday(const TFixedToday&) = delete;
    TFixedToday& operator=(const TFixedToday&) = delete;
};

// The day of a day count; a null date when the count is out of range.
QDate DateOf(TDateTime value);
