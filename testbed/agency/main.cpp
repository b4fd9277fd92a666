// qk-testbed: the stand-in agency server for tests and the demo.
#include "agency/AgencyServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: qk-testbed --data <folder> [--port N] [--bind ADDRESS] [--log FILE]\n"
                 "                  [--tls-cert FILE --tls-key FILE]\n"
                 "Serves the agency paths on ADDRESS (default 127.0.0.1); port 0 picks a free one.\n"
                 "Prints \"listening on <port>\" once it accepts connections.\n");
}

// Every option takes a value, so arguments are read in pairs; a last one standing alone is
// refused, as is an unknown name. A repeated option keeps its last value.
bool ParseArguments(int argc, char** argv, TServerOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--port")
            options.Port = std::atoi(value.c_str());
        else if (arg == "--bind")
            options.Bind = value;
        else if (arg == "--data")
            options.DataFolder = value;
        else if (arg == "--log")
            options.LogFile = value;
        else if (arg == "--tls-cert")
            options.TlsCert = value;
        else if (arg == "--tls-key")
            options.TlsKey = value;
        else
            return false;
    }
    // Comparing the two empty() results accepts both TLS files or neither, but not one alone.
    return !options.DataFolder.empty() && options.TlsCert.empty() == options.TlsKey.empty() &&
           options.Port >= 0 && options.Port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    TServerOptions options;
    if (!ParseArguments(argc, argv, options)) {
        Usage();
        // Exit status 2 means a bad command line, 1 a failed start or an exception, 0 a normal
        // stop.
        return 2;
    }

    // Termination signals are taken by one thread that stops the server; the serving threads never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Threads inherit the mask of the thread that creates them, so this must come before the
    // server is built.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        TAgencyServer server(options);
        const int port = server.Bind();
        if (port <= 0) {
            std::fprintf(stderr, "qk-testbed: cannot listen on %s:%d\n", options.Bind.c_str(), options.Port);
            return 1;
        }
        // Detached because it sits in sigwait until a signal comes; joining it after an exception
        // would wait forever.
        std::thread([&server, signals] {
            int signal = 0;
            sigwait(&signals, &signal);
            server.Stop();
        }).detach();
        std::printf("listening on %d\n", port);
        // Output to a pipe is buffered, so without the flush a parent process would wait for the
        // port.
        std::fflush(stdout);
        server.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qk-testbed: %s\n", e.what());
        return 1;
    }
    return 0;
}
