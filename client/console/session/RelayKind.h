#pragma once

#include <cstdint>

// The relay kinds: each selects the server path, the form fields sent with the command, how the booking in
// work is put in front of it and what the client does with the reply. A kind is a 16-bit number; one that
// is not named here sends nothing (the paging commands relay kind 0 before any pageable command).
namespace RelayKind {
enum TRelayKind : uint16_t {
    Other = 1,  // the command's first word names the path
    AvH = 2,
    Av2 = 3,
    Ss = 4,
    Etdz = 5,
    MemberInfo = 6,
    Rt = 7,
    XePnr = 8,
    Pat = 9,
    Qte = 10,
    Sfc = 11,
    Add = 12,
    Rrt = 14,
    RrtOk = 15,
    Nfd = 16,
    NfnNfr = 17,
    TprTsl = 18,
    Tktv = 19,
    Rtr = 21,
    SsGroup = 22,
    Rtkt = 23,
    Adm = 24,
    Asr = 25,
    Trf = 26,
    Help = 100,
    UpdatePnr = 101,
    UpdatePnrRr = 102,
    UpdatePnrTkt = 103,
    UpdatePnrSsrFoid = 104,
    VoucherCompany = 201,
    VoucherInfo = 202,
    VoucherPrinted = 203,
    VoucherCreate = 204,
    VoucherDelete = 205,
    DeliveryCompany = 301,
    DeliveryInfo = 302,
    DeliveryPrinted = 303,
    CarDeliveryInfo = 312,
    CarDeliveryPrinted = 313,
    Use = 401,
    Sms = 501,
    SmsEterm = 502,
    Lock = 503,
};
}  // namespace RelayKind
