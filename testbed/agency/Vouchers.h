#pragma once

#include <mutex>
#include <string>
#include <vector>

class TAgency;
class TBuiltinHandlers;

// The itinerary receipts of the stand-in agency (data folder "vouchers.json", optional): the agent's
// printing rights and offices (act=getvoucher), the receipt data of an order looked up by order id,
// booking code or ticket number (act=printquery: "N" unknown, "C" cancelled), receipt-number creation
// (act=vouchercreate: "... 成功 OK:<next number>" or the reason of a refusal) and the printed reports
// (act=voucherok). Created numbers live in memory for the run.
class TVouchers {
public:
    // Throws std::runtime_error when the file exists but is malformed.
    explicit TVouchers(const TAgency& agency);
    void AddRoutes(TBuiltinHandlers& handlers);

private:
    struct TPassenger {
        std::string Name, Card, Ticket, Fare, Tax, Yq, Other, Total, Voucher, Baggage, Con;
    };
    struct TBooking {
        std::string Id, Pnr, OfficeNo, Insure;
        bool Cancelled = false;
        std::vector<TPassenger> Passengers;
        std::vector<std::pair<std::string, std::string>> Rows;  // "1_c" -> text, ...
    };
    struct TOffice {
        std::string Office, Issued, Iata;
    };

    std::string Rights() const;
    std::string Lookup(const std::string& command);
    std::string Create(const std::string& command);
    TBooking* Find(const std::string& command);
    TPassenger* FindTicket(const std::string& ticket);
    bool NumberUsed(const std::string& number) const;

    const TAgency& agency;
    std::string userType = "Y";
    std::string priceModify = "N";
    std::vector<TOffice> offices;
    std::string nextNumber = "0000000001";
    std::vector<TBooking> bookings;
    std::mutex mutex;
};
