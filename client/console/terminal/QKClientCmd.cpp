/*
 * Builds the agent's session and hands each console command to the interpreter it owns.
 */
#include "console/terminal/QKClientCmd.h"

#include "console/terminal/CommandInterpreter.h"

TQKClientCmd::TQKClientCmd(const QByteArray& host, int port, IConsoleSink* console, TLog* log,
                           const QByteArray& clientVersion)
    : TClientSession(host, port, console, log, clientVersion),
      interpreter(std::make_unique<TCommandInterpreter>(*this)) {}

// Defined here because unique_ptr needs the complete TCommandInterpreter to delete it.
TQKClientCmd::~TQKClientCmd() = default;

void TQKClientCmd::ExecCommand(const QByteArray& command) {
    interpreter->ExecCommand(command);
}
