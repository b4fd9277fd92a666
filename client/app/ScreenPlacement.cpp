/*
 * Fits a window's frame into its screen's work area, touching the window only when the fitted
 * rectangle differs.
 */
#include "app/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect ClampToArea(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    const int width = std::min(frame.width(), area.width());
    const int height = std::min(frame.height(), area.height());
    // Width is cut first, so the upper bound never falls below the lower. Frame left 1800, width
    // 400, area 0 to 1920: left becomes 1520.
    const int left = std::clamp(frame.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(frame.top(), area.top(), area.top() + area.height() - height);
    return {left, top, width, height};
}

void KeepOnScreen(QWidget* window) {
    if (!window || window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect frame = window->frameGeometry();
    const QRect clamped = ClampToArea(frame, screen->availableGeometry());
    if (clamped == frame) return;
    // resize() excludes the frame, so its thickness is subtracted; move() includes it.
    window->resize(clamped.size() - (frame.size() - window->geometry().size()));
    window->move(clamped.topLeft());
}
