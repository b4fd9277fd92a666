#pragma once

#include <QByteArray>
#include <QObject>

class QPlainTextEdit;
class QTabWidget;
class QWidget;
struct TChatMessage;

// The conversations on the main window's messaging page control: one page per peer (a friend, "CO",
// "ALL", "FRIEND", "SYSTEM"), found by the peer's id without regard to case, with the history, an input
// box and a send button. Texts are shown as plain text.
class TChatPages : public QObject {
    Q_OBJECT
public:
    explicit TChatPages(QTabWidget* pages);

    // The peer's page, made with that caption when there is none yet; it becomes the active page.
    QWidget* GetChatSheet(const QByteArray& peerId, const QByteArray& caption);
    // An incoming message: on its page, marked unread, the page made active.
    void ShowMessage(const TChatMessage& message);
    void EnableChatSheets(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddChatMessage(QWidget* page, const QByteArray& header, const QByteArray& text, int face);
    void Send(QWidget* page);
    void MarkRead(QWidget* page);

    QTabWidget* pages;
};
