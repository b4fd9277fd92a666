/*
 * Loads the agency's accounts, persons and reply texts from config.json in the constructor, then
 * answers lookups for the request handlers. The methods change only the session map after that, so
 * it alone is locked. A login goes through FindAgent and NewSession; SessionAgent later leads from
 * the cookie to the session id, the user name and the agent. Relay authentication is separate and
 * rests on one user, one password and a route pattern.
 */
#include "agency/Agency.h"

#include "agency/Route.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace {

// Keys keep the order of the file (page tags and person tags go out in that order).
using TJson = nlohmann::ordered_json;

// A missing key and a value that is not a string both give an empty text, not an error.
std::string Text(const TJson& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Takes an object or an array of two-string arrays; the array form can repeat a tag. In an object
// a value that is not a string becomes its JSON text, so true gives "true"; in an array it throws,
// which fails the load.
TPairs ObjectPairs(const TJson& object) {
    TPairs pairs;
    if (object.is_object())
        for (const auto& [key, value] : object.items())
            pairs.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
    if (object.is_array())
        for (const auto& pair : object)
            pairs.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
    return pairs;
}

std::vector<std::string> Texts(const TJson& object, const char* key) {
    std::vector<std::string> list;
    const auto it = object.find(key);
    if (it != object.end() && it->is_array())
        for (const auto& item : *it) list.push_back(item.get<std::string>());
    return list;
}

}  // namespace

TAgency::TAgency(const std::string& dataFolder) : dataFolder(dataFolder) {
    const std::string path = dataFolder + "/config.json";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    try {
        const TJson config = TJson::parse(in);
        // Without the key the default "gbk" stands; unlike Text, a value of another type throws
        // here.
        if (config.contains("charset")) charset = config.at("charset").get<std::string>();
        News = Text(config, "news");
        UploadReply = Text(config, "upload_reply");
        UpdateVersion = Text(config, "update_version");
        for (const auto& item : config.value("agents", TJson::array())) {
            TAgent agent;
            agent.User = Text(item, "user");
            agent.Password = Text(item, "password");
            agent.Title = Text(item, "title");
            agent.LoginMsg = Text(item, "loginmsg");
            agent.Pages = ObjectPairs(item.value("pages", TJson::object()));
            agent.Notices = Texts(item, "notices");
            agent.Offices = Texts(item, "offices");
            agents.push_back(agent);
        }
        // Kept in a named variable because items() only refers to it; a temporary could be gone
        // before the loop ran.
        const TJson persons = config.value("persons", TJson::object());
        for (const auto& [mobile, person] : persons.items()) Persons[mobile] = ObjectPairs(person);
        if (config.contains("checkcode")) {
            const auto& checkCode = config.at("checkcode");
            CheckCode = TCheckCodeScenario{Text(checkCode, "code"), Text(checkCode, "picture"),
                                           Text(checkCode, "reply")};
        }
        if (config.contains("relay_auth")) {
            const auto& auth = config.at("relay_auth");
            relayUser = Text(auth, "user");
            relayPassword = Text(auth, "password");
            // A malformed pattern throws here, and the catch below reports it with the file's
            // path.
            relayRoutes.emplace(Text(auth, "routes"));
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

std::string TAgency::Encode(const std::string& utf8) const {
    return Encode(utf8, charset);
}

std::string TAgency::Encode(const std::string& utf8, const std::string& to) const {
    // Only these two spellings convert; with any other charset name the UTF-8 bytes go out
    // unchanged.
    return to == "gbk" || to == "GBK" ? Utf8ToGbk(utf8) : utf8;
}

// The pointer leads into agents, which is filled only in the constructor, so it stays good as long
// as this object. Of two agents with the same user name the first is found.
const TAgent* TAgency::FindAgent(const std::string& user) const {
    for (const TAgent& agent : agents)
        if (agent.User == user) return &agent;
    return nullptr;
}

std::string TAgency::NewSession(const TAgent& agent) {
    const std::string id = RandomHex(26);
    std::lock_guard lock(sessionMutex);
    sessions[id] = agent.User;
    return id;
}

const TAgent* TAgency::SessionAgent(const TRecordedRequest& request) const {
    const std::string cookies = request.Header("Cookie");
    const std::string key = "PHPSESSID=";
    size_t at = 0;
    while ((at = cookies.find(key, at)) != std::string::npos) {
        // The name must start the header or follow a space or semicolon. In "XPHPSESSID=1;
        // PHPSESSID=ab" the first hit comes after an X and is passed over, and the second gives
        // "ab".
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            const size_t start = at + key.size();
            // When no semicolon follows, the length is huge and substr stops at the end of the
            // header.
            const std::string id = cookies.substr(start, cookies.find(';', start) - start);
            std::lock_guard lock(sessionMutex);
            const auto it = sessions.find(id);
            return it != sessions.end() ? FindAgent(it->second) : nullptr;
        }
        at += key.size();
    }
    return nullptr;
}

bool TAgency::NeedsRelayAuth(const TRecordedRequest& request) const {
    // A search, not a full match: the pattern may hit any part of the route key unless it is
    // anchored.
    return relayRoutes && std::regex_search(RouteKey(request), *relayRoutes);
}

bool TAgency::RelayAuthOk(const std::string& user, const std::string& password) const {
    // With no relay user configured, no credentials are accepted.
    return !relayUser.empty() && user == relayUser && password == relayPassword;
}
