/*
 * Draws and drives a small arrow button by hand on a plain QWidget. Mouse events move one state
 * value, a change of it requests a repaint, and OnClick runs when a left press is released inside
 * the button.
 */
#include "calendar/ui/DownButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

TDownButton::TDownButton(QWidget* parent) : QWidget(parent) {}

void TDownButton::SetState(State next) {
    if (state == next) return;
    state = next;
    update();
}

void TDownButton::enterEvent(QEnterEvent* event) {
    SetState(State::Hot);
    QWidget::enterEvent(event);
}

void TDownButton::leaveEvent(QEvent* event) {
    SetState(State::Normal);
    QWidget::leaveEvent(event);
}

void TDownButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) SetState(State::Pressed);
}

void TDownButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Taken before SetState below, which overwrites Pressed. A leave in between has already reset
    // the state, so the release then counts as no click.
    const bool click = state == State::Pressed && rect().contains(event->position().toPoint());
    SetState(rect().contains(event->position().toPoint()) ? State::Hot : State::Normal);
    if (click && OnClick) OnClick();
}

void TDownButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const bool pressed = state == State::Pressed;
    painter.fillRect(rect(), pal.color(QPalette::Button));
    if (pressed) {
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        painter.setPen(Qt::black);
        painter.drawLine(rect().topRight(), rect().bottomRight());
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
        painter.setPen(pal.color(QPalette::Dark));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so -2
        // keeps this frame off the black right and bottom edges.
        painter.drawRect(rect().adjusted(0, 0, -2, -2));
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(1, 1, width() - 3, 1);
        painter.drawLine(1, 1, 1, height() - 3);
    }
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    // The arrow spans 7 pixels, left to left + 6. At width 17, inner.width() is 13, so left is 2 +
    // 3 = 5 and three pixels stay free on both sides; pressed shifts it by one.
    const int left = inner.left() + (inner.width() - 6) / 2 + (pressed ? 1 : 0);
    const int top = inner.top() + (inner.height() - 3) / 2 + (pressed ? 1 : 0);
    const QColor arrow = pal.color(QPalette::ButtonText);
    painter.setPen(arrow);
    painter.setBrush(arrow);
    painter.drawPolygon(QPolygon({QPoint(left, top), QPoint(left + 6, top), QPoint(left + 3, top + 3)}));
}
