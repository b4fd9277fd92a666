#pragma once

#include <QByteArray>

#include <cstdint>

class TCommandSteps;
class TClientSession;

// The relayed console commands whose handling takes more than one step: availability, flight details
// from it, retrieval, pricing, sealing the booking, the frequent-traveller list and paging. They work on
// the session's booking state and paging context.
class TRelayedCommands {
public:
    explicit TRelayedCommands(TCommandSteps& steps);

    // Any command beginning with "AV" or "A ".
    void Availability(const QByteArray& command);
    // "FD" and an item number of the last availability result.
    void FlightDetails(const QByteArray& number);
    // Any command beginning with "RT" other than RTR and RTKT.
    void Retrieve(const QByteArray& command);
    // PAT (kind 9) and QTE (kind 10): the booking's PNR code or segments go in front.
    void Price(const QByteArray& command, uint16_t kind);
    // ADM (kind 24) and ASR (kind 25) work on the retrieved booking: its "RT:" line goes in front.
    void OnRetrievedBooking(const QByteArray& text, uint16_t kind);
    // "XS FSQ n": a fare of the last pricing display.
    void FareQuote(const QByteArray& command);
    // "\" and "@": the working PNR goes to the server.
    void Seal(const QByteArray& command);
    // ULS with a customer id, or the id of the last ID command.
    void CustomerList(const QByteArray& memberId);

    enum class TPage { Current, First, Next, Previous, Last };
    void Page(const QByteArray& command, TPage page);

private:
    // The replies of PF, PB and PL: availability displays are read again, other displays shown wrapped.
    void ShowFirstPageLike(const QByteArray& reply);
    // The paging context is an availability or fare display shown as it comes.
    bool PagingAvOrNfd() const;

    TCommandSteps& steps;
    TClientSession& session;
};
