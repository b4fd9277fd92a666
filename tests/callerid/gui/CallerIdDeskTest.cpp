#include "app/ClientServices.h"
#include "app/Login.h"
#include "chat/ui/LinkView.h"
#include "chat/ui/SystemMsg.h"
#include "console/base/Gbk.h"
#include "console/callerid/CallerHttpListener.h"
#include "console/settings/ClientVersion.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "support/PortSharer.h"
#include "support/SlowHttpClients.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"
#include "support/gui/NoticeDeskFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTextDocument>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>
#include <memory>
#include <thread>

namespace {

class CallerIdDeskTest : public NoticeDeskFixture {
protected:
    QByteArray CustomerPage(const QByteArray& number) const {
        return ServerBase() + "qkair/index.php?ctl=user&act=info2&mobile=" + number;
    }
    void SendDatagram(const QByteArray& datagram) const {
        QUdpSocket sender;
        sender.writeDatagram(datagram, QHostAddress::LocalHost, udpPort);
    }
    static bool CanBindTcp(int port) {
        QTcpServer server;
        return server.listen(QHostAddress::LocalHost, port);
    }
    static bool CanBindUdp(int port) {
        QUdpSocket socket;
        return socket.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress);
    }
};

TEST_F(CallerIdDeskTest, ACallCentreRequestShowsTheCustomerNoticeWhoseLinkOpensTheUserTab) {
    SignIn();
    ASSERT_TRUE(Desk()->SignedIn());
    EXPECT_TRUE(boxes.isEmpty());

    EXPECT_EQ(CurlBody(ListenerUrl("/userinfo?tel=13800138000")), "OK");
    // The reply comes once the notice is shown.
    EXPECT_TRUE(frmSystemMsg->isVisible());
    const QString text = ViewText(frmSystemMsg->rvChat);
    EXPECT_TRUE(text.contains(Utf8("13800138000 张三 男 演示公司 北京市朝阳区 积分:1200")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(Utf8("【来电】["))) << text.toStdString();

    DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabAir"));
    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, -1));
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabUserInfo"));
    EXPECT_EQ(Desk()->Services().BrowserUserInfo->URL, CustomerPage("13800138000"));

    // A datagram of the long record: the lookup runs for its number as well.
    SendDatagram("ABC13900000000|12345678" + QByteArray(150, 'x'));
    ASSERT_TRUE(
        WaitUntil([] { return ViewText(frmSystemMsg->rvChat).contains(Utf8("13900000000     积分:")); }));

    // An unknown caller: the server knows nothing, the number is shown with empty fields.
    EXPECT_EQ(CurlBody(ListenerUrl("/USERINFO?Tel=010%3C9%3E")), "OK");
    EXPECT_TRUE(ViewText(frmSystemMsg->rvChat).contains(Utf8("0109     积分:")));
}

TEST_F(CallerIdDeskTest, TheCallerIdPathLoadsTheCustomerPageAndBringsTheUserTabForwardLater) {
    SignIn();
    DeskPart<QTabWidget>("pgcMain")->setCurrentWidget(DeskPart<QWidget>("tabAir"));
    EXPECT_EQ(CurlBody(ListenerUrl("/CALLERID?TeleCode=13912345678")), Utf8ToGbk("来电号码：13912345678"));
    EXPECT_EQ(Desk()->Services().BrowserUserInfo->URL, CustomerPage("13912345678"));
    EXPECT_TRUE(DeskPart<QTimer>("TimerPhoneIn")->isActive());
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabAir"));
    ASSERT_TRUE(WaitUntil(
        [] { return DeskPart<QTabWidget>("pgcMain")->currentWidget() == DeskPart<QWidget>("tabUserInfo"); }));
    EXPECT_FALSE(DeskPart<QTimer>("TimerPhoneIn")->isActive());
    // No notice for this path.
    EXPECT_FALSE(frmSystemMsg->isVisible());
}

TEST_F(CallerIdDeskTest, ShowIncomingCallFromAnyThreadShowsTheNumberAlone) {
    SignIn(false);
    std::thread([] { Desk()->ShowIncomingCall("<021>5550"); }).join();
    ASSERT_TRUE(WaitUntil([] { return frmSystemMsg->isVisible(); }));
    const QString text = ViewText(frmSystemMsg->rvChat);
    EXPECT_TRUE(text.contains("]0215550")) << text.toStdString();
    Desk()->ShowIncomingCall("13800138000");
    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, -1));
    EXPECT_EQ(Desk()->Services().BrowserUserInfo->URL, CustomerPage("13800138000"));
    // No lookup was made for either.
    for (const TTestbedRequest& request : testbed.Requests())
        EXPECT_FALSE(request.Target.contains("act=userinfo"));
}

// The warning names the port that is taken, also when the program holding it shares its port; after the
// HTTP port failed, the UDP listener is not started.
TEST_F(CallerIdDeskTest, APortTakenWarnsOnceNamingItAndSignOutFreesThePorts) {
    const QString warning =
        Utf8("端口被占用，无法接收来电用户信息！(如果和其他程序冲突，可以先启动本软件)\n被占用的端口：%1");
    const struct {
        TPortSharer::TKind Kind;
        bool Http;
    } cases[] = {{TPortSharer::Tcp, true}, {TPortSharer::Udp, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Http ? "HTTP port" : "UDP port");
        boxes.clear();
        auto holder = std::make_unique<TPortSharer>(c.Kind, "127.0.0.1", c.Http ? httpPort : udpPort);
        ASSERT_TRUE(holder->Bound());
        SignIn();
        EXPECT_TRUE(Desk()->SignedIn());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].Caption, Utf8("警告"));
        EXPECT_EQ(boxes[0].Text, warning.arg(c.Http ? httpPort : udpPort));
        if (c.Http) EXPECT_TRUE(CanBindUdp(udpPort));
        holder.reset();

        // Signed in again with the port free, both listen; sign-out lets both ports go.
        Desk()->actLogoutExecute();
        boxes.clear();
        // Shown first: a showing starts with the remembered password.
        frmLogin->show();
        frmLogin->User_ID->setText("demo");
        frmLogin->Passwd->setText("demo");
        frmLogin->btLogin->click();
        ASSERT_TRUE(Desk()->SignedIn());
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_FALSE(CanBindTcp(httpPort));
        EXPECT_FALSE(CanBindUdp(udpPort));
        Desk()->actLogoutExecute();
        EXPECT_TRUE(CanBindTcp(httpPort));
        EXPECT_TRUE(CanBindUdp(udpPort));
        DestroyApplicationWindows(windows);
    }
}

// 20,000 datagrams from a local program: repeats of a number are looked up once, the notice window keeps a
// bounded history, and a call-centre request right after the burst gets its notice.
TEST_F(CallerIdDeskTest, ABurstOfDatagramsIsCoalescedAndTheDeskKeepsUp) {
    SignIn();
    ASSERT_TRUE(Desk()->SignedIn());
    constexpr int kNumbers = 2000;
    constexpr int kCopies = 10;
    std::atomic<bool> sent = false;
    std::thread sender([this, &sent] {
        QUdpSocket socket;
        for (int i = 0; i < kNumbers; ++i)
            for (int copy = 0; copy < kCopies; ++copy)
                socket.writeDatagram("ABC1390000" + QByteArray::number(i).rightJustified(4, '0') + "|",
                                     QHostAddress::LocalHost, udpPort);
        sent = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return sent.load(); }, 120000));
    sender.join();

    EXPECT_EQ(CurlBody(ListenerUrl("/userinfo?tel=13800138000")), "OK");
    EXPECT_TRUE(ViewText(frmSystemMsg->rvChat).contains(Utf8("13800138000 张三")));
    QMap<QByteArray, int> lookups;
    for (const TTestbedRequest& request : testbed.Requests())
        if (request.Target.contains("act=userinfo")) ++lookups[request.QueryValue("mobile")];
    EXPECT_GT(lookups.size(), 1);
    for (auto it = lookups.cbegin(); it != lookups.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_LE(frmSystemMsg->rvChat->document()->blockCount(), 1250);
}

// Slow local clients on the HTTP port hold back no one's notice, and signing out does not wait for them.
TEST_F(CallerIdDeskTest, SlowClientsNeitherDelayANoticeNorHoldUpSignOut) {
    SignIn();
    ASSERT_TRUE(Desk()->SignedIn());
    TSlowHttpClients attack(httpPort, 8, 8);
    ASSERT_TRUE(WaitUntil([&] { return attack.Open() == 16; }));
    EXPECT_EQ(CurlBody(ListenerUrl("/userinfo?tel=13800138000")), "OK");
    EXPECT_TRUE(ViewText(frmSystemMsg->rvChat).contains(Utf8("13800138000 张三")));
    EXPECT_TRUE(attack.Running()) << "the notice came only after the slow clients gave up";

    Desk()->actLogoutExecute();
    EXPECT_TRUE(attack.Running()) << "signed out only after the slow clients gave up";
    EXPECT_FALSE(Desk()->SignedIn());
    attack.Stop();
    EXPECT_TRUE(CanBindTcp(httpPort));
}

TEST_F(CallerIdDeskTest, OtherCallerMethodsStartNoListeners) {
    WriteSettings(2);
    SignIn();
    ASSERT_TRUE(Desk()->SignedIn());
    EXPECT_TRUE(CanBindTcp(httpPort));
    EXPECT_TRUE(CanBindUdp(udpPort));
}

}  // namespace
