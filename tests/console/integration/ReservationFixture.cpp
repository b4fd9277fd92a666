/*
 * Gives every test the same starting reservations and turns relayed commands into what the tests
 * compare: raw replies, shown text, parsed availability or a booking list. Relay is the base step
 * that availability and retrieval both go through, and it works on the one session that SetUp
 * makes. Shown needs no session, as it renders with a throwaway renderer.
 */
#include "console/integration/ReservationFixture.h"

#include "console/base/Regex.h"
#include "console/screen/ConsoleRenderer.h"

#include <QFile>

void ReservationFixture::SetUp() {
    // QFile::copy does not overwrite an existing file, so any earlier copy goes first. The data is
    // in place before the base SetUp starts the testbed.
    QFile::remove(testbed.DataPath() + "/reservation.json");
    ASSERT_TRUE(QFile::copy(QK_SOURCE_DIR "/tests/console/integration/data/reservation.json",
                            testbed.DataPath() + "/reservation.json"));
    SessionFixture::SetUp();
    NewRelaySession();
}

void ReservationFixture::NewRelaySession() {
    Setting.LOCAL_USER = "relay";
    Setting.LOCAL_PASSWORD.Value = "relay-demo";
    session = NewSession();
    // No login runs here, so the 13-digit time stamp that Login would set is given by hand.
    session->TimeStamp = "0617101112123";
}

QByteArray ReservationFixture::Relay(const QByteArray& command, uint16_t kind, int page) {
    QByteArray reply;
    session->RelayCommand(command, kind, page, reply);
    return reply;
}

QByteArray ReservationFixture::Shown(const QByteArray& reply, bool wrap) {
    TConsoleRenderer renderer(nullptr, nullptr, nullptr);
    return renderer.ShowReply(reply, wrap, 1, true, true);
}

std::unique_ptr<TAVRESULT> ReservationFixture::Availability(const QByteArray& command) {
    session->AvMode = 0;
    std::unique_ptr<TAVRESULT> result;
    EXPECT_TRUE(TAvParser::ParseAV(Shown(Relay(command, 2), false), false, result)) << command.constData();
    return result;
}

bool ReservationFixture::RetrieveInto(const QByteArray& code, TSDList& pnr) {
    pnr.Clear();
    return pnr.ParseRT(code, Retrieve(code));
}

bool ReservationFixture::RetrieveIntoWorkingPnr(const QByteArray& code) {
    session->PnrCode = code;
    return RetrieveInto(code, *session->WorkingPnr);
}

QByteArray ReservationFixture::CreatedCode(const QByteArray& reply) {
    QByteArray code;
    RegexGroup("(\\w{5,6}) -EOT SUCCESSFUL", reply, 1, code);
    return code;
}

QByteArray ReservationFixture::SdElement(const TAVRESULT& av, const TAVRESULT_ITEM& item, char classCode,
                                         int seats) {
    QByteArray date = av.DateText;
    QByteArray departure = item.DepartureTime + item.DepartureDayOffset;
    QByteArray arrival = item.ArrivalTime + item.ArrivalDayOffset;
    // With a departure day offset, the date itself is moved and both times are written without
    // their offsets.
    if (!item.DepartureDayOffset.isEmpty()) {
        date = TIBEQDateTime::FormatDate(
            "DDMMM", TIBEQDateTime::ParseDateOffset(av.DateText, item.DepartureDayOffset, ""));
        departure = item.DepartureTime;
        arrival = item.ArrivalTime;
    }
    // The subclass is found by letter distance from 'A', so class 'Y' reads entry 24.
    return item.Flight + " " + classCode + "   " + date + "  " + item.FromCity + item.ToCity + " DK" +
           QByteArray::number(seats) + "   " + departure + " " + arrival + " " + item.Aircraft + " " +
           QByteArray::number(item.Stops) + " " + item.DepartureTerminal + " " + item.ArrivalTerminal + " " +
           item.OperatingFlight + " " + item.SubClasses.value(classCode - 'A');
}
