#pragma once

#include "console/integration/SessionFixture.h"
#include "console/pnr/AvParser.h"
#include "console/pnr/SDList.h"

#include <memory>

// The testbed with the reservation data of data/reservation.json, and a session whose relay (the client's
// own framing and after-reply steps) talks to it.
class ReservationFixture : public SessionFixture {
protected:
    void SetUp() override;
    // The session with the relay's credentials.
    void NewRelaySession();

    // The reply to a command relayed with a kind.
    QByteArray Relay(const QByteArray& command, uint16_t kind, int page = 1);
    // The plain text the console shows for a reply, which the interpreter hands to the parsers.
    static QByteArray Shown(const QByteArray& reply, bool wrap);
    // Availability of kind 2 on page 1 with the mode off, parsed as the console does.
    std::unique_ptr<TAVRESULT> Availability(const QByteArray& command);
    // The display of a booking ("NO PNR" for an unknown one).
    QByteArray Retrieve(const QByteArray& code) { return Relay("RTN/" + code, 7); }
    // The booking read into a list as a retrieval does; false when the display is not one.
    bool RetrieveInto(const QByteArray& code, TSDList& pnr);
    // The booking as the console's working PNR after "RT <code>".
    bool RetrieveIntoWorkingPnr(const QByteArray& code);
    bool WorkingPnrCleared() const { return session->PnrCode.isEmpty() && session->WorkingPnr->Count() == 0; }
    // The record locator of a booking-created reply, or empty.
    static QByteArray CreatedCode(const QByteArray& reply);
    // The SD element the console's SD command makes of an availability item.
    static QByteArray SdElement(const TAVRESULT& av, const TAVRESULT_ITEM& item, char classCode, int seats);

    std::unique_ptr<TQKClientCmd> session;
};
