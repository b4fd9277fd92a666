#include "console/bridge/PseudoUrl.h"
#include "print/CarDeliveryForm.h"
#include "print/DeliveryForm.h"
#include "print/integration/PrintFixture.h"
#include "support/RecordingConsoleSink.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The demo's second phone (scripts/run.sh), the one number the pages may dial.
constexpr char kDemoPhone[] = "8002";

// What the reservation answers when it has nothing for a command.
const char* const kNoData[] = {"NO PNR", "FORMAT", "NOT SUPPORTED", "NO ROUTING", "NO SEAT"};

// The testbed's tab pages (the demo folder) and every link on them: each must lead to data the testbed has,
// followed the way the desk follows it.
class AgencyPageLinksTest : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        consoleSession =
            std::make_unique<TQKClientCmd>("localhost", testbed.Port(), &console, nullptr, kClientVersion);
    }

    // A page of the testbed; false with the failure when it does not answer 200.
    bool Get(const QString& target, QByteArray& body, QString& failure) {
        QNetworkAccessManager network;
        QNetworkRequest request(
            QUrl(QStringLiteral("http://localhost:%1%2").arg(testbed.Port()).arg(target)));
        request.setTransferTimeout(30000);
        QNetworkReply* reply = network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        body = reply->readAll();
        failure = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
        reply->deleteLater();
        return failure.isEmpty();
    }

    // The console's text after a command, and whether it answered with data.
    bool RunsWithData(const QByteArray& command, QByteArray& shown) {
        console.Clear();
        consoleSession->ExecCommand(command);
        shown = console.Text();
        if (shown.trimmed().isEmpty()) return false;
        for (const char* none : kNoData)
            if (shown.contains(none)) return false;
        return true;
    }

    // The look-up of a print window by order, as a page's print link makes it; false with the agent's
    // message when it finds nothing.
    bool SlipFound(const QByteArray& command, const QByteArray& orderId, QByteArray& why) {
        desk.Messages.clear();
        QByteArray shownId;
        if (command.compare("PRINTVOUCHER", Qt::CaseInsensitive) == 0) {
            form->GetData("ID", orderId, true);
            shownId = form->Field("ed_id");
        } else if (command.compare("PRINTDELIVERY", Qt::CaseInsensitive) == 0) {
            TDeliveryForm delivery(desk, 2);
            delivery.GetData("ID", orderId, true);
            shownId = delivery.Slip.Text("ed_id");
        } else if (command.compare("CARPRINTDELIVERY", Qt::CaseInsensitive) == 0) {
            TCarDeliveryForm car(desk);
            car.GetData("ID", orderId, true);
            shownId = car.Slip.Text("ed_orderid");
        } else {
            why = "no print window " + command;
            return false;
        }
        for (const auto& [caption, text] : desk.Messages) why += caption + ": " + text + " ";
        return desk.Messages.isEmpty() && shownId == orderId;
    }

    TRecordingConsoleSink console;
    std::unique_ptr<TQKClientCmd> consoleSession;
};

}  // namespace

TEST_F(AgencyPageLinksTest, EveryLinkOfEveryTabPageLeadsToDataOfTheTestbed) {
    const QString tabPages[] = {"ctl=admin",
                                "ctl=dispatcher&act=booking",
                                "ctl=dispatcher&act=remitter",
                                "ctl=dispatcher&act=delivery",
                                "ctl=dispatcher&act=differbook",
                                "ctl=dispatcher&act=b2c",
                                "ctl=car&act=carorder",
                                "ctl=travel&act=travelorder",
                                "ctl=user&act=info2"};
    QStringList links;
    for (const QString& query : tabPages) {
        QByteArray page;
        QString failure;
        ASSERT_TRUE(Get("/qkair/index.php?" + query, page, failure))
            << query.toStdString() << ": " << failure.toStdString();
        const QRegularExpression href(R"re(href="([^"]*)")re");
        for (auto it = href.globalMatch(QString::fromUtf8(page)); it.hasNext();) {
            const QString link = it.next().captured(1).replace("&amp;", "&");
            if (!links.contains(link)) links << link;
        }
    }
    ASSERT_GE(links.size(), 9);

    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        const TPseudoUrl url = ParsePseudoUrl(link);
        const QList<QByteArray>& f = url.Fields;
        QByteArray shown, why;
        QString failure;
        switch (url.Kind) {
            case TPseudoUrlKind::Cmd:
                EXPECT_TRUE(RunsWithData(url.Command, shown)) << GbkToQString(shown).toStdString();
                break;
            case TPseudoUrlKind::QkClient:
                ASSERT_GE(f.size(), 3);
                EXPECT_TRUE(SlipFound(f[1], f[2], why)) << GbkToQString(why).toStdString();
                break;
            case TPseudoUrlKind::AirlineWeb:
                ASSERT_GE(f.size(), 3);
                EXPECT_TRUE(RunsWithData("RT " + f[2], shown)) << GbkToQString(shown).toStdString();
                break;
            case TPseudoUrlKind::PnrWin:
                // The booking is in the reservation and the order has its receipt and delivery slip.
                ASSERT_GE(f.size(), 5);
                EXPECT_TRUE(RunsWithData("RT " + f[2], shown)) << GbkToQString(shown).toStdString();
                EXPECT_TRUE(SlipFound("PRINTVOUCHER", f[4], why)) << GbkToQString(why).toStdString();
                EXPECT_EQ(form->Field("ed_pnr"), f[2]);
                EXPECT_TRUE(SlipFound("PRINTDELIVERY", f[4], why)) << GbkToQString(why).toStdString();
                break;
            case TPseudoUrlKind::QkPhone:
                ASSERT_GE(f.size(), 2);
                EXPECT_EQ(f[1], kDemoPhone);
                break;
            case TPseudoUrlKind::None:
                ASSERT_TRUE(link.startsWith('/')) << "a link outside the testbed";
                EXPECT_TRUE(Get(link, shown, failure)) << failure.toStdString();
                break;
        }
    }
}
