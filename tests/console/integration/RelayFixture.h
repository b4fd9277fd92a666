#pragma once

#include "SDList.h"
#include "SessionFixture.h"
#include "TextUtil.h"

#include <QJsonObject>

// A session against the testbed with the relay's credentials and a known booking state: record locator
// HX9Y2, a new booking of two names and one segment as the working PNR, the last paging command a PAT.
class RelayFixture : public SessionFixture {
protected:
    static constexpr char kPnrCode[] = "HX9Y2";
    static constexpr char kTimeStamp[] = "0315101112123";
    // The working PNR as the relay puts it in front of a command, plain and detailed.
    static constexpr char kPnrText[] = "NM:1ZHANG/SAN 1LI/SI \rSS:CA1501/Y/15MAR/PEKSHA/NN2\r";
    static constexpr char kPnrTextDetailed[] =
        "NM:1ZHANG/SAN 1LI/SI \rSS:CA1501/Y/15MAR/PEKSHA/NN2/ 0800 1010 773 0 T3 T2 \r";

    void SetUp() override {
        SessionFixture::SetUp();
        Setting.LOCAL_USER = "relay";
        Setting.LOCAL_PASSWORD.Value = "relay-demo";
        session = NewSession();
        ResetBookingState();
    }

    void ResetBookingState() {
        session->PnrCode = kPnrCode;
        session->TimeStamp = kTimeStamp;
        session->LastPagingCommand = "PAT:A";
        session->LastPagingKind = 9;
        session->AvMode = 1;
        session->MemberId.clear();
        session->CompanyId.clear();
        session->DeliveryAddress.clear();
        session->BzNote.clear();
        TSDList& pnr = *session->WorkingPnr;
        pnr.Clear();
        pnr.PassengerCount = 2;
        pnr.AddElement("SD", "CA1501 Y   15MAR  PEKSHA DK2   0800 1010 773 0 T3 T2  ");
        pnr.AddElement("NM1", "ZHANG/SAN");
        pnr.AddElement("NM2", "LI/SI");
    }

    QByteArray Relay(const QByteArray& command, uint16_t kind, int page = 1, QByteArray reply = "previous") {
        session->RelayCommand(command, kind, page, reply);
        return reply;
    }

    // Answers relays to route (any command) with body, in GBK.
    void Answer(const QByteArray& route, const QString& body, int status = 200) {
        testbed.SetReplies({ScriptedReply(route, body, status)});
    }

    bool PnrCleared() const { return session->PnrCode.isEmpty() && session->WorkingPnr->Count() == 0; }

    std::unique_ptr<TQKClientCmd> session;
};

// The body of a relay POST: the command text encoded as the relay encodes GBK text, then further fields.
inline QByteArray RelayBody(const QByteArray& text, const QByteArray& fields = {}) {
    return "cmd=" + URLEncode(text) + fields;
}
