#pragma once

#include "gateway/GatewayDocuments.h"

#include <string>

struct TGatewayOptions {
    std::string Bind = "127.0.0.1";
    int Port = 0;
    std::string CheckKey;
    std::string LogFile;
    std::string ScriptFile;
};

// What the frame and check-value test found in one request.
struct TGatewayCheck {
    bool FrameOk = false;
    bool CheckOk = false;
    std::string Problem;  // empty when both hold
};

// Takes a request body apart and checks its fields against the request type's field list and its check
// value against the key.
TGatewayCheck CheckBody(const std::string& body, const std::string& checkKey, TGatewayCall& call);

// The stand-in payment gateway: one connection at a time, one request each.
class TGatewayServer {
public:
    explicit TGatewayServer(TGatewayOptions options) : options(std::move(options)) {}
    // Binds and listens; the port it got (0 on failure).
    int Listen();
    // Serves until the process is stopped.
    void Run();

private:
    void Serve(int connection);
    void Record(const std::string& frame, const std::string& body, const TGatewayCall& call,
                const TGatewayCheck& check, const std::string& shape);

    TGatewayOptions options;
    int listener = -1;
    int seq = 0;
};
