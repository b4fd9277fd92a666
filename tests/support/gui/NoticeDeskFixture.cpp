/*
 * Brings up a testbed server and a client folder, signs a demo user in through the real login
 * dialog, and offers helpers that act on the resulting windows. SetUp picks the ports and writes
 * them to the settings file; a test then calls SignIn, which creates the windows. Message boxes
 * raised meanwhile are collected in boxes instead of waiting for a user.
 */
#include "support/gui/NoticeDeskFixture.h"
#include "support/gui/Desk.h"

#include "app/Login.h"
#include "chat/ui/LinkView.h"
#include "console/callerid/ui/CallerIdDesk.h"
#include "console/settings/GlobalSetting.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUdpSocket>

namespace {

int FreeUdpPort() {
    // Binding to port 0 makes the system choose an unused port; the socket closes on return, so a
    // listener can then bind that number.
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

}  // namespace

void NoticeDeskFixture::SetUp() {
    ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
    folder.Write("QKClient.key", "NoticeK\n");
    httpPort = FreeLoopbackPort();
    udpPort = FreeUdpPort();
    // Comes after the testbed has started and both ports are chosen, because the file records all
    // three numbers.
    WriteSettings();
    previousHandler = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon icon, const QString& caption,
                                                  const QString& text, QMessageBox::StandardButtons) {
        boxes.append({icon, caption, text});
        return QMessageBox::Ok;
    });
}

void NoticeDeskFixture::TearDown() {
    // The windows go first, while the recording handler is still installed, so a box raised during
    // their destruction is also answered with OK.
    DestroyApplicationWindows(windows);
    SetMessageBoxHandler(previousHandler);
}

void NoticeDeskFixture::WriteSettings(int callerMethod) {
    folder.Write(
        "QKClient.ini",
        "[QKCLIENT]\r\nDEFAULT_HOST=localhost\r\nDEFAULT_PORT=" + QByteArray::number(testbed.Port()) +
            "\r\n[CALLER]\r\nCALLER_METHOD=" + QByteArray::number(callerMethod) +
            "\r\nCALLER_LOCALHTTPSERVER_PORT=" + QByteArray::number(httpPort) +
            "\r\nCALLER_HYPERAGENTUDPSERVER_PORT=" + QByteArray::number(udpPort) + "\r\n");
}

void NoticeDeskFixture::SignIn(bool withListeners) {
    windows = CreateApplicationWindows();
    Setting.LOCAL_USER = "relay";
    Setting.LOCAL_PASSWORD.Value = "relay-demo";
    if (withListeners) InstallCallerIdListeners(*Desk());
    Desk()->show();
    // Shown first: a showing starts with the remembered password.
    frmLogin->show();
    frmLogin->User_ID->setText("demo");
    frmLogin->Passwd->setText("demo");
    frmLogin->btLogin->click();
}

QString ViewText(const TLinkView* view) {
    return view->document()->toPlainText();
}

bool ClickLink(TLinkView* view, int n) {
    QList<int> starts;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) starts << it.fragment().position();
    // With three links, n = -1 gives index 2 and n = -3 gives 0; n = -4 gives -1 and is refused,
    // as is n = 3.
    const int index = n < 0 ? starts.size() + n : n;
    if (index < 0 || index >= starts.size()) return false;
    QTextCursor cursor(view->document());
    // One character past the link's start, so the cursor rectangle lies at the link's text and not
    // on its leading edge.
    cursor.setPosition(starts[index] + 1);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
    const QPoint at = view->cursorRect(cursor).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

QByteArray CurlBody(const QString& url) {
    QProcess curl;
    curl.start("curl", {"-s", "--max-time", "60", url});
    // The limit is above curl's own 60 seconds, so a stalled request ends by curl's timeout first
    // and the output read below is complete.
    WaitUntil([&] { return curl.state() == QProcess::NotRunning; }, 90000);
    return curl.readAllStandardOutput();
}
