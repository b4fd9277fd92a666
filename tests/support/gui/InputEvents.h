#pragma once

#include <QEvent>
#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

// Keyboard and mouse input sent straight to a widget, as the window system would deliver it.

// Presses and releases a key.
void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         const QString& text = {});
// Types the text key by key: an ASCII character on its key, any other character on a key Qt does not know.
void Type(QWidget* widget, const QString& text);
// One mouse event at pos; the button is held down only on a press or a double-click.
void Mouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::NoButton);
// A left click: press and release at pos.
void Click(QWidget* viewport, const QPoint& pos);
