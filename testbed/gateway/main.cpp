// qk-gateway: the stand-in payment gateway for tests and the demo.
#include "gateway/GatewayServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Usage() {
    std::fprintf(
        stderr,
        "usage: qk-gateway --check-key KEY [--port N] [--bind ADDRESS] [--log FILE] [--script FILE]\n"
        "Answers payment requests on ADDRESS (default 127.0.0.1); port 0 picks a free one.\n"
        "Prints \"listening on <port>\" once it accepts connections.\n");
}

// Reads options as name and value pairs, so a name at the end without a value fails, and so does
// an unknown name. A repeated option keeps its last value.
bool ParseArguments(int argc, char** argv, TGatewayOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--port")
            options.Port = std::atoi(value.c_str());
        else if (arg == "--bind")
            options.Bind = value;
        else if (arg == "--check-key")
            options.CheckKey = value;
        else if (arg == "--log")
            options.LogFile = value;
        else if (arg == "--script")
            options.ScriptFile = value;
        else
            return false;
    }
    // The check key has no default and must be given. Port 0 is in range because it asks for a
    // free port.
    return !options.CheckKey.empty() && options.Port >= 0 && options.Port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    TGatewayOptions options;
    if (!ParseArguments(argc, argv, options)) {
        Usage();
        return 2;
    }
    // Writing to a connection the client has closed would otherwise raise SIGPIPE and end the
    // process; ignored, the write just returns an error.
    std::signal(SIGPIPE, SIG_IGN);
    TGatewayServer server(options);
    const int port = server.Listen();
    if (port == 0) {
        std::perror("qk-gateway: cannot listen");
        return 1;
    }
    std::printf("listening on %d\n", port);
    // Output to a pipe is held in a buffer, so without the flush a parent waiting for this line
    // could wait while Run serves.
    std::fflush(stdout);
    server.Run();
}
