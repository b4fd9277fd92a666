/*
 * Drives the sign-in dialog against a testbed server and checks its fields, its messages and the
 * settings it leaves behind. A test writes the settings file, calls Start to create the windows,
 * edits the fields and signs in through the dialog. A successful sign-in leaves a client session
 * on the desk; after a failed one there is no session, the dialog stays open and one box gives the
 * reason. Tests that start the program repeatedly destroy its windows between rounds.
 */
#include "app/About.h"
#include "app/ClientServices.h"
#include "console/base/Cipher.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "support/gui/Desk.h"
#include "support/gui/InputEvents.h"
#include "support/gui/SignInFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

class LoginDialogTest : public SignInFixture {};

}  // namespace

TEST_F(LoginDialogTest, IsFilledFromTheSettingsWithTheConfiguredServerFirst) {
    // The settings file holds the password encrypted as hex, while the field has to show the
    // decrypted text.
    WriteSettings("IS_AUTO_CONNECT=0\r\nDEFAULT_USER=someone\r\nDEFAULT_PASSWORD=" +
                  DesEncryptHex("pw", "SignInK") + "\r\n");
    Start();
    EXPECT_EQ(frmLogin->windowTitle(), Utf8("用户登录"));
    EXPECT_EQ(frmLogin->User_ID->text(), "someone");
    EXPECT_EQ(frmLogin->Passwd->text(), "pw");
    EXPECT_EQ(frmLogin->Passwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(frmLogin->User_ID->maxLength(), 20);
    EXPECT_EQ(frmLogin->Passwd->maxLength(), 20);
    EXPECT_FALSE(frmLogin->cbSave->isChecked());
    EXPECT_EQ(frmLogin->cbSave->text(), Utf8("保存我的用户名、口令"));
    EXPECT_EQ(frmLogin->btLogin->text(), Utf8("连接"));
    EXPECT_EQ(frmLogin->btExit->text(), Utf8("退出"));
    EXPECT_TRUE(frmLogin->btLogin->isDefault());

    QComboBox* box = frmLogin->cmbServer;
    EXPECT_TRUE(box->isEditable());
    ASSERT_EQ(box->count(), 8);
    const QString configured = Utf8("缺省:localhost:%1").arg(testbed.Port());
    // The configured server comes first as label:host:port, the same form a typed entry needs.
    EXPECT_EQ(box->itemText(0), configured);
    EXPECT_EQ(box->currentText(), configured);
    // Every listed entry has the label:host:port form with a numeric port.
    for (int i = 0; i < box->count(); ++i)
        EXPECT_TRUE(QRegularExpression("^[^:]+:[^:]+:\\d+$").match(box->itemText(i)).hasMatch())
            << box->itemText(i).toStdString();
}

TEST_F(LoginDialogTest, TheFirstKeyInTheServerBoxLeavesOnlyTheListedEntries) {
    Start();
    QComboBox* box = frmLogin->cmbServer;
    // One key press does two things: it ends free editing and moves the selection from entry 0 to
    // entry 1.
    Key(box->lineEdit(), Qt::Key_Down);
    EXPECT_FALSE(box->isEditable());
    // The key itself acts on the list.
    EXPECT_EQ(box->currentIndex(), 1);
    // A combo box that is not editable has no line edit, so this key goes to the box itself.
    Key(box, Qt::Key_Up);
    EXPECT_EQ(box->currentText(), Utf8("缺省:localhost:%1").arg(testbed.Port()));
}

TEST_F(LoginDialogTest, ARefusedSignInShowsTheServersTextAndKeepsTheDialog) {
    Start();
    SignInThroughDialog("agent", "wrong");
    // The refused session must be gone, so that the second try does not build on it.
    EXPECT_EQ(Desk()->Services().ClientCmd(), nullptr);
    EXPECT_FALSE(Desk()->SignedIn());
    EXPECT_TRUE(frmLogin->isVisible());
    EXPECT_TRUE(frmLogin->btLogin->isEnabled());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, Utf8("错误"));
    EXPECT_EQ(boxes[0].Icon, QMessageBox::NoIcon);
    EXPECT_EQ(boxes[0].Text, Utf8("用户名或密码错误！"));
    EXPECT_FALSE(Setting.IS_AUTO_CONNECT);

    // The next try makes a fresh session and gets in.
    SignInThroughDialog("agent", "secret");
    EXPECT_TRUE(Desk()->SignedIn());
    EXPECT_FALSE(frmLogin->isVisible());
    // One request belongs to the refused try and one to the successful one.
    EXPECT_EQ(RequestsTo("act=login").size(), 2);
}

TEST_F(LoginDialogTest, AnUnreachableServerIsReportedAndChangesNoSetting) {
    Start();
    const int closedPort = ClosedPort();
    // The typed entry replaces the configured server for this try only; the setting checked at the
    // end still holds the testbed's port.
    frmLogin->cmbServer->setEditText(ServerEntry(closedPort));
    SignInThroughDialog("agent");
    EXPECT_EQ(Desk()->Services().ClientCmd(), nullptr);
    EXPECT_TRUE(frmLogin->isVisible());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, Utf8("错误"));
    EXPECT_EQ(boxes[0].Text, Utf8("错误:网络请求失败，请检查与服务器之间网络。"));
    EXPECT_EQ(Setting.DEFAULT_PORT, testbed.Port());
}

TEST_F(LoginDialogTest, AServerTextWithoutANumericPortStopsBeforeAnySession) {
    // The port is the third part between colons. "only:localhost" has two parts and "localhost"
    // has one, so their port text is empty, while "label:localhost:8o" fails on '8o'.
    const struct {
        const char* Entry;
        const char* Message;
    } cases[] = {
        {"only:localhost", "'' is not a valid integer value"},
        {"label:localhost:8o", "'8o' is not a valid integer value"},
        {"localhost", "'' is not a valid integer value"},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        // Cleared for each case, so that the count of one below covers this case alone.
        boxes.clear();
        frmLogin->cmbServer->setEditText(c.Entry);
        SignInThroughDialog("agent");
        EXPECT_EQ(Desk()->Services().ClientCmd(), nullptr);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].Text, c.Message);
        EXPECT_TRUE(frmLogin->btLogin->isEnabled());
    }
    // Checked after the three cases: a bad port is found before anything is sent to the server.
    EXPECT_TRUE(testbed.Requests().isEmpty());
}

TEST_F(LoginDialogTest, TheChosenServerIsKeptAndTheCredentialsOnlyWhenAskedTo) {
    // The chosen server is stored in both rounds. Without the tick the earlier user "old" is
    // emptied too, not left as it was.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save);
        // The configured server differs from the one chosen in the box.
        folder.Write("QKClient.ini",
                     "[QKCLIENT]\r\nDEFAULT_HOST=127.0.0.1\r\nDEFAULT_PORT=1\r\n"
                     "IS_AUTO_CONNECT=0\r\nDEFAULT_USER=old\r\n");
        Start();
        frmLogin->cmbServer->setEditText(ServerEntry(testbed.Port()));
        frmLogin->cbSave->setChecked(save);
        SignInThroughDialog("agent");
        ASSERT_TRUE(Desk()->SignedIn());
        ASSERT_TRUE(Desk()->close());

        const QByteArray ini = folder.Read("QKClient.ini");
        EXPECT_TRUE(ini.contains("DEFAULT_HOST=localhost\r\n"));
        EXPECT_TRUE(ini.contains("DEFAULT_PORT=" + QByteArray::number(testbed.Port()) + "\r\n"));
        EXPECT_TRUE(ini.contains(save ? "IS_AUTO_CONNECT=1\r\n" : "IS_AUTO_CONNECT=0\r\n"));
        EXPECT_TRUE(ini.contains(save ? "DEFAULT_USER=agent\r\n" : "DEFAULT_USER=\r\n"));
        const qsizetype at = ini.indexOf("DEFAULT_PASSWORD=");
        ASSERT_GE(at, 0);
        // "DEFAULT_PASSWORD=" has 17 characters, so the value starts at at + 17 and runs to the
        // line end. With nothing stored, the line end lies at at + 17 and the length is 0.
        const QByteArray stored = ini.mid(at + 17, ini.indexOf("\r\n", at) - at - 17);
        QByteArray password;
        if (save) {
            // Decrypting the stored value shows that the next start can recover the password,
            // which comparing cipher text would not.
            ASSERT_TRUE(DesDecryptHexStrict(stored, PasswordCipherKey(), password));
            EXPECT_EQ(password, "secret");
        } else {
            EXPECT_TRUE(stored.isEmpty());
        }
        // The next round writes new settings and calls Start again, so the old windows have to go
        // first.
        DestroyApplicationWindows(windows);
    }
}

TEST_F(LoginDialogTest, ExitClosesWithoutSigningIn) {
    Start();
    frmLogin->show();
    frmLogin->btExit->click();
    EXPECT_FALSE(frmLogin->isVisible());
    EXPECT_EQ(Desk()->Services().ClientCmd(), nullptr);
    // Neither showing the dialog nor leaving it contacts the server.
    EXPECT_TRUE(testbed.Requests().isEmpty());
}

TEST_F(LoginDialogTest, EveryShowingStartsLikeTheFirst) {
    struct Case {
        const char* name;
        QByteArray settings;
        QString user, password;  // shown at each showing
        // Object name of the field to start in. It is the password only when a user is remembered
        // without one; with nothing or with both remembered it is the user name.
        const char* focus;
    };
    const Case cases[] = {
        {"nothing remembered", "", "", "", "User_ID"},
        {"user remembered", "IS_AUTO_CONNECT=0\r\nDEFAULT_USER=agent\r\n", "agent", "", "Passwd"},
        {"both remembered",
         "IS_AUTO_CONNECT=0\r\nDEFAULT_USER=agent\r\nDEFAULT_PASSWORD=" + DesEncryptHex("pw", "SignInK") +
             "\r\n",
         "agent", "pw", "User_ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.settings);
        Start();
        // The second pass repeats the checks after the first has changed the password, the focus
        // and the visibility.
        for (int showing = 1; showing <= 2; ++showing) {
            SCOPED_TRACE(showing);
            frmLogin->show();
            EXPECT_EQ(frmLogin->User_ID->text(), c.user);
            EXPECT_EQ(frmLogin->Passwd->text(), c.password);
            EXPECT_TRUE(frmLogin->btLogin->isDefault());
            EXPECT_FALSE(frmLogin->btExit->isDefault());
            ASSERT_NE(frmLogin->focusWidget(), nullptr);
            // focusWidget() gives the dialog's own focus child even when the window is not the
            // active one.
            EXPECT_EQ(frmLogin->focusWidget()->objectName(), c.focus);
            // The agent types a password, then leaves with "退出".
            frmLogin->Passwd->setText("typed");
            // Focus is left on the exit button, so the next showing has to bring back both the
            // starting field and the default button.
            frmLogin->btExit->setFocus();
            frmLogin->btExit->click();
            EXPECT_FALSE(frmLogin->isVisible());
        }
        EXPECT_EQ(Desk()->Services().ClientCmd(), nullptr);
        DestroyApplicationWindows(windows);
    }
}

TEST_F(LoginDialogTest, TheAboutBoxShowsTheProductLinesAndTheRunningVersion) {
    Start();
    EXPECT_EQ(frmAbout->windowTitle(), Utf8("关于"));
    EXPECT_EQ(frmAbout->Button1->text(), Utf8("确定"));
    EXPECT_TRUE(frmAbout->Memo1->isReadOnly());
    const QStringList lines = frmAbout->Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 5);
    // The version is compared exactly, the build date only by its shape, because it can change
    // from build to build.
    EXPECT_TRUE(QRegularExpression(Utf8("^ 当前版本:1\\.0\\.1\\.33 编译日期:\\d{4}-\\d{2}-\\d{2}$"))
                    .match(lines.last())
                    .hasMatch())
        << lines.last().toStdString();
    frmAbout->show();
    frmAbout->Button1->click();
    EXPECT_FALSE(frmAbout->isVisible());
}
