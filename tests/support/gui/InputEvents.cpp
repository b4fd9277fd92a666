/*
 * Builds Qt key and mouse events and passes them to a widget through sendEvent, which runs the
 * widget's handlers before returning, so a test can check the outcome on its next line.
 */
#include "support/gui/InputEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void Type(QWidget* widget, const QString& text) {
    // For "a" the key is 0x41 (Qt::Key_A) while the text stays "a"; "é" (0xE9) goes out as
    // Key_unknown with its text intact.
    for (QChar c : text)
        Key(widget, c.unicode() < 0x80 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown), Qt::NoModifier,
            QString(c));
}

void Mouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButton button) {
    // Qt expects the state after the event here, so a left release names LeftButton in button but
    // has NoButton in buttons.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                                         ? Qt::MouseButtons(button)
                                         : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), viewport->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void Click(QWidget* viewport, const QPoint& pos) {
    Mouse(viewport, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}
