#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

// One selling office of the agent.
struct TVoucherOffice {
    QByteArray Name;
    QByteArray Issued;  // issuing unit
    QByteArray Iata;    // agent code
};

// The agent's printing rights and selling offices, as the server answers the receipt window's showing.
struct TVoucherRights {
    QByteArray UserType;
    bool PriceModify = false;
    QList<TVoucherOffice> Offices;

    // Reads a reply of tagged values. The office count is the server's word, but the list ends at the
    // highest office the reply carries (a missing one below it is empty) and never holds more than
    // kMaxOffices; a count that is no whole number gives none.
    static TVoucherRights Read(const QByteArray& reply);

    static constexpr int kMaxOffices = 10000;
};

// The receipt data of a booking, as the server answers a look-up.
struct TVoucherData {
    enum class TKind {
        Found,
        Missing,    // the reply starts with "N": no such booking
        Cancelled,  // the reply starts with "C"
    };
    TKind Kind = TKind::Found;
    // The per-passenger lists by tag (ListTags), one element per passenger.
    QMap<QByteArray, QList<QByteArray>> Lists;
    // The selling office to preselect.
    QByteArray OfficeNo;
    // The edits the reply fills by name: ed_pnr, ed_no, ed_id, ed_insure and the flight and fare panel's
    // edits but the per-passenger ed_fare, ed_tax, ed_yq and ed_total.
    QMap<QByteArray, QByteArray> Edits;

    // Reads a reply (blanks around it do not count).
    static TVoucherData Read(const QByteArray& reply);

    // The tags of the per-passenger lists: Names, Cards, Tkts, Fare, Tax, YQ, other, Total, VoucherNos, 1_B,
    // con.
    static const QList<QByteArray>& ListTags();
    // The edits of the flight and fare panel: ed_1_c … ed_4_b, ed_5_c, ed_5_d, ed_fare … ed_total.
    static const QList<QByteArray>& PanelEdits();
};
