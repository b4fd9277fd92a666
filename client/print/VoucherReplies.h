#pragma once

#include <QByteArray>
#include <QList>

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
