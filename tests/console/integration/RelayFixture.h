#pragma once

#include "console/base/TextUtil.h"
#include "console/integration/BookingState.h"
#include "console/integration/SessionFixture.h"

#include <QJsonObject>

// A session against the testbed with the relay's credentials and the known booking state of BookingState.h.
class RelayFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        Setting.LOCAL_USER = "relay";
        Setting.LOCAL_PASSWORD.Value = "relay-demo";
        session = NewSession();
        ResetBookingState();
    }

    void ResetBookingState() {
        PutBookingState(*session);
        session->AvMode = 1;
        session->CompanyId.clear();
        session->DeliveryAddress.clear();
        session->BzNote.clear();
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
