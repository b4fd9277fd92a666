/*
 * Answers the client's requests from a table of routes and handlers that the constructor fills and
 * Handle searches. Login opens a session and sends its id as a cookie; Offices, PersonInfo and
 * Upload refuse requests without a known session, while Page only shows who is signed in. Login,
 * office and person replies are encoded in the agency's charset; the other texts go out as they
 * are.
 */
#include "agency/BuiltinHandlers.h"
#include "agency/Itineraries.h"

#include "agency/TabPages.h"

namespace {

constexpr char kIndex[] = "qkair/index.php";

TRoute IndexRoute(const std::string& method, const std::string& query) {
    return TRoute::Parse(method, std::string(kIndex) + "?" + query);
}

// The value is not escaped, so a configured text may carry tags of its own.
std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

TReply NotSignedIn() {
    return TReply::Text("not signed in", 403);
}

}  // namespace

TBuiltinHandlers::TBuiltinHandlers(TAgency& agency) : agency(agency) {
    // The handlers keep this object's address, so it must not move once they are added.
    Add(IndexRoute("POST", "ctl=client&act=login"), [this](const auto& r) { return Login(r); });
    // Written as this->agency because the bare name would mean the constructor's parameter, which
    // the lambda does not capture.
    Add(TRoute::Parse("GET", "qkair/news.php"),
        [this](const auto&) { return TReply::Text(this->agency.News); });
    Add(TRoute::Parse("GET", "qkair/update/upgrade.inf"), [this](const auto&) {
        if (this->agency.UpdateVersion.empty()) return TReply::Text("not found", 404);
        return TReply::Text("[Update]\r\nVersion=" + this->agency.UpdateVersion + "\r\n");
    });
    Add(TRoute::Parse("GET", "qkair/help/index.html"), [](const auto&) {
        TReply reply = TReply::Text(HelpPage());
        reply.ContentType = "text/html; charset=utf-8";
        return reply;
    });
    Add(IndexRoute("GET", "ctl=client&act=getpidoffice"), [this](const auto& r) { return Offices(r); });
    Add(IndexRoute("GET", "ctl=client&act=userinfo"), [this](const auto& r) { return PersonInfo(r); });
    Add(IndexRoute("GET", "ctl=public&act=setcookie"), [this](const auto& r) { return SetCookie(r); });
    Add(IndexRoute("POST", "ctl=car&act=uploadidcard"), [this](const auto& r) { return Upload(r); });
    // These three get a fixed answer: no session is asked for and nothing is stored.
    for (const char* act : {"pnrwinoperate", "pnrwinoperatesetamt", "pnrwinoperatesetremit"})
        Add(IndexRoute("GET", std::string("ctl=pay&act=") + act),
            [](const auto&) { return TReply::Text("OK"); });
    Add(IndexRoute("POST", "ctl=client&act=vouchercmd"), [](const auto& r) {
        // An empty itinerary reply means the command is passed on to the echo below: "X" comes
        // back as "<voucher>X</voucher>".
        const std::string itinerary = ItineraryReply(r.Command());
        if (!itinerary.empty()) return TReply::Text(itinerary);
        return TReply::Text("<voucher>" + r.Command() + "</voucher>");
    });

    const std::pair<const char*, const char*> pages[] = {
        {"ctl=admin", "Main"},
        {"ctl=dispatcher&act=booking", "Booking"},
        {"ctl=dispatcher&act=remitter", "Ticketing"},
        {"ctl=dispatcher&act=delivery", "Delivery"},
        {"ctl=dispatcher&act=differbook", "Other-city orders"},
        {"ctl=dispatcher&act=b2c", "B2C"},
        {"ctl=car&act=carorder", "Car rental"},
        {"ctl=travel&act=travelorder", "Travel"},
        {"ctl=user&act=info2", "Customer"},
    };
    // Each handler owns its caption as a string, since it runs after this local array is gone.
    for (const auto& [query, caption] : pages)
        Add(IndexRoute("GET", query),
            [this, caption = std::string(caption)](const auto& r) { return Page(r, caption); });
}

std::optional<TReply> TBuiltinHandlers::Handle(const TRecordedRequest& request) const {
    // The fallbacks are tried only when nothing in the table matches, and within each list the
    // earlier entry wins. An empty result makes the server answer 404.
    for (const auto* entries : {&table, &fallbacks})
        for (const TEntry& entry : *entries)
            if (entry.Route.Matches(request)) return entry.Handler(request);
    return std::nullopt;
}

TReply TBuiltinHandlers::Login(const TRecordedRequest& request) {
    const TAgent* agent = agency.FindAgent(request.FormValue("username"));
    // The client sends the MD5 of the password in lower-case hex, while the configuration holds
    // the password itself. An unknown user and a wrong password get the same reply.
    if (!agent || Md5HexLower(agent->Password) != request.FormValue("password"))
        return TReply::Text(agency.Encode("<login value=\"false\" msg=\"用户名或密码错误！\"/>"));

    // The tags are gathered as one text and go inside the msg attribute of the login element.
    std::string message = Tag("title", agent->Title);
    if (!agent->LoginMsg.empty()) message += Tag("loginmsg", agent->LoginMsg);
    for (const auto& [page, value] : agent->Pages) message += Tag(page, value);
    // At most three notices are sent, and an empty one is skipped without moving the others up:
    // "a", "", "c" give sysMessage1 and sysMessage3.
    for (size_t i = 0; i < agent->Notices.size() && i < 3; ++i)
        if (!agent->Notices[i].empty())
            message += Tag("sysMessage" + std::to_string(i + 1), agent->Notices[i]);
    TReply reply = TReply::Text(agency.Encode("<login value=\"true\" msg=\"" + message + "\"/>"));
    // The session is made only here, after the password has matched, and each login gets a new
    // one.
    reply.Headers.emplace_back("Set-Cookie", "PHPSESSID=" + agency.NewSession(*agent) + "; path=/; HttpOnly");
    return reply;
}

TReply TBuiltinHandlers::Offices(const TRecordedRequest& request) const {
    const TAgent* agent = agency.SessionAgent(request);
    if (!agent) return NotSignedIn();
    // The count goes first and the numbering starts at 1: two offices give OfficeNumber 2, Office1
    // and Office2; none gives just a count of 0.
    std::string body = Tag("OfficeNumber", std::to_string(agent->Offices.size()));
    for (size_t i = 0; i < agent->Offices.size(); ++i)
        body += Tag("Office" + std::to_string(i + 1), agent->Offices[i]);
    return TReply::Text(agency.Encode(body));
}

TReply TBuiltinHandlers::PersonInfo(const TRecordedRequest& request) const {
    if (!agency.SessionAgent(request)) return NotSignedIn();
    std::string body;
    const auto it = agency.Persons.find(request.QueryValue("mobile"));
    // An unknown mobile is no error: the person element then goes out empty.
    if (it != agency.Persons.end())
        for (const auto& [tag, value] : it->second) body += Tag(tag, value);
    return TReply::Text(agency.Encode("<person>" + body + "</person>"));
}

TReply TBuiltinHandlers::SetCookie(const TRecordedRequest& request) const {
    TReply reply = TReply::Text("<html><body>ok</body></html>");
    // The id is not looked up here; SessionAgent judges it when a later request brings the cookie
    // back. Without an id the page is the same but sets no cookie.
    const std::string id = request.QueryValue("PHPSESSID");
    if (!id.empty()) reply.Headers.emplace_back("Set-Cookie", "PHPSESSID=" + id + "; path=/; HttpOnly");
    return reply;
}

TReply TBuiltinHandlers::Page(const TRecordedRequest& request, const std::string& caption) const {
    const TAgent* agent = agency.SessionAgent(request);
    // A request without a session still gets the page, with this line telling the difference.
    const std::string who = agent ? "Signed in as " + agent->User : "Not signed in";
    TReply reply = TReply::Text(TabPage(caption, who, request.Target));
    reply.ContentType = "text/html; charset=utf-8";
    return reply;
}

TReply TBuiltinHandlers::Upload(const TRecordedRequest& request) const {
    if (!agency.SessionAgent(request)) return NotSignedIn();
    // The reply does not depend on what was uploaded; it is the configured text, sent as UTF-8
    // without Encode.
    TReply reply = TReply::Text(agency.UploadReply);
    reply.ContentType = "text/plain; charset=utf-8";
    return reply;
}
