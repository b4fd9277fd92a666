#pragma once

#include <QSystemTrayIcon>

class QWidget;

// A tray icon of the main window. With HideOnMinimize set, minimising the window hides it into the tray
// (only where the desktop has a tray, so the window can always be found again); activating the icon then
// brings it back.
class TTrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    TTrayIcon(const char* name, const QString& hint, const QIcon& icon, QWidget* window);

    bool HideOnMinimize = false;

    // A balloon beside the icon; the text is shown as plain text.
    void ShowBalloonHint(const QString& title, const QString& text, MessageIcon icon, int timeoutMs);

signals:
    void BalloonShown(const QString& title, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activated(ActivationReason reason);

    QWidget* window;
    bool windowHidden = false;
};
