#include "support/TestDates.h"

#include <QTime>

TFixedToday::TFixedToday(QDate day) {
    TIBEQDateTime::SetTodayProvider([day] { return day; });
}

TFixedToday::~TFixedToday() {
    TIBEQDateTime::SetTodayProvider(nullptr);
}

QDate DateOf(TDateTime value) {
    QDate date;
    QTime time;
    return TIBEQDateTime::Decode(value, date, time) ? date : QDate();
}
