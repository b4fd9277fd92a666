#include "ReservationFixture.h"

#include "ConsoleRenderer.h"
#include "HttpClient.h"
#include "Regex.h"
#include "TextUtil.h"

#include <QFile>

namespace {

const THttpCredentials kRelayCredentials{"relay", "relay-demo"};

// The client's two booking-created tests: segment lines then the record locator, or the locator first.
constexpr char kCreatedAfterSegments[] =
    R"((?i)^(\s*(\w{2})\s*(\w{2,5})\s*(\w{1})\s*(\w{2})?(\d{2})(\w{3})(\d{2,4})?\s*(\w{3})(\w{3})\s*(\w{2})(\d+)\s*(\d{4})([+-]\d)?\s*(\d{4})([+-]\d)?\s*)+(\w{5,6}))";
constexpr char kCreatedBeforeSegment[] =
    R"((?i)^\s*(\w{5,6})\s*(.*)\s*(\w{2})\s*(\w{2,5})\s*(\w{1})\s*(\w{2})?(\d{2})(\w{3})(\d{2,4})?\s*(\w{3})(\w{3})\s*(\w{2})(\d+)\s*(\d{4})([+-]\d)?\s*(\d{4})([+-]\d)?)";

}  // namespace

void ReservationFixture::SetUp() {
    QFile::remove(testbed.DataPath() + "/reservation.json");
    ASSERT_TRUE(QFile::copy(QK_SOURCE_DIR "/tests/console/integration/data/reservation.json",
                            testbed.DataPath() + "/reservation.json"));
    SessionFixture::SetUp();
    session = NewSession();
}

QByteArray ReservationFixture::Relay(const QByteArray& act, const QByteArray& command,
                                     const QList<QByteArray>& fields) {
    const THttpResponse response =
        session->Http->PostForm(session->BaseUrl() + "qkair/index.php?ctl=client&act=" + act,
                                QList<QByteArray>{"cmd=" + URLEncode(command)} + fields, &kRelayCredentials);
    EXPECT_EQ(response.Status, 200) << act.constData();
    return response.Body;
}

QByteArray ReservationFixture::LocalRelay(const QByteArray& command, const QList<QByteArray>& fields) {
    return session->Http
        ->PostForm(session->BaseUrl() + "pidshare/etermcmd",
                   QList<QByteArray>{"cmd=" + URLEncode(command)} + fields, &kRelayCredentials)
        .Body;
}

QByteArray ReservationFixture::Shown(const QByteArray& reply, bool wrap) {
    TConsoleRenderer renderer(nullptr, nullptr, nullptr);
    return renderer.ShowReply(reply, wrap, 1, true, true);
}

std::unique_ptr<TAVRESULT> ReservationFixture::Availability(const QByteArray& command) {
    std::unique_ptr<TAVRESULT> result;
    EXPECT_TRUE(TAvParser::ParseAV(Shown(Relay("av", command, {"pg=1", "encode=0"}), false), false, result))
        << command.constData();
    return result;
}

bool ReservationFixture::RetrieveInto(const QByteArray& code, TSDList& pnr) {
    pnr.Clear();
    return pnr.ParseRT(code, Retrieve(code));
}

QByteArray ReservationFixture::CreatedCode(const QByteArray& reply) {
    QByteArray code;
    if (!RegexGroup(kCreatedAfterSegments, reply, 17, code))
        RegexGroup(kCreatedBeforeSegment, reply, 1, code);
    return code;
}

QByteArray ReservationFixture::SdElement(const TAVRESULT& av, const TAVRESULT_ITEM& item, char classCode,
                                         int seats) {
    QByteArray date = av.DateText;
    QByteArray departure = item.DepartureTime + item.DepartureDayOffset;
    QByteArray arrival = item.ArrivalTime + item.ArrivalDayOffset;
    if (!item.DepartureDayOffset.isEmpty()) {
        date = TIBEQDateTime::FormatDate(
            "DDMMM", TIBEQDateTime::ParseDateOffset(av.DateText, item.DepartureDayOffset, ""));
        departure = item.DepartureTime;
        arrival = item.ArrivalTime;
    }
    const int letter = classCode - 'A';
    return item.Flight + " " + classCode + "   " + date + "  " + item.FromCity + item.ToCity + " DK" +
           QByteArray::number(seats) + "   " + departure + " " + arrival + " " + item.Aircraft + " " +
           QByteArray::number(item.Stops) + " " + item.DepartureTerminal + " " + item.ArrivalTerminal + " " +
           item.OperatingFlight + " " + item.SubClasses.value(letter);
}

QByteArray SellText(const TSDList& pnr, bool detailed) {
    QByteArray text;
    QByteArray error;
    EXPECT_TRUE(pnr.BuildRelayText("\r", detailed, text, error)) << error.constData();
    return text + "\\";
}

QByteArray UpdateText(const TSDList& pnr, const QByteArray& code, const QByteArray& end) {
    QByteArray text;
    QByteArray error;
    EXPECT_TRUE(pnr.BuildRelayText("\r", false, text, error)) << error.constData();
    return "RT:" + code + "\r\n" + text + "\r\n" + end;
}
