#pragma once

#include "agency/Agency.h"
#include "agency/BuiltinHandlers.h"
#include "agency/Deliveries.h"
#include "agency/RequestLog.h"
#include "agency/Reservation.h"
#include "agency/ScriptedReplies.h"
#include "agency/Vouchers.h"

#include <atomic>
#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

struct TServerOptions {
    std::string Bind = "127.0.0.1";
    int Port = 0;  // 0: any free port
    std::string DataFolder;
    std::string LogFile;
    std::string TlsCert;
    std::string TlsKey;
};

// The stand-in agency server: records every request, then answers it from the scripted replies, the
// built-in handlers, or with 404.
class TAgencyServer {
public:
    // Throws std::runtime_error when the data folder or the certificate cannot be used.
    explicit TAgencyServer(const TServerOptions& options);
    ~TAgencyServer();

    // Binds; returns the port, or -1 when the address cannot be bound.
    int Bind();
    // Serves until Stop.
    void Run();
    void Stop();

private:
    void Handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
    TRecordedRequest Record(const httplib::Request& req, const httplib::ContentReader* reader) const;
    void Write(const TReply& reply, httplib::Response& res) const;
    void Wait(int ms) const;

    TServerOptions options;
    TAgency agency;
    TScriptedReplies scripted;
    TBuiltinHandlers builtins;
    TReservation reservation;
    TVouchers vouchers;
    TDeliveries deliveries;
    TRequestLog log;
    std::unique_ptr<httplib::Server> server;
    std::atomic<bool> stopping{false};
};
