#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// Opens an address in the desktop's own program for it (the browser for a web page) through xdg-open. The
// opener runs on its own; how it ended comes back as a signal, so a desktop without a handler is told to
// the agent instead of failing unseen.
class TDesktopOpener : public QObject {
    Q_OBJECT
public:
    explicit TDesktopOpener(QObject* parent = nullptr);

    // The opener program: a name looked up in PATH, or a path.
    QString Program = QStringLiteral("xdg-open");

    void Open(const QUrl& url);

signals:
    void Opened(const QUrl& url);
    // reason: why, in the agent's words.
    void Failed(const QUrl& url, const QString& reason);
};
