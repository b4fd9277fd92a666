#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

class QTabWidget;
class TChatClient;
class TChatTabSheet;
struct TChatMessage;

// The conversations on the main window's messaging page control: one page per peer (a friend, "CO",
// "ALL", "FRIEND", "SYSTEM"), found by the peer's id without regard to case, with the history, an input
// box, the send and face buttons, and a chat log each. Tabs send through the messaging client of the
// current sign-in. At most kMaxChatTabs pages are open: a new one takes the place of the one used longest
// ago, read and with nothing typed if there is such (its messages stay in its log).
class TChatPages : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxChatTabs = 30;

    // chatConn: the messaging client of the current sign-in, looked up at each use.
    TChatPages(QTabWidget* pages, const std::unique_ptr<TChatClient>& chatConn);

    // The peer's page, made with that caption when there is none yet; it becomes the active page.
    TChatTabSheet* GetChatSheet(const QByteArray& peerId, const QByteArray& caption);
    // An incoming message: on its page, marked unread, the page made active.
    void ShowMessage(const TChatMessage& message);
    void EnableChatSheets(bool enabled);

    // Where the chat logs go: the client folder's "log".
    QString LogFolder() const;

private:
    void Send(TChatTabSheet* page);
    void MarkRead(TChatTabSheet* page);
    void Use(TChatTabSheet* page);
    void MakeRoom();
    void Close(int index);

    QTabWidget* pages;
    const std::unique_ptr<TChatClient>& chatConn;
    quint64 useCount = 0;
};
