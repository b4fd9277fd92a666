#include "agency/Deliveries.h"

#include "agency/Agency.h"
#include "agency/BuiltinHandlers.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace {

using TJson = nlohmann::ordered_json;

constexpr char kClientAct[] = "qkair/index.php?ctl=client&act=";

TPairs Pairs(const TJson& object) {
    TPairs pairs;
    for (const auto& [key, value] : object.items()) pairs.emplace_back(key, value.get<std::string>());
    return pairs;
}

std::string Tags(const TPairs& pairs) {
    std::string text;
    for (const auto& [name, value] : pairs) text += "<" + name + ">" + value + "</" + name + ">";
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

TDeliveries::TDeliveries(const TAgency& agency) : agency(agency) {
    const std::string path = agency.DataFolder() + "/deliveries.json";
    std::ifstream in(path);
    if (!in) return;
    try {
        const TJson data = TJson::parse(in);
        header = Pairs(data.value("company", TJson::object()));
        const TJson list = data.value("orders", TJson::array());
        for (const auto& item : list) {
            TOrder order;
            order.Id = item.at("id").get<std::string>();
            order.Pnr = item.at("PNR").get<std::string>();
            order.Tags = Pairs(item.value("slip", TJson::object()));
            orders.push_back(order);
        }
        for (const auto& item : data.value("carorders", TJson::array())) {
            TOrder order;
            order.Id = item.at("id").get<std::string>();
            order.Tags = Pairs(item.value("slip", TJson::object()));
            carOrders.push_back(order);
        }
    } catch (const std::exception& error) {
        throw std::runtime_error("malformed " + path + ": " + error.what());
    }
}

void TDeliveries::AddRoutes(TBuiltinHandlers& handlers) {
    handlers.Add(TRoute::Parse("POST", std::string(kClientAct) + "getdeliverycompany"),
                 [this](const TRecordedRequest&) { return TReply::Text(agency.Encode(Header())); });
    handlers.Add(
        TRoute::Parse("POST", std::string(kClientAct) + "getdelivery"),
        [this](const TRecordedRequest& r) { return TReply::Text(agency.Encode(Delivery(r.Command()))); });
    handlers.Add(
        TRoute::Parse("POST", "qkair/index.php?ctl=car&act=getcardelivery"),
        [this](const TRecordedRequest& r) { return TReply::Text(agency.Encode(CarDelivery(r.Command()))); });
}

std::string TDeliveries::Header() const {
    return Tags(header);
}

const TDeliveries::TOrder* TDeliveries::Find(const std::string& key, const std::string& value) const {
    for (const TOrder& order : orders)
        if ((key == "ID" && order.Id == value) || (key == "PNR" && Upper(order.Pnr) == Upper(value)))
            return &order;
    return nullptr;
}

std::string TDeliveries::Delivery(const std::string& command) const {
    const size_t colon = command.find(':');
    if (colon == std::string::npos) return "";
    const std::string key = Upper(command.substr(0, colon));
    const std::string rest = command.substr(colon + 1);
    const size_t report = rest.find(" PNR:");
    if (key == "ID" && report != std::string::npos) {
        const TOrder* order = Find("ID", rest.substr(0, report));
        if (!order) return "ERROR: 订单不存在";
        return "OK";
    }
    const TOrder* order = Find(key, rest);
    if (!order) return "";
    return Tags({{"id", order->Id}, {"PNR", order->Pnr}}) + Tags(order->Tags);
}

std::string TDeliveries::CarDelivery(const std::string& command) const {
    const size_t colon = command.find(':');
    if (colon == std::string::npos || Upper(command.substr(0, colon)) != "ID") return "";
    for (const TOrder& order : carOrders)
        if (order.Id == command.substr(colon + 1))
            return "<state>OK</state>" + Tags({{"orderid", order.Id}}) + Tags(order.Tags);
    return "ERROR: 订单不存在";
}
