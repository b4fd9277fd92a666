/*
 * Drives the signed-in main window with incoming calls that arrive by HTTP, by UDP or through
 * ShowIncomingCall, and checks the notice, its link and the customer page. Signing in with the
 * fixture's settings starts a listener on httpPort and one on udpPort, so each test signs in
 * before it makes a call. The outcome is read from the notice view, the current tab and the URL of
 * BrowserUserInfo. The bind probes tell from outside whether a listener holds its port.
 */
#include "Browser.h"
#include "CallerHttpListener.h"
#include "ClientVersion.h"
#include "Gbk.h"
#include "LinkView.h"
#include "Login.h"
#include "Main.h"
#include "NoticeDeskFixture.h"
#include "QKClientCmd.h"
#include "SystemMsg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include <thread>

namespace {

class CallerIdDeskTest : public NoticeDeskFixture {
protected:
    // The page a notice link must open. The number is appended as it is, without percent encoding,
    // so this fits plain digits. It is act=info2, not the act=userinfo of the lookup.
    QByteArray CustomerPage(const QByteArray& number) const {
        return ServerBase() + "qkair/index.php?ctl=user&act=info2&mobile=" + number;
    }
    void SendDatagram(const QByteArray& datagram) const {
        QUdpSocket sender;
        sender.writeDatagram(datagram, QHostAddress::LocalHost, udpPort);
    }
    // True when nothing listens on the port. The probe's own server closes as it goes out of
    // scope, so a probe does not keep the port from a later step.
    static bool CanBindTcp(int port) {
        QTcpServer server;
        return server.listen(QHostAddress::LocalHost, port);
    }
    static bool CanBindUdp(int port) {
        QUdpSocket socket;
        // DontShareAddress asks for the port exclusively, so the probe cannot succeed by sharing
        // it with a running listener.
        return socket.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress);
    }
};

TEST_F(CallerIdDeskTest, ACallCentreRequestShowsTheCustomerNoticeWhoseLinkOpensTheUserTab) {
    SignIn();
    ASSERT_TRUE(frmMain->SignedIn());
    EXPECT_TRUE(boxes.isEmpty());

    EXPECT_EQ(CurlBody(ListenerUrl("/userinfo?tel=13800138000")), "OK");
    // The reply comes once the notice is shown.
    EXPECT_TRUE(frmSystemMsg->isVisible());
    const QString text = ViewText(frmSystemMsg->rvChat);
    EXPECT_TRUE(text.contains(Utf8("13800138000 张三 男 演示公司 北京市朝阳区 积分:1200")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(Utf8("【来电】["))) << text.toStdString();

    // Another tab is put in front first, otherwise the check after the click would not show that
    // the link switched tabs.
    frmMain->pgcMain->setCurrentWidget(frmMain->tabAir);
    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, -1));
    EXPECT_EQ(frmMain->pgcMain->currentWidget(), frmMain->tabUserInfo);
    EXPECT_EQ(BrowserUserInfo->URL, CustomerPage("13800138000"));

    // A datagram of the long record: the lookup runs for its number as well.
    SendDatagram("ABC13800138000|12345678" + QByteArray(150, 'x'));
    // Notices pile up in the view, so the datagram's notice makes the count 2. A datagram has no
    // reply to wait on, hence the polling.
    ASSERT_TRUE(WaitUntil([] { return ViewText(frmSystemMsg->rvChat).count(Utf8("张三")) == 2; }));

    // An unknown caller: the server knows nothing, the number is shown with empty fields.
    EXPECT_EQ(CurlBody(ListenerUrl("/USERINFO?Tel=010%3C9%3E")), "OK");
    // 010%3C9%3E decodes to 010<9>, and the notice shows 0109 without the angle brackets. The four
    // empty fields between number and points leave five spaces in a row.
    EXPECT_TRUE(ViewText(frmSystemMsg->rvChat).contains(Utf8("0109     积分:")));
}

TEST_F(CallerIdDeskTest, TheCallerIdPathLoadsTheCustomerPageAndBringsTheUserTabForwardLater) {
    SignIn();
    frmMain->pgcMain->setCurrentWidget(frmMain->tabAir);
    EXPECT_EQ(CurlBody(ListenerUrl("/CALLERID?TeleCode=13912345678")), Utf8ToGbk("来电号码：13912345678"));
    EXPECT_EQ(BrowserUserInfo->URL, CustomerPage("13912345678"));
    // The page is already loaded while the tab switch is still due: the timer runs and tabAir
    // stays in front until it fires.
    EXPECT_TRUE(frmMain->TimerPhoneIn->isActive());
    EXPECT_EQ(frmMain->pgcMain->currentWidget(), frmMain->tabAir);
    ASSERT_TRUE(WaitUntil([] { return frmMain->pgcMain->currentWidget() == frmMain->tabUserInfo; }));
    EXPECT_FALSE(frmMain->TimerPhoneIn->isActive());
    // No notice for this path.
    EXPECT_FALSE(frmSystemMsg->isVisible());
}

TEST_F(CallerIdDeskTest, ShowIncomingCallFromAnyThreadShowsTheNumberAlone) {
    SignIn(false);
    // join blocks the GUI thread, so a ShowIncomingCall that waited for that thread would hang
    // here. The notice is therefore waited for after the join.
    std::thread([] { frmMain->ShowIncomingCall("<021>5550"); }).join();
    ASSERT_TRUE(WaitUntil([] { return frmSystemMsg->isVisible(); }));
    const QString text = ViewText(frmSystemMsg->rvChat);
    EXPECT_TRUE(text.contains("]0215550")) << text.toStdString();
    frmMain->ShowIncomingCall("13800138000");
    // Two notices are in the view by now. The page that opens is that of 13800138000, the later
    // one, not that of 0215550.
    ASSERT_TRUE(ClickLink(frmSystemMsg->rvChat, -1));
    EXPECT_EQ(BrowserUserInfo->URL, CustomerPage("13800138000"));
    // No lookup was made for either.
    for (const TTestbedRequest& request : testbed.Requests())
        EXPECT_FALSE(request.Target.contains("act=userinfo"));
}

TEST_F(CallerIdDeskTest, APortTakenWarnsOnceAndSignOutFreesThePorts) {
    QTcpServer holder;
    // The port has to be taken before sign-in, since that is when the listeners start.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, httpPort));
    SignIn();
    EXPECT_TRUE(frmMain->SignedIn());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, Utf8("警告"));
    EXPECT_EQ(boxes[0].Text,
              Utf8("端口被占用，无法接收来电用户信息！(如果和其他程序冲突，可以先启动本软件)"));
    // After the HTTP listener failed, the UDP listener was not started.
    EXPECT_TRUE(CanBindUdp(udpPort));
    holder.close();

    // Signed in again with the port free, both listen; sign-out lets both ports go.
    frmMain->actLogoutExecute();
    // Emptied here so that the check below sees only the boxes of the second sign-in, not the
    // warning of the first.
    boxes.clear();
    // Shown first: a showing starts with the remembered password.
    frmLogin->show();
    frmLogin->User_ID->setText("demo");
    frmLogin->Passwd->setText("demo");
    frmLogin->btLogin->click();
    ASSERT_TRUE(frmMain->SignedIn());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(CanBindTcp(httpPort));
    EXPECT_FALSE(CanBindUdp(udpPort));
    frmMain->actLogoutExecute();
    EXPECT_TRUE(CanBindTcp(httpPort));
    EXPECT_TRUE(CanBindUdp(udpPort));
}

TEST_F(CallerIdDeskTest, OtherCallerMethodsStartNoListeners) {
    // Written before SignIn, because the caller method decides at sign-in whether the listeners
    // start.
    WriteSettings(2);
    SignIn();
    ASSERT_TRUE(frmMain->SignedIn());
    EXPECT_TRUE(CanBindTcp(httpPort));
    EXPECT_TRUE(CanBindUdp(udpPort));
}

}  // namespace
