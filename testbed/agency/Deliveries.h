#pragma once

#include "agency/Bytes.h"

#include <string>
#include <vector>

class TAgency;
class TBuiltinHandlers;

// The delivery slips of the stand-in agency (data folder "deliveries.json", optional): the agency's slip
// header (act=getdeliverycompany) and, on act=getdelivery, an order's slip data for "ID:<id>" or
// "PNR:<code>" (empty for an unknown order) or, for "ID:<id> PNR:<code>", the printed report: "OK", or the
// reason it is refused. The car-rental slips answer ctl=car&act=getcardelivery: "ID:<id>" gives the order's
// slip, led by "<state>OK</state>" since the printed report has the look-up's form; an unknown order gives
// "ERROR: 订单不存在".
class TDeliveries {
public:
    // Throws std::runtime_error when the file exists but is malformed.
    explicit TDeliveries(const TAgency& agency);
    void AddRoutes(TBuiltinHandlers& handlers);

private:
    struct TOrder {
        std::string Id, Pnr;
        TPairs Tags;  // tag -> text, in order
    };

    std::string Header() const;
    std::string Delivery(const std::string& command) const;
    std::string CarDelivery(const std::string& command) const;
    const TOrder* Find(const std::string& key, const std::string& value) const;

    const TAgency& agency;
    TPairs header;
    std::vector<TOrder> orders;
    std::vector<TOrder> carOrders;
};
