/*
 * Keeps receipt data in memory and answers four POST actions on it. The constructor fills offices
 * and bookings from JSON once; after that only the passengers' voucher numbers and the proposed
 * next number change, both in Create. Lookup and Create take the mutex, and the helpers they call
 * rely on it being held. Replies are put together as UTF-8 and pass through the agency's Encode in
 * the handlers.
 */
#include "agency/Vouchers.h"

#include "agency/Agency.h"
#include "agency/BuiltinHandlers.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace {

using TJson = nlohmann::ordered_json;

// Has no leading "/", which TRoute::Parse adds; the action name is appended directly, so "act="
// must stay last.
constexpr char kIndex[] = "qkair/index.php?ctl=client&act=";

// A missing key and a value that isn't a string both give "", so a number written without quotes
// in the file reads as empty and raises no error.
std::string Text(const TJson& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string Upper(std::string text) {
    // The cast matters because toupper is undefined for negative values, which bytes above 0x7F
    // can be as plain char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Exactly ten digits, which also guarantees that stoull in Following can neither throw nor
// overflow.
bool IsNumber(const std::string& text) {
    if (text.size() != 10) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The number after a receipt number, ten digits.
std::string Following(const std::string& number) {
    std::string next = std::to_string(std::stoull(number) + 1);
    // Restores the leading zeros that the conversion drops: "0000000009" becomes 10 and then
    // "0000000010". The size test keeps the unsigned subtraction from wrapping around.
    return std::string(next.size() < 10 ? 10 - next.size() : 0, '0') + next;
}

}  // namespace

TVouchers::TVouchers(const TAgency& agency) : agency(agency) {
    const std::string path = agency.DataFolder() + "/vouchers.json";
    std::ifstream in(path);
    // No file is a normal case: the member defaults stay, with no offices and no bookings.
    if (!in) return;
    try {
        const TJson data = TJson::parse(in);
        const TJson rights = data.value("rights", TJson::object());
        // Asks for the key first, so that a missing one keeps the default instead of being
        // overwritten with "".
        if (rights.contains("UserType")) userType = Text(rights, "UserType");
        if (rights.contains("PriceModify")) priceModify = Text(rights, "PriceModify");
        const TJson officeList = rights.value("offices", TJson::array());
        for (const auto& office : officeList)
            offices.push_back({Text(office, "office"), Text(office, "issued"), Text(office, "iata")});
        if (data.contains("next_number")) nextNumber = Text(data, "next_number");
        const TJson bookingList = data.value("bookings", TJson::array());
        for (const auto& item : bookingList) {
            TBooking booking;
            booking.Id = Text(item, "id");
            booking.Pnr = Text(item, "pnr");
            booking.OfficeNo = Text(item, "office");
            booking.Insure = Text(item, "insure");
            booking.Cancelled = item.value("cancelled", false);
            const TJson passengers = item.value("passengers", TJson::array());
            for (const auto& p : passengers)
                booking.Passengers.push_back({Text(p, "name"), Text(p, "card"), Text(p, "ticket"),
                                              Text(p, "fare"), Text(p, "tax"), Text(p, "yq"),
                                              Text(p, "other"), Text(p, "total"), Text(p, "voucher"),
                                              Text(p, "baggage"), Text(p, "con")});
            // Needs a named object: items() refers to it, and a temporary would be gone before the
            // loop runs.
            const TJson rows = item.value("rows", TJson::object());
            for (const auto& [key, value] : rows.items())
                booking.Rows.emplace_back(key, value.get<std::string>());
            bookings.push_back(booking);
        }
    } catch (const std::exception& error) {
        // Wrong value types end up here too, such as a "cancelled" that isn't a boolean, not just
        // broken syntax.
        throw std::runtime_error("malformed " + path + ": " + error.what());
    }
}

// The handlers hold this object's address, so it must stay alive and in place as long as they can
// be called.
void TVouchers::AddRoutes(TBuiltinHandlers& handlers) {
    const auto add = [&handlers](const std::string& act, TBuiltinHandlers::THandler handler) {
        handlers.Add(TRoute::Parse("POST", kIndex + act), std::move(handler));
    };
    add("getvoucher", [this](const TRecordedRequest&) { return TReply::Text(agency.Encode(Rights())); });
    add("printquery",
        [this](const TRecordedRequest& r) { return TReply::Text(agency.Encode(Lookup(r.Command()))); });
    add("vouchercreate",
        [this](const TRecordedRequest& r) { return TReply::Text(agency.Encode(Create(r.Command()))); });
    add("voucherok", [](const TRecordedRequest&) { return TReply::Text("OK"); });
}

// Takes no lock, because the constructor alone writes these fields. Offices are numbered from 1:
// with two of them o_num is 2 and the tags run from o_office1 to o_iata2.
std::string TVouchers::Rights() const {
    std::string reply = Tag("UserType", userType) + Tag("PriceModify", priceModify) +
                        Tag("o_num", std::to_string(offices.size()));
    for (size_t i = 0; i < offices.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        reply += Tag("o_office" + n, offices[i].Office) + Tag("o_issued" + n, offices[i].Issued) +
                 Tag("o_iata" + n, offices[i].Iata);
    }
    return reply;
}

// For "PNR:hx1234;x" the key is "PNR" and the value "hx1234"; without a ';' the value runs to the
// end. Key and booking code ignore case, id and ticket don't. The first booking in file order
// wins. The pointer stays valid since no booking is added after construction.
TVouchers::TBooking* TVouchers::Find(const std::string& command) {
    const size_t colon = command.find(':');
    if (colon == std::string::npos) return nullptr;
    const std::string key = Upper(command.substr(0, colon));
    std::string value = command.substr(colon + 1);
    value = value.substr(0, value.find(';'));
    for (TBooking& booking : bookings) {
        if (key == "ID" && booking.Id == value) return &booking;
        if (key == "PNR" && Upper(booking.Pnr) == Upper(value)) return &booking;
        if (key == "TKT")
            for (const TPassenger& p : booking.Passengers)
                if (p.Ticket == value) return &booking;
    }
    return nullptr;
}

std::string TVouchers::Lookup(const std::string& command) {
    const std::lock_guard<std::mutex> lock(mutex);
    const TBooking* booking = Find(command);
    if (!booking) return "N";
    if (booking->Cancelled) return "C";
    // Joins one field over all passengers, keeping empty ones so that positions agree between
    // lists: three passengers of whom only the first has a voucher give "0000000001**".
    const auto list = [booking](std::string TPassenger::*field) {
        std::string text;
        for (size_t i = 0; i < booking->Passengers.size(); ++i)
            text += (i ? "*" : "") + booking->Passengers[i].*field;
        return text;
    };
    std::string reply = Tag("Names", list(&TPassenger::Name)) + Tag("Cards", list(&TPassenger::Card)) +
                        Tag("Tkts", list(&TPassenger::Ticket)) + Tag("Fare", list(&TPassenger::Fare)) +
                        Tag("Tax", list(&TPassenger::Tax)) + Tag("YQ", list(&TPassenger::Yq)) +
                        Tag("other", list(&TPassenger::Other)) + Tag("Total", list(&TPassenger::Total)) +
                        Tag("VoucherNos", list(&TPassenger::Voucher)) +
                        Tag("1_B", list(&TPassenger::Baggage)) + Tag("con", list(&TPassenger::Con));
    // The next number is only proposed, not reserved: repeated lookups show the same one until
    // Create succeeds.
    reply += Tag("OfficeNo", booking->OfficeNo) + Tag("pnr", booking->Pnr) + Tag("No", nextNumber) +
             Tag("id", booking->Id) + Tag("insure", booking->Insure);
    for (const auto& [name, value] : booking->Rows) reply += Tag(name, value);
    return reply;
}

// Skips cancelled bookings, so their tickets count as unknown, whereas NumberUsed below includes
// them and their receipt numbers stay taken.
TVouchers::TPassenger* TVouchers::FindTicket(const std::string& ticket) {
    for (TBooking& booking : bookings)
        for (TPassenger& p : booking.Passengers)
            if (!booking.Cancelled && p.Ticket == ticket) return &p;
    return nullptr;
}

bool TVouchers::NumberUsed(const std::string& number) const {
    for (const TBooking& booking : bookings)
        for (const TPassenger& p : booking.Passengers)
            if (p.Voucher == number) return true;
    return false;
}

// All checks come before the first write, so a refusal changes nothing.
// "VOUCHERCREATE:7840000000001/0000000005" stores 0000000005 with that ticket's passenger and
// answers with 0000000006.
std::string TVouchers::Create(const std::string& command) {
    const std::lock_guard<std::mutex> lock(mutex);
    const std::string prefix = "VOUCHERCREATE:";
    // The command's start is uppercased before comparing, so the prefix itself must stay in
    // capitals.
    if (Upper(command.substr(0, prefix.size())) != prefix) return "行程单创建失败：指令格式错误";
    const std::vector<std::string> fields = Split(command.substr(prefix.size()), '/');
    // Fields after the second are ignored.
    if (fields.size() < 2) return "行程单创建失败：指令格式错误";
    const std::string& ticket = fields[0];
    const std::string& number = fields[1];
    if (!IsNumber(number)) return "行程单号格式错误：" + number;
    if (NumberUsed(number)) return "行程单号已被使用：" + number;
    TPassenger* passenger = FindTicket(ticket);
    if (!passenger) return "客票号不存在：" + ticket;
    if (!passenger->Voucher.empty()) return "该客票已创建行程单：" + passenger->Voucher;
    passenger->Voucher = number;
    nextNumber = Following(number);
    return "行程单创建成功 OK:" + nextNumber;
}
