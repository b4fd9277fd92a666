#pragma once

#include "agency/Bytes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// One multipart part as it arrived.
struct TRecordedPart {
    std::string Name;
    std::string FileName;
    std::string ContentType;
    std::string Data;
};

// What the testbed saw of one request; written to the request log as one JSON line.
struct TRecordedRequest {
    long Seq = 0;
    std::string Method;
    std::string Target;  // as on the request line
    std::string Path;    // Target up to "?"
    TPairs Query;
    TPairs Headers;
    std::string Body;  // raw body (empty for multipart: see Parts)
    TPairs Form;       // decoded fields of a form-encoded body
    std::vector<TRecordedPart> Parts;
    std::string RemoteAddr;
    int RemotePort = 0;
    bool Tls = false;
    std::string AuthUser;  // user of a basic authentication header, if any
    bool AuthOk = false;   // that user and password are the relay's

    std::string QueryValue(const std::string& name) const { return PairValue(Query, name); }
    std::string FormValue(const std::string& name) const { return PairValue(Form, name); }
    std::string Header(const std::string& name) const;
    // The relay's command: form field "cmd", else query parameter "cmd".
    std::string Command() const;

    nlohmann::json ToJson() const;
};
