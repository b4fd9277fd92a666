#pragma once

#include "console/session/ClientSession.h"

#include <memory>

class TCommandInterpreter;

// The agent's whole session: the server exchange of TClientSession plus the command interpreter that
// runs what the agent types on the console. Made at sign-in, freed at sign-out.
class TQKClientCmd : public TClientSession {
public:
    TQKClientCmd(const QByteArray& host, int port, IConsoleSink* console, TLog* log,
                 const QByteArray& clientVersion);
    ~TQKClientCmd() override;

    // Runs one console command (local, relayed or a booking step).
    void ExecCommand(const QByteArray& command);

private:
    std::unique_ptr<TCommandInterpreter> interpreter;
};
