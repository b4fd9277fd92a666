#pragma once

#include "console/ui/console/SingleWindow.h"

#include <QByteArray>

#include <functional>

class IChatDesk;
class QLabel;
class QUrl;
class TLinkView;
struct TNoticeLink;

// The system-notice window: notices of the messaging server and of incoming calls, kept for the whole run
// (never cleared), always on top. Its links run console commands or open pages in the desk's tabs.
class TfrmSystemMsg : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmSystemMsg(QWidget* parent = nullptr);

    // The desk whose console and tabs the links reach; without one, such links do nothing.
    void BindToDesk(IChatDesk& desk);

    // Appends a notice in the link mark-up (GBK), shows the window where it was and brings the newest text
    // into view.
    void ShowNotice(const QByteArray& markup);

    // A click on a link of the view.
    void rvChatJump(const QByteArray& tag, int textStyle);
    // A click on a link of a chat history: routed like the notice links, but a console command is not
    // run (a peer wrote it) and only http/https addresses leave the program.
    void RouteChatLink(const QByteArray& tag, int textStyle);
    // Closing only hides the window; its history stays.
    void RzBorder1Click();

    // Opens an address outside the program (the desktop's browser).
    std::function<void(const QUrl&)> OpenUrl;

    QLabel* RzFormShape1 = nullptr;
    QLabel* RzBorder1 = nullptr;
    TLinkView* rvChat = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The server every relative link address is taken from: the session's own when one exists.
    QByteArray ServerBase();
    void OpenLinkInTab(const TNoticeLink& link);

    IChatDesk* desk = nullptr;
};

extern TfrmSystemMsg* frmSystemMsg;
