/*
 * Ties a tray icon to one window: an event filter hides the window once it is minimised, and
 * activating the icon shows it again. The flag windowHidden joins both halves, so activation acts
 * only on a window that this icon hid.
 */
#include "console/ui/console/TrayIcon.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

TTrayIcon::TTrayIcon(const char* name, const QString& hint, const QIcon& icon, QWidget* window)
    : QSystemTrayIcon(icon, window), window(window) {
    setObjectName(QString::fromLatin1(name));
    setToolTip(hint);
    window->installEventFilter(this);
    connect(this, &QSystemTrayIcon::activated, this, &TTrayIcon::Activated);
}

void TTrayIcon::ShowBalloonHint(const QString& title, const QString& text, MessageIcon icon, int timeoutMs) {
    showMessage(title, text, icon, timeoutMs);
    emit BalloonShown(title, text);
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window && event->type() == QEvent::WindowStateChange && window->isMinimized() &&
        HideOnMinimize && isVisible() && isSystemTrayAvailable()) {
        windowHidden = true;
        // Hiding inside the state change would confuse the window manager.
        QTimer::singleShot(0, window, &QWidget::hide);
    }
    // The event is passed on, not consumed, so the window still handles its own state change.
    return QSystemTrayIcon::eventFilter(watched, event);
}

void TTrayIcon::Activated(ActivationReason reason) {
    if (!windowHidden || (reason != Trigger && reason != DoubleClick)) return;
    windowHidden = false;
    window->showNormal();
    window->activateWindow();
}
