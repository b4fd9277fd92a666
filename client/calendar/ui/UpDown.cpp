/*
 * Keeps an integer position inside a range and steps it by one from clicks on the upper or lower
 * half of the widget. The painting does not depend on the position, so changing it requests no
 * repaint.
 */
#include "calendar/ui/UpDown.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
    resize(17, 24);
    setCursor(Qt::PointingHandCursor);
}

void TUpDown::SetRange(int newMin, int newMax) {
    min = newMin;
    max = newMax;
    // Pulls the old position into the new range without firing OnClick: 80 becomes 50 after
    // SetRange(0, 50).
    SetPosition(position);
}

void TUpDown::SetPosition(int value) {
    // std::clamp requires min <= max, so callers of SetRange must pass them in that order.
    position = std::clamp(value, min, max);
}

void TUpDown::StepUp() {
    if (position >= max) return;
    ++position;
    if (OnClick) OnClick();
}

void TUpDown::StepDown() {
    if (position <= min) return;
    --position;
    if (OnClick) OnClick();
}

void TUpDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (event->position().y() < height() / 2.0)
        StepUp();
    else
        StepDown();
}

void TUpDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const int half = height() / 2;
    // The lower half takes the odd pixel: height 25 gives 12 and 13.
    const QRect up(0, 0, width(), half), down(0, half, width(), height() - half);
    for (const QRect& r : {up, down}) {
        QStyleOption button = option;
        button.rect = r;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &button, &painter, this);
    }
    QStyleOption arrow = option;
    arrow.rect = up.adjusted(3, 2, -3, -1);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowUp, &arrow, &painter, this);
    arrow.rect = down.adjusted(3, 1, -3, -2);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}
