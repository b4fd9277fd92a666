/*
 * Answers requests from a JSON list of replies that is read afresh on lookup. Find takes the lock,
 * lets ReloadIfChanged compare the file's content with the last one seen, then walks the parsed
 * entries and returns the first that fits and still has uses left. Parse turns one JSON item into
 * such an entry, bodies included, so serving needs no further file access beyond replies.json. A
 * failure while parsing is kept as a text that Find returns instead of a reply.
 */
#include "agency/ScriptedReplies.h"

#include "agency/Bytes.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

TScriptedReplies::TScriptedReplies(const TAgency& agency)
    : agency(agency), path(agency.DataFolder() + "/replies.json") {}

TScriptedReplies::TScripted TScriptedReplies::Parse(const nlohmann::ordered_json& item) const {
    TScripted scripted;
    const std::string method = item.value("method", "");
    if (item.contains("route")) {
        scripted.Route = TRoute::Parse(method, item.at("route").get<std::string>());
    } else {
        scripted.Route = TRoute::Parse(method, item.value("path", "/"));
        const nlohmann::ordered_json query = item.value("query", nlohmann::ordered_json::object());
        for (const auto& [key, value] : query.items())
            scripted.Route.Query.emplace_back(key, value.get<std::string>());
    }
    // A malformed pattern throws here, and ReloadIfChanged then drops the whole list.
    if (item.contains("cmd")) scripted.Command.emplace(item.at("cmd").get<std::string>());
    scripted.Times = item.value("times", -1);

    TReply& reply = scripted.Reply;
    reply.Status = item.value("status", 200);
    for (const auto& header : item.value("headers", nlohmann::ordered_json::array()))
        reply.Headers.emplace_back(header.at(0).get<std::string>(), header.at(1).get<std::string>());
    reply.ContentType = item.value("content_type", "text/html");
    if (item.contains("body"))
        reply.Body = agency.Encode(item.at("body").get<std::string>(), item.value("charset", "gbk"));
    // Later body sources win: "body_bytes" replaces "body", and "body_file" replaces both. The
    // bytes are taken without a charset conversion.
    if (item.contains("body_bytes")) reply.Body = JsonTextToBytes(item.at("body_bytes").get<std::string>());
    if (item.contains("body_file")) {
        bool found = false;
        reply.Body = ReadFile(agency.DataFolder() + "/" + item.at("body_file").get<std::string>(), found);
        if (!found) throw std::runtime_error("missing body_file " + item.at("body_file").get<std::string>());
    }
    // "body_repeat": the body that many times over (large replies, or ones that inflate).
    const int repeat = item.value("body_repeat", 1);
    if (repeat > 1) {
        std::string once = reply.Body;
        reply.Body.reserve(once.size() * static_cast<size_t>(repeat));
        // One copy is already in place, so a repeat of 3 appends twice.
        for (int i = 1; i < repeat; ++i) reply.Body += once;
    }
    reply.ContentEncoding = item.value("content_encoding", "");
    reply.TrickleMs = item.value("trickle_ms", 0);
    reply.Endless = item.value("endless", false);
    reply.DelayMs = item.value("delay_ms", 0);
    reply.NeverAnswer = item.value("never_answer", false);
    return scripted;
}

void TScriptedReplies::ReloadIfChanged() {
    bool found = false;
    const std::string content = ReadFile(path, found);
    // Unchanged content keeps the entries and their use counts; changed content resets every count
    // to 0. An edited body file alone goes unnoticed, since bodies are read only here.
    if (loaded && content == loadedContent) return;
    loaded = true;
    loadedContent = content;
    replies.clear();
    loadError.clear();
    if (!found || content.empty()) return;
    try {
        for (const auto& item : nlohmann::ordered_json::parse(content)) replies.push_back(Parse(item));
    } catch (const std::exception& e) {
        replies.clear();
        loadError = "replies.json: " + std::string(e.what());
    }
}

std::optional<TReply> TScriptedReplies::Find(const TRecordedRequest& request) {
    // Held over reload, search and count, so two requests can't both take the last use.
    std::lock_guard lock(mutex);
    ReloadIfChanged();
    if (!loadError.empty()) return TReply::Text(loadError, 500);
    const std::string command = request.Command();
    for (TScripted& scripted : replies) {
        if (!scripted.Route.Matches(request)) continue;
        if (scripted.Command && !std::regex_search(command, *scripted.Command)) continue;
        // With Times 2 the entry answers at Used 0 and 1; the third request moves on to later
        // entries. Times 0 never answers.
        if (scripted.Times >= 0 && scripted.Used >= scripted.Times) continue;
        ++scripted.Used;
        return scripted.Reply;
    }
    return std::nullopt;
}
