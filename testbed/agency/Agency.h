#pragma once

#include "agency/Bytes.h"
#include "agency/RecordedRequest.h"

#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// One agent account of the stand-in agency. Texts are UTF-8 as in the data folder.
struct TAgent {
    std::string User;
    std::string Password;
    std::string Title;
    std::string LoginMsg;
    TPairs Pages;                      // "pageBlack" -> "true", ...
    std::vector<std::string> Notices;  // sysMessage1 .. sysMessage3
    std::vector<std::string> Offices;
};

// The check-code scenario: relay replies "NEEDCODE:<pid>:<Picture>" (scripted) send the client to the
// picture; the check-code post is answered with Reply when it carries Code, else with another NEEDCODE.
struct TCheckCodeScenario {
    std::string Code;
    std::string Picture;  // file of the data folder, served under /qkair/
    std::string Reply;
};

// The data folder's "config.json" and the signed-in sessions.
class TAgency {
public:
    // Throws std::runtime_error with the reason when the file is missing or malformed.
    explicit TAgency(const std::string& dataFolder);

    const std::string& DataFolder() const { return dataFolder; }
    // UTF-8 text as the agency sends its replies ("charset": "gbk" or "utf-8").
    std::string Encode(const std::string& utf8) const;
    std::string Encode(const std::string& utf8, const std::string& charset) const;

    const TAgent* FindAgent(const std::string& user) const;
    std::string NewSession(const TAgent& agent);
    // The agent whose session cookie the request carries, or null.
    const TAgent* SessionAgent(const TRecordedRequest& request) const;

    std::string News;  // always sent as UTF-8
    std::string UploadReply;
    std::string UpdateVersion;              // the version the update information names; empty: no such file
    std::map<std::string, TPairs> Persons;  // mobile -> tag, value
    std::optional<TCheckCodeScenario> CheckCode;

    // Basic authentication on the relay's routes (RouteKey matched against the pattern).
    bool NeedsRelayAuth(const TRecordedRequest& request) const;
    bool RelayAuthOk(const std::string& user, const std::string& password) const;

private:
    std::string dataFolder;
    std::string charset = "gbk";
    std::vector<TAgent> agents;
    std::string relayUser;
    std::string relayPassword;
    std::optional<std::regex> relayRoutes;
    mutable std::mutex sessionMutex;
    std::map<std::string, std::string> sessions;  // session id -> user
};
