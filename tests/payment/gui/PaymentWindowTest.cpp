#include "app/AppWindows.h"
#include "app/ClientServices.h"
#include "app/PNRWinInfo.h"
#include "app/WebTabs.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/bridge/WebBridge.h"
#include "console/payment/ChinaPNR.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "support/GatewayPeer.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <functional>
#include <memory>

namespace {

// An upper limit in milliseconds for loading the page and for the window that follows; both waits
// end as soon as their condition holds.
constexpr int kWaitMs = 60000;

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The program's windows signed in to a testbed agency server as the demo agent, with a stand-in gateway in
// the settings and the gateway client made the way sign-in makes it.
class PaymentWindowTest : public ::testing::Test {
protected:
    // The order matters: both servers start first because their ports go into the settings file,
    // the file is written before the windows are created, and the gateway client is made only
    // after the login.
    void SetUp() override {
        ASSERT_TRUE(agency.Start()) << agency.Error().toStdString();
        ASSERT_TRUE(gateway.Start()) << gateway.Error().toStdString();
        folder.Write(
            "QKClient.ini",
            "[QKCLIENT]\r\nDEFAULT_HOST=localhost\r\nDEFAULT_PORT=" + QByteArray::number(agency.Port()) +
                "\r\n[PAY]\r\nPNRWIN_HOST=127.0.0.1\r\nPNRWIN_PORT=" + QByteArray::number(gateway.Port()) +
                "\r\nCHINAPAY_CHECKKEY=" + gateway.CheckKey() +
                "\r\nPNRWIN_RETURNURL=http://agency.example/notify.php\r\n"
                "[AIRLINE_MU]\r\nAIRLINE_LOGIN_ID=mu-agent\r\nPNRWIN_ID=mu-payer\r\n");
        windows = CreateApplicationWindows();
        session =
            &Services().NewClientCmd("localhost", agency.Port(), DeskPart<TConsoleEdit>("MemoAir"), MainLog);
        QByteArray message;
        ASSERT_TRUE(session->Login("demo", "demo", message)) << message.toStdString();
        // Asserted before the call, so that a missing hook ends the setup with a message instead
        // of a crash.
        ASSERT_TRUE(Desk()->Companions.CreatePaymentClient);
        Desk()->Companions.CreatePaymentClient();
        ASSERT_NE(Services().PNRWinConn(), nullptr);
    }
    // The session was given the MemoAir console to work with, so it is freed before the windows
    // are destroyed.
    void TearDown() override {
        Services().FreeClientCmd();
        DestroyApplicationWindows(windows);
    }

    // Opens the window for the demo page's order; while it is shown modally the action works it.
    void WithWindow(const std::function<void()>& action) {
        // The timer cannot fire until an event loop runs, and the next one is that of the modal
        // window. The action thus finds the window open, although it is queued before
        // StartPayment.
        QTimer::singleShot(0, frmPNRWin, [action] {
            action();
            // A window the action left open is closed so that the test goes on.
            if (frmPNRWin->isVisible()) frmPNRWin->close();
        });
        // Blocks until the window closes, so callers can read the results afterwards and the
        // action may use their local variables by reference. AIRLINE_MU names the settings section
        // with the login and payer IDs.
        frmPNRWin->StartPayment({"MU", "AIRLINE_MU", "HX1234", "1200.00", "10001"});
    }
    // Picks out the payment notices in the order the server lists them and leaves out sign-in and
    // page requests.
    QList<TTestbedRequest> Notices() const {
        QList<TTestbedRequest> notices;
        for (const TTestbedRequest& r : agency.Requests())
            if (r.QueryValue("ctl") == "pay") notices << r;
        return notices;
    }
    QString Info() const { return frmPNRWin->moPNRWinInfo->toPlainText(); }

    TTempClientFolder folder;
    TTestbed agency;
    TGatewayPeer gateway;
    QList<QWidget*> windows;
    // Not owned: Services holds the session and frees it in TearDown.
    TQKClientCmd* session = nullptr;
    // Records the text of the message boxes, so that a click is not held up by a box waiting for
    // an answer.
    TMessageBoxRecorder boxes;
};

TEST_F(PaymentWindowTest, WindowHasItsControls) {
    EXPECT_EQ(frmPNRWin->windowTitle(), Utf8("航空公司网店支付出票"));
    EXPECT_EQ(frmPNRWin->btnPNRWINAll->text(), Utf8("入库+支付+出票"));
    EXPECT_EQ(frmPNRWin->btnPNRWINPay->text(), Utf8("支付"));
    EXPECT_EQ(frmPNRWin->btnPNRWINOut->text(), Utf8("单独出票"));
    // Credit is the preset choice; the combined test relies on it when it expects PAYTYPE 1.
    EXPECT_TRUE(frmPNRWin->rbPNRPayTypeCredit->isChecked());
    EXPECT_EQ(frmPNRWin->edPNRPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Services().PNRWinConn()->Host(), "127.0.0.1");
    EXPECT_EQ(Services().PNRWinConn()->Port(), QByteArray::number(gateway.Port()));
}

TEST_F(PaymentWindowTest, PayThenIssueReportsEachOutcomeToTheAgencyServer) {
    // Set inside the action and checked after it. Without it, a run in which the action never
    // happened could pass its inner checks unnoticed.
    bool shown = false;
    WithWindow([&] {
        shown = frmPNRWin->isVisible();
        EXPECT_TRUE(Info().startsWith(Utf8("返回代码:000000\n状态:已经入库\nPNR编码:HX1234\n")))
            << Info().toStdString();
        // Payer and login come from different settings: PNRWIN_ID fills the account field,
        // AIRLINE_LOGIN_ID goes out as USERNAME.
        EXPECT_EQ(frmPNRWin->edPNRAccount->text(), "mu-payer");
        EXPECT_EQ(gateway.LastRequest().Value("USERNAME"), "mu-agent");

        // The script stays in force until ClearScript. A refused payment leaves the window open
        // for another try and tells the agency server nothing.
        gateway.Script("P", {{"outcome", "refusal"}});
        frmPNRWin->edPNRPassword->setText("pay123");
        frmPNRWin->btnPNRWINPay->click();
        EXPECT_TRUE(frmPNRWin->isVisible());
        EXPECT_TRUE(Notices().isEmpty());

        gateway.ClearScript();
        frmPNRWin->rbPNRPayTypeCash->setChecked(true);
        frmPNRWin->btnPNRWINPay->click();
        // A successful payment keeps the window open as well, since issuing is a separate step.
        // Only the successful issue below closes it.
        EXPECT_TRUE(frmPNRWin->isVisible());

        frmPNRWin->btnPNRWINOut->click();
        EXPECT_FALSE(frmPNRWin->isVisible());
    });
    EXPECT_TRUE(shown);
    ASSERT_EQ(boxes.Shown.size(), 3);
    EXPECT_TRUE(boxes.Shown[0].startsWith(Utf8("提示: 返回代码:000001"))) << boxes.Shown[0].toStdString();
    EXPECT_TRUE(boxes.Shown[1].startsWith(Utf8("提示--支付成功: 返回代码:000000")))
        << boxes.Shown[1].toStdString();
    EXPECT_TRUE(boxes.Shown[2].startsWith(Utf8("提示--出票成功: 返回代码:000000")))
        << boxes.Shown[2].toStdString();

    // Request 0 is the query made on opening and 1 the refused payment, so 2 is the payment that
    // went through, made with cash chosen.
    const TGatewayRecord pay = gateway.Requests().at(2);
    EXPECT_EQ(pay.Value("PAYTYPE"), "2");
    EXPECT_EQ(pay.Value("CPNROper"), "mu-payer");
    // The password typed in is pay123; what goes out is this converted form, not the typed text.
    EXPECT_EQ(pay.Value("CPNRPSWD"), "D97E14E2584BC7DD74EAB37EFAD0E471");
    for (const TGatewayRecord& record : gateway.Requests())
        EXPECT_TRUE(record.CheckOk) << record.Type.toStdString();

    const QList<TTestbedRequest> notices = Notices();
    // Three clicks but two notices, as the refused payment is not reported.
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0].QueryValue("act"), "pnrwinoperatesetamt");
    EXPECT_EQ(notices[0].QueryValue("orderid"), "10001");
    // The reported amount is 1176.00 although the window was opened with 1200.00, so the notice
    // does not simply repeat the order's amount.
    EXPECT_EQ(notices[0].QueryValue("amt"), "1176.00");
    EXPECT_EQ(notices[1].QueryValue("act"), "pnrwinoperatesetremit");
    EXPECT_EQ(notices[1].QueryValue("drawresult"), "000000");
    // Each ticket is a number and a name closed by a semicolon, and the whole text is sent as GBK.
    EXPECT_EQ(notices[1].QueryValue("des"), Utf8ToGbk("781-2345678901 张三;781-2345678902 李四;"));
}

TEST_F(PaymentWindowTest, TheSuccessBoxIsWideEnoughForItsCaption) {
    QString caption;
    int width = 0;
    WithWindow([&] {
        // Takes the recorder's handler away so that a real QMessageBox appears, whose width can be
        // measured.
        SetMessageBoxHandler({});
        // Queued before the click, because the click does not return while the box is open. The
        // timer fires in the box's own event loop, and accept then lets the click finish. Without
        // a box the caption stays empty and the check below fails.
        QTimer::singleShot(0, frmPNRWin, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            caption = box->windowTitle();
            width = box->width();
            box->accept();
        });
        frmPNRWin->edPNRPassword->setText("pay123");
        frmPNRWin->btnPNRWINPay->click();
    });
    EXPECT_EQ(caption, Utf8("提示--支付成功"));
    // The caption in a bold face, and room for the frame's icon and three buttons beside it.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Counting the extra room in line heights, six of them, makes it grow with the font.
    EXPECT_GE(width, metrics.horizontalAdvance(caption) + 6 * metrics.height());
}

TEST_F(PaymentWindowTest, CombinedButtonSubmitsTheJobAndCloses) {
    gateway.Script("Q", {{"body", "query_valid"}});
    WithWindow([&] {
        frmPNRWin->edPNRPassword->setText("pay123");
        frmPNRWin->btnPNRWINAll->click();
        // Submitting the job closes the window at once; the outcome has to be looked up later, as
        // the box says.
        EXPECT_FALSE(frmPNRWin->isVisible());
    });
    EXPECT_EQ(boxes.Shown, QStringList{Utf8("提示: 网电出票请求已经提交，请稍后查询")});
    ASSERT_EQ(Notices().size(), 1);
    EXPECT_EQ(Notices()[0].QueryValue("act"), "pnrwinoperate");
    const TGatewayRecord query = gateway.LastRequest();
    EXPECT_EQ(query.Type, "Q");
    // PAYTYPE 1 is the preset credit choice. RETURL comes from PNRWIN_RETURNURL in the settings,
    // and GUID is the order number given to StartPayment.
    EXPECT_EQ(query.Value("PAYTYPE"), "1");
    EXPECT_EQ(query.Value("RETURL"), "http://agency.example/notify.php");
    EXPECT_EQ(query.Value("GUID"), "10001");
}

TEST_F(PaymentWindowTest, FailuresShowWhyAndNeverASuccessCaption) {
    // The query made on opening is cut short. The window still opens, shows the reason in place of
    // the order's data and keeps its buttons working.
    gateway.Script("I", {{"shape", "truncated"}});
    gateway.Script("D", {{"shape", "garbage"}});
    WithWindow([&] {
        EXPECT_TRUE(Info().startsWith(Utf8("支付网关的应答不完整"))) << Info().toStdString();
        frmPNRWin->btnPNRWINOut->click();
        EXPECT_TRUE(frmPNRWin->isVisible());
        // The answer holds the success code 000000, but its root element is never closed. A broken
        // document must not count as a success, whatever code it contains.
        gateway.Script("D", {{"body", "<result><respone>000000</respone>"}});
        frmPNRWin->btnPNRWINOut->click();
        EXPECT_TRUE(frmPNRWin->isVisible());
    });
    ASSERT_EQ(boxes.Shown.size(), 2);
    EXPECT_EQ(boxes.Shown[0], Utf8("提示: 支付网关的应答长度无效。"));
    EXPECT_TRUE(boxes.Shown[1].startsWith(Utf8("提示: 应答不是正确的XML文档：")))
        << boxes.Shown[1].toStdString();
    EXPECT_TRUE(Notices().isEmpty());

    // Without the installation's check key nothing goes to the gateway and the window says why.
    boxes.Shown.clear();
    // Cleared on the client itself, because the settings were read when it was made.
    Services().PNRWinConn()->CheckKey.clear();
    const qsizetype sent = gateway.Requests().size();
    WithWindow([&] {
        EXPECT_TRUE(Info().contains("CHINAPAY_CHECKKEY"));
        frmPNRWin->btnPNRWINPay->click();
    });
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_TRUE(boxes.Shown[0].startsWith(Utf8("提示: 未配置支付网关校验密钥")))
        << boxes.Shown[0].toStdString();
    // The count is unchanged after opening the window and clicking pay, so neither step sent
    // anything.
    EXPECT_EQ(gateway.Requests().size(), sent);
}

TEST_F(PaymentWindowTest, AgencyPagePaymentLinkOpensTheWindowWithTheGatewaysPolicy) {
    Desk()->show();
    DeskPart<QTabWidget>("pgcMain")->show();
    DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabMain"));
    // The handlers and the browser's session are set up before the page is opened, so that it
    // loads for the signed-in agent and its payment link is caught.
    Desk()->WebTabs().BindNavigationHandlers();
    Services().ClientCmd()->SetBrowserSession(Services().BrowserMain.get());
    // Created before the page is opened, otherwise a quick load could finish unseen and the wait
    // would run out.
    QSignalSpy loaded(Services().BrowserMain->Page(), &QWebEnginePage::loadFinished);
    Services().ClientCmd()->OpenMainPage(Services().BrowserMain.get());
    ASSERT_TRUE(loaded.wait(kWaitMs));

    QString info;
    bool done = false;
    QTimer watch;
    watch.setInterval(50);
    // The page opens the window at a moment the test cannot know, and the window is modal. A
    // repeating timer also runs inside its event loop and can click there.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (done || !frmPNRWin->isVisible()) return;
        // Set before the click, which may process events and let the timer fire again while the
        // window is still visible.
        done = true;
        info = Info();
        frmPNRWin->btnPNRWINAll->click();
    });
    watch.start();
    Services().BrowserMain->RunScript(QStringLiteral("document.getElementById('pay').click()"));
    // Waits for both: done alone would be true while the click is still being handled, and a
    // hidden window is also the state before the link has worked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && !frmPNRWin->isVisible(); }, kWaitMs));
    EXPECT_TRUE(info.contains(Utf8("PNR编码:HX1234"))) << info.toStdString();
    // The face value comes from the page's link this time, not from StartPayment arguments in the
    // test. The combined job follows as the very next request.
    EXPECT_EQ(gateway.Requests().at(0).Value("FACEVALUE"), "1200.00");
    EXPECT_EQ(gateway.Requests().at(1).Type, "Q");
    EXPECT_EQ(boxes.Shown, QStringList{Utf8("提示: 网电出票请求已经提交，请稍后查询")});
}

}  // namespace
