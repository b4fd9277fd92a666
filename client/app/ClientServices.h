#pragma once

#include <QByteArray>

#include <memory>

class TChatClient;
class TVoipPhone;

// The one owner of the service objects and of the state the windows share. The program's start-up makes
// it before any window and hands it to the main window, which frees it after everything it made; the
// windows get it, or the part they work on, by reference. The service objects are declared in the order
// they are made, so they are freed in reverse.
class TClientServices {
public:
    TClientServices();
    ~TClientServices();
    TClientServices(const TClientServices&) = delete;
    TClientServices& operator=(const TClientServices&) = delete;

    // The console's input: the command typed while the session was busy, run once it is idle, and the
    // typing mode (1 insert, 2 overwrite).
    QByteArray PendingCommand;
    int InsertMode = 1;
    // The agent signed the messaging client out: no automatic reconnecting until the agent signs in again.
    bool MsgManualOff = false;
    // The seat's phone, made when the desk is first shown.
    std::unique_ptr<TVoipPhone> CurPhone;
    // The messaging client of the current sign-in, made anew at each sign-in.
    std::unique_ptr<TChatClient> ChatConn;
};
