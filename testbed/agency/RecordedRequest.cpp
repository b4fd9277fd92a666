#include "agency/RecordedRequest.h"

#include <strings.h>

namespace {
nlohmann::json PairsToJson(const TPairs& pairs) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, value] : pairs) list.push_back({BytesToJsonText(name), BytesToJsonText(value)});
    return list;
}
}  // namespace

std::string TRecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : Headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
}

std::string TRecordedRequest::Command() const {
    for (const auto& [key, value] : Form)
        if (key == "cmd") return value;
    return QueryValue("cmd");
}

nlohmann::json TRecordedRequest::ToJson() const {
    nlohmann::json parts = nlohmann::json::array();
    for (const TRecordedPart& part : Parts) {
        parts.push_back({{"name", BytesToJsonText(part.Name)},
                         {"filename", BytesToJsonText(part.FileName)},
                         {"content_type", BytesToJsonText(part.ContentType)},
                         {"size", part.Data.size()},
                         {"data", BytesToJsonText(part.Data)}});
    }
    return {{"seq", Seq},
            {"method", Method},
            {"target", BytesToJsonText(Target)},
            {"path", BytesToJsonText(Path)},
            {"query", PairsToJson(Query)},
            {"headers", PairsToJson(Headers)},
            {"body", BytesToJsonText(Body)},
            {"form", PairsToJson(Form)},
            {"parts", parts},
            {"remote_addr", RemoteAddr},
            {"remote_port", RemotePort},
            {"tls", Tls},
            {"auth_user", BytesToJsonText(AuthUser)},
            {"auth_ok", AuthOk}};
}
