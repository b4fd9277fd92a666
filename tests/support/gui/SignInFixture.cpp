/*
 * Prepares a client folder and a testbed server with its own sign-in data, then lets a test drive
 * the program's start and its login dialog. SetUp writes default settings; a test that needs
 * others calls WriteSettings again before Start. Requests the testbed has received can be searched
 * afterwards.
 */
#include "support/gui/SignInFixture.h"
#include "support/gui/Desk.h"

#include <QTcpServer>

namespace {

TTestbed::TOptions SignInTestbed() {
    TTestbed::TOptions options;
    options.DataFolder = QK_SOURCE_DIR "/tests/support/gui/data/signin";
    return options;
}

}  // namespace

SignInFixture::SignInFixture() : testbed(SignInTestbed()) {}

void SignInFixture::SetUp() {
    ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
    folder.Write("QKClient.key", "SignInK\n");
    WriteSettings();
    previousHandler = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon icon, const QString& caption,
                                                  const QString& text, QMessageBox::StandardButtons) {
        boxes.append({icon, caption, text});
        return QMessageBox::Ok;
    });
}

void SignInFixture::TearDown() {
    // Destroyed before the handler is restored, since the handler also covers boxes shown while
    // windows close.
    DestroyApplicationWindows(windows);
    SetMessageBoxHandler(previousHandler);
}

void SignInFixture::WriteSettings(const QByteArray& clientLines, const QByteArray& otherSections) {
    // clientLines continue the [QKCLIENT] section, so each needs its own line ending;
    // otherSections must open with a section header.
    folder.Write(
        "QKClient.ini",
        "[QKCLIENT]\r\nDEFAULT_HOST=localhost\r\nDEFAULT_PORT=" + QByteArray::number(testbed.Port()) +
            "\r\nLOCAL_USER=relay\r\nLOCAL_PASSWORD=relay-test\r\n" + clientLines + otherSections);
}

void SignInFixture::Start() {
    windows = CreateApplicationWindows();
    Desk()->show();
}

void SignInFixture::SignInThroughDialog(const QString& user, const QString& password) {
    // Shown first: a showing starts with the remembered password, as the agent meets it.
    frmLogin->show();
    frmLogin->User_ID->setText(user);
    frmLogin->Passwd->setText(password);
    frmLogin->btLogin->click();
}

QList<TTestbedRequest> SignInFixture::RequestsTo(const QByteArray& target) const {
    QList<TTestbedRequest> found;
    // Matches a substring, so "/a" also finds "/ab".
    for (const TTestbedRequest& request : testbed.Requests())
        if (request.Target.contains(target)) found.append(request);
    return found;
}

int SignInFixture::ClosedPort() {
    // Listening on port 0 obtains an unused port, and the server's destruction on return closes it
    // again.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
