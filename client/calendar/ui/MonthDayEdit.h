#pragma once

#include <QLineEdit>

// A borderless number edit of the date picker; its text is right-aligned (left under a right-to-left
// layout, which Qt mirrors by itself).
class TMonthDayEdit : public QLineEdit {
public:
    explicit TMonthDayEdit(QWidget* parent = nullptr) : QLineEdit(parent) {
        setFrame(false);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Qt keeps a margin of its own inside every line edit; these edits have no room for it.
        setTextMargins(-2, 0, -2, 0);
        setContentsMargins(0, 0, 0, 0);
    }
};
