#pragma once

#include "console/ui/console/SignInCompanions.h"

#include <QByteArray>

#include <memory>

class QTabWidget;
class QTimer;
class QTreeWidget;
class QWidget;
class TChatClient;
class TClientSession;
class TTrayIcon;
struct TChatWindows;

// What the messaging windows need from the desk around them; the main window implements it.
class IChatDesk {
public:
    virtual ~IChatDesk() = default;
    // The desk's window: while it exists, the desk does.
    virtual QWidget* DeskWindow() = 0;
    // The agent's session, or null before the first sign-in.
    virtual TClientSession* Session() = 0;
    // The messaging client of the current sign-in (ChatConn), made anew at each sign-in; empty before.
    virtual const std::unique_ptr<TChatClient>& ChatConn() = 0;
    // Has the owner make the messaging client of a new sign-in in place of the last one, and returns it.
    virtual TChatClient& NewChatConn(const QByteArray& host, int port, TChatWindows windows) = 0;
    // Set when the agent signs messaging out: no automatic reconnecting until the agent signs in again.
    virtual bool& MsgManualOff() = 0;
    // Where the desk's sign-in finds the messaging client to make, switch and sign out.
    virtual TSignInCompanions& SignInCompanions() = 0;
    // The friend tree and the conversations' page control of the messaging tab.
    virtual QTreeWidget* FriendList() = 0;
    virtual QTabWidget* MessagePages() = 0;
    virtual TTrayIcon* ChatTrayIcon() = 0;
    // The messaging button and menu item offer to connect or to disconnect.
    virtual void ShowMessagingConnected(bool connected) = 0;
    // The messaging tab shows this picture of the main image list.
    virtual void SetChatTabImage(int imageIndex) = 0;
    // Fires while messaging should reconnect by itself.
    virtual QTimer* MsgReconnectTimer() = 0;
    // Appends a notice (link mark-up, GBK) to the system-notice window and shows it.
    virtual void ShowNotice(const QByteArray& markup) = 0;
    // Runs a command in the console of a signed-in session that is not busy with a relay; else nothing.
    virtual void RunConsoleCommand(const QByteArray& command) = 0;
    // Brings the tab named by a notice link (REMITTER, DELIVERY, USERINFO, MAIN, TEMP) forward and opens
    // the address in its browser; an unknown name does nothing.
    virtual void OpenInTab(const QByteArray& tabName, const QByteArray& url) = 0;
};
