#pragma once

#include "console/terminal/CommandSteps.h"
#include "console/terminal/RelayedCommands.h"

#include <QByteArray>

class TLocalPnrCommands;
class TClientSession;

// The console's command interpreter: one command line of the reservation terminal's language at a time,
// either handled on the working PNR or relayed to the agency server with the relay kind that selects its
// endpoint. The forms are tested in a fixed order and the first that fits decides alone. While the
// console is locked every command goes to the lock endpoint instead.
class TCommandInterpreter {
public:
    explicit TCommandInterpreter(TClientSession& session);

    // Everything the command has to say goes to the console; no error leaves here. A command that comes
    // while another one waits for the agent's check code is refused.
    void ExecCommand(const QByteArray& command);

private:
    void RunLocked(const QByteArray& command);
    void Dispatch(const QByteArray& command);
    // The command table in three runs of rows, tested in this order; each is false when none of its rows
    // fits.
    bool DispatchBookingRows(const QByteArray& command);
    bool DispatchElementRows(const QByteArray& command);
    bool DispatchServerRows(const QByteArray& command);
    TLocalPnrCommands LocalCommands();
    void NotifyLockStatus();
    void Log(const QByteArray& text);
    // Logs and shows an error that ended a command.
    void Report(const QByteArray& text) noexcept;

    TClientSession& session;
    TCommandSteps steps;
    TRelayedCommands relayed;
};
