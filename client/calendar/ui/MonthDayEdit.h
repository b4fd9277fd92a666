#pragma once

#include <QLineEdit>

// A borderless number edit of the date picker; its text is right-aligned (left under a right-to-left
// layout, which Qt mirrors by itself).
class TMonthDayEdit : public QLineEdit {
public:
    explicit TMonthDayEdit(QWidget* parent = nullptr) : QLineEdit(parent) {
        setFrame(false);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextMargins(0, 0, 0, 0);
        setContentsMargins(0, 0, 0, 0);
    }
};
