#pragma once

#include "agency/Agency.h"
#include "agency/Reply.h"
#include "agency/Route.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// Replies set by a test or a scenario in the data folder's "replies.json", tried in file order before the
// built-in handlers. The file is read again whenever it changes, so a test can set replies between steps.
class TScriptedReplies {
public:
    explicit TScriptedReplies(const TAgency& agency);

    // The first scripted reply for the request, counting its use. A malformed file answers every request
    // with status 500 and the reason.
    std::optional<TReply> Find(const TRecordedRequest& request);

private:
    struct TScripted {
        TRoute Route;
        std::optional<std::regex> Command;  // searched in the relay's "cmd" value
        int Times = -1;                     // how often it may answer; -1: always
        int Used = 0;
        TReply Reply;
    };

    void ReloadIfChanged();
    TScripted Parse(const nlohmann::ordered_json& item) const;

    const TAgency& agency;
    std::string path;
    std::mutex mutex;
    bool loaded = false;
    std::string loadedContent;
    std::vector<TScripted> replies;
    std::string loadError;
};
