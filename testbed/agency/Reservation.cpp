#include "agency/Reservation.h"

#include "agency/ReservationAvailability.h"
#include "agency/ReservationPaging.h"
#include "agency/ReservationPnrEditor.h"
#include "agency/ReservationPricing.h"
#include "agency/ReservationText.h"

#include <openssl/rand.h>

#include <cctype>
#include <regex>
#include <span>

namespace {

constexpr char kIndex[] = "qkair/index.php?ctl=client&act=";
constexpr char kAutoTicketing[] = "航空公司使用自动出票时限, 请检查PNR";

int Page(const TRecordedRequest& request) {
    const std::string page = request.FormValue("pg");
    return AllDigits(page) && page.size() < 6 ? std::stoi(page) : 1;
}

std::string FirstWord(const std::string& command) {
    size_t end = 0;
    while (end < command.size() &&
           (std::isalnum(static_cast<unsigned char>(command[end])) || command[end] == '_'))
        ++end;
    return AsciiUpper(command.substr(0, end));
}

// "RT:HX1234", "RTN/HX1234", "RTC/HX1234", "RT HX1234": the booking's code, or empty.
std::string RetrievalCode(const std::string& line) {
    static const std::regex pattern(R"(^RT(?:N|C|A|U1)*\s*[:/]?\s*([A-Z0-9]{5,6})\s*$)");
    std::smatch match;
    const std::string upper = AsciiUpper(line);
    return std::regex_match(upper, match, pattern) ? match[1].str() : std::string();
}

}  // namespace

TReservation::TReservation(const TAgency& agency)
    : agency(agency), data(TReservationData::Load(agency.DataFolder() + "/reservation.json", agency)) {
    for (const TPnr& pnr : data.Pnrs) pnrs[pnr.Code] = pnr;
}

void TReservation::AddRoutes(TBuiltinHandlers& handlers) {
    const auto add = [&handlers](const std::string& act, TBuiltinHandlers::THandler handler) {
        handlers.Add(TRoute::Parse("POST", kIndex + act), std::move(handler));
    };
    add("av", [this](const auto& r) { return Availability(r); });
    add("ss", [this](const auto& r) { return Sell(r); });
    add("ssgroup", [this](const auto& r) { return Sell(r); });
    add("rt", [this](const auto& r) { return Retrieve(r.Command()); });
    add("updatepnr", [this](const auto& r) { return Update(r, TUpdateKind::Plain); });
    add("rr", [this](const auto& r) { return Update(r, TUpdateKind::Reconfirm); });
    add("tkt", [this](const auto& r) { return Update(r, TUpdateKind::Ticketing); });
    add("xepnr", [this](const auto& r) { return Cancel(r); });
    add("pat", [this](const auto& r) { return Pricing(CommandLines(r.Command()), false); });
    add("qte", [this](const auto& r) { return Pricing(CommandLines(r.Command()), true); });
    add("lock", [this](const auto& r) { return Lock(r); });
    add("help", [this](const auto& r) { return Help(r.Command(), Page(r)); });
    handlers.AddFallback(TRoute::Parse("POST", "qkair/index.php?ctl=client"),
                         [this](const auto& r) { return Terminal(r.Command(), Page(r)); });
}

TReply TReservation::Availability(const TRecordedRequest& request) const {
    bool lastPage = false;
    const std::string command = WithoutLastPageRequest(request.Command(), lastPage);
    const auto query = ParseAvCommand(command, Today());
    if (!query) return TReply::Text("FORMAT: " + command + "\r");
    // Without an option letter and with the encoded mode on, the client reads the two-line layout.
    const bool twoLineLayout = query->Option.empty() && request.FormValue("encode") == "1";
    return TReply::Text(AvDisplay(data, *query, twoLineLayout, Page(request), lastPage));
}

TReply TReservation::Sell(const TRecordedRequest& request) {
    std::lock_guard lock(mutex);
    TPnrEditor editor(TPnr(), data, Today());
    std::string error;
    if (!editor.ApplyRequest(CommandLines(request.Command()), error)) return TReply::Text(error + "\r");
    TPnr pnr = editor.Result();
    pnr.Code = NewCode();
    pnr.Office = data.Office;
    // The booking-created answer: the sold segments, then the record locator.
    std::string reply;
    for (const TPnrSegment* segment : pnr.Segments()) reply += segment->SoldText() + "\r";
    reply += pnr.Code + " -EOT SUCCESSFUL\r";
    pnrs[pnr.Code] = pnr;
    return TReply::Text(reply);
}

TReply TReservation::Retrieve(const std::string& command) {
    std::lock_guard lock(mutex);
    const std::vector<std::string> lines = CommandLines(command);
    const std::string code = lines.empty() ? std::string() : RetrievalCode(lines.back());
    if (code.empty()) return TReply::Text("FORMAT: " + command + "\r");
    const auto it = pnrs.find(code);
    return TReply::Text(it == pnrs.end() ? "NO PNR\r" : it->second.Display());
}

TPnr* TReservation::BookingOf(const std::vector<std::string>& lines, std::string& reply) {
    const std::string code = lines.empty() ? std::string() : RetrievalCode(lines.front());
    const auto it = pnrs.find(code);
    if (it != pnrs.end()) return &it->second;
    reply = code.empty() ? "FORMAT: RT:<PNR>\r" : "NO PNR\r";
    return nullptr;
}

TReply TReservation::Update(const TRecordedRequest& request, TUpdateKind kind) {
    std::lock_guard lock(mutex);
    const std::vector<std::string> lines = CommandLines(request.Command());
    std::string reply;
    TPnr* pnr = BookingOf(lines, reply);
    if (!pnr) return TReply::Text(reply);
    TPnrEditor editor(*pnr, data, Today());
    std::string error;
    // The first line is the retrieval that named the booking.
    if (!editor.ApplyRequest(std::span(lines).subspan(1), error)) return TReply::Text(error + "\r");
    *pnr = editor.Result();
    reply = pnr->Code + " -EOT SUCCESSFUL\r";
    bool autoTicketing = false;
    for (const TPnrSegment* segment : pnr->Segments())
        autoTicketing = autoTicketing || data.AutoTicketing(segment->Leg.Airline());
    if (kind != TUpdateKind::Plain && autoTicketing) reply += agency.Encode(kAutoTicketing) + "\r";
    return TReply::Text(reply);
}

TReply TReservation::Cancel(const TRecordedRequest& request) {
    std::lock_guard lock(mutex);
    const std::vector<std::string> lines = CommandLines(request.Command());
    std::string reply;
    const TPnr* pnr = BookingOf(lines, reply);
    if (!pnr) return TReply::Text(reply);
    if (lines.size() < 2 || !HasPrefix(lines[1], "XEPNR"))
        return TReply::Text("FORMAT: " + (lines.size() < 2 ? std::string("XEPNR") : lines[1]) + "\r");
    reply = "PNR CANCELLED " + pnr->Code + "\r";
    pnrs.erase(pnr->Code);
    return TReply::Text(reply);
}

std::vector<TPnrSegment> TReservation::SegmentsOf(const std::vector<std::string>& lines) {
    std::vector<TPnrSegment> segments;
    std::string reply;
    if (const TPnr* pnr =
            lines.empty() || RetrievalCode(lines.front()).empty() ? nullptr : BookingOf(lines, reply)) {
        for (const TPnrSegment* segment : pnr->Segments()) segments.push_back(*segment);
        return segments;
    }
    for (const std::string& line : lines) {
        TPnrSegment segment;
        std::string error;
        if (HasPrefix(line, "SS") && ParseSell(line, data, Today(), segment, error))
            segments.push_back(segment);
    }
    return segments;
}

TReply TReservation::Pricing(const std::vector<std::string>& lines, bool quote) {
    std::lock_guard lock(mutex);
    if (lines.empty()) return TReply::Text("NO PNR\r");
    const std::vector<TPnrSegment> segments = SegmentsOf(lines);
    return TReply::Text(quote ? QteDisplay(data, segments, lines.back())
                              : PatDisplay(data, segments, lines.back()));
}

TReply TReservation::Lock(const TRecordedRequest& request) {
    const std::string command = AsciiUpper(Trim(request.Command()));
    const std::string pid = request.FormValue("pid");
    {
        std::lock_guard lock(mutex);
        const int id = AllDigits(pid) && pid.size() < 10 ? std::stoi(pid) : 0;
        if (pid.empty() && command == "LOCK") {
            locks.insert(nextLockId);
            // The client takes the lock id from the digits after the last colon, at the very end.
            return TReply::Text("PID LOCKED:" + std::to_string(nextLockId++));
        }
        if (!locks.count(id)) return TReply::Text("PID NOT LOCKED\r");
        if (command == "UNLOCK") {
            locks.erase(id);
            return TReply::Text("PID UNLOCKED\r");
        }
        if (command == "LOCK") return TReply::Text("PID LOCKED:" + std::to_string(id));
    }
    // A locked console's commands run on its locked terminal.
    return Terminal(request.Command(), 1);
}

TReply TReservation::Help(const std::string& command, int page) const {
    bool lastPage = false;
    const std::string request = WithoutLastPageRequest(command, lastPage);
    const size_t colon = request.find(':');
    const std::string topic =
        AsciiUpper(Trim(colon == std::string::npos ? request.substr(4) : request.substr(colon + 1)));
    const auto it = data.Help.find(topic);
    if (it == data.Help.end()) return TReply::Text("NO HELP FOR " + topic + "\r");
    return TReply::Text(
        PageOfLines(CommandLines(it->second), static_cast<size_t>(data.HelpPageLines), page, lastPage));
}

TReply TReservation::Terminal(const std::string& command, int page) {
    const std::vector<std::string> lines = CommandLines(command);
    if (lines.empty()) return TReply::Text("\r");
    const std::string& last = lines.back();
    const std::string head = FirstWord(last);
    if (head.rfind("AV", 0) == 0) {
        const auto query = ParseAvCommand(last, Today());
        return TReply::Text(query ? AvDisplay(data, *query, false, page, false) : "FORMAT: " + last + "\r");
    }
    if (!RetrievalCode(last).empty()) return Retrieve(last);
    if (head == "HELP") return Help(last, page);
    if (head == "FD") return TReply::Text(FdDisplay(data, last));
    if (head == "PAT" || head == "QTE") return Pricing(lines, head == "QTE");
    return TReply::Text("NOT SUPPORTED: " + head + "\r");
}

std::string TReservation::NewCode() const {
    static const std::string letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    static const std::string alphabet = letters + "23456789";
    for (;;) {
        unsigned char bytes[6];
        RAND_bytes(bytes, sizeof bytes);
        std::string code(1, letters[bytes[0] % letters.size()]);
        for (size_t i = 1; i < sizeof bytes; ++i) code += alphabet[bytes[i] % alphabet.size()];
        if (!pnrs.count(code)) return code;
    }
}
