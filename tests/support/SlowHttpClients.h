#pragma once

#include <atomic>
#include <thread>

// A hostile local client of an HTTP listener, as any account on the machine could run: connections that
// send a request head one header line at a time and never end it, and connections that send nothing. It
// keeps them open, opening a new one for each that the listener closes, on a thread of its own, until it
// is stopped or its bound has passed (so a listener that never lets go cannot hang a test).
class TSlowHttpClients {
public:
    TSlowHttpClients(int port, int trickling, int idle, int lineIntervalMs = 200, int boundMs = 60000);
    ~TSlowHttpClients();

    void Stop();
    // True until stopped or the bound has passed: the listener has been under attack all along.
    bool Running() const { return running; }
    // Connections open now.
    int Open() const { return open; }
    // Connections that the listener has closed (and that were opened again).
    int ClosedByListener() const { return closed; }

private:
    void Run(int port, int trickling, int idle, int lineIntervalMs, int boundMs);

    std::atomic<bool> running{true};
    std::atomic<bool> stopAsked{false};
    std::atomic<int> open{0};
    std::atomic<int> closed{0};
    std::thread thread;
};
