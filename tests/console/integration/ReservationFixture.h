#pragma once

#include "AvParser.h"
#include "SDList.h"
#include "SessionFixture.h"

#include <memory>

// The testbed with the reservation data of data/reservation.json, and a session that posts relay commands
// to it as the client frames them.
class ReservationFixture : public SessionFixture {
protected:
    void SetUp() override;

    // Posts "cmd=" + the encoded command, then the fields, to the relay path of the act, with the relay's
    // credentials; the reply body.
    QByteArray Relay(const QByteArray& act, const QByteArray& command, const QList<QByteArray>& fields = {});
    // The same to the local command-sharing service.
    QByteArray LocalRelay(const QByteArray& command, const QList<QByteArray>& fields);
    // The plain text the console shows for a reply, which the interpreter hands to the parsers.
    static QByteArray Shown(const QByteArray& reply, bool wrap);
    // Availability on page 1, one-line layout, parsed as the console does with the mode off.
    std::unique_ptr<TAVRESULT> Availability(const QByteArray& command);
    // The display of a booking ("NO PNR" for an unknown one).
    QByteArray Retrieve(const QByteArray& code) { return Relay("rt", "RTN/" + code, {"pg=1"}); }
    // The booking read back into a working PNR as a retrieval does; false when the display is not one.
    bool RetrieveInto(const QByteArray& code, TSDList& pnr);
    // The record locator of a booking-created reply, or empty when the reply is none.
    static QByteArray CreatedCode(const QByteArray& reply);
    // The SD element the console's SD command makes of an availability item.
    static QByteArray SdElement(const TAVRESULT& av, const TAVRESULT_ITEM& item, char classCode, int seats);

    std::unique_ptr<TQKClientCmd> session;
};

// The new booking's command text as the relay sends it for the kind that creates one booking: the
// detailed relay text followed by the end of the transaction.
QByteArray SellText(const TSDList& pnr, bool detailed = true);
// The kinds that change a retrieved booking: the retrieval line, the changes, the end of the transaction.
QByteArray UpdateText(const TSDList& pnr, const QByteArray& code, const QByteArray& end = "\\");
