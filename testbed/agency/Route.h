#pragma once

#include "agency/RecordedRequest.h"

#include <string>

// Which requests a reply or handler is for: a method (empty: any), an exact path, and query parameters that
// must all be present with these values (others may follow).
struct TRoute {
    std::string Method;
    std::string Path;
    TPairs Query;

    // "path" or "path?name=value&..." as the client's path settings write it; a leading "/" is optional.
    static TRoute Parse(const std::string& method, const std::string& route);
    bool Matches(const TRecordedRequest& request) const;
};

// "/qkair/index.php?ctl=client&act=login": the path with the ctl and act parameters of a request, the key
// the relay-authentication pattern is matched against.
std::string RouteKey(const TRecordedRequest& request);
