#pragma once

#include "agency/Agency.h"
#include "agency/Reply.h"
#include "agency/Route.h"

#include <functional>
#include <optional>
#include <vector>

// The agency's own answers, looked up by route after the scripted replies. Later scenarios (relay,
// reservations) add their routes to the table.
class TBuiltinHandlers {
public:
    using THandler = std::function<TReply(const TRecordedRequest&)>;

    explicit TBuiltinHandlers(TAgency& agency);

    void Add(const TRoute& route, THandler handler) { table.push_back({route, std::move(handler)}); }
    // An answer for requests that no entry of the table takes, tried in the order added.
    void AddFallback(const TRoute& route, THandler handler) {
        fallbacks.push_back({route, std::move(handler)});
    }
    std::optional<TReply> Handle(const TRecordedRequest& request) const;

private:
    struct TEntry {
        TRoute Route;
        THandler Handler;
    };

    TReply Login(const TRecordedRequest& request);
    TReply Offices(const TRecordedRequest& request) const;
    TReply PersonInfo(const TRecordedRequest& request) const;
    TReply SetCookie(const TRecordedRequest& request) const;
    TReply Page(const TRecordedRequest& request, const std::string& caption) const;
    TReply Upload(const TRecordedRequest& request) const;

    TAgency& agency;
    std::vector<TEntry> table;
    std::vector<TEntry> fallbacks;
};
