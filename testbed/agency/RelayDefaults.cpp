#include "agency/RelayDefaults.h"

#include "agency/Agency.h"
#include "agency/BuiltinHandlers.h"
#include "agency/Bytes.h"

namespace {

constexpr char kCheckCodePrefix[] = "checkcode:";

TReply PictureReply(const std::string& path) {
    bool found = false;
    const std::string content = ReadFile(path, found);
    if (!found) return TReply::Text("no picture " + path, 404);
    TReply reply = TReply::Text(content);
    reply.ContentType = "image/png";
    return reply;
}

}  // namespace

void AddRelayDefaults(TBuiltinHandlers& handlers, const TAgency& agency) {
    handlers.Add(TRoute::Parse("POST", "pidshare/etermcmd"), [&agency](const TRecordedRequest& request) {
        return TReply::Text(agency.Encode("本地共享终端：") + request.Command());
    });

    if (!agency.CheckCode) return;
    const TCheckCodeScenario scenario = *agency.CheckCode;
    const std::string picturePath = agency.DataFolder() + "/" + scenario.Picture;
    handlers.Add(TRoute::Parse("GET", "qkair/" + scenario.Picture),
                 [picturePath](const TRecordedRequest&) { return PictureReply(picturePath); });
    handlers.Add(TRoute::Parse("POST", "qkair/index.php?ctl=client&act=checkcode"),
                 [&agency, scenario](const TRecordedRequest& request) {
                     if (request.Command() == kCheckCodePrefix + scenario.Code)
                         return TReply::Text(agency.Encode(scenario.Reply));
                     return TReply::Text("NEEDCODE:" + request.FormValue("pid") + ":" + scenario.Picture);
                 });
}
