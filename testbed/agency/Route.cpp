/*
 * Turns a method and a path text into a route, tests requests against routes by exact,
 * case-sensitive comparison, and boils a request down to its key text.
 */
#include "agency/Route.h"

TRoute TRoute::Parse(const std::string& method, const std::string& route) {
    TRoute result;
    result.Method = method;
    const size_t question = route.find('?');
    // Without a '?' the position is npos, so the whole text becomes the path.
    result.Path = route.substr(0, question);
    if (result.Path.empty() || result.Path[0] != '/') result.Path.insert(0, "/");
    if (question != std::string::npos) result.Query = ParseQuery(route.substr(question + 1));
    return result;
}

bool TRoute::Matches(const TRecordedRequest& request) const {
    if (!Method.empty() && Method != request.Method) return false;
    if (Path != request.Path) return false;
    for (const auto& [name, value] : Query) {
        bool found = false;
        // A repeated parameter matches if one of its values does: "ctl=a&ctl=b" satisfies ctl=b.
        for (const auto& [key, given] : request.Query) found = found || (key == name && given == value);
        if (!found) return false;
    }
    return true;
}

std::string RouteKey(const TRecordedRequest& request) {
    std::string key = request.Path;
    const std::string ctl = request.QueryValue("ctl");
    const std::string act = request.QueryValue("act");
    if (!ctl.empty()) key += "?ctl=" + ctl;
    if (!act.empty()) key += (ctl.empty() ? "?act=" : "&act=") + act;
    return key;
}
