#pragma once

#include <string>
#include <vector>

// A request the gateway took apart: its type letter and fields in order (the empty field of the pay
// request has an empty name).
struct TGatewayCall {
    char Type = 0;
    std::vector<std::pair<std::string, std::string>> Fields;

    std::string Value(const std::string& name) const;
};

// The gateway's answers, UTF-8; the server sends them as GBK.
// outcome: "success" or "refusal"; status: the status code to report (empty: the one of the request type).
std::string ReplyDocument(const TGatewayCall& call, const std::string& outcome, const std::string& status);
// The answer to a request that failed the frame or check-value test.
std::string RejectDocument(const std::string& why);
